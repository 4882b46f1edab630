#!/usr/bin/env python3
"""Independent check of a mitochondrial-potential session and its result CSV (both builds).

Reads the CSV as Latin-1 with CR LF lines: the header block ("Current Date - " first), the two caption
rows equal to the transcription given (" WorkList" at the end of the second with --worklist), then rows
of 97 cells and the worklist name. From each data set's events (fcs_reader.py) and the region positions
given it recomputes every count exactly, and percentages, concentrations (by the row's own volume), means,
medians (two middle values), coefficients of variation (deviation over n - 1), forward-scatter figures,
gate and marker positions to print precision; it checks the six compensation keywords of each data set
in their order against the row, and with --truth the populations against the generator's pulses
(within 3 %: their shares of the recording, of its separable pulses when it was played more than once).

    sybrath_result_check.py SESSION.fcs RESULT.csv --captions CAPTIONS.txt --rect X1,Y1,X2,Y2
        --green P --orange P --red P --gated 0|1 --fsc-in-region 0|1 [--worklist NAME] [--truth TRUTH.csv]

Markers stand at angle 0 (a plain cut on their X parameter).
"""

import argparse
import csv
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

POPULATIONS = ("UL", "UR", "LR", "LL", "Right", "Left")
COMPENSATION_ORDER = ("PM3PM2", "PM3PM1", "PM2PM3", "PM2PM1", "PM1PM3", "PM1PM2")


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def f32(x):
    import struct
    return struct.unpack("f", struct.pack("f", x))[0]


