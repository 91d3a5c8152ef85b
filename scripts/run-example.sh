#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-in and the footplate
# tool, and drives the electric unit through its main scenario, writing the
# report page. Exits as the run does: 0 when every expectation held.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

report=build/report/emu-journey.html
mkdir -p "$(dirname "$report")"
status=0
build/native/footplate run examples/emu/journey.toml --report "$report" || status=$?
if [ -f "$report" ]; then
  echo "The report is in $PWD/$report: open it in a browser."
fi
exit $status
