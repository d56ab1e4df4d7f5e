#!/usr/bin/env bash
# Runs `make test` several times in a row (3 unless told otherwise) with two CPU-bound processes
# beside it, stopping at the first failure. Each run's output goes to build/busy-run<N>.log; a
# line per run tells its exit status, its length and the load.
#   scripts/test-on-busy-machine.sh [RUNS]
set -u
cd "$(dirname "$0")/.."
runs=${1:-3}
if ! command -v stress-ng >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y stress-ng >/dev/null; else sudo apt-get install -y stress-ng >/dev/null; fi
fi
mkdir -p build
stress-ng --cpu 2 --timeout 12h >/dev/null 2>&1 &
stress=$!
trap 'kill $stress 2>/dev/null' EXIT
for i in $(seq "$runs"); do
  start=$(date +%s)
  make test >"build/busy-run$i.log" 2>&1
  status=$?
  echo "run $i: exit $status after $(($(date +%s) - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
  [ "$status" -eq 0 ] || exit "$status"
done
