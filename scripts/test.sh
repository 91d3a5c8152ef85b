#!/usr/bin/env bash
# The test command: installs what is missing, builds everything, and runs the
# whole suite natively, under the sanitizers, and under Wine against the
# 32-bit and 64-bit Windows builds, with the export checks of both DLLs, and
# checks the release archives packed from those builds.
# Exits non-zero when any part fails or does not run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh --sanitized

# Wine makes its configuration on first use; make it once, before the suites run side by side.
export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
wineserver -w

status=0
for kind in native sanitized win32 win64; do
  echo "== $kind"
  ctest --test-dir "build/$kind" --output-on-failure || status=1
done

# The release archives, packed from the builds just tested and checked as a user unpacks them.
echo "== release"
if scripts/package.sh build build/release-test; then
  tests/release/check-release.sh build/release-test build/native || status=1
else
  status=1
fi

# The fuzz targets (clang, under the sanitizers), each run once over its corpus.
echo "== fuzz"
{ fuzz/fuzz.sh build && fuzz/fuzz.sh regress; } || status=1
exit $status
