#!/usr/bin/env bash
# The test command: installs what is missing, builds everything, and runs the
# whole suite natively, under the sanitizers, and under Wine against the
# 32-bit and 64-bit Windows builds, with the export checks of both DLLs, and
# checks the release archives packed from those builds, and that the main
# job's output fits a screen.
# Ends with one line counting its parts, "N passed, M failed", and exits
# non-zero when any part fails.
set -euo pipefail
cd "$(dirname "$0")/.."

passed=0 failed=0
# Runs one part of the suite and counts it: it passes when its command succeeds.
part() { # name, command...
  local name=$1; shift
  echo "== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "== $name: failed"
  fi
}
verdict() { echo "$passed passed, $failed failed"; }

# The release archives, packed from the builds just tested and checked as a user unpacks them.
release_check() {
  scripts/package.sh build build/release-test && tests/release/check-release.sh build/release-test build/native
}
# The main job, as a user runs it: it must end well and its output fit a screen of 60 lines.
main_job() {
  local out lines
  out=$(scripts/run-example.sh 2>&1) || { printf '%s\n' "$out"; return 1; }
  lines=$(printf '%s\n' "$out" | wc -l)
  echo "scripts/run-example.sh printed $lines lines"
  if [ "$lines" -gt 60 ]; then
    printf '%s\n' "$out" | head -n 70
    echo "more than 60 lines: the main job's output no longer fits a screen"
    return 1
  fi
}
# The fuzz targets (clang, under the sanitizers), each run once over its corpus.
fuzz_regression() {
  fuzz/fuzz.sh build && fuzz/fuzz.sh regress
}

scripts/setup.sh
part build scripts/build.sh --sanitized
if [ "$failed" -ne 0 ]; then verdict; exit 1; fi

# Wine makes its configuration on first use; make it once, before the suites run side by side.
export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
wineserver -w

for kind in native sanitized win32 win64; do
  part "$kind" ctest --test-dir "build/$kind" --output-on-failure
done
part "main job" main_job
part release release_check
part fuzz fuzz_regression

verdict
[ "$failed" -eq 0 ]
