#!/usr/bin/env bash
# Checks that the portable zip carries the licence texts of every library linked into the
# programs: each file of packaging/licenses/ names its library in its first line, and that line
# must be in the zip's THIRD-PARTY-NOTICES.txt beside the programs, which Windows users open as
# UTF-8 with byte-order mark and CR LF line ends, like LIESMICH.txt.
# Usage: check-dist-notices.sh <portable.zip> <licenses-folder>
set -euo pipefail
zip=$1
licenses=$2
notices=$(mktemp); trap 'rm -f "$notices"' EXIT
unzip -p "$zip" Vistrel/THIRD-PARTY-NOTICES.txt > "$notices" || { echo "no THIRD-PARTY-NOTICES.txt in $zip" >&2; exit 1; }
status=0
[ "$(head -c 3 "$notices" | od -An -tx1 | tr -d ' ')" = efbbbf ] || { echo "no byte-order mark" >&2; status=1; }
if grep -q $'[^\r]$' "$notices"; then echo "a line without CR LF" >&2; status=1; fi
for file in "$licenses"/*; do
  name=$(head -n 1 "$file" | tr -d '\r')
  grep -qF "$name"$'\r' "$notices" || { echo "missing: $name ($(basename "$file"))" >&2; status=1; }
done
exit $status
