"""The five-parameter results recomputed from a data set's events, as the engine's gates count them: the
events inside a rectangle, the four quadrants of two upright lines, mean, median and %CV, and cells per mL.
Both the build's run (test_run_solvaneplus.py) and the program's run (test_solvaneplus_run.py) use it.
Standard library only."""

import statistics

# The quadrants in the order of the results lines: lower left, lower right, upper left, upper right.
QUADRANT_LINES = ("LL", "LR", "UL", "UR")


def columns(dataset):
    """Parameter name -> column index of a data set read by fcs_reader."""
    kw = dataset["keywords"]
    return {kw["$P%dN" % (p + 1)]: p for p in range(int(kw["$PAR"]))}


def stats(values):
    """Mean, median and %CV as the engine computes them (sample standard deviation)."""
    if not values:
        return 0.0, 0.0, 0.0
    mean = sum(values) / len(values)
    cv = statistics.stdev(values) / mean * 100 if len(values) > 1 and mean != 0 else 0.0
    return mean, statistics.median(values), cv


def inside_rect(rows, x, y, x1, x2, y1, y2):
    """The rows whose columns x and y lie in the closed rectangle."""
    return [v for v in rows if x1 <= v[x] <= x2 and y1 <= v[y] <= y2]


def quadrants(rows, x, y, qx, qy):
    """The rows split by the upright lines x = qx and y = qy, in QUADRANT_LINES order."""
    split = [[], [], [], []]
    for v in rows:
        split[int(v[x] > qx) + 2 * int(v[y] > qy)].append(v)
    return split


def cells_per_ml(count, dilution, volume):
    """Count x dilution / flow volume (µL) x 1000; 0 when the volume is not above 0."""
    return count * dilution / volume * 1000 if volume > 0 else 0.0


def exponent_text(value):
    """The results' "0.00e-00": two decimals, the exponent's sign only when negative, at least two digits."""
    if value == 0:
        return "0.00e00"
    mantissa, exponent = ("%.2e" % value).split("e")
    sign = "-" if exponent.startswith("-") else ""
    return "%se%s%02d" % (mantissa, sign, abs(int(exponent)))


def chained_markers(rows, x, bounds):
    """The rows in three chained histogram markers on column x ((lower, upper) each, closed), as their gates
    count them without overlap: marker 1 without the rows of markers 2 and 3, marker 2 without those of 3."""
    inside = [[lower <= v[x] <= upper for lower, upper in bounds] for v in rows]
    return [[v for v, i in zip(rows, inside) if i[0] and not i[1] and not i[2]],
            [v for v, i in zip(rows, inside) if i[1] and not i[2]],
            [v for v, i in zip(rows, inside) if i[2]]]


def grouped_cells(groups, labels, row):
    """A results row by (group, label): a group's heading stands over its first column only."""
    cells, group = {}, ""
    for heading, label, cell in zip(groups, labels, row):
        group = heading or group
        cells[(group, label)] = cell
    return cells
