#!/usr/bin/python3
"""The third-PMT instrument-check history line read by its column map alone, apart from the library: the
record's 25 floats (replicates 1 to 3 from columns 25-29, 31-35 and 37-41, the averages 14-18, the CVs
19-23), its 9 integers (FSC gain 46, PM1-PM3 voltages 43-45, FSC threshold 47, PM1-PM3 thresholds 48-50,
expected particles 9) and the bead expiration date of column 3 without its text-cell wrapping.

A column is cut at every comma of the line with a comma appended, counted from 1; a column the line lacks
reads 0. A number is the longest leading one after blanks: floats with a fraction and an exponent, integers
whole (kept to 32 bits).

    legacy_quarnel_ref.py LINE      prints {"floats": [...], "ints": [...], "text": "..."}
"""
import json
import re
import sys

FLOAT_COLUMNS = [*range(25, 30), *range(31, 36), *range(37, 42), *range(14, 19), *range(19, 24)]
INT_COLUMNS = [46, 43, 44, 45, 47, 48, 49, 50, 9]
FLOAT = re.compile(r"[ \t]*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)")
INTEGER = re.compile(r"[ \t]*([+-]?\d+)")


def columns(line):
    return (line + ",").split(",")[:-1]


def column(cells, n):
    return cells[n - 1] if n <= len(cells) else ""


def as_float(text):
    match = FLOAT.match(text)
    return float(match.group(1)) if match else 0.0


def as_int(text):
    match = INTEGER.match(text)
    if not match:
        return 0
    return max(-2**31, min(2**31 - 1, int(match.group(1))))


def read(line):
    cells = columns(line)
    text = column(cells, 3).replace('="', "").replace('"', "")
    return {"floats": [as_float(column(cells, n)) for n in FLOAT_COLUMNS],
            "ints": [as_int(column(cells, n)) for n in INT_COLUMNS],
            "text": text}


if __name__ == "__main__":
    print(json.dumps(read(sys.argv[1])))
