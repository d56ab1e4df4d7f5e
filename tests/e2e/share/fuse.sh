# Sourced by the rings that show a FUSE file system to Wine (run-share-tests.sh,
# run-slow-disk-tests.sh): what they need, the mount and its end.
#   fuse_require <ring>              exit 77 (skipped) where mounting cannot work here
#   fuse_mount <mount> <log> <python script> <arguments...>
#                                    starts the file system and waits until it answers
#   fuse_unmount                     ends it; safe to call when nothing was mounted

fuse_skip() {
  echo "$fuse_ring tests skipped: $1"
  exit 77
}

fuse_require() {
  fuse_ring=$1
  [ -c /dev/fuse ] || fuse_skip "no /dev/fuse"
  [ "$(id -u)" = 0 ] || fuse_skip "mounting a FUSE file system needs root here"
  /usr/bin/python3 -c 'import fusepy' 2>/dev/null || fuse_skip "python3-fusepy is not installed"
  command -v fusermount >/dev/null 2>&1 || command -v fusermount3 >/dev/null 2>&1 || fuse_skip "no fusermount"
}

fuse_mount() {
  fuse_point=$1
  fuse_log=$2
  shift 2
  mkdir -p "$fuse_point"
  fusermount -u "$fuse_point" 2>/dev/null  # one left by an interrupted run
  /usr/bin/python3 "$@" </dev/null >"$fuse_log" 2>&1 &
  fuse_pid=$!
  # The mount is there once the script's file system answers in it.
  fuse_tries=0
  until mountpoint -q "$fuse_point"; do
    kill -0 "$fuse_pid" 2>/dev/null || { cat "$fuse_log"; fuse_skip "the FUSE file system could not be mounted"; }
    fuse_tries=$((fuse_tries + 1))
    [ $fuse_tries -lt 600 ] || { echo "the FUSE file system never came"; exit 1; }
    sleep 0.05
  done
}

fuse_unmount() {
  [ -n "${fuse_pid:-}" ] || return 0
  fusermount -u "$fuse_point" 2>/dev/null || fusermount -uz "$fuse_point" 2>/dev/null
  kill "$fuse_pid" 2>/dev/null
  wait "$fuse_pid" 2>/dev/null
  fuse_pid=
}
