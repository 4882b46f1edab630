#!/usr/bin/env python3
"""Independent check of a DNA-content session and its result CSV.

Reads the CSV as Latin-1 (CR LF lines): the header block, the line of the 70 column names and rows of 70
values ending " \\r\\n". Reads the data sets with fcs_reader.py and, from their events, the positions and
the gate states given, recomputes block 1 (the gated markers while "Marker 1" is on, else the ungated
ones, in percent of the events of interest or of all events), block 2 (the ungated markers, an inactive
one worked out when block 1 reported its twin), counts, volume, time, the gate and marker positions and
cells per microlitre; marker counts inside the gate must lie within 3 % of the generator's truth.

    blue_orbanel_check.py SESSION.fcs RESULT.csv --rect X1,Y1,X2,Y2 --markers L,U/L,U/L,U/L,U
        --states 111111111 [--truth M1,M2,M3,M4] [--rate HZ]

The states are the active flags of the nine gates in their order: "Events of Interest", "Marker 1" to
"Marker 3", "Ungated Marker 1" to "Ungated Marker 3", "Marker 4", "Ungated Marker 4".
"""

import argparse
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

NAMES = [" Sample No", " Sample ID", " No. of Events"]
for block in ("Gated", "Total"):
    for m in range(1, 5):
        NAMES += [" PM2 M%d %s Events Mean" % (m, block), " PM2 M%d %s Events Median" % (m, block),
                  " PM2 M%d %s Events Std Dev" % (m, block), " PM2 M%d %s Events %%CV" % (m, block),
                  " PM2 M%d %s %% Positive" % (m, block)]
NAMES += [" Total FSC Count", " FSC p/ml", " Total Volume (\u00b5l)", " Acquired Time (sec)",
          " X1 Dotplot Cursor Position", " Y1 Dotplot Cursor Position", " X2 Dotplot Cursor Position",
          " Y2 Dotplot Cursor Position"]
for m in range(1, 5):
    NAMES += [" M%d Marker Position X1" % m, " M%d Marker Position X2" % m]
NAMES += [" Cells/\u00b5L", " Acquisition Date", " Acquisition Time", " Analysis Date", " Analysis Time",
          " PM2 Voltage", " FSC Gain", " FSC Threshold", " Flow Rate (\u00b5L/s)", " User Login Name",
          " User Full Name"]
# Gate numbers of the gated and the ungated marker k (0..3).
GATED = [1, 2, 3, 7]
UNGATED = [4, 5, 6, 8]


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def close(a, b, what, relative=1e-5):
    if abs(a - b) > 0.006 + relative * abs(b):
        fail("%s: CSV %r, recomputed %r" % (what, a, b))


