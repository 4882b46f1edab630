#!/usr/bin/env python3
"""The statistics record of one instrument-check history line, read by the field map alone (fields counted
from 1): floats 1-4, 5-8, 9-12 from fields 22-25, 27-30, 32-35; floats 13-20 from fields 13-20; ints 1-6
from fields 39, 37, 38, 40, 41, 42; the long from field 9; the expiration date from field 3 without its
'="' and closing '"'. Prints the 27 values in record order, one a line, then the expiration date.
Standard library only."""
import sys


def record(line):
    fields = line.rstrip("\r\n").split(",")

    def field(n):
        return fields[n - 1].strip() if n <= len(fields) else ""

    floats = [float(field(n)) for n in list(range(22, 26)) + list(range(27, 31)) + list(range(32, 36)) +
              list(range(13, 21))]
    ints = [int(field(n)) for n in (39, 37, 38, 40, 41, 42)]
    expiration = field(3)
    if expiration.startswith('="'):
        expiration = expiration[2:]
    if expiration.endswith('"'):
        expiration = expiration[:-1]
    return floats, ints, int(field(9)), expiration


if __name__ == "__main__":
    floats, ints, long_value, expiration = record(sys.argv[1])
    for value in floats:
        print(repr(value))
    for value in ints + [long_value]:
        print(value)
    print(expiration)
