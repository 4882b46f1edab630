#!/usr/bin/python3
"""ZarvoExcelUtil links nothing of the suite: of the libraries ldd lists, none is found in the build tree,
none is named as one of the suite's, and none is missing.

    check_links.py <program> <build folder>
"""
import os
import re
import subprocess
import sys


def main():
    program, build = sys.argv[1], os.path.realpath(sys.argv[2])
    built = set()
    for _, _, files in os.walk(build):
        built.update(f for f in files if re.search(r"\.so(\.|$)", f))
    listing = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    wrong = []
    for line in listing.splitlines():
        words = line.split()
        if not words:
            continue
        name = os.path.basename(words[0])
        path = words[2] if len(words) > 2 and words[1] == "=>" else words[0]
        if ("not found" in line or name in built or re.search(r"zarvo|ferrowin|merivolta", name, re.I)
                or (path.startswith("/") and os.path.realpath(path).startswith(build + os.sep))):
            wrong.append(line.strip())
    if wrong:
        print("ZarvoExcelUtil links libraries of the suite:\n  " + "\n  ".join(wrong))
        return 1
    print("ZarvoExcelUtil links %d libraries, none of the suite" % len(listing.splitlines()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
