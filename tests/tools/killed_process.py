"""What a test does after killing one of the suite's programs."""
import fcntl
import os
import struct

SHARED_MEMORY = "/dev/shm"
# A segment's header: magic, the name's length, the pid of the process that made it.
MAGIC = b"ZRVSHM1\0"


def release_shared_memory(pid):
    """A killed program cannot remove the shared segments it made; left behind they would stay on the machine
    until it restarts (the event list alone is 80 MB). Those no process holds any more are removed: a
    segment's users each hold a shared lock on it, so an exclusive one taken at once means none is left."""
    prefix = "zarvo-%d-" % os.geteuid()
    try:
        names = [name for name in os.listdir(SHARED_MEMORY) if name.startswith(prefix)]
    except OSError:
        return
    for name in names:
        path = os.path.join(SHARED_MEMORY, name)
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW)
        except OSError:
            continue
        try:
            header = os.pread(fd, 16, 0)
            if len(header) < 16 or header[:8] != MAGIC or struct.unpack("<i", header[12:16])[0] != pid:
                continue
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            if os.stat(path).st_ino == os.fstat(fd).st_ino:
                os.unlink(path)
        except OSError:
            pass
        finally:
            os.close(fd)
