#!/usr/bin/env python3
"""Recomputes every cell of the legacy instrument check's history rows from the session's data sets.

    legacy_check_history.py LOG.csv SESSION.fcs [--printed HARNESS_OUTPUT] [--truth CONCENTRATION]

Written from the check's description with numpy and the independent FCS reader only. Each data set of the
session belongs to the row of the same number (oldest first). From the data set's events and its region
keywords (the three time windows on TIME, the FSC, PM1 and, in the third-PMT layout, PM3 markers) it counts
each replicate's beads, takes the volume from the windows' upper bounds, the flow rate (ZRV$FLOWRATECAL x
ZRV$PUMPSAMPLESPEED) and the raw-data rate (1 / $TIMESTEP), forms the concentrations, means, averages and
CVs in single precision, rounds halves down, and compares the row cell by cell; the header lines byte for
byte. With --printed the windows, markers and rates the harness printed must be the data set's. With
--truth the average concentration must lie within 5 %.
"""

import argparse
import math
import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

FAILED = []

PLAIN_GROUP = (",,,,,,,,Target Results,,,,Average Results,,,,CV Results,,,,Replicate #1,,,,,Replicate #2,,,,,"
               "Replicate #3")
THIRD_GROUP = (",,,,,,,,Target Results,,,,,Average Results,,,,,CV Results,,,,,Replicate #1,,,,,,Replicate #2,,,,,,"
               "Replicate #3")


def column_header(pm3):
    names = ["FSC Intensity", "PM1 MFI", "PM2 MFI"] + (["PM3 MFI"] if pm3 else [])
    block = "".join(" %s," % n for n in names)
    line = ("Date, Bead Lot, Bead Expiration Date, Instrument Serial Number, Software Name, Version Number, "
            "Total Events (All Replicates), Sample No.,Expected Particles/mL," + block)
    line += (" Particles/mL," + block) * 2 + (" Sample No., Particles/mL," + block) * 3
    line += " Time, PM1 Voltage, PM2 Voltage," + (" PM3 Voltage," if pm3 else "") + " FSC Gain"
    line += "".join(", %s Threshold" % n for n in (["FSC", "PM1", "PM2"] + (["PM3"] if pm3 else [])))
    return line


def check(condition, message):
    if not condition:
        FAILED.append(message)
        print("FAIL " + message)
    return condition


def f32(x):
    return np.float32(x)


def round_half_down(value):
    value = float(value)
    below = math.floor(value)
    return int(below + 1 if value - below > 0.5 else below)


class Dataset:
    def __init__(self, ds):
        self.k = ds["keywords"]
        par = int(self.k["$PAR"])
        self.values = np.array(ds["values"], dtype=np.float32).reshape(-1, par)
        self.names = [self.k.get("$P%dS" % (i + 1), "") for i in range(par)]

    def region(self, number):
        kind = self.k["ZRV$R%dTYP" % (number + 1)]
        params = [int(p[1:]) - 1 for p in self.k["$R%dI" % (number + 1)].split(",")]
        d = [float(v) for v in self.k["ZRV$R%dDEF" % (number + 1)].split(",")]
        return kind, params, d

    def inside(self, number):
        kind, params, d = self.region(number)
        if kind == "HISTMARKER":
            v = self.values[:, params[0]]
            return (v >= f32(d[0])) & (v <= f32(d[1]))
        if kind == "DOTMARKER":
            if d[1] != 0.0:
                raise SystemExit("a rotated marker is not checked here")
            return self.values[:, params[0]] > f32(d[0])
        raise SystemExit("region type %s is not checked here" % kind)


def mean(values):
    return f32(np.mean(values.astype(np.float64))) if len(values) else f32(0)


