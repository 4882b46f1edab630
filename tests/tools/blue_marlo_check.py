#!/usr/bin/env python3
"""Independent check of a DNA-fragmentation session and its result CSV.

Reads the CSV as Latin-1 (CR LF lines): the header block without a date line, both header rows and rows of
65 cells under a row 2 of 65. From each data set's events (fcs_reader.py) and the marker bounds given it
counts FL1-P inside each marker, ungated or inside the events-of-interest rectangle as switched, compares
the counts, shares and statistics with the row and, within 3 %, with the generator's truth; markers that
are off must be " -"; the acquisition time is the readings over the raw rate (one time for all rows, or one a row).

    blue_marlo_check.py SESSION.fcs RESULT.csv --markers L,U,L,U,L,U --on 1,1,1 --gated 0|1
        --rect X1,Y1,X2,Y2 --seconds S[,S...] --truth N1,N2,N3[;N1,N2,N3...] [--truth-gated N1,N2,N3]

The truth is one for all data sets, or one a data set (the cells each sample acquired).

--window OUTPUT: instead, the window's results for data set 1 as its runner printed them (a "dump" of each
of the 15 cells LbM1Total .. LbM3PM1MFI, of LTFSC and of LFSC) against the same markers and rectangle:
"% Total" and "% Gated" to two decimals, "Cells/mL" in the "0.00e-00" text from the CSV row's volume,
the means to two decimals, the total count exact; M3's cells " - " with two markers (--on 1,1,0), "% Gated"
" - " ungated.
"""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402
import blue_window_cells as window  # noqa: E402


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def close(a, b, what, relative=1e-5):
    if abs(a - b) > 0.011 + relative * abs(b):
        fail("%s: CSV %r, recomputed %r" % (what, a, b))


def volume_rounding(text, seconds_text):
    """The relative error of a volume printed as TEXT: half its last decimal, and the millisecond the
    concentrations' flow time is counted in (the acquisition time printed as SECONDS_TEXT)."""
    value = abs(float(text))
    decimals = len(text.strip().partition(".")[2])
    seconds = abs(float(seconds_text)) if seconds_text.strip() else 0.0
    counted = 0.001 / seconds if seconds else 0.0
    return max(1e-5, 0.5 * 10 ** -decimals / value + counted) if value else 1e-5


def fixed(x):
    return float("%.2f" % x)


def columns_of(ds):
    kw = ds["keywords"]
    col = {kw.get("$P%dN" % (i + 1)): i for i in range(ds["par"])}
    return col["FL1-P"], col["FS-P"], col["FL1-PL"]


def marker_groups(events, fl1, fsc, fl1l, bounds, rect, gated):
    """The events of interest (none ungated) and each marker's events, inside them when gated."""
    x1, y1, x2, y2 = rect

    def eoi(e):
        return min(x1, x2) <= e[fsc] <= max(x1, x2) and min(y1, y2) <= e[fl1l] <= max(y1, y2)

    def inside(e, k):
        return bounds[2 * k] <= e[fl1] <= bounds[2 * k + 1]

    interest = [e for e in events if eoi(e)] if gated else []
    return interest, [[e for e in events if inside(e, k) and (eoi(e) if gated else True)] for k in range(3)]


