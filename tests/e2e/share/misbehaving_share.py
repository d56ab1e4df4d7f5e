#!/usr/bin/python3
"""A share that misbehaves as network shares and USB sticks do, for the end-to-end tests.

    misbehaving_share.py BACKING MOUNTPOINT OFFLINE_FLAG

Serves the files of BACKING read-only at MOUNTPOINT (python3-fusepy). By their names:
  fails-NAME       reads reaching past the first 64 KiB fail (EIO), as after a share dropped
  failsN-NAME      the same past the first N bytes
  hangs-NAME       reads answer nothing while the file OFFLINE_FLAG exists, as a share that
                   does not answer; they go on once it is removed. For a folder, so does
                   the listing of its entries
Everything else behaves. Only reads misbehave: Wine's server opens and looks at files itself,
and an open or a look that hangs would stall every Wine process. So "hangs-" files bypass the
kernel's page cache (direct_io): an open of a cached file waits for a page whose read hangs. The
others keep it, so that they can be mapped, as a program may map a file of a share.
"""
import errno
import os
import re
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations

FAILS = re.compile(r"^fails(\d*)-")


class MisbehavingShare(Operations):
    def __init__(self, backing, offline):
        self.backing = backing
        self.offline = offline
        self.released = threading.Event()

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        attrs = {key: getattr(st, key) for key in
                 ("st_mode", "st_nlink", "st_size", "st_uid", "st_gid", "st_atime", "st_mtime", "st_ctime")}
        attrs["st_mode"] &= ~0o222  # read-only
        return attrs

    def _wait_while_offline(self):
        # Polled rather than waited on: the flag is a file the Windows side makes and removes.
        while os.path.exists(self.offline):
            self.released.wait(0.05)

    def readdir(self, path, fh):
        if os.path.basename(path).startswith("hangs-"):
            self._wait_while_offline()
        return [".", ".."] + os.listdir(self._real(path))

    def open(self, path, fi):
        if fi.flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        fi.fh = os.open(self._real(path), os.O_RDONLY)
        fi.direct_io = 1 if os.path.basename(path).startswith("hangs-") else 0
        return 0

    def read(self, path, size, offset, fi):
        name = os.path.basename(path)
        failing = FAILS.match(name)
        if failing:
            limit = int(failing.group(1)) if failing.group(1) else 65536
            if offset + size > limit:
                raise FuseOSError(errno.EIO)
        if name.startswith("hangs-"):
            self._wait_while_offline()
        return os.pread(fi.fh, size, offset)

    def release(self, path, fi):
        os.close(fi.fh)
        return 0

    def statfs(self, path):
        st = os.statvfs(self.backing)
        return {key: getattr(st, key) for key in
                ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail", "f_files", "f_ffree", "f_favail",
                 "f_flag", "f_namemax")}


if __name__ == "__main__":
    backing, mountpoint, offline = sys.argv[1:4]
    FUSE(MisbehavingShare(backing, offline), mountpoint, foreground=True, nothreads=False, ro=True,
         raw_fi=True)
