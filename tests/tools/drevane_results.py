#!/usr/bin/env python3
"""The apoptosis-enzyme results recomputed from a data set's events, as the window's results table, the
build's result CSV and the harness show them: events sorted into the quadrants of a marker by its two lines
in data units (right of line 1 when x >= Xc + (y - Yc) tan(a1), above line 2 when y >= Yc + (x - Xc) tan(a2),
strictly for an angle of 0), on the linear partners ("-HLin") of logarithmic heights; the enzyme-positive
row X+ = LR + UR and the 7-AAD-positive row Y+ = UL + UR with summed counts and percentages and
count-weighted means (0 when the sum is 0); Cells/mL = count / flow volume (µL) x 1000.

Standard library only.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from marker_stats_check import quadrant  # noqa: E402,F401  (the suite's one line rule)

LL, LR, UL, UR = range(4)


def linear_name(name):
    """A logarithmic height's linear partner; any other name as it is."""
    return name[:-3] + "Lin" if name.endswith("-HLog") else name


def split(rows, x_index, y_index, cx, cy, a1, a2):
    """The rows of each quadrant (LL, LR, UL, UR) by the marker's lines, on the values at the indexes."""
    parts = [[], [], [], []]
    for row in rows:
        parts[quadrant(row[x_index], row[y_index], cx, cy, a1, a2)].append(row)
    return parts


def row_of(members, x_index, y_index, base):
    """(count, percentage of base, mean X, mean Y) of a quadrant's rows."""
    n = len(members)
    if n == 0:
        return (0, 0.0, 0.0, 0.0)
    return (n, n / base * 100 if base else 0.0, sum(r[x_index] for r in members) / n,
            sum(r[y_index] for r in members) / n)


def combine(a, b):
    """Two rows together: counts and percentages summed, means weighted by count."""
    n = a[0] + b[0]
    if n == 0:
        return (0, a[1] + b[1], 0.0, 0.0)
    return (n, a[1] + b[1], (a[0] * a[2] + b[0] * b[2]) / n, (a[0] * a[3] + b[0] * b[3]) / n)


def table_rows(parts, x_index, y_index, base):
    """The six rows LL, LR, UL, UR, X+, Y+ as (count, %, mean X, mean Y)."""
    rows = [row_of(p, x_index, y_index, base) for p in parts]
    return rows + [combine(rows[LR], rows[UR]), combine(rows[UL], rows[UR])]


def cells_per_ml(count, flow_volume):
    return count / flow_volume * 1000 if flow_volume > 0 else 0.0


def concentration_text(value):
    """"0.00e-00": two decimals, a lower-case e, at least two exponent digits, a sign only when negative."""
    mantissa, exponent = ("%.2e" % value).split("e")
    e = int(exponent)
    return "%se%s%02d" % (mantissa, "-" if e < 0 else "", abs(e))


def formatted(row, flow_volume):
    """A row as the window shows it: count, Cells/mL, %, mean X, mean Y."""
    count, percent, mx, my = row
    return ["%6d" % count, concentration_text(cells_per_ml(count, flow_volume)), "%3.2f%%" % percent,
            "%6.2f" % mx, "%6.2f" % my]
