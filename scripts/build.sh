#!/usr/bin/env bash
# Builds the plug-in and the tests three ways (native Linux, 32-bit and 64-bit
# Windows), and with --sanitized also the native build under the sanitizers:
#   build/native/ATS.dll  build/win32/ATS.dll  build/win64/ATS.dll  [build/sanitized/ATS.dll]
set -euo pipefail
cd "$(dirname "$0")/.."

configure() { # dir, cmake arguments...
  local dir=$1; shift
  [ -f "build/$dir/build.ninja" ] || cmake -S . -B "build/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "build/$dir"
}

configure native
configure win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
configure win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
if [ "${1:-}" = --sanitized ]; then
  configure sanitized -DFOOTPLATE_SANITIZE=ON
fi
