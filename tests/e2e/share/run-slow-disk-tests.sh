#!/bin/sh
# The end-to-end tests that end a program inside its write of the settings file:
#   run-slow-disk-tests.sh <wine-test-run.sh> <vistrel_e2e_tests.exe> <work folder> [gtest filter]
# (by default all of them; each writer's kills are a test of their own, so that two sessions
# with a disk each may run them side by side)
# Mounts slow_disk.py (FUSE), a folder whose writes go in small pieces with pauses between them,
# and shows it to Wine as C:\slowdisk; the tests keep their settings folder there. Mounting
# needs /dev/fuse, root and python3-fusepy; where one is missing the tests are skipped (exit 77).
# Runs inside a Wine session (WINEPREFIX set, server up).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/fuse.sh"
run=$1
tests=$2
work=$(realpath -m "$3")
filter=${4:-Fault.KillsInside*}

fuse_require "Slow disk"
fusermount -u "$work/mount" 2>/dev/null
rm -rf "$work/backing"
mkdir -p "$work/backing"

cleanup() {
  rm -f "$WINEPREFIX/drive_c/slowdisk"
  fuse_unmount
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fuse_mount "$work/mount" "$work/disk.log" "$here/slow_disk.py" "$work/backing" "$work/mount"

ln -sfn "$work/mount" "$WINEPREFIX/drive_c/slowdisk"

export VISTREL_SLOW_DISK='C:\slowdisk'
"$run" "$tests" --gtest_color=no --gtest_filter="$filter"