def stats(values):
    if not values:
        return 0.0, 0.0, 0.0
    mean = f32(math.fsum(values) / len(values))
    s = sorted(values)
    m = len(s)
    median = s[m // 2] if m % 2 else f32((s[m // 2 - 1] + s[m // 2]) / 2.0)
    sd = f32(math.sqrt(math.fsum((x - mean) ** 2 for x in values) / (m - 1))) if m >= 2 else 0.0
    return mean, median, sd


def cv(mean, sd):
    return sd / mean * 100.0 if mean > 0 else 0.0


def close(cell, want, what, decimals=2, relative=1e-5):
    got = float(cell)
    tolerance = 1.01 * 10 ** -decimals + relative * abs(want)
    if abs(got - want) > tolerance:
        fail("%s: CSV %r, recomputed %.6f" % (what, cell, want))


def half_down(v):
    f = math.floor(v)
    return int(f + 1 if v - f > 0.5 else f)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--captions", required=True)
    ap.add_argument("--rect", required=True)
    ap.add_argument("--green", type=float, required=True)
    ap.add_argument("--orange", type=float, required=True)
    ap.add_argument("--red", type=float, required=True)
    ap.add_argument("--gated", type=int, required=True)
    ap.add_argument("--fsc-in-region", type=int, default=0)
    ap.add_argument("--worklist", default="")
    ap.add_argument("--truth")
    a = ap.parse_args()
    x1, y1, x2, y2 = (float(v) for v in a.rect.split(","))

    raw = open(a.csv, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a line does not end in CR LF")
    lines = raw.decode("latin-1").split("\r\n")
    if not lines[0].startswith("Current Date - ") or not lines[1].startswith("Instrument Serial Number - "):
        fail("header block: %r" % lines[:2])
    if lines[2] != "Software Name - Sybrath" or not lines[3].startswith("Version Number - ") or lines[4] != "":
        fail("header block: %r" % lines[2:5])
    captions = open(a.captions, "rb").read().decode("latin-1").split("\r\n")
    if a.worklist:
        captions[1] += " WorkList"
    if lines[5] != captions[0] or lines[6] != captions[1]:
        fail("caption rows differ from the transcription:\n%r\n%r" % (lines[5][:200], lines[6][-200:]))
    rows = [l for l in lines[7:] if l]

    session_bytes = open(a.session, "rb").read()
    fcs = fcs_reader.read_fcs(session_bytes, with_values=True)
    # The keywords' own spelling: fcs_reader gives keys in capitals.
    spelled = re.findall(rb"ZRV\$CompensationPM(\d)PM(\d)", session_bytes)
    want_order = [("PM%sPM%s" % (x.decode(), y.decode())) for x, y in spelled]
    if want_order != list(COMPENSATION_ORDER) * len(fcs["datasets"]):
        fail("compensation keywords as written: %r" % want_order[:12])
    if not fcs["valid"] or len(fcs["datasets"]) != len(rows) or not rows:
        fail("session: %s, %d data sets for %d rows" % (fcs.get("errors"), len(fcs["datasets"]), len(rows)))
    pulses = list(csv.DictReader(open(a.truth))) if a.truth else []
    # Pulses that stand apart from their neighbours each make one event; the others merge.
    truth = [r["population"] for r in pulses if r["separable"] == "1"]

    for number, (ds, row) in enumerate(zip(fcs["datasets"], rows), 1):
        cells = row.split(",")
        if len(cells) != 98 or cells[97] != a.worklist.replace(",", ";"):
            fail("row %d: %d cells, worklist %r" % (number, len(cells) - 1, cells[-1]))
        kw = ds["keywords"]
        if kw.get("ZRV$ASSAYTYPE") != "SYBRATH":
            fail("data set %d: assay type %r" % (number, kw.get("ZRV$ASSAYTYPE")))
        order = [k[len("ZRV$COMPENSATION"):] for k in kw if k.upper().startswith("ZRV$COMPENSATIONPM")]
        if tuple(order) != COMPENSATION_ORDER:
            fail("data set %d: compensation keywords %r" % (number, order))
        col = {kw.get("$P%dN" % (i + 1)): i for i in range(ds["par"])}
        fsc, pm1, pm2, pm3 = col["FS-P"], col["FL1-P"], col["FL2-P"], col["FL3-P"]
        fscl, pm1l, pm2l, pm3l = col["FS-PL"], col["FL1-PL"], col["FL2-PL"], col["FL3-PL"]
        events = ds["values"]
        n = len(events)

        def in_rect(e):
            return min(x1, x2) <= e[fscl] <= max(x1, x2) and min(y1, y2) <= e[pm3l] <= max(y1, y2)

        def population(e, k):
            green, orange, red = e[pm3l] > a.green, e[pm1l] > a.orange, e[pm2l] > a.red
            return (not green and orange, green and orange, green and not orange, not green and not orange,
                    red, not red)[k]

        counted = [e for e in events if in_rect(e)] if a.gated else events
        base = len(counted)
        volume = float(cells[79])
        # The volume is printed to 0.01: a concentration taken from it is that exact.
        by_volume = 0.0051 / volume if volume > 0 else 0.0
        if int(cells[2]) != n:
            fail("row %d: %s events, the data set has %d" % (number, cells[2], n))
        if cells[4] != "  FSC(Log) vs PM3(Log)" or cells[5] != (" Yes" if a.gated else " No"):
            fail("row %d: axis and counting gate %r %r" % (number, cells[4], cells[5]))
        groups = [[e for e in counted if population(e, k)] for k in range(6)]
        for k, group in enumerate(groups):
            c = len(group)
            if int(cells[12 + k]) != c:
                fail("row %d %s: count %s, recounted %d" % (number, POPULATIONS[k], cells[12 + k], c))
            close(cells[6 + k], c / base * 100.0 if base >= 1 else 0.0, "%% %s" % POPULATIONS[k])
            close(cells[18 + k], c * 1000.0 / volume if volume > 0 else 0.0, "cells/mL %s" % POPULATIONS[k],
                  relative=by_volume)
            for first, channel, members in ((24, pm3, range(4)), (36, pm1, range(6)), (54, pm2, range(4, 6))):
                if k not in members:
                    continue
                at = first + list(members).index(k)
                width = len(members)
                mean, median, sd = stats([e[channel] for e in group])
                close(cells[at], mean, "mean %s" % POPULATIONS[k])
                close(cells[at + width], median, "median %s" % POPULATIONS[k])
                close(cells[at + 2 * width], cv(mean, sd), "%%CV %s" % POPULATIONS[k])
        if int(cells[60]) != n:
            fail("row %d: total %s" % (number, cells[60]))
        close(cells[61], n * 1000.0 / volume if volume > 0 else 0.0, "total cells/mL", relative=by_volume)
        if a.gated:
            if int(cells[62]) != base or not cells[64].startswith("  "):
                fail("row %d: rectangle %r %r" % (number, cells[62], cells[64]))
            close(cells[63], base / n * 100.0 if n else 0.0, "% of all events")
            close(cells[64], base * 1000.0 / volume if volume > 0 else 0.0, "rectangle cells/mL", relative=by_volume)
            want = [half_down(10 ** v) for v in (x1, x2, y1, y2)]
            if [int(c) for c in cells[68:72]] != want:
                fail("row %d: gate position %r, want %r" % (number, cells[68:72], want))
        elif cells[62:65] != [" ---"] * 3 or cells[68:72] != [" ---"] * 4:
            fail("row %d: counting off, yet %r %r" % (number, cells[62:65], cells[68:72]))
        fsc_events = [e for e in events if in_rect(e)] if a.gated or a.fsc_in_region else events
        mean, median, sd = stats([e[fsc] for e in fsc_events])
        close(cells[65], mean, "FSC mean")
        close(cells[66], median, "FSC median")
        close(cells[67], cv(mean, sd), "FSC %CV")
        want = [half_down(10 ** a.green), half_down(10 ** a.orange), 0, 0, half_down(10 ** a.red), 0]
        if [int(c) for c in cells[72:78]] != want:
            fail("row %d: marker positions %r, want %r" % (number, cells[72:78], want))
        matrix = {k[len("ZRV$COMPENSATION"):]: float(v) for k, v in kw.items() if k.upper().startswith("ZRV$COMPENSATIONPM")}
        for at, key in zip(range(88, 92), ("PM1PM2", "PM1PM3", "PM2PM1", "PM3PM1")):
            close(cells[at], -100.0 * matrix[key], "compensation %s" % key, 1)
        if truth:
            ungated = [[e for e in events if population(e, k)] for k in range(6)]
            for k, name in ((0, "Polarized"), (2, "Depolarized"), (4, "Dead")):
                if n <= len(pulses):
                    # The recording played once: its populations' shares of the events.
                    want = sum(1 for r in pulses if r["population"] == name) * n / len(pulses)
                else:
                    # Played again and again until the sample ended: the shares of the pulses that stand
                    # apart (the others merge into one event).
                    want = truth.count(name) * n / len(truth)
                if abs(len(ungated[k]) - want) > 0.03 * want:
                    fail("row %d: %s holds %d events, the truth %.0f" % (number, POPULATIONS[k], len(ungated[k]), want))
    print("%d passed, 0 failed" % len(rows))


if __name__ == "__main__":
    main()
