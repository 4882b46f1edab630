#!/usr/bin/env python3
"""Independent check of a session and its result CSV (standard library only): the early plate builds', and
the blue-laser proliferation build's, which writes the same row.

Reads the CSV as Latin-1 bytes: every line ends CR LF, the micro sign is the byte B5, the four identification
lines and the blank line, both caption lines as the row layout gives them, then one row per data set of the
session with its number of cells (plus one with a worklist). Reads the data sets with fcs_reader.py, takes
their events, region definitions and gate definitions and active flags from the keywords, classifies every
event itself and recomputes every number of the row with the core's statistics (median of the two middle
values, deviation over n - 1): counts exactly, the rest to print precision, positions and flow included.

    early_result_check.py SESSION.FCS RESULT.CSV [--truth LL,LR,UR,UL] [--tolerance PERCENT]

With --truth the events of each quadrant must lie within the tolerance (3 %) of the truth's share of the data
set's events.
Each assay has its row layout in LAYOUTS, chosen by the data sets' "ZRV$ASSAYTYPE"; another assay adds its
captions and a function that builds its expected row.
"""

import argparse
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

CHECKS = {"passed": 0, "failed": 0}


def check(condition, message):
    if condition:
        CHECKS["passed"] += 1
    else:
        CHECKS["failed"] += 1
        print("FAIL:", message)
    return condition


def c_format(fmt, value):
    return fmt % value


def half_down(value):
    if math.isnan(value):
        return 0
    if value >= 2147483647:
        return 2147483647
    if value <= -2147483648:
        return -2147483648
    whole = math.floor(value)
    return int(whole + 1 if value - whole > 0.5 else whole)


def ratio(a, b, scale=1.0):
    return 0.0 if b == 0 else a * scale / b


# ---- the data set: events, regions and gates from the keywords ----------------------------------------


class Dataset:
    def __init__(self, dataset):
        self.kw = dataset["keywords"]
        self.values = dataset.get("values") or []
        par = int(self.kw.get("$PAR", "0"))
        self.index = {}
        for n in range(1, par + 1):
            self.index[self.kw.get("$P%dN" % n, "")] = n - 1
        self.regions = self._regions()
        self.gates = self._gates()

    def text(self, key, default=""):
        return self.kw.get(key, default)

    def number(self, key, default=0.0):
        try:
            return float(self.kw.get(key, default))
        except ValueError:
            return default

    def early_layout(self):
        """The early plate builds' data sets; the blue-laser builds write the same row from another layout."""
        return self.text("$CYT").startswith("Zarvo Tivan(tm)")

    def instrument_settings(self):
        """PM3's and PM2's high voltage and the forward-scatter gain 2^(setting - 1) the row reports."""
        if self.early_layout():
            # PMT 0 as parameter 4, PMTs 1 to 7 as parameters 7 to 13; "$P1G" is photodiode 0's setting.
            setting = int(self.number("$P1G"))
            return (int(self.number("$P8V")), int(self.number("$P7V")), 2 ** (setting - 1) if setting >= 1 else 0)
        # Each detector's voltage at the parameter it feeds; "$P1G" is the photodiode's gain itself.
        pm3 = self.index.get("FL3-P", -1) + 1
        pm2 = self.index.get("FL2-P", -1) + 1
        gain = self.number("$P1G")
        return (int(self.number("$P%dV" % pm3)), int(self.number("$P%dV" % pm2)),
                2 ** round(math.log2(gain)) if gain > 0 else 0)

    def _regions(self):
        regions = []
        for n in range(1, int(self.text("ZRV$NREGIONS", "0")) + 1):
            kind = self.text("ZRV$R%dTYP" % n)
            definition = [float(v) for v in self.text("ZRV$R%dDEF" % n).split(",") if v.strip()]
            parameters = [int(p[1:]) - 1 for p in self.text("$R%dI" % n).split(",") if p.startswith("P")]
            regions.append({"name": self.text("ZRV$R%dS" % n), "kind": kind, "def": definition,
                            "params": parameters})
        return regions

    def _gates(self):
        gates = []
        for n in range(1, int(self.text("ZRV$NGATES", "0")) + 1):
            gates.append({"name": self.text("ZRV$G%dS" % n), "definition": self.text("ZRV$G%dDEF" % n),
                          "active": self.text("ZRV$G%dACT" % n) == "1"})
        return gates

    def inside(self, region, event):
        d = region["def"]
        p = region["params"]
        if region["kind"] == "RECTREGION":
            x, y = event[p[0]], event[p[1]]
            return d[0] <= x <= d[2] and d[1] <= y <= d[3]
        if region["kind"] == "DOTMARKER":
            # The high side of the line x = intercept + y tan(angle), angle in degrees.
            x, y = event[p[0]], event[p[1]]
            return x > d[0] + y * math.tan(d[1] * 0.017453292)
        if region["kind"] == "HISTMARKER":
            return d[0] <= event[p[0]] <= d[1]
        return False

    def gate_events(self):
        """For each gate the events it passes; an inactive gate passes none."""
        result = []
        memberships = [[self.inside(r, e) for r in self.regions] for e in self.values]
        for gate in self.gates:
            if not gate["active"] or not gate["definition"].strip():
                result.append([])
                continue
            expression = re.sub(r"R(\d+)", r"r[\1]", gate["definition"])
            expression = expression.replace("NOT", "not").replace("AND", "and").replace("OR", "or")
            code = compile(expression, "gate", "eval")
            result.append([e for e, r in zip(self.values, memberships) if eval(code, {}, {"r": r})])
        return result


