#!/usr/bin/env python3
"""Independent check of a dye-tracking session and its result CSV.

Reads the CSV as Latin-1 (CR LF lines): header block, caption line, column line and rows of 107 cells (the
three-channel instrument) or 109 (the others, with the compensation columns). Reads the data sets with
fcs_reader.py; each data set's "ZRV$INSTRUMENTTYPE" says which detectors carry the dyes (2 or 4: first dye
FL3, second FL1; else FL1 and FL2). From the events and the region positions given it recomputes the
ungated and gated quadrant counts, concentrations, percentages, both dyes' means, medians and %CV, the
gated share, the gate and marker positions and the cells per uL, and compares them with the rows; every
data set must hold the six compensation keywords in their order, and the rows of the larger instruments
-100 times elements (2, 0) and (0, 2). With --truth the quadrant counts must lie within 3 % of it.

    blue_quenmor_check.py SESSION.fcs RESULT.csv --marker1 P,A --marker2 P,A --rect0 X1,Y1,X2,Y2
        --rect3 X1,Y1,X2,Y2 --gating first|second|none [--truth LL,LR,UR,UL [--debris N]]

The truth counts are the generated events of each quadrant; the debris (in LL) lies outside the gating
rectangles, so the gated counts are compared with the truth less the debris. A row of a worklist run ends
with the worklist's name in its last cell, under the column "WorkList".

--legacy: the oldest library's session and row: parameters by their long names ("$PnS": "PM1LogMax",
"FSCMax"), dates "%d-%b-%Y" in capitals and times "%H:%M:%S"; only its type 2 reads the dyes on PM3 and PM1.
"""

import argparse
import os
import re
import statistics
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402
from blue_cyto_check import close, fail, fixed, half_down  # noqa: E402

QUADRANTS = ["LL", "LR", "UR", "UL"]
COMPENSATION = ["PM3PM2", "PM3PM1", "PM2PM3", "PM2PM1", "PM1PM3", "PM1PM2"]


LEGACY = False


def dyes_of(kind):
    if kind == 2 or (kind == 4 and not LEGACY):
        return ("FL3", "PM3", "Green"), ("FL1", "PM1", "Orange")
    return ("FL1", "PM1", "Orange"), ("FL2", "PM2", "Red")


def beyond(x, y, intercept, angle):
    """The dot-plot marker's side in single precision, as the gating engine decides it."""
    x = np.float32(x)
    if angle == 0:
        return bool(x > np.float32(intercept))
    t = np.tan(np.float32(3.1415927) * np.float32(angle) / np.float32(180.0), dtype=np.float32)
    return bool(x >= np.float32(t * np.float32(y)) + np.float32(intercept))


def numbers(cells):
    return [float(c) for c in cells]


