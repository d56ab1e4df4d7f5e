#!/usr/bin/python3
"""A disk that writes slowly, for the end-to-end tests that end a program inside a write.

    slow_disk.py BACKING MOUNTPOINT [PIECE_BYTES [PAUSE_MS]]

Serves the files of BACKING at MOUNTPOINT (python3-fusepy), read and write, as a plain
folder does, except that a write over bytes the file already holds (a file rewritten in place)
takes at most PIECE_BYTES (256) after a pause of PAUSE_MS (2). The writer gets a short count
and writes the rest again, as Wine does for a file until all of it is written: one WriteFile
of many kilobytes becomes many system calls, and a process ended meanwhile stops between two
of them, leaving the file cut where a real disk may leave it. Writes that only add to a file
(a new file, a copy, a log) go at once, so that only the moments the tests are about take
long. The kernel passes the short counts on unchanged only without its page cache (direct_io).
"""
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowDisk(Operations):
    def __init__(self, backing, piece, pause):
        self.backing = backing
        self.piece = piece
        self.pause = pause

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        return {key: getattr(st, key) for key in
                ("st_mode", "st_nlink", "st_size", "st_uid", "st_gid", "st_atime", "st_mtime", "st_ctime")}

    def access(self, path, mode):
        if not os.access(self._real(path), mode):
            raise FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._real(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._real(path), times)

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def unlink(self, path):
        os.unlink(self._real(path))

    def rename(self, old, new):
        os.rename(self._real(old), self._real(new))

    def truncate(self, path, length, fh=None):
        os.truncate(self._real(path), length)

    # Wine keeps the hidden and system attributes in an extended attribute.
    def getxattr(self, path, name, position=0):
        return os.getxattr(self._real(path), name)

    def setxattr(self, path, name, value, options, position=0):
        os.setxattr(self._real(path), name, value, options)

    def listxattr(self, path):
        return os.listxattr(self._real(path))

    def removexattr(self, path, name):
        os.removexattr(self._real(path), name)

    def open(self, path, fi):
        fi.fh = os.open(self._real(path), fi.flags & ~os.O_APPEND)
        fi.direct_io = 1
        return 0

    def create(self, path, mode, fi):
        fi.fh = os.open(self._real(path), (fi.flags | os.O_CREAT) & ~os.O_APPEND, mode)
        fi.direct_io = 1
        return 0

    def read(self, path, size, offset, fi):
        return os.pread(fi.fh, size, offset)

    def write(self, path, data, offset, fi):
        if offset >= os.fstat(fi.fh).st_size:
            return os.pwrite(fi.fh, data, offset)
        time.sleep(self.pause)
        return os.pwrite(fi.fh, data[:self.piece], offset)

    def flush(self, path, fi):
        return 0

    def fsync(self, path, datasync, fi):
        os.fsync(fi.fh)
        return 0

    def release(self, path, fi):
        os.close(fi.fh)
        return 0

    def statfs(self, path):
        st = os.statvfs(self.backing)
        return {key: getattr(st, key) for key in
                ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail", "f_files", "f_ffree", "f_favail",
                 "f_flag", "f_namemax")}


if __name__ == "__main__":
    backing, mountpoint = sys.argv[1:3]
    piece = int(sys.argv[3]) if len(sys.argv) > 3 else 256
    pause = (int(sys.argv[4]) if len(sys.argv) > 4 else 2) / 1000
    FUSE(SlowDisk(backing, piece, pause), mountpoint, foreground=True, nothreads=False, raw_fi=True,
         default_permissions=True)
