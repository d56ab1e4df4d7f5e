#!/bin/sh
# The end-to-end tests on a share that fails and hangs on purpose:
#   run-share-tests.sh <wine-test-run.sh> <vistrel_e2e_tests.exe> <work folder>
# Mounts misbehaving_share.py (FUSE) and shows it to Wine twice: as a folder of the fixed drive
# C: (C:\share) and as the network drive N:. Mounting needs /dev/fuse, root and python3-fusepy;
# where one is missing the tests are skipped (exit 77), and the failing read is still covered by
# the storage double of the Windows ring. Runs inside the ctest fixture "wine" (WINEPREFIX set).
set -u
here=$(cd "$(dirname "$0")" && pwd)
run=$1
tests=$2
work=$(realpath -m "$3")

skip() {
  echo "Share tests skipped: $1"
  exit 77
}
[ -c /dev/fuse ] || skip "no /dev/fuse"
[ "$(id -u)" = 0 ] || skip "mounting a FUSE file system needs root here"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
command -v fusermount >/dev/null 2>&1 || command -v fusermount3 >/dev/null 2>&1 || skip "no fusermount"

mkdir -p "$work/backing" "$work/mount"
offline="$work/offline"
rm -f "$offline"
fusermount -u "$work/mount" 2>/dev/null
/usr/bin/python3 "$here/misbehaving_share.py" "$work/backing" "$work/mount" "$offline" </dev/null >"$work/share.log" 2>&1 &
share=$!

cleanup() {
  rm -f "$offline"  # lets every hanging read go on, so that nothing stays stuck in the mount
  rm -f "$WINEPREFIX/drive_c/share" "$WINEPREFIX/dosdevices/n:"
  wine reg delete 'HKLM\Software\Wine\Drives' /v n: /f >/dev/null 2>&1
  fusermount -u "$work/mount" 2>/dev/null || fusermount -uz "$work/mount" 2>/dev/null
  kill "$share" 2>/dev/null
  wait "$share" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The mount is there once the script's file system answers in it.
tries=0
until mountpoint -q "$work/mount"; do
  kill -0 "$share" 2>/dev/null || { cat "$work/share.log"; skip "the FUSE file system could not be mounted"; }
  tries=$((tries + 1))
  [ $tries -lt 600 ] || { echo "the FUSE file system never came"; exit 1; }
  sleep 0.05
done

ln -sfn "$work/mount" "$WINEPREFIX/drive_c/share"
ln -sfn "$work/mount" "$WINEPREFIX/dosdevices/n:"
wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f >/dev/null 2>&1

export VISTREL_SHARE_BACKING="Z:$(printf '%s' "$work/backing" | tr / '\\')"
export VISTREL_SHARE_OFFLINE="Z:$(printf '%s' "$offline" | tr / '\\')"
"$run" "$tests" --gtest_color=no --gtest_filter='Share.*'
status=$?
exit $status
