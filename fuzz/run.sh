#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each, one after
# another, for the given number of seconds.
#   fuzz/run.sh SECONDS [TARGET...]     targets: params config decoder session ...
# Seeds come from fuzz/corpus/TARGET and stay untouched; the growing corpus is
# build-fuzz/corpus/TARGET, and whatever a target finds (crash-*, leak-*,
# timeout-*) lands in build-fuzz/findings/TARGET (emptied at the start of each
# run). Exits non-zero when a target fails or leaves a finding. The normal test
# run replays every seed (tests/fuzz): a crash input kept under fuzz/corpus
# stays a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
out=build-fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$out" -G Ninja >/dev/null
cmake --build "$out"
if [ $# -eq 0 ]; then
  set -- $(cd fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
fi
# espeak-ng's data and threads: leaks inside it are not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}
status=0
for target in "$@"; do
  corpus=$out/corpus/$target findings=$out/findings/$target
  # Findings are this run's: an old one, once looked at, does not fail every later run.
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  # The session target speaks every input: short inputs, generous time per input.
  [ "$target" = session ] && options+=(-max_len=600 -timeout=60 -rss_limit_mb=4096)
  echo "== $target: $seconds s"
  # The target's own status, taken before anything else runs: a filter that prints nothing must not
  # turn a crash into success.
  code=0
  "$out/fuzz_$target" "${options[@]}" "$corpus" "fuzz/corpus/$target" >"$out/$target.log" 2>&1 || code=$?
  grep -E '^(#[0-9]+.*(DONE|pulse)|stat::|==[0-9]+== ?ERROR|SUMMARY)' "$out/$target.log" || true
  found=$(find "$findings" -type f | wc -l)
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "!! $target: exit status $code, $found finding(s) in $findings" >&2
    status=1
  fi
done
exit $status
