#!/usr/bin/env python3
"""Independent check of a membrane-marker apoptosis session and its result CSV.

Reads the CSV as Latin-1 (CR LF lines): the header block, the group row, the caption row and rows of 79
cells. Reads the data sets with fcs_reader.py and, from their events and the region positions given,
recomputes every count (the plain quadrant gates over all events, or their twins outside excess debris),
concentration, percentage of the non-debris events (of all events with that gate off), mean, median and
%CV of FL1-P and FL2-P, both cursors, the cells per microlitre and the acquisition time; the quadrant
counts must also lie within 3 % of the generator's truth.

    blue_tramo_check.py SESSION.fcs RESULT.csv --annexin A,R --aad A,R --rect X1,Y1,X2,Y2
        --quadrants plain|twin --nonexcess on|off --truth Q1,Q2,Q3,Q4 [--debris N] [--rate HZ]

A and R are a marker's intercept (decades) and rotation (degrees). The truth counts are the generated
cells of nuclear debris, late apoptotic, live and early apoptotic cells; the debris (N events, low
forward scatter, annexin and 7-AAD negative) lies outside the rectangle and counts with the live cells
over all events.
"""

import argparse
import math
import os
import statistics
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

GROUPS = {5: "Cell Count By Region", 11: "Cell Concentration By Region (cells/mL)", 17: "Percent of Gated",
          23: "Mean Fluorescence for Annexin Conjugate", 29: "Median Fluorescence for Annexin Conjugate",
          35: "%CV Fluorescence for Annexin Conjugate", 41: "Mean Fluorescence for 7-AAD",
          47: "Median Fluorescence for 7-AAD", 53: "%CV Fluorescence for 7-AAD", 59: "Dotplot Cursor Position",
          63: "Apoptosis Cursor"}
SIX = [" Annexin(-) 7-AAD(+)", " Annexin(+) 7-AAD(+)", " Annexin(-) 7-AAD(-)", "Annexin(+) 7-AAD(-)",
       " Annexin Positive", " 7-AAD Positive"]
CAPTIONS = ([" Sample No.", " Sample ID", " Total Cells", " Total Cell Concentration (cells/mL)"] + SIX * 9 +
            [" X1", " Y1", " X2", " Y2", " X", " Y", " Angle X", " Angle Y", " Cells/\u00b5L",
             " Acquisition Time (s)", " Date of Acquisition", " Time of Acquisition", " Date of Analysis",
             " Time of Analysis", " PM1 Voltage", " PM2 Voltage", " FSC Gain", " FSC Threshold",
             " Flow Rate(\u00b5L/s)", " User Login Name", " User Full Name"])
DEGREE = np.float32(0.0174533)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def close(a, b, what, decimals=2, relative=1e-5):
    # As written with that many decimals, and the single precision of the stored events.
    if abs(a - b) > 0.6 * 10 ** -decimals + relative * abs(b):
        fail("%s: CSV %r, recomputed %r" % (what, a, b))


def half_down(x):
    whole = math.floor(x)
    return int(whole + 1 if x - whole > 0.5 else whole)


