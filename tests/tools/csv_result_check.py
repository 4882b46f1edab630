#!/usr/bin/env python3
"""Checks a result CSV file with the csv module: CRLF line ends, Latin-1 text, and every block of a group
line, a title line and value lines with one cell count.

    csv_result_check.py FILE ROWS

ROWS is the number of value lines expected in all. Prints the sample IDs (second cell of each value line),
one per line, repr-escaped; exits 1 with a message on the first fault.
"""

import csv
import io
import re
import sys


def check(path, expected_rows):
    data = open(path, "rb").read()
    unquoted = re.sub(rb'"(?:[^"]|"")*"', b"", data).replace(b"\r\n", b"")
    if b"\n" in unquoted or b"\r" in unquoted:
        return "a line does not end in CRLF outside quotes"
    rows = list(csv.reader(io.StringIO(data.decode("latin-1"), newline=""), strict=True))
    titles = [i for i, r in enumerate(rows) if r and r[0] == "Sample Number"]
    if not titles:
        return "no title line"
    if rows[titles[0] - 2] != [] or rows[titles[0] - 3] != []:
        return "the first title lines do not follow two blank lines"
    ids = []
    for n, t in enumerate(titles):
        end = titles[n + 1] - 3 if n + 1 < len(titles) else len(rows)
        group, title = rows[t - 1], rows[t]
        if len(group) != len(title):
            return "group line has %d cells, title line %d" % (len(group), len(title))
        for r in rows[t + 1:end]:
            if len(r) != len(title):
                return "value line has %d cells, title line %d: %r" % (len(r), len(title), r)
            ids.append(r[1])
    if len(ids) != expected_rows:
        return "%d value lines, expected %d" % (len(ids), expected_rows)
    for i in ids:
        print(repr(i))
    return None


if __name__ == "__main__":
    problem = check(sys.argv[1], int(sys.argv[2]))
    if problem:
        print(problem)
        sys.exit(1)
