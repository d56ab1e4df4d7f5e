#!/bin/sh
# The end-to-end tests on a share that fails and hangs on purpose:
#   run-share-tests.sh <wine-test-run.sh> <vistrel_e2e_tests.exe> <work folder>
# Mounts misbehaving_share.py (FUSE) and shows it to Wine twice: as a folder of the fixed drive
# C: (C:\share) and as the network drive N:. Mounting needs /dev/fuse, root and python3-fusepy;
# where one is missing the tests are skipped (exit 77), and the failing read is still covered by
# the storage double of the Windows ring. Runs inside a Wine session (WINEPREFIX set, server up).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/fuse.sh"
run=$1
tests=$2
work=$(realpath -m "$3")

fuse_require Share
mkdir -p "$work/backing"
offline="$work/offline"
rm -f "$offline"

cleanup() {
  rm -f "$offline"  # lets every hanging read go on, so that nothing stays stuck in the mount
  rm -f "$WINEPREFIX/drive_c/share" "$WINEPREFIX/dosdevices/n:"
  wine reg delete 'HKLM\Software\Wine\Drives' /v n: /f >/dev/null 2>&1
  fuse_unmount
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fuse_mount "$work/mount" "$work/share.log" "$here/misbehaving_share.py" "$work/backing" "$work/mount" "$offline"

ln -sfn "$work/mount" "$WINEPREFIX/drive_c/share"
ln -sfn "$work/mount" "$WINEPREFIX/dosdevices/n:"
wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f >/dev/null 2>&1

export VISTREL_SHARE_BACKING="Z:$(printf '%s' "$work/backing" | tr / '\\')"
export VISTREL_SHARE_OFFLINE="Z:$(printf '%s' "$offline" | tr / '\\')"
"$run" "$tests" --gtest_color=no --gtest_filter='Share.*'
