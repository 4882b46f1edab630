#!/usr/bin/python3
"""Independent classification of legacy events with the annexin assay's regions and gates.

Reads the events CSV of zarvo_detect_legacy (the ten parameters as float32 values) and the same --region
settings the tool took, and prints, like the tool, one line per region and gate with its event count. It
can also print each event's region and gate masks (--masks) to compare event by event.

Regions: R0 a rectangle on FSCLogMax (X) and PM1LogMax (Y), all bounds inclusive; R1 a quadrant line on
PM1LogMax and PM2LogMax, R2 one on PM2LogMax and PM1LogMax: inside when X > intercept at rotation 0, else
when X >= Y tan(rotation) + intercept. Both axes are logarithmic, so Y is not rescaled. The defaults are
the classes' own: rectangle (0, 1) to (1, 0), lines at 0 turned by 0 degrees.
"""
import argparse
import csv
import math
import sys

import numpy as np

GATES = [
    ("Non Excess Debris", lambda r0, r1, r2: r0),
    ("Nuclear Debris", lambda r0, r1, r2: (not r1) and r2),
    ("Nuclear Debris Dot Plot Gated", lambda r0, r1, r2: r0 and (not r1) and r2),
    ("Late Apoptotic Cells", lambda r0, r1, r2: r1 and r2),
    ("Late Apoptotic Cells Dot Plot Gated", lambda r0, r1, r2: r0 and r1 and r2),
    ("Live Healthy Cells", lambda r0, r1, r2: (not r1) and (not r2)),
    ("Live Healthy Cells Dot Plot Gated", lambda r0, r1, r2: r0 and (not r1) and (not r2)),
    ("Early Apoptotic Cells", lambda r0, r1, r2: r1 and (not r2)),
    ("Early Apoptotic Cells Dot Plot Gated", lambda r0, r1, r2: r0 and r1 and (not r2)),
    ("Annexin V Positive", lambda r0, r1, r2: r1),
    ("Annexin V Positive Dot Plot Gated", lambda r0, r1, r2: r0 and r1),
    ("7-AAD Positive", lambda r0, r1, r2: r2),
    ("7-AAD Positive Dot Plot Gated", lambda r0, r1, r2: r0 and r2),
]
REGIONS = ["Non Excess Debris", "Annexin V - PE", "7 - AAD"]


def f32(text):
    return np.float32(float(text))


def parse_settings(settings):
    rect = [np.float32(0), np.float32(1), np.float32(1), np.float32(0)]  # left, top, right, bottom
    lines = {1: [np.float32(0), np.float32(0)], 2: [np.float32(0), np.float32(0)]}  # intercept, degrees
    for setting in settings:
        name, values = setting.split("=", 1)
        number = int(name[1:]) if name.startswith("R") and name[1:].isdigit() else REGIONS.index(name)
        if number == 0:
            x1, y1, x2, y2 = (f32(v) for v in values.split(","))
            rect = [min(x1, x2), max(y1, y2), max(x1, x2), min(y1, y2)]
        else:
            position, _, degrees = values.partition("@")
            if position:
                lines[number][0] = f32(position)
            if degrees:
                lines[number][1] = f32(degrees)
    return rect, lines


def line_inside(x, y, intercept, degrees):
    if degrees == 0:
        return bool(x > intercept)
    slope = math.tan(float(degrees) * math.pi / 180.0)
    return float(x) >= float(y) * slope + float(intercept)


def classify(row, rect, lines):
    fsc, pm1, pm2 = f32(row["FSCLogMax"]), f32(row["PM1LogMax"]), f32(row["PM2LogMax"])
    left, top, right, bottom = rect
    r0 = bool(left <= fsc <= right and bottom <= pm1 <= top)
    r1 = line_inside(pm1, pm2, *lines[1])
    r2 = line_inside(pm2, pm1, *lines[2])
    return r0, r1, r2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("events")
    parser.add_argument("--region", action="append", default=[])
    parser.add_argument("--masks", action="store_true", help="print each event's region and gate masks")
    args = parser.parse_args()
    rect, lines = parse_settings(args.region)
    region_counts = [0, 0, 0]
    gate_counts = [0] * len(GATES)
    with open(args.events, newline="") as source:
        for row in csv.DictReader(source):
            regions = classify(row, rect, lines)
            gates = [bool(test(*regions)) for _, test in GATES]
            for n, inside in enumerate(regions):
                region_counts[n] += inside
            for n, inside in enumerate(gates):
                gate_counts[n] += inside
            if args.masks:
                print("%s %d %d" % (row["index"], sum(1 << n for n, v in enumerate(regions) if v),
                                    sum(1 << n for n, v in enumerate(gates) if v)))
    for n, name in enumerate(REGIONS):
        print('region R%d "%s": %d' % (n, name, region_counts[n]))
    for n, (name, _) in enumerate(GATES):
        print('gate G%d "%s": %d' % (n, name, gate_counts[n]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
