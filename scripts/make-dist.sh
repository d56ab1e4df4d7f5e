#!/usr/bin/env bash
# Packs the built programs into dist/: a portable zip, a per-user NSIS installer, and the
# complete corresponding source (the project at the commit built, with the Debian source packages
# of every library linked, which libmspack's licence asks to be passed on with the programs).
# Usage: make-dist.sh <bin-dir> <out-dir>
# All three are reproducible: fixed file times, fixed order, no build dates inside.
set -euo pipefail
bin=$(realpath "$1")
out=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/libraries.sh"
check_library_files
version=$(sed -n 's/^project(Vistrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "make-dist: no version in CMakeLists.txt" >&2; exit 1; }

# One fixed time for every packed file: the last commit's, so a release is tied to its source.
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1700000000)
export SOURCE_DATE_EPOCH=$epoch TZ=UTC LC_COLLATE=C

stage=$(mktemp -d); trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/Vistrel" "$out"
cp "$bin/Vistrel.exe" "$bin/Vistrel_Launch.exe" "$stage/Vistrel/"
# The read-me as Windows users open it: UTF-8 with byte-order mark, CR LF line ends.
{ printf '\xEF\xBB\xBF'; sed "s/@VERSION@/$version/g; s/\$/\r/" "$root/packaging/LIESMICH.txt"; } \
  > "$stage/Vistrel/LIESMICH.txt"
# The programs' own licence: MIT asks for its text in every copy.
sed 's/\r$//; s/$/\r/' "$root/LICENSE" > "$stage/Vistrel/LICENSE.txt"
# The licence texts of every library linked into the programs, one file each, in name order.
{
  printf '\xEF\xBB\xBF'
  printf 'Vistrel %s enthält Bibliotheken anderer Autoren. Ihre Lizenzen folgen.\n' "$version"
  printf 'Vistrel %s contains libraries by other authors. Their licences follow.\n' "$version"
  for notice in "$root"/packaging/licenses/*; do
    printf '\n\n'
    substitute_library_versions < "$notice" | sed "s/@VERSION@/$version/g"
  done
} | sed 's/\r$//; s/$/\r/' > "$stage/Vistrel/THIRD-PARTY-NOTICES.txt"
find "$stage" -exec touch -h -d "@$epoch" {} +

zip_file="$out/Vistrel-$version-portable.zip"
rm -f "$zip_file"
(cd "$stage" && printf '%s\n' Vistrel Vistrel/LICENSE.txt Vistrel/LIESMICH.txt Vistrel/THIRD-PARTY-NOTICES.txt Vistrel/Vistrel.exe \
  Vistrel/Vistrel_Launch.exe \
  | zip -q -X -9 -@ "$zip_file")

cp "$root/resources/Vistrel.ico" "$stage/Vistrel/Vistrel.ico"
touch -d "@$epoch" "$stage/Vistrel/Vistrel.ico"
setup_file="$out/Vistrel-$version-Setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage/Vistrel" -DOUTFILE="$setup_file" \
  "$root/packaging/Vistrel.nsi"

# The source: what git holds at the commit (third_party/debian/ included), as git archive packs
# it (file times: the commit's), single-threaded xz so that the bytes never depend on the
# machine. Outside a clone, the tree itself without build results, packed the same way.
source_file="$out/Vistrel-$version-source.tar.xz"
if git -C "$root" rev-parse -q --verify HEAD >/dev/null 2>&1; then
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "make-dist: uncommitted changes are in the programs but not in $(basename "$source_file")" >&2
  fi
  git -C "$root" archive --format=tar --prefix="Vistrel-$version/" HEAD
else
  tar -C "$root" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=pax \
    --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
    --exclude=./build --exclude=./dist --transform="s,^\.,Vistrel-$version," -cf - .
fi | xz -9 -T1 -c > "$source_file.part"
mv "$source_file.part" "$source_file"

ls -l "$zip_file" "$setup_file" "$source_file" | awk '{print $5, $9}'
