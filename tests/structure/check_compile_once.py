"""Fails when one source, in any folder, is compiled more than once.

Tests, tools and benchmarks link the library that compiles a source; generations share the objects of what
they do not change. Two exceptions:
- a compile under sanitizer options of its own (a sanitizer or fuzz program, built with them whatever the
  build) counts apart from the plain compile of the same source;
- a source that zarvo_compiled_per_build declares, with its reason, may compile once per target, as long as
  each of its compiles really differs (a define, an include folder). CMake writes those declarations
  ("source|reason" per line) beside compile_commands.json.

usage: check_compile_once.py COMPILE_COMMANDS PER_BUILD_LIST SOURCE_ROOT
"""
import collections
import json
import os
import re
import shlex
import sys

TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")
SANITIZER = re.compile(r"^-f(no-)?sanitize")
# Options that name a compile's own outputs, not what it compiles.
OUTPUT_OPTIONS = ("-o", "-MF", "-MT", "-MQ")


def read_per_build(path):
    """{source: reason} of the sources declared to compile once per target."""
    declared = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            source, _, reason = line.rstrip("\n").partition("|")
            if source:
                declared[source] = reason
    return declared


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


def source_path(entry, root):
    path = os.path.normpath(os.path.join(entry.get("directory", ""), entry["file"]))
    return os.path.relpath(path, root).replace(os.sep, "/")


def compile_options(args, target, source_file):
    """What a compile compiles with: its options less its outputs, its source and its target's moc folder."""
    kept = []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in OUTPUT_OPTIONS:
            skip = True
            continue
        if arg == "-c" or arg == source_file:
            continue
        kept.append(re.sub(r"^-I.*/%s_autogen/include$" % re.escape(target), "-I<moc>", arg))
    return tuple(kept)


def duplicates(commands, declared, root):
    """[(source, sanitizer options, [targets], problem)] of each source compiled more than once where that is
    not allowed; problem is "" for an undeclared source, else why its declaration does not hold."""
    compiles = collections.defaultdict(list)
    root = os.path.realpath(root)
    for entry in commands:
        source = source_path(entry, root)
        args = arguments(entry)
        target = target_of(entry, args)
        sanitizers = " ".join(sorted({arg for arg in args if SANITIZER.match(arg)}))
        compiles[(source, sanitizers)].append((target, compile_options(args, target, entry["file"])))
    found = []
    for (source, sanitizers), seen in sorted(compiles.items()):
        if len(seen) < 2:
            continue
        targets = sorted(target for target, _ in seen)
        if source not in declared:
            found.append((source, sanitizers, targets, ""))
            continue
        by_options = collections.defaultdict(list)
        for target, options in seen:
            by_options[options].append(target)
        same = [sorted(group) for group in by_options.values() if len(group) > 1]
        if same:
            found.append((source, sanitizers, sorted(same[0]), "its compiles for these targets do not differ"))
    return found


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as source:
        commands = json.load(source)
    found = duplicates(commands, read_per_build(argv[2]), argv[3])
    for source, sanitizers, targets, problem in found:
        flags = " with %s" % sanitizers if sanitizers else ""
        why = " (declared per build, but %s)" % problem if problem else ""
        print("%s is compiled %d times%s: %s%s" % (source, len(targets), flags, ", ".join(targets), why))
    if found:
        print("link the library that compiles it once instead of listing the source again", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
