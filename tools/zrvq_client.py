#!/usr/bin/python3
"""A companion of the main program's link channel: sends "ZRVQ" packets over its local socket and reads
the 2-byte replies (and the status command's 4 more bytes).

Packet: "ZRVQ", 16-bit N, 4 bytes carried along, 16-bit command, N data bytes; all little-endian.

As a program:  zrvq_client.py [--socket PATH] COMMAND [ARGS...]
  load FILE | exit | eject | load-tray | run BARCODE PATH | abort | status | pause | backflush |
  quick-clean | exit12 | raw NUMBER [HEX-DATA]
prints the reply bytes in hex. The socket is QuorlaApplication in the temporary folder (TMPDIR, else
/tmp) unless --socket names it.
"""

import argparse
import os
import select
import socket
import struct
import sys
import time

SERVER_NAME = "QuorlaApplication"
MAX_DATA = 1024

LOAD_WORKLIST = 1
ALLOW_EXIT = 2
EJECT_TRAY = 3
LOAD_TRAY = 4
RUN_WORKLIST = 5
ABORT_WORKLIST = 6
STATUS = 7
PAUSE_WORKLIST = 8
BACKFLUSH = 10
QUICK_CLEAN = 11
ALLOW_EXIT_12 = 12

STATE_NAMES = {0: "running", 1: "finished", 2: "aborted", 3: "paused"}


def server_path(name=SERVER_NAME):
    """Where the server's socket lives: the temporary folder as Qt finds it."""
    folder = os.environ.get("TMPDIR") or "/tmp"
    return os.path.join(os.path.realpath(folder), name)


def packet(command, data=b"", spare=b"\0\0\0\0", length=None):
    """One packet; length, when given, is written in place of len(data)."""
    if length is None:
        length = len(data)
    return b"ZRVQ" + struct.pack("<h", length) + spare + struct.pack("<h", command) + data


def text(value):
    """A zero-terminated 8-bit text."""
    if isinstance(value, str):
        value = os.fsencode(value)
    return value + b"\0"


class ZrvqError(Exception):
    pass


class ZrvqClient:
    def __init__(self, path=None, timeout=10.0):
        self.path = path or server_path()
        self.timeout = timeout
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(self.path)
        self.pending = b""

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, data):
        self.sock.sendall(data)

    def receive(self, count, timeout=None):
        """Exactly count bytes; ZrvqError when the server closes or the time is up first."""
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        while len(self.pending) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ZrvqError("no reply within the time (%r so far)" % self.pending)
            ready, _, _ = select.select([self.sock], [], [], left)
            if not ready:
                continue
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ZrvqError("the server closed the connection (%r so far)" % self.pending)
            self.pending += chunk
        got, self.pending = self.pending[:count], self.pending[count:]
        return got

    def nothing_more(self, wait=0.2):
        """True when no byte arrives within the wait (a closed connection counts as nothing)."""
        if self.pending:
            return False
        ready, _, _ = select.select([self.sock], [], [], wait)
        if not ready:
            return True
        try:
            chunk = self.sock.recv(4096)
        except ConnectionResetError:
            return True
        self.pending += chunk
        return not chunk

    def closed_by_server(self, wait=5.0):
        """True when the server closes the connection within the wait, taking no further byte."""
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.sock], [], [], deadline - time.monotonic())
            if ready:
                try:
                    chunk = self.sock.recv(4096)
                except ConnectionResetError:
                    return True
                if not chunk:
                    return True
                self.pending += chunk
                return False
        return False

    def reply(self, timeout=None):
        return struct.unpack("<h", self.receive(2, timeout))[0]

    def command(self, number, data=b"", timeout=None):
        self.send(packet(number, data))
        return self.reply(timeout)

    def status(self, timeout=None):
        """The status command's reply: (code, state, tube, position); the last three are None when the
        code is not 0."""
        self.send(packet(STATUS))
        code = self.reply(timeout)
        if code != 0:
            return code, None, None, None
        state, tube, position = struct.unpack("<BBH", self.receive(4, timeout))
        return code, state, tube, position

    def load_worklist(self, path):
        return self.command(LOAD_WORKLIST, text(path))

    def run_worklist(self, barcode, path, timeout=None):
        return self.command(RUN_WORKLIST, text(barcode) + text(path), timeout)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--socket", default=None)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("command")
    parser.add_argument("args", nargs="*")
    options = parser.parse_args(argv)
    simple = {"exit": ALLOW_EXIT, "eject": EJECT_TRAY, "load-tray": LOAD_TRAY, "abort": ABORT_WORKLIST,
              "pause": PAUSE_WORKLIST, "backflush": BACKFLUSH, "quick-clean": QUICK_CLEAN,
              "exit12": ALLOW_EXIT_12}
    try:
        client = ZrvqClient(options.socket, options.timeout)
    except OSError as error:
        where = options.socket or server_path()
        print("zrvq_client.py: no program answers on %s (%s): start build/main/Quorla -ZarvoLink in the Acquire "
              "mode first" % (where, error.strerror or error), file=sys.stderr)
        return 1
    with client:
        if options.command == "status":
            code, state, tube, position = client.status()
            if code != 0:
                print("reply %d" % code)
            else:
                print("%s %s %d" % (STATE_NAMES.get(state, state), "tube" if tube else "well", position))
            return 0
        if options.command == "load" and len(options.args) == 1:
            data = text(options.args[0])
            number = LOAD_WORKLIST
        elif options.command == "run" and len(options.args) == 2:
            data = text(options.args[0]) + text(options.args[1])
            number = RUN_WORKLIST
        elif options.command in simple and not options.args:
            data = b""
            number = simple[options.command]
        elif options.command == "raw" and 1 <= len(options.args) <= 2:
            number = int(options.args[0])
            data = bytes.fromhex(options.args[1]) if len(options.args) == 2 else b""
        else:
            parser.error("unknown command or wrong arguments")
        client.send(packet(number, data))
        print(client.receive(2).hex(" "))
    return 0


def run(argv):
    """main, with a failed exchange told as a message instead of a traceback."""
    try:
        return main(argv)
    except (ZrvqError, OSError) as error:
        print("zrvq_client.py: %s" % error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(run(sys.argv[1:]))
