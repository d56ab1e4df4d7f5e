#!/usr/bin/env bash
# Checks that every library found in the shipped programs is named in the notices beside them.
# A library is recognised by texts it leaves in an executable (its copyright line, its messages,
# the source paths of its assertions); each row below names such a text and the first line of
# the notice (packaging/licenses/) that must cover it. The GCC runtime (libstdc++, libgcc) is
# covered by the GCC Runtime Library Exception, which asks for no notice. What looks like a
# library of nobody's (a copyright line or a C source path that no row explains) fails too, so a
# new library cannot slip in unnamed.
# Usage: check-dist-libraries.sh <portable.zip>
set -euo pipefail
zip=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
unzip -q -d "$work" "$zip" Vistrel/Vistrel.exe Vistrel/Vistrel_Launch.exe Vistrel/THIRD-PARTY-NOTICES.txt
notices="$work/Vistrel/THIRD-PARTY-NOTICES.txt"

# fingerprint (extended regular expression) => notice heading (empty: none needed)
libraries=(
  'The libjpeg-turbo Project => libjpeg-turbo '
  'opj_[a-z_]+ => OpenJPEG '
  '(in|de)flate [0-9.]+ Copyright => zlib '
  'invalid IHDR chunk size => libspng '
  'cabinet set is incomplete => libmspack '
  'mingw-w64-libraries/winpthreads/ => MinGW-w64 winpthreads '
  'Mingw-w64 runtime failure => MinGW-w64 runtime '
  '__gnu_cxx => '
)
# Texts that look like a library's but are not one's: the runtime's own source path.
explained='mingw-w64-libraries/winpthreads/'

status=0
for exe in "$work"/Vistrel/*.exe; do
  name=$(basename "$exe")
  strings -n 6 "$exe" > "$work/strings"
  for row in "${libraries[@]}"; do
    pattern=${row%% => *} heading=${row#* => }
    grep -qE -- "$pattern" "$work/strings" || continue
    [ -n "$heading" ] || continue
    grep -q "^$heading" "$notices" || { echo "$name contains ${heading% } (\"$pattern\"), the notices do not name it" >&2; status=1; }
  done
  while IFS= read -r text; do
    known=0
    for row in "${libraries[@]}"; do
      if printf '%s' "$text" | grep -qE -- "${row%% => *}"; then known=1; break; fi
    done
    printf '%s' "$text" | grep -qE -- "$explained" && known=1
    [ $known = 1 ] || { echo "$name: a library no notice names? \"$text\"" >&2; status=1; }
  done < <(grep -E 'Copyright|\(C\) [0-9]{4}|[/\\][A-Za-z0-9_.-]+\.(c|cc|cpp)$' "$work/strings" || true)
done
exit $status
