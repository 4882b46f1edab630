#!/usr/bin/env python3
"""Independent compensation matrix of a spill-over table.

Input file: the first line holds n; the next n lines the spill-over table (row: control, column: detector;
each row in any scale). Prints the n rows of the inverse of the table with every row divided by its own
diagonal element, comma-separated: the coefficients that take detector signals back to dye amounts.
"""
import sys

import numpy as np


def main(path):
    with open(path) as handle:
        rows = [[float(v) for v in line.split(",")] for line in handle if line.strip()]
    n = int(rows[0][0])
    table = np.array(rows[1 : 1 + n], dtype=np.float64)
    normalised = table / np.diag(table)[:, None]
    for row in np.linalg.inv(normalised):
        print(",".join("%.12g" % v for v in row))


if __name__ == "__main__":
    main(sys.argv[1])
