#!/usr/bin/env python3
"""Keeps the core's layers pointing one way: a folder of core/ includes only folders below it.

The layers, from the bottom up, are the folder list of core/CMakeLists.txt; the library builds
(core/builds/, and the generations' folders when there are any) sit above all of them. A folder that is
in neither place fails the check, so a new folder has to be given its place.

The legacy library (core/legacy/) has layers of its own, the folder list ZARVO_LEGACY_LAYERS of
core/legacy/CMakeLists.txt: a legacy folder includes only "legacy/<folder>/" headers of its own layer or
below (and the core's folders, which all lie below it).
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


def includes(folder):
    """(path, line number, included name) of every quoted include of the sources below folder."""
    for dirpath, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match:
                        yield path, number, match.group(1)


def legacy_layers(core):
    path = os.path.join(core, "legacy", "CMakeLists.txt")
    if not os.path.exists(path):
        return []
    match = re.search(r"set\(ZARVO_LEGACY_LAYERS ([^)]*)\)", open(path, encoding="utf-8").read())
    if not match:
        sys.exit("core/legacy/CMakeLists.txt: no ZARVO_LEGACY_LAYERS list")
    return match.group(1).split()


def legacy_violations(core):
    order = legacy_layers(core)
    rank = {folder: i for i, folder in enumerate(order)}
    root = os.path.join(core, "legacy")
    found = []
    if not os.path.isdir(root):
        return found
    for folder in sorted(os.listdir(root)):
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        if folder not in rank:
            found.append(f"core/legacy/{folder}/: not placed among the layers of core/legacy/CMakeLists.txt")
            continue
        for path, number, included in includes(os.path.join(root, folder)):
            parts = included.split("/")
            if len(parts) < 3 or parts[0] != "legacy":
                continue
            target = parts[1]
            if target not in rank or rank[target] > rank[folder]:
                relative = os.path.relpath(path, os.path.dirname(core))
                found.append(f"{relative}:{number}: legacy/{folder}/ includes legacy/{target}/, a layer above it")
    return found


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
        for path, number, included in includes(os.path.join(core, folder)):
            if "/" not in included:
                continue
            target = included.split("/")[0]
            if target in rank and rank[target] > rank[folder]:
                relative = os.path.relpath(path, os.path.dirname(core))
                found.append(f"{relative}:{number}: {folder}/ includes {target}/, a layer above it")
    return found + legacy_violations(core)


def main():
    core = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "core")
    found = violations(os.path.abspath(core))
    for line in found:
        print(line)
    print(f"{len(found)} include(s) against the layer order" if found else "core layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
