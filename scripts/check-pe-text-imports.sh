#!/usr/bin/env bash
# Checks that the programs hand no text to Windows through the 8-bit ("A") functions, which read
# it in the system's code page: on a Russian or Japanese system "Bäume" would become another
# name. Looked at are the import tables and the function names the programs look up at run time
# (GetProcAddress takes them as plain strings). A name counts as an 8-bit text function when it
# ends in "A" and MinGW's import libraries hold its wide twin ending in "W".
# Usage: check-pe-text-imports.sh <objdump> <nm> <mingw lib folder> <exe>...
set -euo pipefail
objdump=$1
nm=$2
libs=$3
shift 3

# Kept on purpose, each with its reason. (GetProcAddress has no wide twin and is never flagged:
# the names of a DLL's exports are 8-bit.)
declare -A allowed=(
  # MinGW's start-up code (crt2.o) reads the start-up record; the programs use none of its texts.
  [GetStartupInfoA]="C runtime start-up, texts unused"
  # winpthreads, behind std::mutex and std::thread: its events and semaphores have no name, and
  # its debug output reaches no file or window of the user.
  [CreateEventA]="thread runtime, unnamed"
  [CreateSemaphoreA]="thread runtime, unnamed"
  [OutputDebugStringA]="thread runtime, debugger output only"
)

wide_functions=$(
  for lib in kernel32 user32 gdi32 shell32 advapi32 ole32 comctl32 comdlg32 winmm uxtheme imagehlp shlwapi; do
    "$nm" -g --defined-only "$libs/lib$lib.a" 2>/dev/null
  done | awk '$3 ~ /^__imp_.*W$/ {print substr($3, 7)}' | sort -u)

failed=0
for exe in "$@"; do
  name=$(basename "$exe")
  imported=$("$objdump" -p "$exe" | awk '/^\tDLL Name:/ {dll = $3} /^\t+[0-9a-f]+ +[0-9]+ +[A-Za-z_]/ {print $3}')
  looked_up=$(strings -a "$exe" | grep -xE '[A-Za-z_][A-Za-z0-9_]*A' || true)
  echo "$name:"
  for function in $(printf '%s\n%s\n' "$imported" "$looked_up" | grep -E 'A$' | sort -u); do
    grep -qx "${function%A}W" <<<"$wide_functions" || continue
    if [[ -n "${allowed[$function]:-}" ]]; then
      echo "  $function: allowed (${allowed[$function]})"
    else
      echo "  $function: 8-bit text function"
      failed=1
    fi
  done
done
exit $failed
