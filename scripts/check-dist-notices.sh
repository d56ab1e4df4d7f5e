#!/usr/bin/env bash
# Checks that the portable zip carries the programs' own licence and the licence texts of every
# library linked into them: LICENSE.txt is the repository's LICENSE, and LIESMICH.txt names it;
# each file of packaging/licenses/ names its library in its first line, and that line, with the
# version third_party/libraries.txt pins, must be in the zip's THIRD-PARTY-NOTICES.txt, as must
# the source archive's name. Windows users open all three as UTF-8 (the notices with
# byte-order mark) with CR LF line ends.
# Usage: check-dist-notices.sh <portable.zip> <licenses-folder> <LICENSE>
set -euo pipefail
zip=$1
licenses=$2
license=$3
root=$(realpath "$licenses/../..")
. "$root/scripts/libraries.sh"
version=$(sed -n 's/^project(Vistrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
notices=$(mktemp); trap 'rm -f "$notices"' EXIT
unzip -p "$zip" Vistrel/THIRD-PARTY-NOTICES.txt > "$notices" || { echo "no THIRD-PARTY-NOTICES.txt in $zip" >&2; exit 1; }
status=0
[ "$(head -c 3 "$notices" | od -An -tx1 | tr -d ' ')" = efbbbf ] || { echo "no byte-order mark" >&2; status=1; }
if grep -q $'[^\r]$' "$notices"; then echo "a line without CR LF" >&2; status=1; fi
for file in "$licenses"/*; do
  name=$(head -n 1 "$file" | tr -d '\r' | substitute_library_versions)
  case $name in *@*) echo "no version for: $name ($(basename "$file"))" >&2; status=1 ;; esac
  grep -qF "$name"$'\r' "$notices" || { echo "missing: $name ($(basename "$file"))" >&2; status=1; }
done
if ! unzip -p "$zip" Vistrel/LICENSE.txt | tr -d '\r' | cmp -s - "$license"; then
  echo "LICENSE.txt is missing or is not $license" >&2; status=1
fi
if unzip -p "$zip" Vistrel/LICENSE.txt | grep -q $'[^\r]$'; then echo "LICENSE.txt: a line without CR LF" >&2; status=1; fi
unzip -p "$zip" Vistrel/LIESMICH.txt | grep -q 'LICENSE\.txt' || { echo "LIESMICH.txt does not name LICENSE.txt" >&2; status=1; }
for file in THIRD-PARTY-NOTICES.txt LIESMICH.txt; do
  unzip -p "$zip" "Vistrel/$file" | grep -qF "Vistrel-$version-source.tar.xz" \
    || { echo "$file does not name Vistrel-$version-source.tar.xz" >&2; status=1; }
done
exit $status
