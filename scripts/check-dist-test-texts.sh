#!/usr/bin/env bash
# Checks that the shipped programs carry no trace of the tests: no "VISTREL_TEST" text (in any
# case, as bytes or as UTF-16), which is how the tests' own switches and folders are named. A
# switch read from the environment would let anyone who can set the user's environment change
# what the programs do.
# Usage: check-dist-test-texts.sh <portable.zip>
set -euo pipefail
zip=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
unzip -q -d "$work" "$zip" Vistrel/Vistrel.exe Vistrel/Vistrel_Launch.exe

utf16=$(printf '%s' VISTREL_TEST | sed 's/./&\\x00/g')
status=0
for exe in "$work"/Vistrel/Vistrel.exe "$work"/Vistrel/Vistrel_Launch.exe; do
  if LC_ALL=C grep -qaiF VISTREL_TEST "$exe" || LC_ALL=C grep -qaiP "$utf16" "$exe"; then
    echo "$(basename "$exe") contains a VISTREL_TEST text" >&2
    status=1
  fi
done
exit $status
