#!/usr/bin/env python3
"""Independent compensation of spilled-over events.

Input file: the first line holds n; the next n lines the spill-over matrix S (row: dye, column: detector,
observed = true . S); every further line one observed event of n values. For each event the script
prints n compensated linear values (observed . inverse(S), clamped at 0) and their base-10 logarithms
(0 at or below 1), comma-separated.
"""
import sys

import numpy as np


def main(path):
    with open(path) as handle:
        rows = [[float(v) for v in line.split(",")] for line in handle if line.strip()]
    n = int(rows[0][0])
    spill = np.array(rows[1 : 1 + n], dtype=np.float64)
    events = np.array(rows[1 + n :], dtype=np.float64).reshape(-1, n)
    compensated = events @ np.linalg.inv(spill)
    linear = np.maximum(compensated, 0.0)
    logs = np.where(compensated <= 1.0, 0.0, np.log10(np.maximum(compensated, 1.0)))
    for lin, lg in zip(linear, logs):
        print(",".join("%.12g" % v for v in list(lin) + list(lg)))


if __name__ == "__main__":
    main(sys.argv[1])
