#!/usr/bin/env bash
# Checks the release archives as a user gets them: unpacks each into an empty
# folder and requires exactly the listed files, the version resource of every
# Windows binary, the export and import checks of both DLLs, and runs of the
# packaged tools on a packaged example (the Windows ones under Wine, with the
# packaged DLLs they find beside them), whose traces must agree byte for byte.
# Usage: check-release.sh DIST NATIVE_BUILD
#   DIST holds the archives; NATIVE_BUILD is the native build whose version.txt
#   names the version and whose versioninfo reads the resources.
# Wine runs in $WINEPREFIX. Prints one line per check and exits 1 when any fails.
set -u
[ $# = 2 ] || { echo "usage: check-release.sh DIST NATIVE_BUILD" >&2; exit 2; }
dist=$(realpath "$1") native=$(realpath "$2")
cd "$(dirname "$0")/../.."
version=$(<"$native/version.txt")
reader=$native/versioninfo
zip_file=$dist/footplate-$version-windows.zip
tar_file=$dist/footplate-$version-linux-x86_64.tar.gz
scenario=examples/emu/journey.toml

passed=0 failed=0
check() { # what, command...: runs the command and records whether it held
  local what=$1 out; shift
  if out=$("$@" 2>&1); then
    passed=$((passed + 1)); echo "ok      $what"
  else
    failed=$((failed + 1)); echo "FAILED  $what"; [ -z "$out" ] || sed 's/^/        /' <<<"$out"
  fi
}

# Compares two sorted lists of names, printing what is missing and what is extra.
same_list() { # wanted, got
  local missing extra
  missing=$(LC_ALL=C comm -23 <(echo "$1") <(echo "$2")) extra=$(LC_ALL=C comm -13 <(echo "$1") <(echo "$2"))
  [ -z "$missing" ] || echo "missing: $(echo $missing)"
  [ -z "$extra" ] || echo "not wanted: $(echo $extra)"
  [ -z "$missing$extra" ]
}

# The example trains ship as whole train folders, as the repository holds them: the scenarios run from them.
examples=$(git ls-files -- examples/emu examples/dmu examples/steam examples/routes)
trains() { # each example train has its train.dat, panel, sounds, ATS.cfg, every sound file it names and a scenario
  local train file
  for train in emu dmu steam; do
    for file in train.dat panel2.cfg sound.cfg ATS.cfg; do
      grep -qx "examples/$train/$file" <<<"$examples" || { echo "examples/$train: no $file in the repository"; return 1; }
    done
    grep -q "^examples/$train/.*\.toml$" <<<"$examples" || { echo "examples/$train: no scenario in the repository"; return 1; }
    for file in $(sed -n 's/^ *[0-9][0-9]* *= *\([^ ;]*\).*/\1/p' "examples/$train/sound.cfg"); do
      grep -qx "examples/$train/$file" <<<"$examples" || { echo "examples/$train: sound.cfg names $file, not in the repository"; return 1; }
    done
  done
}
check "each example train is a whole folder: train.dat, panel2.cfg, sound.cfg, ATS.cfg, its sounds and a scenario" trains

# The openBVE plug-in folder, in both archives.
openbve_files="openbve/Footplate.dll
openbve/ATS.dll
openbve/ATS.x64
openbve/ATS.lnx
openbve/ATS.cfg"
train_plugins="examples/dmu/ATS.dll
examples/emu/ATS.dll
examples/steam/ATS.dll"
windows_files=$(sed '/^$/d' <<EOF | LC_ALL=C sort
INSTALL.txt
footplate.exe
footplate64.exe
win32/ATS.dll
win32/ATS.cfg
win64/ATS.dll
win64/ATS.cfg
docs/getting-started.html
docs/trains.html
docs/configuration.html
docs/scenario.html
docs/routes.html
docs/openbve.html
$openbve_files
$examples
$train_plugins
EOF
)
linux_files=$(sed '/^$/d' <<EOF | LC_ALL=C sort
INSTALL.txt
footplate
ATS.dll
docs/getting-started.html
docs/trains.html
docs/configuration.html
docs/scenario.html
docs/routes.html
docs/openbve.html
$openbve_files
$examples
$train_plugins
EOF
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win=$work/windows linux=$work/linux
mkdir "$win" "$linux"
check "the Windows archive unpacks" unzip -q "$zip_file" -d "$win"
check "the Linux archive unpacks" tar -xzf "$tar_file" -C "$linux"
lin=$linux/footplate-$version

check "the Windows archive holds exactly the listed files" \
  same_list "$windows_files" "$(cd "$win" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
check "the Linux archive holds exactly the listed files, in footplate-$version/" \
  same_list "$(sed "s|^|footplate-$version/|" <<<"$linux_files")" \
  "$(cd "$linux" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"

same_files() { # folder: every packaged example is the repository's file, and both DLLs' ATS.cfg the electric unit's
  local f
  for f in $examples; do cmp "$1/$f" "$f" || return 1; done
  [ ! -e "$1/win32" ] || { cmp "$1/win32/ATS.cfg" examples/emu/ATS.cfg && cmp "$1/win64/ATS.cfg" examples/emu/ATS.cfg; }
  cmp "$1/openbve/ATS.cfg" examples/emu/ATS.cfg
}
check "the Windows archive's examples and ATS.cfg files are the repository's" same_files "$win"
check "the Linux archive's examples are the repository's" same_files "$lin"

install_text() { # file, line end name
  local text=$1 crlf lines
  crlf=$(grep -c $'\r$' "$text"); lines=$(wc -l <"$text")
  if [ "$2" = crlf ]; then [ "$crlf" = "$lines" ] || { echo "$text: $((lines - crlf)) of $lines lines without CR LF"; return 1; }
  else [ "$crlf" = 0 ] || { echo "$text: $crlf lines end in CR LF"; return 1; }; fi
  grep -q "^Footplate $version"$'\r\\?$' "$text" || { echo "$text: no title with the version $version"; return 1; }
  ! grep -n '@[A-Z_]*@' "$text" || return 1
  grep -qE 'examples[\/]emu[\/]ATS.cfg' "$text" || { echo "$text: lists no panel elements and sounds of the electric unit"; return 1; }
  awk '/^    (panel|sound) +[0-9]+ /' "$text" | grep -q . || { echo "$text: the example indices are empty"; return 1; }
}
# Every file or folder of a release that an INSTALL.txt names (a path under one of the
# archives' folders, or one of the programs) is in that archive: the Linux one names no
# Windows tool or folder, and neither names a file that neither holds.
names_only_its_files() { # INSTALL.txt, the archive's folder
  local names name missing=
  names=$(tr -d '\r' <"$1" |
    grep -oE '(\./footplate|\<footplate(64)?\.exe|\<(win32|win64|openbve|docs|examples)[\/][A-Za-z0-9_./\-]*)' |
    sed -E 's|\\|/|g; s|[./]+$||; s|^\./||' | LC_ALL=C sort -u)
  grep -qx 'openbve/Footplate.dll' <<<"$names" || { echo "$1: names no openbve/Footplate.dll: the names are not read"; return 1; }
  for name in $names; do [ -e "$2/$name" ] || missing="$missing $name"; done
  [ -z "$missing" ] || { echo "$1: names what its archive does not hold:$missing"; return 1; }
}
check "INSTALL.txt of the Windows archive names only what the archive holds" names_only_its_files "$win/INSTALL.txt" "$win"
check "INSTALL.txt of the Linux archive names only what the archive holds" names_only_its_files "$lin/INSTALL.txt" "$lin"
check "INSTALL.txt of the Windows archive: CR LF line ends, the version, the example indices" install_text "$win/INSTALL.txt" crlf
check "INSTALL.txt of the Linux archive: line feeds, the version, the example indices" install_text "$lin/INSTALL.txt" lf

pages() { # folder: pages that open from disk, whose links and pictures are in the archive
  local page link broken=
  for page in "$1"/docs/*.html; do
    head -c 15 "$page" | grep -q '<!DOCTYPE html>' || { echo "$page: no HTML page"; return 1; }
    for link in $(grep -oE '(href|src)="[^"]*"' "$page" | sed -E 's/^[a-z]+="([^"#]*).*/\1/' | sort -u); do
      case "$link" in
        "" | https://* | http://* | mailto:*) ;;   # a place in the page, or the web for a reader who follows it
        *) [ -f "$(dirname "$page")/$link" ] || broken="$broken $link" ;;
      esac
    done
    [ -z "$broken" ] || { echo "$page: links to what the archive does not hold:$broken"; return 1; }
    ! grep -nE '<(script|link|img)[^>]*(src|href)="https?:' "$page" || { echo "$page: loads from the network"; return 1; }
  done
}
check "the reference pages of the Windows archive are HTML that opens from disk" pages "$win"
check "the reference pages of the Linux archive are HTML that opens from disk" pages "$lin"

resource() { # binary, machine, file type, original file name
  local info want
  info=$("$reader" "$1") || return 1
  for want in "machine $2" "file-type $3" "file-version $version.0" "product-version $version.0" \
              "FileVersion=$version" "ProductVersion=$version" "ProductName=Footplate" "OriginalFilename=$4"; do
    grep -qxF "$want" <<<"$info" || { echo "$1: no '$want' in its version resource:"; echo "$info"; return 1; }
  done
  grep -qE '^FileDescription=.{10,}' <<<"$info" && grep -qE '^LegalCopyright=Copyright .+' <<<"$info" ||
    { echo "$1: no description or copyright:"; echo "$info"; return 1; }
}
check "footplate.exe: 32-bit, version resource of $version" resource "$win/footplate.exe" i386 app footplate.exe
check "footplate64.exe: 64-bit, version resource of $version" resource "$win/footplate64.exe" amd64 app footplate64.exe
check "win32/ATS.dll: 32-bit, version resource of $version" resource "$win/win32/ATS.dll" i386 dll ATS.dll
check "win64/ATS.dll: 64-bit, version resource of $version" resource "$win/win64/ATS.dll" amd64 dll ATS.dll
# The reader must see a missing resource, or the checks above prove nothing.
x86_64-w64-mingw32-objcopy --remove-section=.rsrc "$win/win64/ATS.dll" "$work/unversioned.dll"
check "a DLL without its version resource fails the version check" \
  bash -c '! "$0" "$1" >/dev/null 2>&1' "$reader" "$work/unversioned.dll"

check "win32/ATS.dll: exports and imports" bash scripts/check-exports.sh i686-w64-mingw32-objdump "$win/win32/ATS.dll" win32
check "win64/ATS.dll: exports and imports" bash scripts/check-exports.sh x86_64-w64-mingw32-objdump "$win/win64/ATS.dll" win64

says() { # wanted output, command...: the command succeeds and prints exactly the wanted text
  local want=$1 got; shift
  got=$("$@" 2>&1 | tr -d '\r') || { echo "exit status $?: $got"; return 1; }
  [ "$got" = "$want" ] || { echo "printed '$got', not '$want'"; return 1; }
}
check "footplate.exe --version under Wine" says "footplate $version" wine "$win/footplate.exe" --version
check "footplate64.exe --version under Wine" says "footplate $version" wine "$win/footplate64.exe" --version
check "footplate --version" says "footplate $version" "$lin/footplate" --version

# Each tool drives the DLL of its own word size from the archive by default.
in_folder() { local dir=$1; shift; (cd "$dir" && "$@"); }
check "footplate.exe run $scenario under Wine, with win32/ATS.dll" \
  in_folder "$win" wine footplate.exe run "$scenario" --quiet --trace "$work/win32.csv"
check "footplate64.exe run $scenario under Wine, with win64/ATS.dll" \
  in_folder "$win" wine footplate64.exe run "$scenario" --quiet --trace "$work/win64.csv"
check "footplate run $scenario, with the ATS.dll beside it" \
  in_folder "$lin" ./footplate run "$scenario" --quiet --trace "$work/native.csv"
check "the three packaged runs give the same trace, byte for byte" \
  bash -c 'cmp "$0" "$1" && cmp "$0" "$2"' "$work/native.csv" "$work/win32.csv" "$work/win64.csv"

wrong_size() { # the 32-bit tool given the 64-bit DLL: exit 2 and a message naming footplate64.exe
  local out status
  out=$(cd "$win" && wine footplate.exe run "$scenario" --plugin win64/ATS.dll 2>&1); status=$?
  [ $status = 2 ] && grep -q 'footplate64.exe' <<<"$out" || { echo "exit status $status: $out"; return 1; }
}
check "footplate.exe run with the 64-bit DLL says which tool to use" wrong_size

check "footplate.exe check win32/ATS.cfg under Wine" in_folder "$win" wine footplate.exe check win32/ATS.cfg
check "footplate64.exe check win64/ATS.cfg under Wine" in_folder "$win" wine footplate64.exe check win64/ATS.cfg
for train in emu dmu steam; do
  [ -f "$lin/examples/$train/ATS.cfg" ] &&
    check "footplate check examples/$train/ATS.cfg" in_folder "$lin" ./footplate check "examples/$train/ATS.cfg"
  check "footplate check examples/$train: the train folder as packed checks clean" \
    in_folder "$lin" ./footplate check --strict "examples/$train"
  check "examples/$train/ATS.dll is the packaged 32-bit plug-in" cmp "$win/examples/$train/ATS.dll" "$win/win32/ATS.dll"
done

# The openBVE folder: each platform's library is the one its archive holds, and the
# adapter under Mono, as a user unpacks it, gives the journey the packaged tool gives.
check "openbve/: each platform's library is the packaged one" bash -c \
  'cmp "$0/openbve/ATS.dll" "$0/win32/ATS.dll" && cmp "$0/openbve/ATS.x64" "$0/win64/ATS.dll" &&
   cmp "$1/openbve/ATS.lnx" "$1/ATS.dll" && cmp "$0/openbve/Footplate.dll" "$1/openbve/Footplate.dll"' "$win" "$lin"
check "openbve/ATS.dll: exports and imports" bash scripts/check-exports.sh i686-w64-mingw32-objdump "$win/openbve/ATS.dll" win32
check "openbve/ATS.x64: exports and imports" bash scripts/check-exports.sh x86_64-w64-mingw32-objdump "$win/openbve/ATS.x64" win64
openbve_api=$(sed -n 's/^FOOTPLATE_OPENBVE_API:PATH=//p' "$native/CMakeCache.txt")
through_adapter() { # the packaged tool's calls replayed through the packaged adapter, which names no causes
  in_folder "$lin" ./footplate run "$scenario" --quiet --no-causes --calls "$work/journey.calls" --trace "$work/journey.csv" &&
    MONO_PATH=$openbve_api mono "$native/openbve-tests/openbve_host.exe" replay "$lin/openbve" "$work/journey.calls" \
      "$work/journey.openbve.csv" && cmp "$work/journey.csv" "$work/journey.openbve.csv"
}
check "openbve/Footplate.dll under Mono runs $scenario as the packaged tool does" through_adapter

echo "release: $passed passed, $failed failed"
[ $failed = 0 ]
