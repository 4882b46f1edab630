#!/usr/bin/env python3
"""Checks that a reduced program holds no part of the loader, the tray or the worklist:

    check_reduced_program.py PROGRAM

nm finds no member, virtual table or type of TAutoLoader, TAutoManager or TWorklist in it. Exit 0 when it
holds, 1 naming what it found.
"""

import re
import subprocess
import sys

FORBIDDEN = re.compile(r"\b(TAutoLoader|TAutoManager|TWorklist)\b")


def main(argv):
    if len(argv) != 1:
        print(__doc__)
        return 2
    out = subprocess.run(["nm", "-C", argv[0]], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        symbol = line.split(" ", 2)[-1]
        for name in set(FORBIDDEN.findall(symbol)):
            found.setdefault(name, []).append(symbol)
    for name in sorted(found):
        print("%s: holds %s (%d symbols, e.g. %s)" % (argv[0], name, len(found[name]), found[name][0]))
    if not found:
        print("%s: no loader, tray or worklist" % argv[0])
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
