#!/usr/bin/python3
"""Runs the example commands of manual pages against a built tree and checks that each prints what the page
says it prints.

A page marks an example as runnable with a fence opened by "```sh runnable"; the next "```text expect" fence
after it (before any other runnable example) lists lines the example must print, in that order, each matched
against one whole output line ("*" stands for any text). An example runs with bash -e from a scratch folder
that holds links "build" (the built tree) and "tests" (the source tree's tests), with ZARVO_ROOT and
ZARVO_IPC_NAMESPACE of its own, so that a command written for the top of the tree runs as written there.

    check_doc_examples.py --build DIR --source DIR PAGE.md...

Exit status 0 when every example ran and printed its lines, 1 otherwise (each failure on standard error).
"""

import argparse
import fnmatch
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(.*)$")


def examples(text):
    """(line number, commands, expected lines or None) of each runnable example of a page."""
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
        if info == ["sh", "runnable"]:
            found.append([start, "\n".join(body), None])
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


def run(commands, build, source, number, timeout):
    """(exit status, stdout and stderr) of one example in a scratch folder of its own."""
    with tempfile.TemporaryDirectory(prefix="zarvo_doc_") as folder:
        os.symlink(os.path.abspath(build), os.path.join(folder, "build"))
        os.symlink(os.path.join(os.path.abspath(source), "tests"), os.path.join(folder, "tests"))
        root = os.path.join(folder, "root")
        os.mkdir(root)
        env = dict(os.environ, ZARVO_ROOT=root, TMPDIR=folder, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
                   ZARVO_IPC_NAMESPACE="doc%d_%d_" % (os.getpid(), number))
        try:
            done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", commands], cwd=folder, env=env,
                                  capture_output=True, text=True, errors="replace", timeout=timeout)
        except subprocess.TimeoutExpired as expired:
            return None, "timed out after %d s\n%s" % (timeout, expired.stdout or "")
        return done.returncode, done.stdout + done.stderr


def check_page(path, build, source, timeout):
    with open(path, encoding="utf-8") as handle:
        found = examples(handle.read())
    failures = []
    if not found:
        failures.append("%s: no runnable example" % path)
    for number, (line, commands, expected) in enumerate(found):
        where = "%s:%d" % (path, line)
        if not expected:
            failures.append("%s: a runnable example without a \"text expect\" block" % where)
            continue
        status, output = run(commands, build, source, number, timeout)
        if status != 0:
            failures.append("%s: exit status %s\n%s" % (where, status, output[-3000:]))
            continue
        missing = unmatched(expected, output)
        if missing:
            failures.append("%s: not printed:\n  %s\n--- it printed:\n%s" % (where, "\n  ".join(missing),
                                                                          output[-3000:]))
    return len(found), failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the built tree")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--timeout", type=int, default=120, help="seconds one example may take")
    parser.add_argument("pages", nargs="+")
    arguments = parser.parse_args()
    failures = []
    for page in arguments.pages:
        count, page_failures = check_page(page, arguments.build, arguments.source, arguments.timeout)
        print("%s: %d examples, %d failed" % (page, count, len(page_failures)))
        failures += page_failures
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
