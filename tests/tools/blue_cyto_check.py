#!/usr/bin/env python3
"""Independent check of a cytotoxicity session and its result CSV.

Reads the CSV as Latin-1 (CR LF lines): header block, caption line, column line and rows of 158 cells.
Reads the data sets with fcs_reader.py and, from their events and the region positions given, recomputes
the ungated and gated quadrant counts, % of targets killed, concentrations, percentages, means, medians,
%CV, % inside gate and both positions, and compares them with the rows; the counts must also lie within
3 % of the generator's truth.

    blue_cyto_check.py SESSION.fcs RESULT.csv --label PM1|PM3 --marker1 P,A --marker2 P,A
        --rect0 X1,Y1,X2,Y2 --rect3 X1,Y1,X2,Y2 --gating pm1|pm2|none --truth LL,LR,UR,UL[;LL,...] [--debris N[;N...]] [--inside-truth]

The truth counts are the generated events of each quadrant; the debris (in LL) lies outside the gating
rectangles, so the gated counts are compared with the truth less the debris. Without --truth the counts
are recomputed only.

--window OUTPUT: instead, the window's results for data set 1 as its runner printed them (a "dump" of each
of L11 .. L55 (column, then row), L50, LbGatedCnt, LbTotalCnt, LbInsideGate, LbOutsideGate and the
percentage header Label25): counts exact, "Cells/mL" in the "0.00e-00" text from the CSV row's volume,
the percentages of the gating gate's count (of all events ungated) and the means of the label's linear
channel and of "FL2-P" to two decimals, the killed percentage followed by " %"; ungated (--gating none)
the quadrants' ungated events, "% Total" and " - " three times.

--legacy: the oldest library's session and row: parameters by their long names ("$PnS": "PM1LogMax",
"FSCMax"), dates "%d-%b-%Y" in capitals and times "%H:%M:%S".
"""

import argparse
import math
import os
import re
import statistics
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402
import blue_window_cells as window  # noqa: E402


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


ORDER = ["LL", "LR", "UR", "UL", "All"]


def quadrants(ds, a, p1, a1, p2, a2, rect):
    """A data set's events sorted by the quadrant marker's lines (log units), ungated and inside the gating
    rectangle, with the columns found by name."""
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
    order = ORDER
    gate_rect = 3 if a.gating == "pm2" else 0
    gated_on = a.gating != "none"
    sets = {q: [e for e in events if quad[q](e)] for q in order}
    gsets = {q: [e for e in sets[q] if inrect(e, gate_rect)] for q in order}
    inside = len([e for e in events if inrect(e, gate_rect)])
    return types.SimpleNamespace(col=col, name_of=name_of, channel=channel, events=events, sets=sets, gsets=gsets,
                                 gate_rect=gate_rect, gated_on=gated_on, inside=inside, k1=k1, k2=k2)


