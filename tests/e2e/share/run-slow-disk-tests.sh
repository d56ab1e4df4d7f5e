#!/bin/sh
# The end-to-end tests that end a program inside its write of the settings file:
#   run-slow-disk-tests.sh <wine-test-run.sh> <vistrel_e2e_tests.exe> <work folder>
# Mounts slow_disk.py (FUSE), a folder whose writes go in small pieces with pauses between them,
# and shows it to Wine as C:\slowdisk; the tests keep their settings folder there. Mounting
# needs /dev/fuse, root and python3-fusepy; where one is missing the tests are skipped (exit 77).
# Runs inside the ctest fixture "wine" (WINEPREFIX set).
set -u
here=$(cd "$(dirname "$0")" && pwd)
run=$1
tests=$2
work=$(realpath -m "$3")

skip() {
  echo "Slow disk tests skipped: $1"
  exit 77
}
[ -c /dev/fuse ] || skip "no /dev/fuse"
[ "$(id -u)" = 0 ] || skip "mounting a FUSE file system needs root here"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
command -v fusermount >/dev/null 2>&1 || command -v fusermount3 >/dev/null 2>&1 || skip "no fusermount"

fusermount -u "$work/mount" 2>/dev/null
rm -rf "$work/backing"
mkdir -p "$work/backing" "$work/mount"
/usr/bin/python3 "$here/slow_disk.py" "$work/backing" "$work/mount" </dev/null >"$work/disk.log" 2>&1 &
disk=$!

cleanup() {
  rm -f "$WINEPREFIX/drive_c/slowdisk"
  fusermount -u "$work/mount" 2>/dev/null || fusermount -uz "$work/mount" 2>/dev/null
  kill "$disk" 2>/dev/null
  wait "$disk" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM

tries=0
until mountpoint -q "$work/mount"; do
  kill -0 "$disk" 2>/dev/null || { cat "$work/disk.log"; skip "the FUSE file system could not be mounted"; }
  tries=$((tries + 1))
  [ $tries -lt 600 ] || { echo "the FUSE file system never came"; exit 1; }
  sleep 0.05
done

ln -sfn "$work/mount" "$WINEPREFIX/drive_c/slowdisk"

export VISTREL_SLOW_DISK='C:\slowdisk'
"$run" "$tests" --gtest_color=no --gtest_filter='Fault.KillsInsideTheWriteInPlace*'
