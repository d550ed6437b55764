#!/usr/bin/env bash
# Set-up, build, and every test through CTest. Non-zero exit on any failure.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# One style for the whole tree, as .clang-format writes it down.
if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror
fi
bash scripts/build.sh "$@"
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  # The leak check's tracer misreads dynamic TLS now and then with this glibc and crashes; the TLS blocks
  # are heap blocks the thread's static TLS points to, so nothing is missed without the interception.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp
fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