def quadrant_of(ds, event):
    """LL, LR, UR or UL by the two marker lines (R1 and R2)."""
    high3 = ds.inside(ds.regions[1], event)
    high2 = ds.inside(ds.regions[2], event)
    return ("U" if high2 else "L") + ("R" if high3 else "L")


def stats(values):
    """Mean, median and %CV as the core computes them in single precision."""
    if not values:
        return 0.0, 0.0, 0.0
    mean = sum(values) / len(values)
    ordered = sorted(values)
    n = len(ordered)
    median = ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2.0
    stdev = math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1)) if n >= 2 else 0.0
    return mean, median, (stdev / mean * 100.0 if mean != 0 else 0.0)


# ---- the proliferation layout (both heading rows and the row) -------------------------------------------

QUADRANTS = (" Proliferating Cells(LL), Resting Cells(LR), Dead Resting Cells(UR), Dead Stimulated Cells(UL),"
             " All Live Cells(LR+LL),")
MARKERS = " Resting Cells(M1), Proliferating Cells 2(M2), Proliferating Cells 3(M3),"


def brastel_captions(worklist):
    first = "".join([
        ",,,,, Cell Count By Region,,,,,", " Cell Concentration (Cells/mL) By Region,,,,,",
        " Percent of Population,,,,,", " Mean Fluorescence for PM3 Signal,,,,,",
        " Median Fluorescence for PM3 Signal,,,,,", "%CV Fluorescence for PM3 Signal,,,,,",
        " Mean Fluorescence for PM2 Signal,,,,,", " Median Fluorescence for PM2 Signal,,,,,",
        " %CV Fluorescence for PM2 Signal,,,,,", " Mean Intensity for FSC Signal,,,,,",
        " Median Intensity for FSC Signal,,,,,", "%CV for FSC Signal,,,,,",
        " Gated Population (Percent of Total),,,,,",
        " Dot Plot Gate Position,,,, Quadrant Marker Position,, Quadrant Marker Position,,",
        " Count from Histogram ,,, Cell Concentration (cells/mL) from Histogram ,,,",
        " % of Population from Histogram ,,,",
        " PM3 Mean from Histogram ,,, PM3 Median from Histogram ,,, PM3 %CV from Histogram ,,,",
        " FSC Mean from Histogram ,,, FSC Median from Histogram ,,, FSC %CV from Histogram ,,,",
        " Histogram Marker position,,,,,,", " ,,,,,,,,,,, Voltages,,,,,,,"])
    second = "".join(
        [" Sample No., Sample ID, No. of Events,",
         " Gated?, % of Live Cells Proliferating, Proliferating Cells(LL), Resting Cells(LR), Dead Resting"
         " Cells(UR), Dead Stimulated Cells(UL), All Live Cells(LR+LL),"]
        + [QUADRANTS] * 12 + [" X1, Y1, X2, Y2,", " X, Y, Angle X, Angle Y,"] + [MARKERS] * 9
        + [" Lower Bound (M1), Upper Bound (M1),Lower Bound (M2), Upper Bound (M2), Lower Bound (M3),"
           " Upper Bound (M3),",
           " Gated Events, % Inside Gate, % Outside Gate,",
           " Total Cells/\u00b5L, Gated Cells/\u00b5L, Total Volume (\u00b5L), Acquisition Time (s), Date of"
           " Acquisition, Time of Acquisition, Date of Analysis, Time of Analysis,",
           " PM3, PM2, FSC Gain, FSC Threshold, Flow Rate (\u00b5L/s),", " User Login Name, User Full Name,",
           "WorkList" if worklist else ""])
    return first, second


