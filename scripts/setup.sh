#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine (as root):
# the native toolchain with GoogleTest and Google Benchmark, the MinGW-w64 cross
# compilers for the two Windows builds, Wine (32- and 64-bit) to run them, the
# tool's header-only libraries (CLI11, toml++, nlohmann-json), clang with its
# fuzzing and sanitizer runtimes, Chromium for the report's browser check, and
# zip and cmark-gfm (the reference pages as HTML) for the release archive,
# GNU time (the benchmark's peak memory of a check), Python 3 (the route
# comparison with openBVE's own parser),
# and Mono (its C# compiler, its runtime, and the class libraries the
# openBVE adapter's tests use) for the openBVE adapter, with the class
# libraries openBVE's own host needs in the comparison test (mono-devel:
# System.Drawing, System.Xml, Microsoft.CSharp).
# Does nothing when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build googletest libgtest-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64
  wine wine64 wine32:i386
  libcli11-dev libtomlplusplus-dev nlohmann-json3-dev libbenchmark-dev
  clang libclang-rt-14-dev chromium zip unzip cmark-gfm time python3
  mono-mcs mono-runtime libmono-system-core4.0-cil libmono-system-numerics4.0-cil
  mono-devel
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}); run this script as root to install them" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
