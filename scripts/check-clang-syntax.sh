#!/usr/bin/env bash
# Clang reads every project source with the build's own flags: runs clang++ -fsyntax-only over
# each project entry of <build dir>/compile_commands.json (native or MinGW) and prints a count.
# Exits non-zero when one fails; its errors are printed.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <build dir>" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
commands=$("$here/clang-compile-commands.py" "$1") || exit 1

# One line per entry: the directory, then the arguments, NUL-separated.
total=0
failed=0
while IFS= read -r -d '' directory && IFS= read -r -d '' file && IFS= read -r -d '' argc; do
  args=()
  for ((i = 0; i < argc; i++)); do
    IFS= read -r -d '' arg
    args+=("$arg")
  done
  total=$((total + 1))
  if ! (cd "$directory" && "${args[@]}" -fsyntax-only); then
    echo "clang: fails on $file" >&2
    failed=$((failed + 1))
  fi
done < <(jq -j '.[] | .directory, "\u0000", .file, "\u0000", (.arguments | length), "\u0000",
                       (.arguments[] | ., "\u0000")' "$commands")

echo "clang++ -fsyntax-only: $((total - failed)) of $total project sources pass ($1)"
[ "$total" -gt 0 ] && [ "$failed" -eq 0 ]
