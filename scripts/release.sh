#!/usr/bin/env bash
# The release command: builds the native tool and both Windows builds afresh
# in build/release (what was there is removed first) and packs them:
#   dist/footplate-<version>-windows.zip
#   dist/footplate-<version>-linux-x86_64.tar.gz
# The version is the CMake project's.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
rm -rf build/release
# Dates written into the binaries (the copyright year, the file headers) are the last commit's.
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)

build() { # kind, cmake arguments...
  local dir=build/release/$1 targets=; shift
  # The native build also makes the packer's list of each example's panel elements and sounds,
  # and the openBVE adapter.
  [ "$dir" != build/release/native ] || targets="fitted openbve"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOOTPLATE_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" --target ATS footplate $targets
}
build native
build win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
build win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake

scripts/package.sh build/release dist
