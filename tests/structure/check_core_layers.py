#!/usr/bin/env python3
"""Keeps a tree's layers pointing one way: a folder includes only folders below it.

    check_core_layers.py CORE
    check_core_layers.py --tree DIR --list CMAKELISTS --variable NAME [--pending FILE]

Without --tree it checks core/ (below). With it, the layers of DIR are the folder list
"set(NAME folder ...)" of CMAKELISTS, from the bottom up (main/ and modules/framework/ keep theirs so).
A folder of DIR that holds sources and is not in the list fails, and so does a folder that includes
another folder of DIR placed above it. --pending names upward includes that are known and still to be
taken out ("main/model/A.cpp includes regions/B.h", a line each): they pass, any other fails, and so does a
listed one that is gone, so the list can only shrink.

In core/:

The layers, from the bottom up, are the folder list of core/CMakeLists.txt; the library builds
(core/builds/, and the generations' folders when there are any) sit above all of them. A folder that is
in neither place fails the check, so a new folder has to be given its place.

The legacy library (core/legacy/) has layers of its own, the folder list ZARVO_LEGACY_LAYERS of
core/legacy/CMakeLists.txt: a legacy folder includes only "legacy/<folder>/" headers of its own layer or
below (and the core's folders, which all lie below it).
"""
import argparse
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


def set_list(path, variable):
    """The words of "set(VARIABLE ...)" in a CMake file."""
    match = re.search(r"set\(" + re.escape(variable) + r"\s([^)]*)\)", open(path, encoding="utf-8").read())
    if not match:
        sys.exit(f"{path}: no {variable} list")
    return match.group(1).split()


def has_sources(folder):
    return any(name.endswith((".h", ".cpp")) for _, _, files in os.walk(folder) for name in files)


def tree_violations(root, order, crossings=None):
    """The includes of root's folders that point at a folder above them in order, and the unplaced folders.

    crossings, when given, gathers each upward include as "file includes header" (no line number)."""
    rank = {folder: i for i, folder in enumerate(order)}
    name = os.path.basename(os.path.normpath(root))
    found = []
    for folder in sorted(os.listdir(root)):
        if not os.path.isdir(os.path.join(root, folder)) or not has_sources(os.path.join(root, folder)):
            continue
        if folder not in rank:
            found.append(f"{name}/{folder}/: not placed among the layers")
            continue
        for path, number, included in includes(os.path.join(root, folder)):
            target = included.split("/")[0]
            # A folder name the core shares (acq/, worklist/) may name the core's header instead.
            if not os.path.exists(os.path.join(root, included)):
                continue
            if target in rank and rank[target] > rank[folder]:
                relative = os.path.relpath(path, os.path.dirname(root))
                found.append(f"{relative}:{number}: {folder}/ includes {target}/, a layer above it")
                if crossings is not None:
                    crossings.append((f"{relative} includes {included}", found[-1]))
    return found


def pending_list(path):
    """The known upward includes a list file names, one "file includes header" a line; # starts a comment."""
    with open(path, encoding="utf-8") as text:
        return {line.split("#")[0].strip() for line in text} - {""}


def against_pending(root, order, pending):
    """The tree's faults once the known upward includes are set aside: a new upward include fails, and so
    does a listed one that is gone, so that the list only shrinks."""
    crossings = []
    found = tree_violations(root, order, crossings)
    known = {line for line, _ in crossings if line in pending}
    crossing_texts = {text for _, text in crossings}
    faults = [text for line, text in crossings if line not in pending]
    faults += [text for text in found if text not in crossing_texts]
    faults += [f"{line}: no longer crosses a layer; remove it from the list" for line in sorted(pending - known)]
    return faults, len(known)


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
    parser = argparse.ArgumentParser(description="Checks that a tree's folders include only the folders below them.")
    parser.add_argument("core", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..", "core"))
    parser.add_argument("--tree", help="a folder whose layers a CMake list gives")
    parser.add_argument("--list", help="the CMake file that holds the list")
    parser.add_argument("--variable", help="the list's name")
    parser.add_argument("--pending", help="a file of the tree's known upward includes, which may only shrink")
    args = parser.parse_args()
    known = 0
    if args.tree:
        if not args.list or not args.variable:
            parser.error("--tree needs --list and --variable")
        root = os.path.abspath(args.tree)
        order = set_list(args.list, args.variable)
        if args.pending:
            found, known = against_pending(root, order, pending_list(args.pending))
        else:
            found = tree_violations(root, order)
        what = os.path.basename(root)
    else:
        found = violations(os.path.abspath(args.core))
        what = "core"
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer order")
    elif known:
        print(f"{what} layers: every include points down but the {known} listed in {args.pending}")
    else:
        print(f"{what} layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
