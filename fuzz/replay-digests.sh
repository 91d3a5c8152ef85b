#!/usr/bin/env bash
# Replays the entry-point corpus through the native, 32-bit and 64-bit
# Windows builds (those two under Wine) and requires the three digests to be
# identical, input by input.
# Usage: replay-digests.sh CORPUS NATIVE-BUILD WIN32-BUILD WIN64-BUILD
set -euo pipefail
corpus=$(realpath "$1") native=$2 win32=$3 win64=$4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$native/footplate_replay" "$native/ATS.dll" "$corpus" >"$out/native"
for kind in win32 win64; do
  dir=${!kind}
  [ -f "$dir/footplate_replay.exe" ] || { echo "$dir/footplate_replay.exe: error: not built"; exit 1; }
  # Wine is given paths relative to the build folder, which it reaches through its drive of /.
  (cd "$dir" && wine ./footplate_replay.exe ATS.dll "$(realpath --relative-to=. "$corpus")") | tr -d '\r' >"$out/$kind"
done

status=0
for kind in win32 win64; do
  if ! diff -u "$out/native" "$out/$kind" >"$out/diff-$kind"; then
    echo "error: the $kind digests differ from the native ones:"; cat "$out/diff-$kind"; status=1
  fi
done
[ $status = 0 ] && echo "$(wc -l <"$out/native") inputs, $(awk '{ n += $2 } END { print n }' "$out/native") calls: native, win32 and win64 digests identical"
exit $status