def expected_row(ds, pm3):
    names = ["FSCMax", "PM1Max", "PM2Max"] + (["PM3Max"] if pm3 else [])
    beads = ds.inside(3) & ds.inside(4)
    if pm3:
        beads &= ds.inside(5)
    rate = int(round(1.0 / float(ds.k["$TIMESTEP"])))
    flow = f32(f32(float(ds.k["ZRV$FLOWRATECAL"])) * f32(int(ds.k["ZRV$PUMPSAMPLESPEED"])))
    factor = f32(flow / f32(rate)) if rate else f32(0)
    measures = 1 + len(names)
    values = np.zeros((measures, 3), dtype=np.float32)
    previous = f32(0)
    for r in range(3):
        upper = f32(ds.region(r)[2][1])
        volume = f32(f32(upper - previous) * factor)
        previous = upper
        gate = ds.inside(r) & beads
        count = int(np.count_nonzero(gate))
        values[0, r] = f32(np.float32(count * 1000) / volume) if volume != 0 else f32(0)
        for i, name in enumerate(names):
            column = ds.values[:, ds.names.index(name)]
            keep = not pm3 or values[0, r] != 0
            values[i + 1, r] = mean(column[gate]) if keep else f32(0)
    averages, cvs = [], []
    for m in range(measures):
        x = values[m]
        a = f32(f32(f32(x[0] + x[1]) + x[2]) / f32(3))
        averages.append(a)
        if a == 0:
            cvs.append(0.0)
        else:
            s = f32(0)
            for v in x:
                s = f32(s + f32(f32(v - a) * f32(v - a)))
            cvs.append(float(f32(f32(f32(math.sqrt(float(f32(s / f32(2))))) * f32(100)) / a)))
    threshold = int(ds.k["$TR"].split(",")[1])
    intercepts = [round_half_down(ds.region(i)[2][0]) for i in range(3, 6 if pm3 else 5)]
    return {
        "total": int(np.count_nonzero(beads)),
        "averages": [round_half_down(a) for a in averages],
        "cvs": cvs,
        "replicates": [[round_half_down(values[m, r]) for m in range(measures)] for r in range(3)],
        "thresholds": intercepts[:2] + [threshold] + intercepts[2:],
        "windows": [ds.region(r)[2] for r in range(3)],
        "markers": [ds.region(i)[2][0] for i in range(3, 6 if pm3 else 5)],
        "flow": float(flow),
        "rate": rate,
        "averageConcentration": float(averages[0]),
    }


