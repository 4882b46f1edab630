#!/usr/bin/env python3
"""Independent check of a cytotoxicity session and its result CSV.

Reads the CSV as Latin-1 (CR LF lines): header block, caption line, column line and rows of 158 cells.
Reads the data sets with fcs_reader.py and, from their events and the region positions given, recomputes
the ungated and gated quadrant counts, % of targets killed, concentrations, percentages, means, medians,
%CV, % inside gate and both positions, and compares them with the rows; the counts must also lie within
3 % of the generator's truth.

    blue_cyto_check.py SESSION.fcs RESULT.csv --label PM1|PM3 --marker1 P,A --marker2 P,A
        --rect0 X1,Y1,X2,Y2 --rect3 X1,Y1,X2,Y2 --gating pm1|pm2|none --truth LL,LR,UR,UL [--debris N]

The truth counts are the generated events of each quadrant; the debris (in LL) lies outside the gating
rectangles, so the gated counts are compared with the truth less the debris. Without --truth the counts
are recomputed only.

--legacy: the oldest library's session and row: parameters by their long names ("$PnS": "PM1LogMax",
"FSCMax"), dates "%d-%b-%Y" in capitals and times "%H:%M:%S".
"""

import argparse
import math
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def close(a, b, what, relative=1e-5):
    # Two decimals as written, and the single precision of the stored events.
    if abs(a - b) > 0.011 + relative * abs(b):
        fail("%s: CSV %r, recomputed %r" % (what, a, b))


def volume_rounding(text):
    """The relative error of a volume printed as TEXT: half its last decimal."""
    value = abs(float(text))
    decimals = len(text.strip().partition(".")[2])
    return max(1e-5, 0.5 * 10 ** -decimals / value) if value else 1e-5


def fixed(x, decimals=2):
    return float("%.*f" % (decimals, x))