def cursor(a1, r1, a2, r2):
    f = np.float32
    t1 = np.tan(f(r1) * DEGREE, dtype=np.float32)
    t2 = np.tan(f(r2) * DEGREE, dtype=np.float32)
    d = f(1) - t1 * t2
    u = (t2 * f(a1) + f(a2)) / d if d != 0 else f(0)
    v = t1 * u + f(a1)
    return [half_down(float(np.power(f(10), v, dtype=np.float32))),
            half_down(float(np.power(f(10), u, dtype=np.float32))), half_down(r1), half_down(r2)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--annexin", required=True)
    ap.add_argument("--aad", required=True)
    ap.add_argument("--rect", required=True)
    ap.add_argument("--quadrants", choices=["plain", "twin"], required=True)
    ap.add_argument("--nonexcess", choices=["on", "off"], required=True)
    ap.add_argument("--truth", required=True)
    ap.add_argument("--debris", type=int, default=0)
    ap.add_argument("--rate", type=int, default=20000)
    a = ap.parse_args()
    a1, r1 = (float(v) for v in a.annexin.split(","))
    a2, r2 = (float(v) for v in a.aad.split(","))
    x1, y1, x2, y2 = (float(v) for v in a.rect.split(","))
    truth = [int(v) for v in a.truth.split(",")]

    raw = open(a.csv, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a line does not end in CR LF")
    if b"Cells/\xb5L" not in raw:
        fail("the micro sign is not the Latin-1 byte B5")
    lines = raw.decode("latin-1").split("\r\n")
    if not lines[0].startswith("Date - ") or not lines[1].startswith("Instrument Serial Number - "):
        fail("header block: %r" % lines[:2])
    if not lines[2].startswith("Software Name - Tramo") or not lines[3].startswith("Version Number - "):
        fail("header block: %r" % lines[2:4])
    if lines[4] != "":
        fail("no empty line after the header block")
    groups, captions = lines[5].split(","), lines[6].split(",")
    if len(groups) != 80 or len(captions) != 80 or groups[-1] or captions[-1]:
        fail("group row %d, caption row %d cells" % (len(groups) - 1, len(captions) - 1))
    for c in range(1, 80):
        if groups[c - 1] != GROUPS.get(c, ""):
            fail("group of column %d: %r" % (c, groups[c - 1]))
    if captions[:79] != CAPTIONS:
        fail("captions %r" % [(i + 1, c) for i, (c, w) in enumerate(zip(captions, CAPTIONS)) if c != w])
    rows = [l for l in lines[7:] if l]

    fcs = fcs_reader.read_fcs(raw=open(a.session, "rb").read(), with_values=True)
    if not fcs["valid"]:
        fail("session: %s" % fcs["errors"])
    datasets = fcs["datasets"]
    if len(datasets) != len(rows):
        fail("%d data sets, %d rows" % (len(datasets), len(rows)))

    twin = a.quadrants == "twin"
    nonexcess = a.nonexcess == "on"
    for ds, row in zip(datasets, rows):
        cells = row.split(",")
        if len(cells) != 80 or cells[-1] != "":
            fail("row has %d cells" % (len(cells) - 1))
        kw = ds["keywords"]
        if kw.get("ZRV$ASSAYTYPE") != "TRAMO":
            fail("assay type %r" % kw.get("ZRV$ASSAYTYPE"))
        names = [kw.get("$P%dN" % (i + 1)) for i in range(ds["par"])]
        col = {n: i for i, n in enumerate(names)}
        fl1, fl2, fsc = col["FL1-PL"], col["FL2-PL"], col["FS-PL"]
        t1 = math.tan(math.radians(r1)) if r1 else 0.0
        t2 = math.tan(math.radians(r2)) if r2 else 0.0

        def annexin(e):
            return e[fl1] > a1 if r1 == 0 else e[fl1] >= t1 * e[fl2] + a1

        def aad(e):
            return e[fl2] > a2 if r2 == 0 else e[fl2] >= t2 * e[fl1] + a2

        def rect(e):
            return min(x1, x2) <= e[fsc] <= max(x1, x2) and min(y1, y2) <= e[fl1] <= max(y1, y2)

        tests = [lambda e: not annexin(e) and aad(e), lambda e: annexin(e) and aad(e),
                 lambda e: not annexin(e) and not aad(e), lambda e: annexin(e) and not aad(e), annexin, aad]
        events = ds["values"]
        chosen = [[e for e in events if test(e) and (not twin or rect(e))] for test in tests]
        n = len(events)
        d = len([e for e in events if rect(e)]) if nonexcess else n
        counts = [len(c) for c in chosen[:4]]
        counts += [counts[1] + counts[3], counts[1] + counts[0]]
        if int(cells[2]) != n or int(cells[0]) < 1:
            fail("events: CSV %s, data set %d" % (cells[2], n))
        if [int(c) for c in cells[4:10]] != counts:
            fail("counts %s, recomputed %s" % (cells[4:10], counts))
        expected = truth if twin else [truth[0], truth[1], truth[2] + a.debris, truth[3]]
        for got, want in zip(counts[:4], expected):
            if abs(got - want) > 0.03 * want:
                fail("count %d is not within 3 %% of the truth %d" % (got, want))

        readings = int(kw["ZRV$TOTALNUMREADINGS"])
        ms = readings * 1000 // a.rate
        flow = float(kw["ZRV$FLOWRATECAL"]) * int(kw["ZRV$PUMPSAMPLESPEED"])
        volume = ms * flow / 1000.0
        close(float(cells[3]), n * 1000.0 / volume if volume else 0.0, "total concentration", 2, 1e-4)
        for i in range(6):
            close(float(cells[10 + i]), counts[i] * 1000.0 / volume if volume else 0.0, "concentration %d" % i, 2,
                  1e-4)
            close(float(cells[16 + i]), 100.0 * counts[i] / d if d else 0.0, "percent %d" % i, 1)
        if cells[16].startswith(" ") or not cells[17].startswith(" "):
            fail("the percentage piece: %r" % cells[16:18])
        for p, base in (("FL1-P", 22), ("FL2-P", 40)):
            linear = col[p]
            for i in range(6):
                values = [e[linear] for e in chosen[i]]
                mean = statistics.fmean(values) if values else 0.0
                median = statistics.median(values) if values else 0.0
                sd = statistics.stdev(values) if len(values) > 1 else 0.0
                close(float(cells[base + i]), mean, "mean %s %d" % (p, i))
                close(float(cells[base + 6 + i]), median, "median %s %d" % (p, i))
                close(float(cells[base + 12 + i]), sd / mean * 100.0 if mean else 0.0, "cv %s %d" % (p, i), 2, 1e-3)
        if nonexcess:
            for c, want in zip(cells[58:62], (10 ** x1, 10 ** y1, 10 ** x2, 10 ** y2)):
                close(float(c), want, "dotplot cursor")
        elif cells[58:62] != [" -"] * 4:
            fail("dotplot cursor without the gate: %r" % cells[58:62])
        want = cursor(a1, r1, a2, r2)
        if [int(c) for c in cells[62:66]] != want:
            fail("apoptosis cursor %s, recomputed %s" % (cells[62:66], want))
        close(float(cells[66]), n / volume if volume else 0.0, "cells per microlitre", 1, 1e-4)
        close(float(cells[67]), ms * 0.001, "acquisition time", 1)
        close(float(cells[76]), flow, "flow rate")
        if cells[68].strip() != kw["$DATE"].strip() or cells[69].strip() != kw["$ETIM"].strip():
            fail("acquisition date and time %r against %r %r" % (cells[68:70], kw["$DATE"], kw["$ETIM"]))
        if cells[70].strip() != kw["ZRV$ANALYSISDATE"] or cells[71].strip() != kw["ZRV$ANALYSISTIME"]:
            fail("analysis date and time %r" % cells[70:72])
        if cells[77].strip() != kw["ZRV$USERNAME"].replace(",", ";"):
            fail("user %r against %r" % (cells[77], kw["ZRV$USERNAME"]))
    print("%d passed, 0 failed" % len(rows))


if __name__ == "__main__":
    main()
