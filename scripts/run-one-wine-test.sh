#!/usr/bin/env bash
# One GoogleTest filter of a Windows test executable under Wine, after `make build-windows`:
#   scripts/run-one-wine-test.sh vistrel_e2e_tests|vistrel_win_tests '<gtest filter>' [build folder]
# e.g. scripts/run-one-wine-test.sh vistrel_e2e_tests 'Fault.TheLauncherKilled*'
# It runs in a prefix of its own (build/windows/wine-test/one-test, a copy of the ring's template,
# made first when missing), with the environment ctest gives the executable's ring, taken from
# ctest itself so that it is defined in one place (cmake/WineTests.cmake). The share and
# slow-disk tests need their FUSE file systems: run those through ctest (README).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
filter=$2
build=$(realpath -m "${3:-$here/../build/windows}")
[ -f "$build/tests/$exe.exe" ] || { echo "no $build/tests/$exe.exe: run make build-windows first" >&2; exit 2; }
[ -d "$build/wine-test/template" ] || ctest --test-dir "$build" -R '^wine\.template$' --output-on-failure >/dev/null
mapfile -t environment < <(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
exe = sys.argv[1]
for test in json.load(sys.stdin)["tests"]:
    if test["name"] == exe or test["name"].startswith(exe + "."):
        for p in test.get("properties", []):
            if p["name"] == "ENVIRONMENT":
                print("\n".join(v for v in p["value"] if not v.startswith(("LC_ALL=", "LOCPATH=", "VISTREL_TEST_CODE_PAGE="))))
        break
' "$exe")
[ ${#environment[@]} -gt 0 ] || { echo "ctest names no ring of $exe" >&2; exit 2; }
one="$build/wine-test/one-test"
exec env "${environment[@]}" LC_ALL=C.UTF-8 "$here/wine-prefix.sh" session "$build/wine-test/template" "$one/prefix" "$one/home" \
  "$here/wine-test-run.sh" "$build/tests/$exe.exe" --gtest_color=no --gtest_filter="$filter"