def check_window(a, qs, cells):
    """The window's 25 cells, killed percentage and summary line for data set 1."""
    volume, rounding = float(cells[145]), volume_rounding(cells[145])
    groups = qs.gsets if qs.gated_on else qs.sets
    total = len(qs.events)
    base = qs.inside if qs.gated_on else total
    lab, pm2 = qs.col[qs.name_of(qs.channel + "-P")], qs.col[qs.name_of("FL2-P")]
    names = ["L%d%d" % (c, r) for r in range(1, 6) for c in range(1, 6)]
    summary = ["LbGatedCnt", "LbTotalCnt", "LbInsideGate", "LbOutsideGate"]
    lines = open(a.window, encoding="latin-1").read().splitlines()
    try:
        got = window.shown(lines, names + ["L50", "Label25"] + summary)
        window.expect_text(got["Label25"], "% Gated" if qs.gated_on else "% Total", "Label25")
        for r, q in enumerate(ORDER, start=1):
            group = groups[q]
            c = len(group)
            window.expect_text(got["L1%d" % r], "%6d" % c, "L1%d" % r)
            window.expect_concentration(got["L2%d" % r], c, volume, rounding, "L2%d" % r)
            window.expect_fixed(got["L3%d" % r], 100.0 * c / base if base else 0.0, 2, 6, "L3%d" % r)
            for column, param in ((4, lab), (5, pm2)):
                mean = statistics.fmean(e[param] for e in group) if group else 0.0
                window.expect_fixed(got["L%d%d" % (column, r)], mean, 2, 6, "L%d%d" % (column, r))
        dead, targets = len(groups["UR"]), len(groups["All"])
        killed = got["L50"]
        if not killed.endswith(" %"):
            raise window.Mismatch("L50: %r does not end in \" %%\"" % killed)
        window.expect_fixed(killed[:-2], 100.0 * dead / targets if targets else 0.0, 2, 6, "L50")
        window.expect_text(got["LbTotalCnt"], "%6d" % total, "LbTotalCnt")
        if qs.gated_on:
            window.expect_text(got["LbGatedCnt"], "%6d" % qs.inside, "LbGatedCnt")
            window.expect_fixed(got["LbInsideGate"], 100.0 * qs.inside / total if total else 0.0, 2, 6,
                                "LbInsideGate")
            window.expect_fixed(got["LbOutsideGate"], 100.0 * (total - qs.inside) / total if total else 0.0, 2, 6,
                                "LbOutsideGate")
        else:
            for name in ("LbGatedCnt", "LbInsideGate", "LbOutsideGate"):
                window.expect_text(got[name], " - ", name)
    except window.Mismatch as m:
        fail(str(m))
    print("window: 31 cells passed")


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
    ap.add_argument("--debris", default="0")
    ap.add_argument("--inside-truth", action="store_true",
                    help="also compare the events inside the gating rectangle with the truth less the debris")
    ap.add_argument("--window")
    a = ap.parse_args()
    p1, a1 = (float(v) for v in a.marker1.split(","))
    p2, a2 = (float(v) for v in a.marker2.split(","))
    rect = {0: [float(v) for v in a.rect0.split(",")], 3: [float(v) for v in a.rect3.split(",")]}
    # One truth for all data sets, or one a data set (the cells each sample acquired), ";" between them.
    truths = [[int(v) for v in t.split(",")] for t in a.truth.split(";")] if a.truth else [None]
    debris_counts = [int(v) for v in a.debris.split(";")]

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
    if a.window:
        if not rows or rows[0].count(",") != 158:
            fail("no row of 158 cells for data set 1")
        check_window(a, quadrants(datasets[0], a, p1, a1, p2, a2, rect), rows[0].split(","))
        return

    for n, (ds, row) in enumerate(zip(datasets, rows)):
        truth = truths[min(n, len(truths) - 1)]
        debris = debris_counts[min(n, len(debris_counts) - 1)]
        cells = row.split(",")
        if row.count(",") != 158 or cells[-1] != "":
            fail("row has %d cells" % row.count(","))
        qs = quadrants(ds, a, p1, a1, p2, a2, rect)
        col, name_of, channel, events = qs.col, qs.name_of, qs.channel, qs.events
        sets, gsets, gate_rect, gated_on, k1, k2 = qs.sets, qs.gsets, qs.gate_rect, qs.gated_on, qs.k1, qs.k2
        order = ORDER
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
        if a.inside_truth and truth:
            # The events inside the gating rectangle, whatever the row was acquired with: the cells less
            # the debris the rectangle leaves out.
            for q, want in zip(order[:4], [truth[0] - debris] + truth[1:]):
                if abs(len(gsets[q]) - want) > 0.03 * want:
                    fail("%s inside the rectangle: %d is not within 3 %% of the truth %d" % (q, len(gsets[q]), want))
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
        g = qs.inside
        if gated_on:
            gcounts = [int(c) for c in cells[66:71]]
            gexpected = [len(gsets[q]) for q in order]
            if gcounts != gexpected:
                fail("gated counts %s, recomputed %s" % (gcounts, gexpected))
            for got, want in zip(gcounts[:4], [truth[0] - debris] + truth[1:] if truth else []):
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
