#!/usr/bin/env bash
# Checks a Windows build of ATS.dll as the simulator sees it: exactly the
# sixteen entry points by plain name with ordinals 1 to 16 in order, the
# export directory naming "ATS.dll", imports from Windows' own DLLs only, and,
# for the 32-bit build, each entry point removing its argument bytes.
# Usage: check-exports.sh OBJDUMP ATS.dll win32|win64
set -u
objdump=$1 dll=$2 kind=$3
fail=0
problem() { echo "$dll: error: $*"; fail=1; }

entries=(Load Dispose GetPluginVersion SetVehicleSpec Initialize Elapse SetPower SetBrake
         SetReverser KeyDown KeyUp HornBlow DoorOpen DoorClose SetSignal SetBeaconData)
# Argument bytes each entry point removes under __stdcall (Elapse counts its result address).
arg_bytes=(0 0 0 20 4 52 4 4 4 4 4 4 0 0 4 16)

headers=$("$objdump" -p "$dll") || { problem "objdump cannot read it"; exit 1; }

base=$(sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p' <<<"$headers")
table=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | sed -n 's/^\s*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p')
count=$(grep -c . <<<"$table")
[ "$count" = 16 ] || problem "exports $count names, not 16"
for i in "${!entries[@]}"; do
  name=${entries[$i]}
  index=$(awk -v n="$name" '$2 == n { print $1 }' <<<"$table")
  if [ -z "$index" ]; then
    problem "does not export $name"
  elif [ $((index + base)) != $((i + 1)) ]; then
    problem "$name has ordinal $((index + base)), not $((i + 1))"
  fi
done
grep -q '@' <<<"$table" && problem "exports decorated names: $(grep '@' <<<"$table" | tr '\n' ' ')"

module=$(sed -n 's/^Name[ \t]*[0-9a-f]* \(.*\)$/\1/p' <<<"$headers" | head -n 1)
[ "$module" = ATS.dll ] || problem "export directory names the module '$module', not ATS.dll"

imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | sort -u)
for dllname in $imports; do
  case "$dllname" in
    KERNEL32.dll|msvcrt.dll) ;;
    *) problem "imports $dllname, which a user's machine may not have" ;;
  esac
done

if [ "$kind" = win32 ]; then
  code=$("$objdump" -d "$dll")
  for i in "${!entries[@]}"; do
    name=${entries[$i]}
    want=${arg_bytes[$i]}
    # The instructions of the entry point, up to the next symbol.
    rets=$(awk -v n="$name" '
      /^[0-9a-f]+ <.*>:$/ { inside = ($2 ~ "^<_" n "@[0-9]+>:$") }
      inside && /\tret/ { print $NF }' <<<"$code" | sort -u)
    # A function of no arguments may end in a tail call instead of a ret.
    [ -n "$rets" ] || { [ "$want" = 0 ] || problem "no return found in $name"; continue; }
    for r in $rets; do
      case "$r" in ret) got=0 ;; \$0x*) got=$((16#${r#\$0x})) ;; *) got=-1 ;; esac
      [ "$got" = "$want" ] || problem "$name removes $got argument bytes, not $want"
    done
  done
fi

if [ $fail = 0 ]; then
  echo "$dll: 16 entry points, ordinals 1 to 16, module ATS.dll, imports: $(echo $imports)"
fi
exit $fail
