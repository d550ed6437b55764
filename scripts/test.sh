#!/usr/bin/env bash
# Set-up, build, and the tests through CTest. Non-zero exit on any failure.
usage() {
  cat <<'TEXT'
Usage: scripts/test.sh [--sanitize] [CTEST-ARGUMENTS...]
  Installs what is needed (scripts/setup.sh), checks the style, builds, and runs the tests.
  --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/ (default: build/)
  Every other argument goes to ctest, e.g. `scripts/test.sh -R net_` runs the network tests only;
  without any, every test runs.
  -h, --help   this text
TEXT
}
set -euo pipefail
cd "$(dirname "$0")/.."
build_options=()
dir=build
case "${1:-}" in
-h | --help)
  usage
  exit 0
  ;;
--sanitize)
  build_options=(--sanitize)
  dir=build-sanitize
  shift
  ;;
esac
bash scripts/setup.sh
# One style for the whole tree, as .clang-format writes it down.
if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror
fi
bash scripts/build.sh "${build_options[@]}"
if [ "$dir" = build-sanitize ]; then
  # The leak check's tracer misreads dynamic TLS now and then with this glibc and crashes; the TLS blocks
  # are heap blocks the thread's static TLS points to, so nothing is missed without the interception.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp
fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
