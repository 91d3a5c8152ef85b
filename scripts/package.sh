#!/usr/bin/env bash
# Packs the release archives from three finished builds, BUILD/native,
# BUILD/win32 and BUILD/win64, into DIST:
#   DIST/footplate-<version>-windows.zip        both DLLs, both tools, example train folders, docs, INSTALL.txt
#   DIST/footplate-<version>-linux-x86_64.tar.gz  the native tool and library, examples, docs
# Both also hold openbve/, the plug-in folder for openBVE on every platform: the
# adapter (BUILD/native/openbve/Footplate.dll), the native library of each
# platform under its name there (ATS.dll, ATS.x64, ATS.lnx) and one ATS.cfg.
# The version is the one the builds were configured with (their version.txt).
# Usage: package.sh BUILD DIST
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# = 2 ] || { echo "usage: package.sh BUILD DIST" >&2; exit 2; }
build=$1 dist=$2

version=
for kind in native win32 win64; do
  file=$build/$kind/version.txt
  [ -f "$file" ] || { echo "$file: error: missing: build $build/$kind first" >&2; exit 1; }
  v=$(<"$file")
  [ -z "$version" ] || [ "$v" = "$version" ] || { echo "$file: error: version $v, but $version in the other builds" >&2; exit 1; }
  version=$v
done

for input in docs/getting-started.md docs/trains.md docs/configuration.md docs/scenario.md docs/routes.md docs/openbve.md examples/emu/ATS.cfg \
             "$build/native/fitted" "$build/native/openbve/Footplate.dll"; do
  [ -f "$input" ] || { echo "$input: error: missing, and the archives need it" >&2; exit 1; }
done

# The same sources give the same archives: every file, and each Windows binary's
# header, dated by the last commit; the files packed in name order.
date=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH=$date

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
win=$stage/windows linux=$stage/footplate-$version

# Only what the repository holds goes in: each example train's folder whole (train.dat, panel2.cfg,
# sound.cfg, ATS.cfg, the placeholder images and sounds, the scenarios that run from it), and the example route.
example_files() {
  git ls-files -- examples/emu examples/dmu examples/steam examples/routes
}

# A page Windows opens with a double click: the Markdown as HTML, links between the pages kept.
html_page() { # markdown file, html file
  local title
  title=$(sed -n 's/^# //p' "$1" | head -n 1)
  {
    printf '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">\n<title>%s</title>\n' "$title"
    cat release/page-head.html
    printf '</head><body>\n'
    cmark-gfm --extension table --extension autolink --extension strikethrough "$1" |
      sed -E 's/(href="[a-z-]+)\.md(#|")/\1.html\2/g'
    printf '</body></html>\n'
  } >"$2"
}

# The section of INSTALL.txt that lists each example's panel elements and sounds,
# as the tool reads its ATS.cfg.
example_indices() {
  local train
  for train in emu dmu steam; do
    [ -f "examples/$train/ATS.cfg" ] || continue
    printf '  examples\\%s\\ATS.cfg\n' "$train"
    "$build/native/fitted" "examples/$train/ATS.cfg"
    printf '\n'
  done
}

# The oldest C library the Linux tool runs on: the newest symbol version it asks for.
glibc=$(objdump -T "$build/native/footplate" "$build/native/ATS.dll" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1)
built_on=$(. /etc/os-release && echo "$PRETTY_NAME")

