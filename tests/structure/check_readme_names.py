#!/usr/bin/python3
"""Checks that every name the README once held (readme_names.txt beside this script: one a line, "#" a
comment) is still found, as written, in README.md or a page of docs/, so that nothing was lost when the
README's text moved to the manuals.

    check_readme_names.py SOURCE_DIR [NAMES_FILE]

Exit status 0 when every name is found, 1 otherwise (the missing names on standard error).
"""

import glob
import os
import sys


def names(path):
    with open(path, encoding="utf-8") as handle:
        return [line.strip() for line in handle if line.strip() and not line.lstrip().startswith("#")]


def texts(source):
    pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    found = {}
    for page in pages:
        if os.path.exists(page):
            with open(page, encoding="utf-8") as handle:
                found[page] = handle.read()
    return found


def missing(wanted, pages):
    return [name for name in wanted if not any(name in text for text in pages.values())]


def main(arguments):
    if len(arguments) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    source = arguments[0]
    names_file = arguments[1] if len(arguments) == 2 else os.path.join(os.path.dirname(__file__), "readme_names.txt")
    wanted = names(names_file)
    pages = texts(source)
    lost = missing(wanted, pages)
    for name in lost:
        print("not in README.md or docs/: %s" % name, file=sys.stderr)
    print("%d names, %d pages, %d missing" % (len(wanted), len(pages), len(lost)))
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
