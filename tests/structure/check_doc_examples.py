#!/usr/bin/python3
"""Runs the command blocks of manual pages against a built tree and checks that each prints what the page
says it prints.

Every block opened by a "```sh" fence runs, in page order, each with bash -e, all of a page in one scratch
folder of its own: a block may use the files an earlier block of the page made. The page then runs a second
time in the same folder, as a reader trying a command again would: a block must not depend on a fresh
folder, nor leave behind what stops its next run (a socket, a program still running, a file it refuses). The folder holds links
"build" (the built tree) and "tests", "tools" and "bench" (the source tree's), and the page gets a
ZARVO_ROOT and ZARVO_IPC_NAMESPACE of its own, so that a command written for the top of the tree runs as
written there. A "```text expect" fence after a block (before the next block) lists lines the block must
print, in that order, each matched against one whole output line ("*" stands for any text).

Two kinds of block do not run, and the fence says which: "```sh placeholder" holds names the reader puts in
(IN.zwl), and "```sh suite" builds or runs the suite itself (a build folder, the tests, the benchmarks, the
fuzzers), which a test of the suite cannot do again. "```sh runnable" is the same as "```sh".

    check_doc_examples.py --build DIR --source DIR PAGE.md...

Exit status 0 when every block ran and printed its lines, 1 otherwise (each failure on standard error).
"""

import argparse
import fnmatch
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(.*)$")


RUNS = ("", "runnable")
KEPT = ("placeholder", "suite")


def examples(text):
    """(line number, commands, expected lines or None, kind) of each sh block of a page; kind is "run" or the
    fence's word for a block that does not run."""
    found = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match or not match.group(1).strip():
            i += 1
            continue
        info = match.group(1).split()
        start = i + 1
        end = start
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        body = lines[start:end]
        if info[0] == "sh":
            word = " ".join(info[1:])
            found.append([start, "\n".join(body), None, "run" if word in RUNS else word])
        elif info == ["text", "expect"] and found and found[-1][2] is None:
            found[-1][2] = body
        i = end + 1
    return found


def unmatched(expected, output):
    """The expected lines not found, in order, among the output's lines."""
    lines = [line.rstrip() for line in output.splitlines()]
    at = 0
    missing = []
    for want in expected:
        want = want.rstrip()
        for k in range(at, len(lines)):
            if fnmatch.fnmatchcase(lines[k], want):
                at = k + 1
                break
        else:
            missing.append(want)
    return missing


def scratch(folder, build, source, page_number):
    """The environment of a page's scratch folder, its links made."""
    os.symlink(os.path.abspath(build), os.path.join(folder, "build"))
    for name in ("tests", "tools", "bench"):
        os.symlink(os.path.join(os.path.abspath(source), name), os.path.join(folder, name))
    root = os.path.join(folder, "root")
    os.mkdir(root)
    return dict(os.environ, ZARVO_ROOT=root, TMPDIR=folder, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
                ZARVO_IPC_NAMESPACE="doc%d_%d_" % (os.getpid(), page_number))


def run(commands, folder, env, timeout):
    """(exit status, stdout and stderr) of one block in the page's folder."""
    try:
        done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", commands], cwd=folder, env=env,
                              capture_output=True, text=True, errors="replace", timeout=timeout)
    except subprocess.TimeoutExpired as expired:
        out = expired.stdout or ""
        if isinstance(out, bytes):
            out = out.decode(errors="replace")
        return None, "timed out after %d s\n%s" % (timeout, out)
    return done.returncode, done.stdout + done.stderr


def check_page(path, build, source, timeout, page_number=0, rounds=2):
    """(blocks run, blocks kept, failures) of a page, its blocks run rounds times in one folder."""
    with open(path, encoding="utf-8") as handle:
        found = examples(handle.read())
    failures = []
    ran = kept = 0
    with tempfile.TemporaryDirectory(prefix="zarvo_doc_") as folder:
        env = scratch(folder, build, source, page_number)
        for round_number, (line, commands, expected, kind) in [(r, block) for r in range(1, rounds + 1)
                                                                for block in found]:
            where = "%s:%d" % (path, line) + (" (run %d in the same folder)" % round_number if round_number > 1 else "")
            if kind != "run":
                if round_number == 1:
                    if kind not in KEPT:
                        failures.append("%s: a block of the unknown kind \"sh %s\"" % (where, kind))
                    kept += 1
                continue
            ran += round_number == 1
            status, output = run(commands, folder, env, timeout)
            if status != 0:
                failures.append("%s: exit status %s\n%s" % (where, status, output[-3000:]))
                continue
            missing = unmatched(expected or [], output)
            if missing:
                failures.append("%s: not printed:\n  %s\n--- it printed:\n%s" % (where, "\n  ".join(missing),
                                                                              output[-3000:]))
    return ran, kept, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the built tree")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--timeout", type=int, default=300, help="seconds one block may take")
    parser.add_argument("--rounds", type=int, default=2, help="times each page runs in its one folder")
    parser.add_argument("pages", nargs="+")
    arguments = parser.parse_args()
    failures = []
    for number, page in enumerate(arguments.pages):
        ran, kept, page_failures = check_page(page, arguments.build, arguments.source, arguments.timeout, number,
                                              arguments.rounds)
        print("%s: %d blocks run, %d not run (placeholder or suite), %d failed" % (page, ran, kept,
                                                                                   len(page_failures)))
        failures += page_failures
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