# Each archive's INSTALL.txt speaks of what that archive holds: the lines between
# "@IF WINDOWS@" or "@IF LINUX@" and "@END@" go only into that archive's, and the
# Linux one writes the archive's paths with forward slashes (the train folder's
# lines keep the backslashes every simulator reads).
install_text() { # windows|linux, line end
  INDICES=$(example_indices) VERSION=$version GLIBC=$glibc BUILT_ON=$built_on KIND=$1 awk '
    $0 == "@IF WINDOWS@" { keep = ENVIRON["KIND"] == "windows"; skip = !keep; next }
    $0 == "@IF LINUX@" { keep = ENVIRON["KIND"] == "linux"; skip = !keep; next }
    $0 == "@END@" { skip = 0; next }
    skip { next }
    { gsub(/@VERSION@/, ENVIRON["VERSION"]); gsub(/@GLIBC@/, ENVIRON["GLIBC"]); gsub(/@BUILT_ON@/, ENVIRON["BUILT_ON"]) }
    $0 == "@EXAMPLE_INDICES@" { $0 = ENVIRON["INDICES"] }
    ENVIRON["KIND"] == "linux" {
      line = $0; out = ""
      while (match(line, /(openbve|examples|docs)\\[^ ,;:)]*/)) {
        part = substr(line, RSTART, RLENGTH); gsub(/\\/, "/", part)
        out = out substr(line, 1, RSTART - 1) part; line = substr(line, RSTART + RLENGTH)
      }
      $0 = out line
    }
    { print }' release/INSTALL.txt.in | sed "s/\$/$2/"
}

# The tools and libraries go in without their debugging information. The DLLs keep
# their symbol table, by which the export check finds each entry point's return.
mkdir -p "$win/win32" "$win/win64" "$win/docs" "$linux/docs"
i686-w64-mingw32-strip -o "$win/footplate.exe" "$build/win32/footplate.exe"
x86_64-w64-mingw32-strip -o "$win/footplate64.exe" "$build/win64/footplate.exe"
i686-w64-mingw32-strip --strip-debug -o "$win/win32/ATS.dll" "$build/win32/ATS.dll"
x86_64-w64-mingw32-strip --strip-debug -o "$win/win64/ATS.dll" "$build/win64/ATS.dll"
cp examples/emu/ATS.cfg "$win/win32/ATS.cfg"
cp examples/emu/ATS.cfg "$win/win64/ATS.cfg"
strip -o "$linux/footplate" "$build/native/footplate"
strip --strip-unneeded -o "$linux/ATS.dll" "$build/native/ATS.dll"

# The openBVE plug-in folder, the same in both archives: every platform's library beside one ATS.cfg.
for dir in "$win" "$linux"; do
  mkdir -p "$dir/openbve"
  cp "$build/native/openbve/Footplate.dll" "$dir/openbve/Footplate.dll"
  cp "$win/win32/ATS.dll" "$dir/openbve/ATS.dll"
  cp "$win/win64/ATS.dll" "$dir/openbve/ATS.x64"
  cp "$linux/ATS.dll" "$dir/openbve/ATS.lnx"
  cp examples/emu/ATS.cfg "$dir/openbve/ATS.cfg"
done

for dir in "$win" "$linux"; do
  example_files | while read -r f; do install -D -m 644 "$f" "$dir/$f"; done
  # Each example train whole, as a simulator loads it: the 32-bit plug-in its ATS.cfg names beside it.
  for train in emu dmu steam; do cp "$win/win32/ATS.dll" "$dir/examples/$train/ATS.dll"; done
  html_page docs/getting-started.md "$dir/docs/getting-started.html"
  html_page docs/trains.md "$dir/docs/trains.html"
  html_page docs/configuration.md "$dir/docs/configuration.html"
  html_page docs/scenario.md "$dir/docs/scenario.html"
  html_page docs/routes.md "$dir/docs/routes.html"
  html_page docs/openbve.md "$dir/docs/openbve.html"
done
install_text windows $'\r' >"$win/INSTALL.txt"
install_text linux '' >"$linux/INSTALL.txt"

find "$stage" -exec touch -h -d "@$date" {} +
mkdir -p "$dist"
zip_file=$(realpath "$dist")/footplate-$version-windows.zip
tar_file=$(realpath "$dist")/footplate-$version-linux-x86_64.tar.gz
rm -f "$zip_file" "$tar_file"
(cd "$win" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | zip -q -X -D "$zip_file" -@)
(cd "$stage" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$date" \
   -cf - "footplate-$version" | gzip -n -9 >"$tar_file")
ls -l "$zip_file" "$tar_file"
