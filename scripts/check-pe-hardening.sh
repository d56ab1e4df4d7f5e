#!/usr/bin/env bash
# Checks what the PE files of the programs promise Windows before any of their code runs.
# Usage: check-pe-hardening.sh <objdump> <exe>...
#
# Each executable must ask for ASLR with 64-bit address entropy (DYNAMIC_BASE, HIGH_ENTROPY_VA)
# and for DEP (NX_COMPAT). Its import table may name only DLLs that the loader never takes from
# beside the program: static imports are resolved before the program's first instruction, so
# nothing the program does at run time (restricting the DLL search) protects them, nor what
# they load while they start. Safe are the KnownDLLs (HKLM\System\CurrentControlSet\Control\
# Session Manager\KnownDLLs), mapped from System32 whatever the search order; the list below
# holds those that Windows 7 to 11 all have. Not safe although the manifest binds it to the
# side-by-side assembly: comctl32. It loads uxtheme, no KnownDLL, by name, and as a static
# import it may do so before the program's first instruction, while the search still begins
# in the program's folder (Wine's does, at its start). comdlg32 brings comctl32 along and is
# left out of the list for that reason. These, and any other DLL (winmm, version, ...), are
# loaded at run time from System32, once the search is restricted.
set -euo pipefail
objdump=$1
shift

known_dlls=" advapi32 gdi32 imagehlp imm32 kernel32 msvcrt normaliz nsi ole32 oleaut32 psapi
  rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32 "
failed=0
for exe in "$@"; do
  name=$(basename "$exe")
  headers=$("$objdump" -p "$exe")
  echo "$name:"
  grep -E 'DllCharacteristics' <<<"$headers" | sed 's/^/  /'
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    # objdump lists the set bits by name, each on a line of its own below DllCharacteristics.
    if grep -qE "^[[:space:]]+$flag\$" <<<"$headers"; then
      echo "  $flag"
    else
      echo "  missing: $flag"
      failed=1
    fi
  done
  for dll in $(grep 'DLL Name:' <<<"$headers" | awk '{print tolower($3)}'); do
    base=${dll%.dll}
    if [[ "$known_dlls" == *" $base "* ]]; then
      echo "  import $dll: KnownDLL"
    else
      echo "  import $dll: NOT SAFE, could be loaded from beside the program"
      failed=1
    fi
  done
done
exit $failed
