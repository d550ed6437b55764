#!/usr/bin/env bash
# Builds the Debian package of the program: langque_VERSION_ARCH.deb in the output directory.
#   scripts/package.sh [OUTPUT_DIR [BUILD_DIR]]
# Without BUILD_DIR a release build is made in build-package/; with one, that build is packaged as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-.}")
build=${2:-}
if [ -z "$build" ]; then
  bash scripts/setup.sh
  build=build-package
  # Packaging then builds only what it installs, not the tests.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target langque msc langque_icons langque_docs
fi
mkdir -p "$out"
# CPack installs into its own staging root and runs dpkg-shlibdeps there.
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/langque_*.deb
