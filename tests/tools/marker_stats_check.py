#!/usr/bin/env python3
"""Recomputes a plot's marker statistics from the sample's events in its FCS file and compares them with
the rows a results box shows (the runner's dump of its grid) or the values of the results CSV file.

    marker_stats_check.py FCSFILE --dataset N --plot P --box DUMPFILE

The plot's kind, parameters, gate and markers come from the data set's keywords; a marker's events are
those inside its region (a rectangle or a histogram range in the engine's units: decades on a logarithmic
parameter; a quadrant marker's centre and angles in data units). For n counted events: mean, median (the
middle value, or the mean of the two middle values), CV = sqrt(sum of squared deviations / (n - 1)) / mean
x 100 (0 for n = 1), geometric mean = 10 ^ (mean of the parameter's logarithmic counterpart, or of log10
of the value, 0 for values of 0 or less), %Total = n / events x 100; values of the parameter's linear form.
Only ungated plots are recomputed. Exit 0 when nothing differs.
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

QUADRANTS = ["LL", "LR", "UL", "UR"]


def columns(dataset):
    kw = dataset["keywords"]
    return [kw.get("$P%dN" % n) for n in range(1, dataset["par"] + 1)]


def linear_of(name):
    return name.replace("-HLog", "-HLin")


def log_of(name):
    return name.replace("-HLin", "-HLog")


def statistics(values, logs, total):
    n = len(values)
    s = {"count": n, "total": 100.0 * n / total if total else 0.0}
    if n == 0:
        return s
    mean = sum(values) / n
    ordered = sorted(values)
    median = ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2
    cv = 0.0
    if n > 1 and mean != 0:
        cv = abs(math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1)) / mean * 100)
    geo = 10 ** (sum(logs) / n)
    s.update(mean=mean, median=median, cv=cv, geo=geo)
    return s


def quadrant(x, y, cx, cy, a1, a2):
    t1, t2 = math.tan(math.radians(a1)), math.tan(math.radians(a2))
    c1 = cx - t1 * cy if a1 else cx
    c2 = cy - t2 * cx if a2 else cy
    right = x >= t1 * y + c1 if a1 else x > c1
    above = y >= t2 * x + c2 if a2 else y > c2
    return (2 if above else 0) + (1 if right else 0)


def recompute(dataset, plot):
    """The rows of the plot's box: (name, statistics of x, statistics of y or None), in the box's order."""
    kw = dataset["keywords"]
    names = columns(dataset)
    index = {name: i for i, name in enumerate(names)}
    rows = dataset["values"]
    total = len(rows)
    key = "ZRV$PLOT%d" % plot
    histogram = kw.get(key + "TYPE") == "2"
    if histogram:
        params = [names[int(kw[key + "HISTOPARAM"])]]
    else:
        params = [names[int(kw[key + "DOTPLOTXPARAM"])], names[int(kw[key + "DOTPLOTYPARAM"])]]

    def value(row, name):
        return row[index[linear_of(name)]] if linear_of(name) in index else row[index[name]]

    def logv(row, name):
        counterpart = log_of(linear_of(name))
        if counterpart in index and counterpart != linear_of(name):
            return row[index[counterpart]]
        v = value(row, name)
        return math.log10(v) if v > 0 else 0.0

    def summary(selected):
        return [statistics([value(r, p) for r in selected], [logv(r, p) for r in selected], total) for p in params]

    regions = {}
    for r in range(1, int(kw.get("ZRV$NREGIONS", "0")) + 1):
        regions[kw.get("ZRV$R%dS" % r)] = kw.get("ZRV$R%dDEF" % r)
    out = []
    kind = "HISTOMARKER" if histogram else "DOTPLOTMARKER"
    count = int(kw.get(key + "NUM%sS" % kind, "0"))
    for k in range(1, count + 1):
        mkey = key + "%s%d" % (kind, k)
        name = kw.get(mkey + "NAME")
        if name is None:
            continue
        position = kw.get(mkey + "POS") or regions.get(name)
        numbers = [float(v) for v in position.split(",")]
        if histogram:
            lo, hi = numbers
            inside = [r for r in rows if lo <= r[index[params[0]]] <= hi]
            out.append(("M%d" % k, summary(inside)))
            continue
        mtype = kw.get(mkey + "TYPE")
        if mtype == "2":
            cx, cy, a1, a2 = numbers
            parts = [[], [], [], []]
            for r in rows:
                parts[quadrant(value(r, params[0]), value(r, params[1]), cx, cy, a1, a2)].append(r)
            for q in range(4):
                out.append((QUADRANTS[q], summary(parts[q])))
        elif mtype == "1":
            x1, y1, x2, y2 = numbers
            inside = [r for r in rows if min(x1, x2) <= r[index[params[0]]] <= max(x1, x2)
                      and min(y1, y2) <= r[index[params[1]]] <= max(y1, y2)]
            out.append(("M%d" % k, summary(inside)))
        else:
            raise ValueError("marker type %s is not recomputed" % mtype)
    out.append(("All Events", summary(rows)))
    return out, histogram, kw.get(key + "GATE") is not None


def box_texts(stats, histogram):
    """The box's cells of one row after its name, without Cells/mL, as the box formats them."""
    x = stats[0]
    ys = stats[1:] if not histogram else []
    cells = ["%6d" % x["count"], "%3.2f%%" % x["total"], "---"]
    def f(s, field):
        return "---" if s["count"] < 1 else "%6.2f" % s[field]
    if histogram:
        cells += [f(x, "geo"), f(x, "mean"), f(x, "median"), f(x, "cv")]
    else:
        y = ys[0]
        cells += [f(x, "geo"), f(y, "geo"), f(x, "mean"), f(y, "mean"), f(x, "median"), f(y, "median"), f(x, "cv"),
                  f(y, "cv")]
    return cells