def check_window(a, bounds, shown, rect, rows):
    """The window's 15 cells and its count and concentration for data set 1."""
    fcs = fcs_reader.read_fcs(open(a.session, "rb").read(), with_values=True)
    if not fcs["valid"] or not fcs["datasets"] or not rows:
        fail("session: %s, %d data sets, %d rows" % (fcs["errors"], len(fcs["datasets"]), len(rows)))
    ds, cells = fcs["datasets"][0], rows[0].split(",")
    fl1, fsc, fl1l = columns_of(ds)
    events = ds["values"]
    total = len(events)
    interest, groups = marker_groups(events, fl1, fsc, fl1l, bounds, rect, a.gated)
    volume, rounding = float(cells[43]), volume_rounding(cells[43], cells[44])
    names = ["LbM%d%s" % (k + 1, c) for k in range(3) for c in ("Total", "Gated", "Concen", "FSCInt", "PM1MFI")]
    lines = open(a.window, encoding="latin-1").read().splitlines()
    try:
        got = window.shown(lines, names + ["LTFSC", "LFSC"])
        window.expect_text(got["LTFSC"], "%4d" % total, "- Total Count")
        want = total / volume if volume > 0 else 0.0
        window.expect_fixed(got["LFSC"], want, 1, 6, "- Cells/\u00b5L", rounding)
        for k in range(3):
            name = "LbM%d" % (k + 1)
            if not shown[k]:
                for c in names[5 * k:5 * k + 5]:
                    window.expect_text(got[c], " - ", c)
                continue
            group = groups[k]
            c = len(group)
            window.expect_fixed(got[name + "Total"], 100.0 * c / total if total else 0.0, 2, 4, name + "Total")
            if a.gated:
                window.expect_fixed(got[name + "Gated"], 100.0 * c / len(interest) if interest else 0.0, 2, 4,
                                    name + "Gated")
            else:
                window.expect_text(got[name + "Gated"], " - ", name + "Gated")
            window.expect_concentration(got[name + "Concen"], c, volume, rounding, name + "Concen")
            for suffix, param in (("FSCInt", fsc), ("PM1MFI", fl1)):
                mean = statistics.fmean(e[param] for e in group) if group else 0.0
                window.expect_fixed(got[name + suffix], mean, 2, 6, name + suffix)
    except window.Mismatch as m:
        fail(str(m))
    print("window: 17 cells passed")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--markers", required=True)
    ap.add_argument("--on", required=True)
    ap.add_argument("--gated", type=int, required=True)
    ap.add_argument("--rect", required=True)
    ap.add_argument("--seconds")
    ap.add_argument("--truth")
    ap.add_argument("--window")
    a = ap.parse_args()
    if not a.window and not (a.seconds and a.truth):
        ap.error("--seconds and --truth are needed unless --window is given")
    bounds = [float(v) for v in a.markers.split(",")]
    on = [v == "1" for v in a.on.split(",")]
    shown = [on[0], on[0] and on[1], on[0] and on[1] and on[2]]
    x1, y1, x2, y2 = (float(v) for v in a.rect.split(","))

    raw = open(a.csv, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a line does not end in CR LF")
    lines = raw.decode("latin-1").split("\r\n")
    if not lines[0].startswith("Instrument Serial Number - ") or not lines[1].startswith(" Software Name - MARLO"):
        fail("header block: %r" % lines[:2])
    if not lines[2].startswith(" Version Number - ") or lines[3] != "":
        fail("header block ends wrongly: %r" % lines[2:4])
    row1, row2, rows = lines[4], lines[5], [l for l in lines[6:] if l]
    if a.window:
        check_window(a, bounds, shown, (x1, y1, x2, y2), rows)
        return
    truths = [[int(v) for v in t.split(",")] for t in a.truth.split(";")]
    seconds = [float(v) for v in a.seconds.split(",")]
    if not row1.startswith(",,,, % of Total,,,") or row2.count(",") != 65:
        fail("header rows: %r / %d cells" % (row1[:20], row2.count(",")))
    if b"Total volume (\xb5L)" not in raw:
        fail("the micro sign is not the Latin-1 byte B5")

    fcs = fcs_reader.read_fcs(open(a.session, "rb").read(), with_values=True)
    if not fcs["valid"] or len(fcs["datasets"]) != len(rows):
        fail("session: %s, %d data sets for %d rows" % (fcs["errors"], len(fcs["datasets"]), len(rows)))
    for n, (ds, row) in enumerate(zip(fcs["datasets"], rows)):
        truth = truths[min(n, len(truths) - 1)]
        cells = row.split(",")
        if row.count(",") != 65:
            fail("row has %d cells" % row.count(","))
        fl1, fsc, fl1l = columns_of(ds)
        events = ds["values"]
        t = len(events)
        interest, groups = marker_groups(events, fl1, fsc, fl1l, bounds, (x1, y1, x2, y2), a.gated)
        g = len(interest)
        if int(cells[2]) != t or cells[3] != (" Yes" if a.gated else " No"):
            fail("events or gating: %r %r" % (cells[2], cells[3]))
        volume = float(cells[43])
        for k in range(3):
            group = groups[k]
            c = len(group)
            cellsk = [cells[4 + 3 * v + k] for v in range(11)]
            if not shown[k]:
                if any(x != " -" for x in cellsk):
                    fail("marker %d is off but has values %r" % (k + 1, cellsk))
                continue
            if int(cellsk[10]) != c:
                fail("M%d events: CSV %s, recounted %d" % (k + 1, cellsk[10], c))
            if abs(c - truth[k]) > 0.03 * truth[k]:
                fail("M%d count %d is not within 3 %% of the truth %d" % (k + 1, c, truth[k]))
            close(float(cellsk[0]), fixed(100.0 * c / t), "%% of total M%d" % (k + 1))
            close(float(cellsk[1]), fixed(c / volume * 1000.0 if volume else 0.0), "cells/mL M%d" % (k + 1),
                  volume_rounding(cells[43], cells[44]))
            close(float(cellsk[2]), fixed(100.0 * c / g if a.gated and g else 0.0), "%% of gated M%d" % (k + 1))
            for v, (param, kind) in enumerate(((fsc, "mean"), (fl1, "mean"), (fsc, "median"), (fl1, "median"),
                                               (fsc, "cv"), (fl1, "cv"))):
                values = [e[param] for e in group]
                if kind == "mean":
                    want = statistics.fmean(values) if values else 0.0
                elif kind == "median":
                    want = statistics.median(values) if values else 0.0
                else:
                    m = statistics.fmean(values) if values else 0.0
                    want = statistics.stdev(values) / m * 100.0 if len(values) > 1 and m else 0.0
                close(float(cellsk[4 + v]), fixed(want), "%s M%d" % (kind, k + 1))
        if int(cells[37]) != t or int(cells[39]) != g:
            fail("total and gated events %r %r" % (cells[37], cells[39]))
        close(float(cells[44]), float("%.1f" % seconds[min(n, len(seconds) - 1)]), "Acq. Time")
        for k in range(3):
            want = [" %.2f" % bounds[2 * k], " %.2f" % bounds[2 * k + 1]] if on[k] else [" -", " -"]
            if cells[49 + 2 * k:51 + 2 * k] != want:
                fail("M%d cursor %r, want %r" % (k + 1, cells[49 + 2 * k:51 + 2 * k], want))
    print("%d passed, 0 failed" % len(rows))


if __name__ == "__main__":
    main()
