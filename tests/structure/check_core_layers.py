#!/usr/bin/env python3
"""Keeps the core's layers pointing one way: a folder of core/ includes only folders below it.

The layers, from the bottom up, are the folder list of core/CMakeLists.txt; the library builds
(core/builds/, and the generations' folders when there are any) sit above all of them. A folder that is
in neither place fails the check, so a new folder has to be given its place.
"""
import os
import re
import sys

TOP_FOLDERS = ("builds", "generations", "legacy")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layers(core):
    text = open(os.path.join(core, "CMakeLists.txt"), encoding="utf-8").read()
    match = re.search(r"foreach\(folder ([^)]*)\)", text)
    if not match:
        sys.exit("core/CMakeLists.txt: no folder list")
    return match.group(1).split()


def violations(core):
    order = layers(core)
    rank = {folder: i for i, folder in enumerate(order)}
    for folder in TOP_FOLDERS:
        rank[folder] = len(order)
    found = []
    for folder in sorted(os.listdir(core)):
        if not os.path.isdir(os.path.join(core, folder)):
            continue
        if folder not in rank:
            found.append(f"core/{folder}/: not placed among the layers of core/CMakeLists.txt")
            continue
        for dirpath, _, files in os.walk(os.path.join(core, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match or "/" not in match.group(1):
                            continue
                        target = match.group(1).split("/")[0]
                        if target in rank and rank[target] > rank[folder]:
                            relative = os.path.relpath(path, os.path.dirname(core))
                            found.append(f"{relative}:{number}: {folder}/ includes {target}/, a layer above it")
    return found


def main():
    core = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "core")
    found = violations(os.path.abspath(core))
    for line in found:
        print(line)
    print(f"{len(found)} include(s) against the layer order" if found else "core layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
