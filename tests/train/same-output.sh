#!/usr/bin/env bash
# footplate.exe under Wine prints the same bytes, and ends with the same exit
# status, as the native footplate, for footplate check on every fixture train
# folder and on each example train, in the text and the JSON form. Run from
# the top of the source tree:
#   same-output.sh NATIVE-FOOTPLATE WINDOWS-FOOTPLATE.EXE
# The folders are assembled as the tests assemble them (the base train, the
# fixture's files over it, the files its REMOVE lists taken away) in one
# folder, from which both programs are run with the same relative names.
set -euo pipefail
native=$(realpath "$1") windows=$2
fixtures=$PWD/tests/train/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../same-output.bash"
out=$work run_in=$work/trains

mkdir -p "$work/trains"
for f in "$fixtures"/*/; do
  name=$(basename "$f")
  cp -r "$fixtures/base" "$work/trains/$name"
  cp -r "$f." "$work/trains/$name/"
  if [ -f "$work/trains/$name/REMOVE" ]; then
    (cd "$work/trains/$name" && xargs rm -f < REMOVE && rm REMOVE)
  fi
done
for train in emu dmu steam; do
  cp -r "examples/$train" "$work/trains/example-$train"
  cp "$fixtures/base/plugin/ATS.dll" "$work/trains/example-$train/ATS.dll"
done

runs=()
for d in "$work"/trains/*/; do
  name=$(basename "$d")
  runs+=("check $name" "check --json $name")
done

same_output