def brastel_row(ds):
    """The expected cells: ("i", n), ("f", value, decimals), ("t", text) or ("-",); "r" for raw text."""
    gates = ds.gate_events()
    on = [g["active"] for g in ds.gates]
    by3 = on[0]
    by2 = not by3 and on[13]
    gated = by3 or by2
    quadrants = on[1] or on[2] or on[14]
    m3 = not quadrants and (on[24] or on[25] or on[28])
    q = [[5, 7, 3, 1, 9], [6, 8, 4, 2, 10], [16, 17, 15, 14, 18]][2 if by2 else 1 if by3 else 0]
    complete_set = [16, 17, 15, 14] if by2 else [6, 8, 4, 2]
    marker_set = [[20, 22, 24], [21, 23, 25], [26, 27, 28]][2 if by2 else 1 if by3 else 0]
    complete = all(on[g] for g in complete_set)
    n_events = len(ds.values)
    count = [len(e) for e in gates]
    g_count = count[13 if by2 else 0]
    whole = g_count if gated else n_events
    rate_hz = 1.0 / ds.number("$TIMESTEP") if ds.number("$TIMESTEP") > 0 else 0.0
    duration_ms = int(ds.number("ZRV$TOTALNUMREADINGS") / rate_hz * 1000) if rate_hz else 0
    flow_rate = ds.number("ZRV$FLOWRATECAL") * ds.number("ZRV$PUMPSAMPLESPEED")
    volume = duration_ms * flow_rate / 1000.0
    pm3, pm2, fsc = ds.index.get("FL3-P"), ds.index.get("FL2-P"), ds.index.get("FS-P")

    cells = [("i", int(ds.number("$SMNO"))), ("t", ds.text("ZRV$SAMPLEID").replace(",", ";")), ("i", n_events)]
    cells.append(("r", "FSC vs PM3 gated" if by3 else "FSC vs PM2 gated" if by2 else "No"))
    dash = ("-",)
    if quadrants and (not gated or complete):
        ll, lr = count[q[0]], count[q[1]]
        cells.append(("f", ratio(ll, ll + lr, 100.0), 2))
        cells += [("i", count[g]) for g in q[:4]] + [("i", ll + lr)]
        for scale, denominator in ((1000.0, volume), (100.0, whole)):
            values = [ratio(count[g], denominator, scale) for g in q[:4]]
            cells += [("f", v, 2) for v in values] + [("f", values[0] + values[1], 2)]
    else:
        cells += [dash] * 16
    if quadrants:
        for p in (pm3, pm2, fsc):
            s = [stats([e[p] for e in gates[g]]) for g in q]
            for k in range(3):
                cells += [("f", v[k], 2) for v in s]
    else:
        cells += [dash] * 45
    if quadrants and complete:
        values = [ratio(count[g], n_events, 100.0) if gated else 0.0 for g in complete_set]
        cells += [("f", v, 2) for v in values] + [("f", values[0] + values[1], 2)]
    else:
        cells += [dash] * 5
    if gated:
        rect = ds.regions[3 if by2 else 0]
        x_log = "Log" in ds.text("$P%dS" % (rect["params"][0] + 1))
        d = rect["def"]
        decade = lambda v, log: 10.0 ** v if log else v  # noqa: E731
        cells += [("f", decade(d[0], x_log), 2), ("f", 10.0 ** d[1], 2), ("f", decade(d[2], x_log), 2),
                  ("f", 10.0 ** d[3], 2)]
    else:
        cells += [dash] * 4
    if quadrants:
        (c1, a1), (c2, a2) = ds.regions[1]["def"][:2], ds.regions[2]["def"][:2]
        t1, t2 = math.tan(a1 * 0.017453292) if a1 else 0.0, math.tan(a2 * 0.017453292) if a2 else 0.0
        denominator = 1.0 - t1 * t2
        y = (c1 * t2 + c2) / denominator if denominator != 0 else 0.0
        x = c1 + y * t1
        cells += [("i", half_down(10.0 ** min(x, 300))), ("i", half_down(10.0 ** min(y, 300))),
                  ("i", half_down(a1)), ("i", half_down(a2))]
        cells += [dash] * 33
    else:
        cells += [dash] * 4
        used = 3 if m3 else 2
        m = [count[g] for g in marker_set]

        def group(values):
            out = [values[i] for i in range(used)]
            return out + ([dash] if not m3 else [])
        cells += group([("i", v) for v in m])
        cells += group([("f", ratio(v, volume, 1000.0), 2) for v in m])
        cells += group([("f", ratio(v, whole, 100.0), 2) for v in m])
        for p in (pm3, fsc):
            s = [stats([e[p] for e in gates[g]]) for g in marker_set]
            for k in range(3):
                cells += group([("f", v[k], 2) for v in s])
        for r in range(4, 4 + used):
            cells += [("f", ds.regions[r]["def"][0], 2), ("f", ds.regions[r]["def"][1], 2)]
        if not m3:
            cells += [dash, dash]
    if gated:
        inside = ratio(g_count, n_events, 100.0)
        cells += [("i", g_count), ("f", inside, 2), ("f", 0.0 if n_events == 0 else 100.0 - inside, 2)]
    else:
        cells += [dash] * 3
    cells.append(("f", ratio(n_events, volume), 1))
    cells.append(("f", ratio(g_count, volume), 1) if gated else dash)
    cells += [("f", volume, 2), ("f", duration_ms * 0.001, 1), ("date",), ("time",),
              ("t", ds.text("ZRV$ANALYSISDATE").strip()), ("t", ds.text("ZRV$ANALYSISTIME").strip())]
    pm3_volts, pm2_volts, fsc_gain = ds.instrument_settings()
    cells += [("i", pm3_volts), ("i", pm2_volts), ("i", fsc_gain),
              ("i", int(ds.text("$TR", ",0").split(",")[-1] or 0)), ("f", flow_rate, 2)]
    cells += [("t", ds.text("ZRV$USERNAME").replace(",", ";")), ("t", ds.text("ZRV$FULLUSERNAME").replace(",", ";"))]
    return cells