def half_down(x):
    whole = math.floor(x)
    return int(whole + 1 if x - whole > 0.5 else whole)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--label", required=True)
    ap.add_argument("--marker1", required=True)
    ap.add_argument("--marker2", required=True)
    ap.add_argument("--rect0", required=True)
    ap.add_argument("--rect3", required=True)
    ap.add_argument("--gating", required=True)
    ap.add_argument("--truth")
    ap.add_argument("--legacy", action="store_true")
    ap.add_argument("--debris", type=int, default=0)
    a = ap.parse_args()
    p1, a1 = (float(v) for v in a.marker1.split(","))
    p2, a2 = (float(v) for v in a.marker2.split(","))
    rect = {0: [float(v) for v in a.rect0.split(",")], 3: [float(v) for v in a.rect3.split(",")]}
    truth = [int(v) for v in a.truth.split(",")] if a.truth else None

    raw = open(a.csv, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a line does not end in CR LF")
    text = raw.decode("latin-1")
    lines = text.split("\r\n")
    if not lines[0].startswith("Date - ") or not lines[1].startswith("Instrument Serial Number - "):
        fail("header block: %r" % lines[:2])
    if lines[4] != "":
        fail("no empty line after the header block")
    caption, columns, rows = lines[5], lines[6], [l for l in lines[7:] if l]
    if "Mean Fluorescence for %s Signal (Total Population)" % a.label not in caption:
        fail("caption names no %s" % a.label)
    if "Total Cells/\u00b5L" not in columns or b"Total Cells/\xb5L" not in raw:
        fail("the micro sign is not the Latin-1 byte B5")
    if columns.count(",") != 158:
        fail("column line has %d cells" % columns.count(","))

    fcs = fcs_reader.read_fcs(open(a.session, "rb").read(), with_values=True)
    if not fcs["valid"]:
        fail("session: %s" % fcs["errors"])
    datasets = fcs["datasets"]
    if len(datasets) != len(rows):
        fail("%d data sets, %d rows" % (len(datasets), len(rows)))

    for ds, row in zip(datasets, rows):
        cells = row.split(",")
        if row.count(",") != 158 or cells[-1] != "":
            fail("row has %d cells" % row.count(","))
        kw = ds["keywords"]
        if a.legacy:
            # The long names; the short ones as the blue builds name them.
            names = [kw.get("$P%dS" % (i + 1)) for i in range(ds["par"])]
            long = {"FL1": "PM1", "FL2": "PM2", "FL3": "PM3", "FS": "FSC"}
            suffix = {"PL": "LogMax", "P": "Max"}

            def name_of(short):
                detector, kind = short.split("-")
                return long[detector] + suffix[kind]
        else:
            names = [kw.get("$P%dN" % (i + 1)) for i in range(ds["par"])]

            def name_of(short):
                return short
        channel = "FL1" if a.label == "PM1" else "FL3"
        col = {n: i for i, n in enumerate(names)}
        lab, pm2, fsc = col[name_of(channel + "-PL")], col[name_of("FL2-PL")], col[name_of("FS-PL")]
        events = ds["values"]
        k1 = math.tan(math.radians(a1)) if a1 else 0.0
        k2 = math.tan(math.radians(a2)) if a2 else 0.0

        def r1(e):
            return e[lab] > p1 if a1 == 0 else e[lab] >= k1 * e[pm2] + p1

        def r2(e):
            return e[pm2] > p2 if a2 == 0 else e[pm2] >= k2 * e[lab] + p2

        def inrect(e, r):
            x1, y1, x2, y2 = rect[r]
            y = e[lab] if r == 0 else e[pm2]
            return min(x1, x2) <= e[fsc] <= max(x1, x2) and min(y1, y2) <= y <= max(y1, y2)

        quad = {
            "LL": lambda e: not r1(e) and not r2(e),
            "LR": lambda e: r1(e) and not r2(e),
            "UR": lambda e: r1(e) and r2(e),
            "UL": lambda e: not r1(e) and r2(e),
            "All": lambda e: r1(e),
        }
        order = ["LL", "LR", "UR", "UL", "All"]
        gate_rect = 3 if a.gating == "pm2" else 0
        gated_on = a.gating != "none"
        sets = {q: [e for e in events if quad[q](e)] for q in order}
        gsets = {q: [e for e in sets[q] if inrect(e, gate_rect)] for q in order}
        n = len(events)
        if int(cells[2]) != n:
            fail("events: CSV %s, data set %d" % (cells[2], n))
        counts = [int(c) for c in cells[5:10]]
        expected = [len(sets[q]) for q in order]
        if counts != expected:
            fail("ungated counts %s, recomputed %s" % (counts, expected))
        for got, want in zip(counts[:4], truth or []):
            if abs(got - want) > 0.03 * want:
                fail("count %d is not within 3 %% of the truth %d" % (got, want))
        ur, lr = expected[2], expected[1]
        close(float(cells[4]), fixed(100.0 * ur / (ur + lr) if ur + lr else 0.0), "killed (total)")
        volume = float(cells[145])
        # The row's volume is printed rounded: a concentration from the exact one may differ by that much.
        rounding = volume_rounding(cells[145])
        for i, q in enumerate(order[:4]):
            close(float(cells[10 + i]), fixed(expected[i] * 1000.0 / volume if volume else 0.0), "conc " + q,
                  rounding)
            close(float(cells[15 + i]), fixed(100.0 * expected[i] / n), "percent " + q)
        linear = {"lab": col[name_of(channel + "-P")], "pm2": col[name_of("FL2-P")], "fsc": col[name_of("FS-P")]}

        def stats_of(group, base):
            k = base
            for p in ("lab", "pm2", "fsc"):
                values = {q: [e[linear[p]] for e in group[q]] for q in order}
                for q in order:
                    m = statistics.fmean(values[q]) if values[q] else 0.0
                    close(float(cells[k]), fixed(m), "mean %s %s" % (p, q))
                    k += 1
                for q in order:
                    med = statistics.median(values[q]) if values[q] else 0.0
                    close(float(cells[k]), fixed(med), "median %s %s" % (p, q))
                    k += 1
                for q in order:
                    v = values[q]
                    m = statistics.fmean(v) if v else 0.0
                    cv = statistics.stdev(v) / m * 100.0 if len(v) > 1 and m else 0.0
                    close(float(cells[k]), fixed(cv), "cv %s %s" % (p, q))
                    k += 1

        stats_of(sets, 20)
        g = len([e for e in events if inrect(e, gate_rect)])
        if gated_on:
            gcounts = [int(c) for c in cells[66:71]]
            gexpected = [len(gsets[q]) for q in order]
            if gcounts != gexpected:
                fail("gated counts %s, recomputed %s" % (gcounts, gexpected))
            for got, want in zip(gcounts[:4], [truth[0] - a.debris] + truth[1:] if truth else []):
                if abs(got - want) > 0.03 * want:
                    fail("gated count %d is not within 3 %% of the truth %d" % (got, want))
            if int(cells[76]) != g:
                fail("gated total %s, recomputed %d" % (cells[76], g))
            stats_of(gsets, 88)
            close(float(cells[133]), fixed(100.0 * g / n), "inside gate")
            x1, y1, x2, y2 = rect[gate_rect]
            for c, want in zip(cells[135:139], (10 ** x1, 10 ** y1, 10 ** x2, 10 ** y2)):
                close(float(c), fixed(want), "gate position")
        else:
            if cells[3] != "No" or any(c != " ---" for c in cells[65:71] + cells[88:135]):
                fail("ungated row has values where dashes belong")
        y = (k2 * p1 + p2) / (1 - k1 * k2) if 1 - k1 * k2 != 0 else 0.0
        x = p1 + k1 * y
        want = [half_down(10 ** x), half_down(10 ** y), int(a1), int(a2)]
        if [int(c) for c in cells[139:143]] != want:
            fail("marker position %s, recomputed %s" % (cells[139:143], want))
        if a.legacy:
            for c in (cells[147], cells[149]):
                if not re.fullmatch(r" \d\d-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-\d{4}", c):
                    fail("date %r is not %%d-%%b-%%Y in capitals" % c)
            for c in (cells[148], cells[150]):
                if not re.fullmatch(r" \d\d:\d\d:\d\d", c):
                    fail("time %r is not %%H:%%M:%%S" % c)
    print("%d passed, 0 failed" % len(rows))


if __name__ == "__main__":
    main()