def near_int(got, want, where):
    # Single-precision sums may order differently from the library's: one unit of the last place.
    return check(abs(int(got) - want) <= max(1, abs(want) // 5000000), "%s: %s, expected %d" % (where, got, want))


def check_row(row, ds, pm3, where):
    cells = row.split(",")
    columns = 50 if pm3 else 42
    if not check(len(cells) == columns, "%s: %d cells, expected %d" % (where, len(cells), columns)):
        return None
    cells = [c.strip() for c in cells]
    e = expected_row(ds, pm3)
    m = 5 if pm3 else 4
    check(re.fullmatch(r"\d\d-[A-Z]{3}-\d{4}", cells[0]) is not None, "%s: date %r" % (where, cells[0]))
    check(cells[0] == ds.k["$DATE"], "%s: date %s, the data set's %s" % (where, cells[0], ds.k["$DATE"]))
    check(cells[1].startswith('="') and cells[1].endswith('"') and "," not in cells[1], "%s: lot %r" % (where, cells[1]))
    check(cells[2].startswith('="') and cells[2].endswith('"'), "%s: expiry %r" % (where, cells[2]))
    check(cells[3] == ds.k["$CYTSN"].replace(",", ";"), "%s: serial %r" % (where, cells[3]))
    check(cells[4] == "Check", "%s: software %r" % (where, cells[4]))
    near_int(cells[6], e["total"], where + ": total events")
    check(cells[7] == ds.k["$SMNO"].strip(), "%s: sample number %r" % (where, cells[7]))
    check(all(c == "0.0" for c in cells[9:8 + m]), "%s: target intensities %r" % (where, cells[9:8 + m]))
    for i in range(m):
        near_int(cells[8 + m + i], e["averages"][i], "%s: average %d" % (where, i))
        check(abs(float(cells[8 + 2 * m + i]) - e["cvs"][i]) <= 0.0051, "%s: CV %d %s, expected %.4f"
              % (where, i, cells[8 + 2 * m + i], e["cvs"][i]))
    for r in range(3):
        at = 8 + 3 * m + r * (m + 1)
        check(cells[at] == str(r + 1), "%s: replicate %d number %r" % (where, r + 1, cells[at]))
        for i in range(m):
            near_int(cells[at + 1 + i], e["replicates"][r][i], "%s: replicate %d value %d" % (where, r + 1, i))
    time_at = 8 + 6 * m + 3
    check(re.fullmatch(r"\d\d:\d\d:\d\d", cells[time_at]) is not None, "%s: time %r" % (where, cells[time_at]))
    gain = int(cells[time_at + m - 1])
    # 2 to the power (setting - 1): a setting of 0 (an instrument that reports none) is written 0.
    check(gain == 0 or gain & (gain - 1) == 0, "%s: FSC gain %d is a power of 2" % (where, gain))
    thresholds = [int(c) for c in cells[time_at + m:]]
    check(thresholds == e["thresholds"], "%s: thresholds %s, expected %s" % (where, thresholds, e["thresholds"]))
    return e


def printed_values(path):
    with open(path, encoding="latin-1") as handle:
        text = handle.read()
    windows = [(float(a), float(b)) for _, a, b in re.findall(r"^window (\d) (\S+) (\S+): 0$", text, re.M)]
    markers = [float(x) for x in re.findall(r'^marker "[^"]+" x (\S+) rotation', text, re.M)]
    rates = re.findall(r"^flow rate (\S+) raw data rate (\S+)$", text, re.M)
    return windows, markers, rates


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log")
    parser.add_argument("session")
    parser.add_argument("--printed")
    parser.add_argument("--truth", type=float)
    args = parser.parse_args(argv)
    with open(args.log, "rb") as handle:
        raw = handle.read()
    check(raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n"), "every line ends CR LF")
    lines = [l for l in raw.decode("latin-1").split("\r\n") if l]
    pm3 = lines[0] == THIRD_GROUP
    check(lines[0] == (THIRD_GROUP if pm3 else PLAIN_GROUP), "group header %r" % lines[0])
    check(lines[1] == column_header(pm3), "column header %r" % lines[1])
    with open(args.session, "rb") as handle:
        session = fcs_reader.read_fcs(handle.read(), with_values=True)
    if not check(session["valid"], "session: %s" % session.get("errors")):
        return 1
    datasets = [Dataset(ds) for ds in session["datasets"]]
    rows = lines[2:]
    check(len(rows) == len(datasets), "%d rows for %d data sets" % (len(rows), len(datasets)))
    results = [check_row(row, ds, pm3, "row %d" % (n + 1)) for n, (row, ds) in enumerate(zip(rows, datasets))]
    if args.printed and results and results[-1]:
        windows, markers, rates = printed_values(args.printed)
        e = results[-1]
        check([w[1] for w in windows[-3:]] == [d[1] for d in e["windows"]], "printed windows %s, the data set's %s"
              % (windows[-3:], e["windows"]))
        check(markers[-len(e["markers"]):] == e["markers"], "printed markers %s" % markers)
        check(bool(rates) and abs(float(rates[-1][0]) - e["flow"]) < 1e-6 and int(rates[-1][1]) == e["rate"],
              "printed rates %s, the data set's %s %s" % (rates, e["flow"], e["rate"]))
    if args.truth and results and results[-1]:
        got = results[-1]["averageConcentration"]
        check(abs(got - args.truth) <= 0.05 * args.truth, "average concentration %.0f, truth %.0f" % (got, args.truth))
    print("check history: %d rows checked, %d failures" % (len(rows), len(FAILED)))
    return 1 if FAILED else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