LAYOUTS = {"BRASTEL": {"name": "Brastel", "cells": 129, "captions": brastel_captions, "row": brastel_row}}


def compare(actual, expected, where, settings_checked):
    kind = expected[0]
    value = actual.strip()
    if kind == "-":
        return check(value == "---", "%s: %r, expected ---" % (where, actual))
    if kind == "r":
        return check(actual == expected[1], "%s: %r, expected %r" % (where, actual, expected[1]))
    if kind == "t":
        return check(value == expected[1].strip(), "%s: %r, expected %r" % (where, actual, expected[1]))
    if kind == "date":
        return check(re.fullmatch(r"\d\d-[A-Z]{3}-\d{4}", value) is not None, "%s: date %r" % (where, actual))
    if kind == "time":
        return check(re.fullmatch(r"\d\d:\d\d:\d\d", value) is not None, "%s: time %r" % (where, actual))
    if kind == "i":
        if not settings_checked:
            return True
        return check(value == str(expected[1]), "%s: %r, expected %d" % (where, actual, expected[1]))
    try:
        number = float(value)
    except ValueError:
        return check(False, "%s: %r is no number" % (where, actual))
    # Print precision, and the single precision the events and statistics are held in.
    tolerance = 0.51 * 10 ** -expected[2] + 1e-5 * abs(expected[1])
    return check(abs(number - expected[1]) <= tolerance and actual.startswith(" "),
                 "%s: %r, expected %.*f" % (where, actual, expected[2], expected[1]))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--truth", help="LL,LR,UR,UL: the generated cells of each quadrant, in any unit (scaled to "
                    "each data set's events, since a well may play its recording more than once)")
    ap.add_argument("--tolerance", type=float, default=3.0, help="percent of the truth")
    a = ap.parse_args(argv)

    with open(a.session, "rb") as f:
        fcs = fcs_reader.read_fcs(f.read(), with_values=True)
    check(fcs["valid"], "session: %s" % fcs["errors"])
    datasets = [Dataset(d) for d in fcs["datasets"]]
    assay = datasets[0].text("ZRV$ASSAYTYPE") if datasets else ""
    layout = LAYOUTS.get(assay)
    if not check(layout is not None, "no row layout for assay type %r" % assay):
        return finish()

    with open(a.csv, "rb") as f:
        raw = f.read()
    check(raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""), "every line ends CR LF")
    check(b"\xb5L" in raw, "the micro sign is the byte B5")
    lines = raw.decode("latin-1").split("\r\n")[:-1]
    check(re.fullmatch(r"Date - \d\d-[A-Z]{3}-\d{4}", lines[0]) is not None, "date line %r" % lines[0])
    check(lines[1].startswith("Instrument Serial Number - "), "serial line %r" % lines[1])
    check(lines[2] == "Software Name - " + layout["name"], "software line %r" % lines[2])
    check(lines[3].startswith("Version Number - "), "version line %r" % lines[3])
    check(lines[4] == "", "blank line after the identification")
    worklist = datasets[0].text("ZRV$WORKLIST").strip() if datasets else ""
    first, second = layout["captions"](worklist)
    check(lines[5] == first, "caption line\n  %r\n  %r" % (lines[5], first))
    check(lines[6] == second, "column line\n  %r\n  %r" % (lines[6], second))
    rows = lines[7:]
    check(len(rows) == len(datasets), "%d rows for %d data sets" % (len(rows), len(datasets)))
    for number, (row, ds) in enumerate(zip(rows, datasets), 1):
        pieces = row.split(",")
        expected_cells = layout["cells"] + (1 if worklist else 0)
        check(len(pieces) == layout["cells"] + 1 and (pieces[-1] == (worklist.replace(",", ";") if worklist else "")),
              "row %d has %d cells, expected %d" % (number, len(pieces) - (0 if worklist else 1), expected_cells))
        expected = layout["row"](ds)
        check(len(expected) == layout["cells"], "layout of row %d has %d cells" % (number, len(expected)))
        for column, (actual, cell) in enumerate(zip(pieces, expected), 1):
            compare(actual, cell, "row %d column %d" % (number, column), True)
        if a.truth:
            shares = [float(v) for v in a.truth.split(",")]
            gates = ds.gate_events()
            for name, g, share in zip(("LL", "LR", "UR", "UL"), (5, 7, 3, 1), shares):
                truth = share / sum(shares) * len(ds.values)
                got = len(gates[g]) if ds.gates[g]["active"] else len(
                    [e for e in ds.values if quadrant_of(ds, e) == name])
                check(abs(got - truth) <= truth * a.tolerance / 100.0 + 0.5,
                      "row %d %s: %d events, truth %.0f" % (number, name, got, truth))
    return finish()


def finish():
    print("%d passed, %d failed" % (CHECKS["passed"], CHECKS["failed"]))
    return 1 if CHECKS["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