def same_text(shown, recomputed):
    """The box's text of a value and the recomputed one: equal, or numbers one unit of the last shown
    decimal apart at most (the engine sums in its own order and keeps single-precision results)."""
    if shown.strip() == recomputed.strip():
        return True
    try:
        a, b = float(shown.strip().rstrip("%")), float(recomputed.strip().rstrip("%"))
    except ValueError:
        return False
    return abs(a - b) <= 0.0101 + 1e-5 * abs(b)


def check_box(dataset, plot, dumped_rows):
    """Differences between the box's rows (lists of cells, header first) and the recomputation."""
    rows, histogram, gated = recompute(dataset, plot)
    if gated:
        return ["plot %d: gated, not recomputable from the file" % plot]
    problems = []
    body = dumped_rows[1:]
    if [r[0].strip() for r in body] != [name for name, _ in rows]:
        return ["plot %d: rows %r, expected %r" % (plot, [r[0] for r in body], [name for name, _ in rows])]
    concentration = None
    for cells, (name, stats) in zip(body, rows):
        want = box_texts(stats, histogram)
        got = cells[1:1 + len(want)]
        if len(got) != len(want) or not all(same_text(g, w) for g, w in zip(got, want)):
            problems.append("plot %d row %s: %r, recomputed %r" % (plot, name, got, want))
        # Cells/mL: the same count-to-concentration ratio in every row.
        shown = cells[8 if histogram else 12]
        ratio = float(shown) / stats[0]["count"] if stats[0]["count"] else None
        if ratio is not None:
            if concentration is None:
                concentration = ratio
            elif abs(ratio - concentration) > 0.01 * concentration:
                problems.append("plot %d row %s: Cells/mL %s out of proportion" % (plot, name, shown))
    return problems


def read_box(path):
    with open(path) as handle:
        return [line.rstrip("\n").split("\t") for line in handle if line.strip()]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fcs")
    parser.add_argument("--dataset", type=int, default=0)
    parser.add_argument("--plot", type=int, required=True)
    parser.add_argument("--box", required=True, help="the box's grid: one row a line, cells by tabs")
    args = parser.parse_args(argv)
    with open(args.fcs, "rb") as handle:
        dataset = fcs_reader.read_fcs(handle.read(), with_values=True)["datasets"][args.dataset]
    problems = check_box(dataset, args.plot, read_box(args.box))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