def check_dataset(ds, cells, a, rect, truth):
    kw = ds["keywords"]
    kind = int(kw.get("ZRV$INSTRUMENTTYPE", "1"))
    (c1, pm1, _), (c2, pm2, _) = dyes_of(kind)
    width = 107 if kind == 1 else 109
    if len(cells) - 1 != width or (cells[-1] != "") == (not a.worklist):
        fail("row has %d cells, type %d wants %d" % (len(cells) - 1, kind, width))
    # In the written case and order; the reader keeps values under upper-case names.
    keys = [k for k in ds["keyword_order"] if re.match(r"^ZRV\$COMPENSATIONPM\dPM\d$", k, re.IGNORECASE)]
    if keys != ["ZRV$Compensation" + k for k in COMPENSATION]:
        fail("compensation keywords %s" % keys)
    values = {k[len("ZRV$Compensation"):]: kw[k.upper()] for k in keys}
    if any(not re.match(r"^-?\d+\.\d{4}$", v) for v in values.values()):
        fail("compensation values %s" % values)

    if LEGACY:
        # The long names ("PM3LogMax") of the short ones.
        names = [kw.get("$P%dS" % (i + 1)) for i in range(ds["par"])]
        long = {"FL1": "PM1", "FL2": "PM2", "FL3": "PM3", "FS": "FSC"}

        def name_of(short):
            detector, kind_ = short.split("-")
            return long[detector] + {"PL": "LogMax", "P": "Max"}[kind_]
    else:
        names = [kw.get("$P%dN" % (i + 1)) for i in range(ds["par"])]

        def name_of(short):
            return short
    col = {n: i for i, n in enumerate(names)}
    f, s, fsc = col[name_of(c1 + "-PL")], col[name_of(c2 + "-PL")], col[name_of("FS-PL")]
    lin = {"first": col[name_of(c1 + "-P")], "second": col[name_of(c2 + "-P")]}
    events = ds["values"]
    p1, a1 = a.marker1
    p2, a2 = a.marker2

    def quadrant(e):
        r1 = beyond(e[f], e[s], p1, a1)
        r2 = beyond(e[s], e[f], p2, a2)
        return {(False, False): "LL", (True, False): "LR", (True, True): "UR", (False, True): "UL"}[(r1, r2)]

    def inrect(e, r):
        x1, y1, x2, y2 = rect[r]
        y = e[f] if r == 0 else e[s]
        x1, x2, y1, y2 = (np.float32(v) for v in (x1, x2, y1, y2))
        return min(x1, x2) <= e[fsc] <= max(x1, x2) and min(y1, y2) <= y <= max(y1, y2)

    gate_rect = 3 if a.gating == "second" else 0
    gated_on = a.gating != "none"
    sets = {q: [] for q in QUADRANTS}
    for e in events:
        sets[quadrant(e)].append(e)
    gsets = {q: [e for e in sets[q] if inrect(e, gate_rect)] for q in QUADRANTS}
    n = len(events)
    g = sum(len(gsets[q]) for q in QUADRANTS)
    if int(cells[2]) != n:
        fail("events: CSV %s, data set %d" % (cells[2], n))
    label = pm1 if a.gating == "first" else pm2
    if cells[3] != ("FSC vs %s gated" % label if gated_on else "No"):
        fail("gated column %r" % cells[3])
    counts = [int(c) for c in cells[4:8]]
    expected = [len(sets[q]) for q in QUADRANTS]
    if counts != expected:
        fail("ungated counts %s, recomputed %s" % (counts, expected))
    if truth:
        for got, want in zip(counts, truth):
            if abs(got - want) > 0.03 * want:
                fail("count %d is not within 3 %% of the truth %d" % (got, want))
    volume = float(cells[94])

    def per_volume(written, count, scale, what, decimals=2):
        # The volume is read back with two decimals: its half unit bounds the error of count / volume.
        want = count * scale / volume if volume else 0.0
        slack = count * scale * 0.005 / (volume * (volume - 0.005)) if volume > 0.005 else 0.0
        if abs(written - want) > slack + 0.6 * 10 ** -decimals + 1e-5 * abs(want):
            fail("%s: CSV %r, recomputed %r" % (what, written, want))

    def shares(at, group, of, scale, what):
        for i, q in enumerate(QUADRANTS):
            if of is volume:
                per_volume(float(cells[at + i]), len(group[q]), scale, "%s %s" % (what, q))
            else:
                close(float(cells[at + i]), fixed(len(group[q]) * scale / of if of else 0.0), "%s %s" % (what, q))

    def stats_of(group, at):
        k = at
        for p in ("first", "second"):
            values = {q: [e[lin[p]] for e in group[q]] for q in QUADRANTS}
            means = {q: statistics.fmean(v) if v else 0.0 for q, v in values.items()}
            for q in QUADRANTS:
                close(float(cells[k]), fixed(means[q]), "mean %s %s" % (p, q))
                k += 1
            for q in QUADRANTS:
                close(float(cells[k]), fixed(statistics.median(values[q]) if values[q] else 0.0),
                      "median %s %s" % (p, q))
                k += 1
            for q in QUADRANTS:
                v = values[q]
                cv = statistics.stdev(v) / means[q] * 100.0 if len(v) > 1 and means[q] else 0.0
                close(float(cells[k]), fixed(cv), "cv %s %s" % (p, q))
                k += 1

    shares(8, sets, volume, 1000.0, "concentration")
    shares(12, sets, n, 100.0, "percent")
    stats_of(sets, 16)
    if int(cells[53]) != n:
        fail("Cell Count(Total) %s" % cells[53])
    per_volume(float(cells[92]), n, 1.0, "cells per uL", 1)
    if gated_on:
        gcounts = [int(c) for c in cells[40:44]]
        gexpected = [len(gsets[q]) for q in QUADRANTS]
        if gcounts != gexpected:
            fail("gated counts %s, recomputed %s" % (gcounts, gexpected))
        if truth:
            for got, want in zip(gcounts, [truth[0] - a.debris] + truth[1:]):
                if abs(got - want) > 0.03 * want:
                    fail("gated count %d is not within 3 %% of the truth %d" % (got, want))
        shares(44, gsets, volume, 1000.0, "gated concentration")
        if int(cells[48]) != g:
            fail("gated total %s, recomputed %d" % (cells[48], g))
        shares(49, gsets, g, 100.0, "percent of gated")
        shares(54, gsets, n, 100.0, "percent of total")
        stats_of(gsets, 58)
        close(float(cells[82]), fixed(100.0 * g / n), "inside gate")
        close(float(cells[83]), fixed(100.0 - 100.0 * g / n), "outside gate")
        x1, y1, x2, y2 = rect[gate_rect]
        for c, want in zip(cells[84:88], (10 ** x1, 10 ** y1, 10 ** x2, 10 ** y2)):
            close(float(c), fixed(want), "gate position")
        per_volume(float(cells[93]), g, 1.0, "gated cells per uL", 1)
    elif any(c != " ---" for c in cells[40:53] + cells[54:88] + [cells[93]]):
        fail("ungated row has values where dashes belong")
    k1 = float(np.tan(np.float32(3.1415927) * np.float32(a1) / np.float32(180.0), dtype=np.float32)) if a1 else 0.0
    k2 = float(np.tan(np.float32(3.1415927) * np.float32(a2) / np.float32(180.0), dtype=np.float32)) if a2 else 0.0
    y = (k2 * p1 + p2) / (1 - k1 * k2) if 1 - k1 * k2 != 0 else 0.0
    x = p1 + k1 * y
    want = [half_down(10 ** x), half_down(10 ** y), int(a1), int(a2)]
    if [int(c) for c in cells[88:92]] != want:
        fail("marker position %s, recomputed %s" % (cells[88:92], want))
    if LEGACY:
        for c in (cells[96], cells[98]):
            if not re.fullmatch(r" \d\d-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-\d{4}", c):
                fail("date %r is not %%d-%%b-%%Y in capitals" % c)
        for c in (cells[97], cells[99]):
            if not re.fullmatch(r" \d\d:\d\d:\d\d", c):
                fail("time %r is not %%H:%%M:%%S" % c)
    if kind != 1:
        for c, key in zip(cells[102:104], ("PM1PM3", "PM3PM1")):
            if abs(float(c) - (-100.0 * float(values[key]))) > 0.051:
                fail("compensation column %s against %s = %s" % (c, key, values[key]))
    return kind


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--marker1", required=True)
    ap.add_argument("--marker2", required=True)
    ap.add_argument("--rect0", required=True)
    ap.add_argument("--rect3", required=True)
    ap.add_argument("--gating", required=True, choices=["first", "second", "none"])
    ap.add_argument("--truth")
    ap.add_argument("--debris", type=int, default=0)
    ap.add_argument("--legacy", action="store_true")
    a = ap.parse_args()
    global LEGACY
    LEGACY = a.legacy
    a.marker1 = [float(v) for v in a.marker1.split(",")]
    a.marker2 = [float(v) for v in a.marker2.split(",")]
    rect = {0: [float(v) for v in a.rect0.split(",")], 3: [float(v) for v in a.rect3.split(",")]}
    truth = [int(v) for v in a.truth.split(",")] if a.truth else None

    with open(a.csv, "rb") as handle:
        raw = handle.read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a line does not end in CR LF")
    lines = raw.decode("latin-1").split("\r\n")
    if not lines[0].startswith("Date - ") or not lines[1].startswith("Instrument Serial Number - "):
        fail("header block: %r" % lines[:2])
    if lines[2] != "Software Name - Quenmor" or lines[4] != "":
        fail("header block: %r" % lines[2:5])
    caption, columns, rows = lines[5], lines[6], [line for line in lines[7:] if line]
    a.worklist = columns.endswith(",WorkList")
    if b"Total Cells/\xb5L" not in raw:
        fail("the micro sign is not the Latin-1 byte B5")

    with open(a.session, "rb") as handle:
        fcs = fcs_reader.read_fcs(handle.read(), with_values=True)
    if not fcs["valid"]:
        fail("session: %s" % fcs["errors"])
    datasets = fcs["datasets"]
    if len(datasets) != len(rows):
        fail("%d data sets, %d rows" % (len(datasets), len(rows)))
    kinds = [check_dataset(ds, row.split(","), a, rect, truth) for ds, row in zip(datasets, rows)]

    # The captions follow the dyes of the data written first.
    (_, pm1, colour1), (_, pm2, colour2) = dyes_of(kinds[0])
    for text in ("Mean Fluorescence for %s (%s) Signal (Total Population)" % (colour1, pm1),
                 "%%CV Fluorescence for %s (%s) Signal (Gated Population)" % (colour2, pm2)):
        if text not in caption:
            fail("caption lacks %r" % text)
    if caption.endswith(" Compensation,,") != (kinds[0] != 1):
        fail("caption end %r" % caption[-40:])
    if " Double Negative, %s Positive, Double Positive, %s Positive," % (colour1, colour2) not in columns:
        fail("column line names other dyes")
    if columns.count(",") != (107 if kinds[0] == 1 else 109):
        fail("column line has %d cells" % columns.count(","))
    print("%d passed, 0 failed" % len(rows))


if __name__ == "__main__":
    main()
