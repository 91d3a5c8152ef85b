#!/usr/bin/env bash
# Runs one scenario with the Linux tool and plug-in and with a Windows tool and
# plug-in under Wine, and fails unless the two traces and the two event logs
# are the same bytes.
#   compare-trace.sh LINUX_TOOL LINUX_PLUGIN WINDOWS_TOOL WINDOWS_PLUGIN SCENARIO
set -euo pipefail
linux_tool=$1 linux_plugin=$2 windows_tool=$3 windows_plugin=$4 scenario=$5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

set +e
"$linux_tool" run "$scenario" --plugin "$linux_plugin" --trace "$out/linux.csv" >"$out/linux.log"
linux_status=$?
wine "$windows_tool" run "$scenario" --plugin "$windows_plugin" --trace "$out/windows.csv" >"$out/windows.log"
windows_status=$?
set -e

[ "$linux_status" -eq "$windows_status" ] || { echo "exit status: Linux $linux_status, Windows $windows_status"; exit 1; }
[ -s "$out/linux.csv" ] || { echo "the Linux run wrote no trace"; exit 1; }
cmp "$out/linux.csv" "$out/windows.csv" || { diff "$out/linux.csv" "$out/windows.csv" | head -20; exit 1; }
cmp "$out/linux.log" "$out/windows.log" || { diff "$out/linux.log" "$out/windows.log" | head -20; exit 1; }
echo "$(basename "$scenario"): $(($(wc -l <"$out/linux.csv") - 1)) frames, the same trace and log on both"
