#!/usr/bin/env python3
"""Checks a module program's executable: it needs one core build, its own, and never libQuorla.so; it
defines none of its build's exported names and no core class.

    check_module_program.py --program EXE --builds MANIFEST --core CORE_DIR [--build NAME]

MANIFEST: one line per library build, "name|library path|names file". Without --build the program needs
no core build at all. Exit 0 when it holds, 1 naming every fault.
"""

import argparse
import os
import re
import subprocess
import sys


def read_builds(path):
    builds = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.strip().split("|")
            if len(parts) == 3:
                builds[parts[0]] = (parts[1], parts[2])
    return builds


def needed(program):
    out = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def defined_symbols(program):
    out = subprocess.run(["nm", "--defined-only", "-C", program], capture_output=True, text=True,
                         check=True).stdout
    return [line.split(" ", 2)[2] for line in out.splitlines() if line.count(" ") >= 2]


def export_names(path):
    names = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r'\s*"([A-Za-z_][A-Za-z0-9_]*)"', line)
            if m:
                names.add(m.group(1))
    return names


def core_classes(core):
    classes = set()
    for folder, _, files in os.walk(core):
        for name in files:
            if name.endswith(".h"):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    classes.update(re.findall(r"^\s*class\s+(?:ZARVO_EXPORT\s+)?(CZarvo\w+)\b(?!;)", f.read(),
                                              flags=re.M))
    return classes


def faults(program, builds, core, own):
    found = []
    libs = needed(program)
    build_files = {os.path.basename(path): name for name, (path, _) in builds.items()}
    linked = [build_files[lib] for lib in libs if lib in build_files]
    if "libQuorla.so" in libs or "Quorla" in linked:
        found.append("links libQuorla.so, the main program's build")
    others = [b for b in linked if b != own and b != "Quorla"]
    if others:
        found.append("links core builds not its own: %s" % ", ".join(others))
    if own and own not in linked:
        found.append("does not link its build lib%s.so" % own)
    symbols = defined_symbols(program)
    plain = set(s.split("(")[0] for s in symbols)
    if own:
        exported = sorted(export_names(builds[own][1]) & plain)
        if exported:
            found.append("defines exported names of its build: %s" % ", ".join(exported[:10]))
    classes = core_classes(core)
    defined = sorted({s.split("::")[0] for s in symbols if "::" in s} & classes)
    if defined:
        found.append("holds core classes: %s" % ", ".join(defined[:10]))
    return found


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--builds", required=True)
    parser.add_argument("--core", required=True)
    parser.add_argument("--build", default="")
    args = parser.parse_args(argv)
    builds = read_builds(args.builds)
    if args.build and args.build not in builds:
        print("%s: no library build %s in %s" % (args.program, args.build, args.builds))
        return 1
    found = faults(args.program, builds, args.core, args.build)
    for fault in found:
        print("%s: %s" % (os.path.basename(args.program), fault))
    if not found:
        print("%s: one core build (%s), no exported name, no core class" %
              (os.path.basename(args.program), args.build or "none"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
