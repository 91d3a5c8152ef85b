#!/usr/bin/env bash
# The main job: installs what is missing, builds the native plug-in and the
# footplate tool (and nothing else: no tests, benchmarks or Windows builds),
# and drives the electric unit automatically over the example route, Ashby to
# Brockwell, printing the route as the train passes it and the expectations,
# and writing the report page with the whole log. Exits as the run does: 0
# when every expectation held.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# The same build folder and settings as scripts/build.sh, so the test command builds on top of it.
# Quiet: the build's progress would push the run off the screen; warnings and errors still show.
echo "Building build/native/ATS.dll and build/native/footplate ..."
[ -f build/native/build.ninja ] || cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native --target ATS footplate -- --quiet

# The route as the train passes it here, the whole log in the report: the
# whole log is longer than a screen (footplate run without --summary prints it).
report=build/report/emu-ashby-brockwell.html
mkdir -p "$(dirname "$report")"
echo "Running examples/emu/ashby-brockwell.toml, the electric unit driven automatically from Ashby to Brockwell ..."
status=0
build/native/footplate run examples/emu/ashby-brockwell.toml --summary --report "$report" || status=$?
if [ -f "$report" ]; then
  echo "The report is in $PWD/$report: open it in a browser."
fi
exit $status