def half_down(x):
    whole = math.floor(x)
    return int(whole + 1 if x - whole > 0.5 else whole)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--rect", required=True)
    ap.add_argument("--markers", required=True)
    ap.add_argument("--states", required=True)
    ap.add_argument("--truth")
    ap.add_argument("--rate", type=int, default=20000)
    a = ap.parse_args()
    x1, y1, x2, y2 = (float(v) for v in a.rect.split(","))
    markers = [tuple(float(v) for v in m.split(",")) for m in a.markers.split("/")]
    on = [c == "1" for c in a.states]
    truth = [int(v) for v in a.truth.split(",")] if a.truth else None
    if len(markers) != 4 or len(on) != 9:
        fail("four markers and nine states are needed")

    raw = open(a.csv, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a line does not end in CR LF")
    if b"Total Volume (\xb5l)" not in raw:
        fail("the micro sign is not the Latin-1 byte B5")
    lines = raw.decode("latin-1").split("\r\n")
    if not lines[0].startswith("Date - ") or not lines[1].startswith("Instrument Serial Number - "):
        fail("header block: %r" % lines[:2])
    if lines[2] != "Software Name - Orbanel" or lines[4] != "":
        fail("header block: %r" % lines[2:5])
    names = lines[5].split(",")
    if names[:-1] != NAMES or names[-1] != "":
        fail("column names: %r" % [(i + 1, n) for i, (n, w) in enumerate(zip(names, NAMES)) if n != w])
    rows = [l for l in lines[6:] if l]
    for row in rows:
        if not row.endswith(", "):
            fail("row does not end in \" \\r\\n\": %r" % row[-10:])

    fcs = fcs_reader.read_fcs(open(a.session, "rb").read(), with_values=True)
    if not fcs["valid"]:
        fail("session: %s" % fcs["errors"])
    datasets = fcs["datasets"]
    if len(datasets) != len(rows):
        fail("%d data sets, %d rows" % (len(datasets), len(rows)))

    for ds, row in zip(datasets, rows):
        cells = row.split(",")
        if len(cells) != 71 or cells[-1] != " ":
            fail("row has %d values" % (len(cells) - 1))
        kw = ds["keywords"]
        if kw.get("ZRV$ASSAYTYPE") != "ORBANEL":
            fail("assay type %r" % kw.get("ZRV$ASSAYTYPE"))
        col = {kw.get("$P%dN" % (i + 1)): i for i in range(ds["par"])}
        if kw.get("$P%dS" % (col["TIME"] + 1)) != "Time":
            fail("TIME long name %r" % kw.get("$P%dS" % (col["TIME"] + 1)))
        fsc, pm2 = col["FS-PL"], col["FL2-P"]
        events = ds["values"]
        n = len(events)

        def interest(e):
            return min(x1, x2) <= e[fsc] <= max(x1, x2) and min(y1, y2) <= e[pm2] <= max(y1, y2)

        def marker(k):
            low, high = markers[k]
            return lambda e: low <= e[pm2] <= high

        def members(g):
            if g == 0:
                return [e for e in events if interest(e)]
            k = GATED.index(g) if g in GATED else UNGATED.index(g)
            inside = marker(k)
            return [e for e in events if inside(e) and (g in UNGATED or interest(e))]

        def expect(cell, g, whole, what):
            values = [e[pm2] for e in members(g)]
            mean = statistics.fmean(values) if values else 0.0
            sd = statistics.stdev(values) if len(values) > 1 else 0.0
            want = [mean, statistics.median(values) if values else 0.0, sd, sd * 100.0 / mean if mean else 0.0,
                    len(values) * 100.0 / whole if whole else 0.0]
            for c, w, name in zip(cells[cell:cell + 5], want, ("mean", "median", "sd", "cv", "percent")):
                close(float(c), w, "%s %s" % (what, name), 1e-3 if name == "cv" else 1e-5)
            return len(values)

        if int(cells[2]) != n or int(cells[43]) != n:
            fail("events: CSV %s, %s, data set %d" % (cells[2], cells[43], n))
        gated = on[1]
        d = len(members(0)) if gated else n
        written = []
        for k in range(4):
            g = GATED[k] if gated else UNGATED[k]
            written.append(on[g])
            if on[g]:
                count = expect(3 + 5 * k, g, d, "block 1 marker %d" % (k + 1))
                if truth and gated and abs(count - truth[k]) > 0.03 * truth[k]:
                    fail("marker %d holds %d, not within 3 %% of the truth %d" % (k + 1, count, truth[k]))
            elif cells[3 + 5 * k:8 + 5 * k] != [" ---"] * 5:
                fail("block 1 marker %d: %r" % (k + 1, cells[3 + 5 * k:8 + 5 * k]))
        for k in range(4):
            g = UNGATED[k]
            if on[g] or (gated and written[k]):
                expect(23 + 5 * k, g, n, "block 2 marker %d" % (k + 1))
            elif cells[23 + 5 * k:28 + 5 * k] != [" ---"] * 5:
                fail("block 2 marker %d: %r" % (k + 1, cells[23 + 5 * k:28 + 5 * k]))

        readings = int(kw["ZRV$TOTALNUMREADINGS"])
        ms = readings * 1000 // a.rate
        flow = float(kw["ZRV$FLOWRATECAL"]) * int(kw["ZRV$PUMPSAMPLESPEED"])
        volume = ms * flow / 1000.0
        close(float(cells[44]), n * 1000.0 / volume if volume else 0.0, "FSC p/ml", 1e-4)
        close(float(cells[45]), volume, "volume", 1e-4)
        close(float(cells[46]), ms * 0.001, "time")
        if on[0]:
            want = [half_down(10 ** x1), half_down(y1), half_down(10 ** x2), half_down(y2)]
            if [int(c) for c in cells[47:51]] != want:
                fail("gate position %r, recomputed %r" % (cells[47:51], want))
        elif cells[47:51] != [" ---"] * 4:
            fail("gate position without the gate: %r" % cells[47:51])
        for k in range(4):
            got = cells[51 + 2 * k:53 + 2 * k]
            if written[k]:
                close(float(got[0]), markers[k][0], "marker %d lower" % (k + 1))
                close(float(got[1]), markers[k][1], "marker %d upper" % (k + 1))
            elif got != [" ---"] * 2:
                fail("marker %d position: %r" % (k + 1, got))
        close(float(cells[59]), n / volume if volume else 0.0, "cells per microlitre", 1e-4)
        if cells[60].strip() != kw["$DATE"].strip() or cells[61].strip() != kw["$ETIM"].strip():
            fail("acquisition date and time %r" % cells[60:62])
        if cells[62].strip() != kw["ZRV$ANALYSISDATE"] or cells[63].strip() != kw["ZRV$ANALYSISTIME"]:
            fail("analysis date and time %r" % cells[62:64])
        close(float(cells[67]), flow, "flow rate")
    print("%d passed, 0 failed" % len(rows))


if __name__ == "__main__":
    main()
