#!/usr/bin/env bash
# footplate.exe under Wine prints the same bytes, and ends with the same exit
# status, as the native footplate, for every fixture in every output form and
# for the key reference. Run from the top of the source tree:
#   same-output.sh NATIVE-FOOTPLATE WINDOWS-FOOTPLATE.EXE
set -euo pipefail
native=$1 windows=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
source "$(dirname "$0")/../same-output.bash"

runs=()
for f in tests/check/fixtures/*.cfg; do
  runs+=("check $f" "check --json $f" "check --values $f")
done
runs+=("check --strict tests/check/fixtures/duplicate.cfg" "check tests/check/fixtures/no-such-file.cfg"
       "keys" "keys wiper" "keys no-such-word" "keys --markdown")

same_output
