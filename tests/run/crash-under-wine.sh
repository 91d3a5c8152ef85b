#!/usr/bin/env bash
# Runs a plug-in that crashes in its third frame with a Windows tool under Wine,
# writing a trace, and fails unless the tool says it crashed and leaves neither
# the train folder the plug-in was loaded from nor the trace's part-written file.
#   crash-under-wine.sh WINDOWS_TOOL CRASHING_PLUGIN
set -euo pipefail
tool=$1 plugin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '[run]\nframe_ms = 10\nduration_s = 60\n' >s.toml
cp "$plugin" crashing.dll

set +e
FOOTPLATE_RECORD=record.txt timeout 120 wine "$tool" run s.toml --plugin crashing.dll --no-causes --quiet \
  --trace t.csv >out.txt 2>err.txt
status=$?
set -e

[ "$status" -ne 0 ] || { echo "exit status 0 after a crash"; exit 1; }
grep -q 'error: crashed (in the plug-in, or in the program itself); its temporary files are removed' err.txt ||
  { echo "no line saying it crashed:"; cat err.txt; exit 1; }
library=$(sed -n 's/^Library //p' record.txt | tr -d '\r')
[ -n "$library" ] || { echo "the plug-in did not write down where it was loaded from"; exit 1; }
folder=$(dirname "$(winepath -u "$library" 2>/dev/null)")
[ ! -e "$folder" ] || { echo "the train folder is left behind: $folder:"; ls -A "$folder"; exit 1; }
left=$(ls -A | grep -v -x -e s.toml -e crashing.dll -e out.txt -e err.txt -e record.txt || true)
[ -z "$left" ] || { echo "left behind beside the trace: $left"; exit 1; }
echo "the plug-in crashed; its train folder $library and the trace's part were removed"
