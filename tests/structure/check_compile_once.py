"""Fails when one production source is compiled twice for the same generation.

A compile's generation is its target's, from the generations manifest that CMake writes beside
compile_commands.json ("target generation" per line; a target not listed links no core). Compiles under
their own sanitizer options (a fuzz program built with the sanitizers whatever the build) count apart.

usage: check_compile_once.py COMPILE_COMMANDS GENERATIONS SOURCE_ROOT
"""
import collections
import json
import os
import re
import shlex
import sys

PRODUCTION = ("core", "main", "launcher", "sim", "clustering", "platform", "tools")
TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")
SANITIZER = re.compile(r"^-f(no-)?sanitize")


def read_generations(path):
    generations = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.split()
            if len(fields) == 2:
                generations[fields[0]] = fields[1]
    return generations


def arguments(entry):
    if "arguments" in entry:
        return entry["arguments"]
    return shlex.split(entry["command"])


def target_of(entry, args):
    output = entry.get("output")
    if output is None and "-o" in args:
        output = args[args.index("-o") + 1]
    found = TARGET.search(output or "")
    return found.group(1) if found else "?"


def production_path(entry, root):
    path = os.path.normpath(os.path.join(entry.get("directory", ""), entry["file"]))
    relative = os.path.relpath(path, root)
    if relative.split(os.sep)[0] not in PRODUCTION:
        return None
    return relative.replace(os.sep, "/")


def duplicates(commands, generations, root):
    """[(source, generation, sanitizer options, [targets])] of each source compiled more than once."""
    compiles = collections.defaultdict(list)
    root = os.path.realpath(root)
    for entry in commands:
        source = production_path(entry, root)
        if source is None:
            continue
        args = arguments(entry)
        target = target_of(entry, args)
        sanitizers = " ".join(sorted({arg for arg in args if SANITIZER.match(arg)}))
        compiles[(source, generations.get(target, "none"), sanitizers)].append(target)
    return [(source, generation, sanitizers, sorted(targets))
            for (source, generation, sanitizers), targets in sorted(compiles.items()) if len(targets) > 1]


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as source:
        commands = json.load(source)
    found = duplicates(commands, read_generations(argv[2]), argv[3])
    for source, generation, sanitizers, targets in found:
        flags = " with %s" % sanitizers if sanitizers else ""
        print("%s is compiled %d times for generation %s%s: %s"
              % (source, len(targets), generation, flags, ", ".join(targets)))
    if found:
        print("link the library that compiles it once instead of listing the source again", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
