#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over every project source of a build's
# compile_commands.json (as clang reads it: scripts/clang-compile-commands.py). Prints the
# findings and a count; fails when there is one.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <build dir> [jobs]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
commands=$("$here/clang-compile-commands.py" "$1") || exit 1
jobs=${2:-$(nproc)}
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14) || {
  echo "lint: run-clang-tidy is missing (Debian package clang-tidy)" >&2
  exit 1
}

started=$(date +%s)
output=$("$tidy" -quiet -j "$jobs" -p "$(dirname "$commands")" 2>&1)
status=$?
# run-clang-tidy names each file it starts and clang-tidy counts the warnings it hid in
# third-party headers; only the findings themselves are worth showing.
findings=$(printf '%s\n' "$output" | sed 's/\x1b\[[0-9;]*m//g' |
  grep -vE '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy|Enabled checks)')
[ -n "$findings" ] && printf '%s\n' "$findings"
count=$(printf '%s\n' "$output" | sed 's/\x1b\[[0-9;]*m//g' | grep -cE ': (warning|error): ')
echo "lint: $(jq length "$commands") sources of $1, $count findings, $(($(date +%s) - started)) s"
[ "$status" -eq 0 ] && [ "$count" -eq 0 ]
