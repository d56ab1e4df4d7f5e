#!/usr/bin/env bash
# Checks the release's source archive: it holds the project (the build's scripts and sources) and,
# byte for byte, every file of every Debian source package that third_party/libraries.txt pins,
# so that anyone can rebuild the programs with a changed library; and packing the commit again
# gives the same bytes.
# Usage: check-dist-source.sh <source.tar.xz> <repository>
set -euo pipefail
archive=$1
root=$(realpath "$2")
. "$root/scripts/libraries.sh"
name=$(basename "$archive" -source.tar.xz)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
status=0
tar -C "$work" -xJf "$archive" || { echo "$archive: not a readable tar.xz" >&2; exit 1; }
[ -d "$work/$name" ] || { echo "$archive: no folder $name inside" >&2; exit 1; }
for file in CMakeLists.txt Makefile LICENSE scripts/build-deps.sh scripts/make-dist.sh third_party/libraries.txt \
            launcher/LauncherEntry_win.cpp settings/SettingsEntry_win.cpp; do
  [ -f "$work/$name/$file" ] || { echo "$archive: $file is missing" >&2; status=1; }
done
while read -r package _; do
  (cd "$work/$name/third_party/debian" 2>/dev/null && library_sums "$package" | sha256sum --check --strict --quiet) \
    || { echo "$archive: the source package of $package is missing or differs" >&2; status=1; }
done < <(library_packages)
if git -C "$root" rev-parse -q --verify HEAD >/dev/null 2>&1; then
  git -C "$root" archive --format=tar --prefix="$name/" HEAD | xz -9 -T1 -c | cmp -s - "$archive" \
    || { echo "$archive: packing the commit again gives other bytes" >&2; status=1; }
fi
exit $status
