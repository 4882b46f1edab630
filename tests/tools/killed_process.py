"""What a test does after killing one of the suite's programs."""
import fcntl
import os
import re
import struct

SHARED_MEMORY = "/dev/shm"
# A segment's header: magic, the name's length, the pid of the process that made it.
MAGIC = b"ZRVSHM1\0"


def segment_prefix(namespace=""):
    """The start of the system's names of a namespace's segments: the user, then the key's readable part."""
    readable = re.sub(rb"[^A-Za-z0-9_-]", b"_", namespace.encode("utf-8")[:64]).decode("ascii")
    return "zarvo-%d-%s" % (os.geteuid(), readable)


def release_shared_memory(pid, namespace=None):
    """A killed program cannot remove the shared segments it made or was the last to use; left behind they
    would stay on the machine until it restarts (the event list alone is 80 MB). Those that no process holds
    any more are removed: the ones the program made, and with `namespace` (the program's
    ZARVO_IPC_NAMESPACE, the test's own) every one of that namespace. A segment's users each hold a shared
    lock on it, so an exclusive one taken at once means none is left."""
    everyone = segment_prefix()
    mine = segment_prefix(namespace) if namespace else None
    try:
        names = [name for name in os.listdir(SHARED_MEMORY) if name.startswith(everyone)]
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
            made = len(header) == 16 and header[:8] == MAGIC and struct.unpack("<i", header[12:16])[0] == pid
            if not made and not (mine and name.startswith(mine)):
                continue
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            if os.stat(path).st_ino == os.fstat(fd).st_ino:
                os.unlink(path)
        except OSError:
            pass
        finally:
            os.close(fd)
