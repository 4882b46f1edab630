#!/usr/bin/env python3
"""Independent check of a legacy (Zarvo30) session and its result CSV.

Reads the CSV as Latin-1 bytes: every line ends CR LF, the micro sign is the byte B5, the identification lines
(no date line), the blank line and the column line, then one row per data set of the session. Reads the data
sets with fcs_reader.py, takes their events, region definitions and gate states from the keywords, classifies
every event itself and recomputes every cell of the row: counts, texts and positions exactly, statistics with
the library's rules (median of the two middle values, deviation over n - 1, single precision) to print
precision, one unit of the last place allowed where single-precision rounding can flip it.

    legacy_result_check.py SESSION.FCS RESULT.CSV [--layout NAME]

--layout names a layout where a build writes an assay type its own way (SOLVANEAFP2004, SOLVANEAFP2003).

Each assay has its row layout in LAYOUTS, chosen by the data sets' "ZRV$ASSAYTYPE". Standard library and numpy.
"""

import argparse
import csv
import io
import math
import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402
import cluster_reference  # noqa: E402

FAILED = []
# The clustering reference holds a full matrix of the events it clusters: up to this many.
REFERENCE_LIMIT = 20000


def check(condition, message):
    if not condition:
        FAILED.append(message)
        print("FAIL:", message)
    return condition


def f32(value):
    return float(np.float32(value))


class Dataset:
    def __init__(self, ds):
        self.k = ds["keywords"]
        self.values = np.array(ds["values"], dtype=np.float32).reshape(-1, int(self.k["$PAR"]))
        self.names = [self.k.get("$P%dS" % (i + 1), "") for i in range(self.values.shape[1])]
        self.regions = self._regions()

    def column(self, name):
        return self.values[:, self.names.index(name)]

    def _regions(self):
        count = int(self.k.get("ZRV$NREGIONS", "0"))
        inside = []
        for r in range(1, count + 1):
            kind = self.k["ZRV$R%dTYP" % r]
            if kind == "CLUSTER":
                inside.append(None)  # the labels of an analysis are not stored; the reference gives them
                continue
            params = [int(p[1:]) - 1 for p in self.k["$R%dI" % r].split(",")]
            d = [float(v) for v in self.k["ZRV$R%dDEF" % r].split(",")]
            if kind == "RECTREGION":
                x, y = self.values[:, params[0]], self.values[:, params[1]]
                left, top, right, bottom = d
                inside.append((x >= f32(left)) & (x <= f32(right)) & (y >= f32(bottom)) & (y <= f32(top)))
            elif kind == "DOTMARKER":
                x, y = self.values[:, params[0]], self.values[:, params[1]]
                intercept, degrees = f32(d[0]), f32(d[1])
                if degrees == 0:
                    inside.append(x > intercept)
                else:
                    slope = np.float32(math.tan(degrees * math.pi / 180.0))
                    inside.append(x >= y * slope + np.float32(intercept))
            elif kind == "HISTMARKER":
                v = self.values[:, params[0]]
                inside.append((v >= f32(d[0])) & (v <= f32(d[1])))
            else:
                raise SystemExit("region type %s is not checked here" % kind)
        return inside

    def gate(self, number):
        """The events of gate number (from 0) and whether it is on; definitions of "Rn" or "NOT Rn" joined by AND."""
        definition = self.k["ZRV$G%dDEF" % (number + 1)]
        mask = np.ones(len(self.values), dtype=bool)
        for term in definition.split(" AND "):
            term = term.strip().strip("()").strip()
            negate = term.startswith("NOT ")
            if negate:
                term = term[4:].strip()
            if not (term.startswith("R") and term[1:].isdigit()):
                raise SystemExit("gate definition %r is not checked here" % definition)
            region = self.regions[int(term[1:])]
            mask &= ~region if negate else region
        return mask, self.k["ZRV$G%dACT" % (number + 1)].strip() == "1"


def statistics(values, n):
    """Mean, median, deviation, CV and share of n as the library writes them."""
    if len(values) == 0:
        return [0.0] * 5
    mean = f32(np.mean(values.astype(np.float64)))
    s = np.sort(values)
    median = f32(s[len(s) // 2]) if len(s) % 2 else f32((s[len(s) // 2 - 1] + s[len(s) // 2]) / np.float32(2))
    stdev = 0.0
    if len(values) > 1:
        stdev = f32(math.sqrt(float(np.sum((values.astype(np.float64) - mean) ** 2)) / (len(values) - 1)))
    cv = f32(np.float32(stdev) / np.float32(mean) * np.float32(100)) if mean != 0 else 0.0
    share = f32(np.float32(len(values)) / np.float32(n) * np.float32(100)) if n else 0.0
    return [mean, median, stdev, cv, share]


def rates(ds):
    """The raw-data rates the data set's "%f" time step can stand for."""
    step = ds.k.get("$TIMESTEP", "0").strip()
    if float(step) == 0:
        return [0]
    guess = 1.0 / float(step)
    return [r for r in range(int(guess * 0.9) - 1, int(guess * 1.1) + 2) if r > 0 and "%f" % (1.0 / r) == step]


def round_cursor(value):
    below = math.floor(value)
    return int(below + 1 if value - below > 0.5 else below)


def number_cell(got, expected, message, places=2):
    try:
        value = float(got)
    except ValueError:
        return check(False, "%s: %r is no number" % (message, got))
    unit = 10.0 ** -places
    return check(abs(value - round(expected, places)) <= unit * 1.01, "%s: %s, expected %.*f" % (message, got, places,
                                                                                              expected))


def orbanel_row(ds, row, where):
    """The DNA-content row: 70 cells and the one after the last comma."""
    check(len(row) in (71, 72), "%s: %d fields" % (where, len(row)))
    k = ds.k
    pm2 = ds.column("PM2Max")
    gates = [ds.gate(g) for g in range(9)]
    events = len(ds.values)
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"], "%s: sample ID %s" % (where, row[1]))
    check(row[2] == str(events), "%s: events %s" % (where, row[2]))
    inside_on, interest = gates[0][1], gates[0]
    ungated = [4, 5, 6, 8]
    gated = [1, 2, 3, 7]
    chosen = [gated[m] if gates[gated[m]][1] else ungated[m] for m in range(4)]
    base = int(np.sum(interest[0])) if (gates[1][1] and inside_on) else events
    for m in range(4):
        cells = row[3 + 5 * m: 8 + 5 * m]
        totals = row[23 + 5 * m: 28 + 5 * m]
        mask, on = gates[chosen[m]]
        if not on:
            check(cells == ["-"] * 5 and totals == ["-"] * 5, "%s: marker %d dashes" % (where, m + 1))
            continue
        for cell, value, name in zip(cells, statistics(pm2[mask], base), ("mean", "median", "sd", "cv", "%")):
            number_cell(cell, value, "%s: M%d gated %s" % (where, m + 1, name))
        for cell, value, name in zip(totals, statistics(pm2[gates[ungated[m]][0]], events),
                                     ("mean", "median", "sd", "cv", "%")):
            number_cell(cell, value, "%s: M%d total %s" % (where, m + 1, name))
    check(row[43] == str(events), "%s: total count %s" % (where, row[43]))
    readings = int(k["ZRV$TOTALNUMREADINGS"])
    flow = f32(np.float32(float(k["ZRV$FLOWRATECAL"])) * np.float32(int(k["ZRV$PUMPSAMPLESPEED"])))
    # The rate is known only to the time step's six places: one of the rates it stands for must give every
    # cell that depends on it.
    matched = False
    for rate in rates(ds):
        duration = readings * 1000 // rate if rate else 0
        volume = f32(np.float32(duration) * np.float32(flow) / np.float32(1000))
        per_ml = f32(np.float32(events) * np.float32(1000) / np.float32(volume)) if volume else 0.0
        per_ul = f32(np.float32(events) / np.float32(volume)) if volume else 0.0
        acquired = readings // rate if rate else 0
        if ("%.2f" % per_ml, "%.2f" % volume, "%.2f" % acquired, "%.1f" % per_ul) == (row[44], row[45], row[46],
                                                                                   row[59]):
            matched = True
    check(matched, "%s: volume, per ml, acquired time and per uL %s" % (where, row[44:47] + [row[59]]))
    rect = [float(v) for v in k["ZRV$R1DEF"].split(",")]
    if inside_on:
        left, top, right, bottom = rect
        x_name = ds.names[int(k["$R1I"].split(",")[0][1:]) - 1]
        if "LOG" in x_name.upper():
            left, right = f32(10 ** np.float32(left)), f32(10 ** np.float32(right))
        expected = [str(round_cursor(v)) for v in (left, top, right, bottom)]
        check(row[47:51] == expected, "%s: cursors %s, expected %s" % (where, row[47:51], expected))
    else:
        check(row[47:51] == ["-"] * 4, "%s: cursor dashes" % where)
    for m in range(4):
        bounds = row[51 + 2 * m: 53 + 2 * m]
        if gates[chosen[m]][1]:
            d = [float(v) for v in k["ZRV$R%dDEF" % (m + 2)].split(",")]
            check(bounds == ["%.2f" % d[0], "%.2f" % d[1]], "%s: marker %d bounds %s" % (where, m + 1, bounds))
        else:
            check(bounds == ["-", "-"], "%s: marker %d bound dashes" % (where, m + 1))
    check(row[60] == k["$DATE"], "%s: acquisition date %s" % (where, row[60]))
    check(row[61] == k["$ETIM"], "%s: acquisition time %s" % (where, row[61]))
    check(row[62] == k["ZRV$ANALYSISDATE"], "%s: analysis date %s" % (where, row[62]))
    check(row[63] == k["ZRV$ANALYSISTIME"], "%s: analysis time %s" % (where, row[63]))
    check(row[64] == k["$P7V"].strip(), "%s: PM2 voltage %s" % (where, row[64]))
    # Only the single tube's form ("$P2G" 1.0) carries the gain of photodiode 1 in "$P1G".
    if k.get("$P2G", "").strip() == "1.0":
        check(row[65] == str(int(2 ** (int(k["$P1G"]) - 1))), "%s: FSC gain %s" % (where, row[65]))
    else:
        check(row[65] in [str(2 ** e) for e in range(8)] + ["0"], "%s: FSC gain %s" % (where, row[65]))
    check(row[66] == k["$TR"].split(",")[-1].strip() if k.get("$TR", "").strip() else row[66] == "0",
          "%s: threshold %s" % (where, row[66]))
    check(row[67] == "%.2f" % flow, "%s: flow rate %s" % (where, row[67]))
    check(row[68] == k["ZRV$USERNAME"].replace(",", ";") and row[69] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[68:70]))


def orbanel_columns():
    text = (" Sample No, sample ID, No. of Events, PM2 M1 Gated Events Mean, PM2 M1 Gated Events Median ,"
            " PM2 M1 Gated Events Std Dev, PM2 M1 Gated Events %CV, PM2 M1 Gated % Positive,")
    for m in (2, 3, 4):
        text += "".join(" PM2 M%d Gated %s," % (m, n) for n in
                        ("Events Mean", "Events Median", "Events Std Dev", "Events %CV", "% Positive"))
    for m in (1, 2, 3, 4):
        text += "".join(" PM2 M%d Total %s," % (m, n) for n in
                        ("Events Mean", "Events Median", "Events Std Dev", "Events %CV", "% Positive"))
    text += (" Total FSC Count, FSC p/ml, Total Volume (\xb5l), Acquired Time (sec), X1 Dotplot Cursor Position,"
             " Y1 Dotplot Cursor Position, X2 Dotplot Cursor Position, Y2 Dotplot Cursor Position,")
    text += "".join(" M%d Marker Position X1, M%d Marker Position X2," % (m, m) for m in (1, 2, 3, 4))
    text += (" Cells/\xb5L, Acquisition Date, Acquisition Time, Analysis Date, Analysis Time, PM2 Voltage, FSC Gain,"
             " FSC Threshold, Flow Rate (\xb5L/s), User Login Name, User Full Name,")
    return text


# The simulated and plate run drivers' flow constant while none is stored: a single-precision value that the
# data set's "%f" keyword rounds to 0.118000.
UNSET_FLOW_CONSTANT = 0.1180003


def flow_constants(k):
    """The flow constants the data set's "%f" keyword can stand for: its value, and the drivers' unset constant
    where the keyword is that constant rounded (the engine computes with the constant, not the text)."""
    text = k["ZRV$FLOWRATECAL"].strip()
    constants = [f32(np.float32(float(text)))]
    if "%f" % UNSET_FLOW_CONSTANT == text:
        constants.append(f32(np.float32(UNSET_FLOW_CONSTANT)))
    return constants


def volume_cells(ds, events):
    """(rate, duration, volume, flow) for each raw rate the data set's time step and each flow constant its
    keyword stands for."""
    readings = int(ds.k["ZRV$TOTALNUMREADINGS"])
    for constant in flow_constants(ds.k):
        flow = f32(np.float32(constant) * np.float32(int(ds.k["ZRV$PUMPSAMPLESPEED"])))
        for rate in rates(ds):
            duration = readings * 1000 // rate if rate else 0
            volume = f32(np.float32(duration) * np.float32(flow) / np.float32(1000))
            yield rate, duration, volume, flow


def marker_crossing(k):
    """The crossing (x, y) of the two marker lines R2 and R3 (x = p1 + t1 y, y = p2 + t2 x) in single precision
    with pi as 3.1415927, y 0 where 1 - t1 t2 is 0; and the two angles."""
    p1, a1 = [f32(v) for v in k["ZRV$R2DEF"].split(",")]
    p2, a2 = [f32(v) for v in k["ZRV$R3DEF"].split(",")]
    pi = np.float32(3.1415927)
    t1 = np.float32(math.tan(np.float32(a1) * pi / np.float32(180)))
    t2 = np.float32(math.tan(np.float32(a2) * pi / np.float32(180)))
    div = np.float32(1) - t1 * t2
    y = (t2 * np.float32(p1) + np.float32(p2)) / div if div != 0 else np.float32(0)
    return t1 * y + np.float32(p1), y, a1, a2


def tramo_row(ds, row, where):
    """The annexin row: 79 cells and the one after the last comma."""
    check(len(row) in (80, 81), "%s: %d fields" % (where, len(row)))
    k = ds.k
    gates = [ds.gate(g) for g in range(13)]
    events = len(ds.values)
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"], "%s: sample ID %s" % (where, row[1]))
    check(row[2] == str(events), "%s: events %s" % (where, row[2]))
    chosen = [1 + 2 * q if gates[1 + 2 * q][1] else 2 + 2 * q for q in range(6)]
    masks = [gates[g][0] for g in chosen]
    n = [int(np.sum(m)) for m in masks[:4]]
    n += [n[1] + n[3], n[1] + n[0]]
    check(row[4:10] == [str(v) for v in n], "%s: counts %s, expected %s" % (where, row[4:10], n))
    debris = gates[0][1]
    base = int(np.sum(gates[0][0])) if debris else events
    for q in range(6):
        expected = f32(np.float32(n[q]) / np.float32(base) * np.float32(100)) if base else 0.0
        number_cell(row[16 + q], expected, "%s: percent %d" % (where, q), 1)
    matched = False
    for _rate, duration, volume, _flow in volume_cells(ds, events):
        conc = [f32(np.float32(v) * np.float32(1000) / np.float32(volume)) if volume else 0.0 for v in [events] + n]
        per_ul = f32(np.float32(events) / np.float32(volume)) if volume else 0.0
        if (["%.2f" % conc[0]] + ["%.2f" % c for c in conc[1:]] == [row[3]] + row[10:16] and
                "%.1f" % per_ul == row[66] and "%.1f" % (duration / 1000.0) == row[67]):
            matched = True
    check(matched, "%s: concentrations, per uL and time %s" % (where, [row[3]] + row[10:16] + row[66:68]))
    for p, name in enumerate(("PM1Max", "PM2Max")):
        values = ds.column(name)
        for q in range(6):
            mean, median, stdev, cv, _ = statistics(values[masks[q]], 1)
            number_cell(row[22 + 18 * p + q], mean, "%s: %s mean %d" % (where, name, q))
            number_cell(row[28 + 18 * p + q], median, "%s: %s median %d" % (where, name, q))
            number_cell(row[34 + 18 * p + q], cv, "%s: %s cv %d" % (where, name, q))
    if debris:
        rect = [float(v) for v in k["ZRV$R1DEF"].split(",")]
        for i, v in enumerate(rect):
            number_cell(row[58 + i], f32(10 ** np.float32(v)), "%s: rectangle %d" % (where, i))
    else:
        check(row[58:62] == ["-"] * 4, "%s: rectangle dashes %s" % (where, row[58:62]))
    x, y, a1, a2 = marker_crossing(k)
    expected = [str(round_cursor(f32(10 ** np.float32(x)))), str(round_cursor(f32(10 ** np.float32(y)))),
                str(round_cursor(a1)), str(round_cursor(a2))]
    check(row[62:66] == expected, "%s: apoptosis cursor %s, expected %s" % (where, row[62:66], expected))
    check(row[68] == k["$DATE"], "%s: acquisition date %s" % (where, row[68]))
    check(row[69] == k["$ETIM"], "%s: acquisition time %s" % (where, row[69]))
    check(row[70] == k["ZRV$ANALYSISDATE"], "%s: analysis date %s" % (where, row[70]))
    check(row[71] == k["ZRV$ANALYSISTIME"], "%s: analysis time %s" % (where, row[71]))
    check(row[77] == k["ZRV$USERNAME"].replace(",", ";") and row[78] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[77:79]))


def tramo_columns():
    text = " Sample No., Sample ID, Total Cells, Total Cell Concentration (cells/mL),"
    text += (" Annexin(-) 7-AAD(+), Annexin(+) 7-AAD(+), Annexin(-) 7-AAD(-), Annexin(+) 7-AAD(-), Annexin Positive,"
             " 7-AAD Positive,") * 9
    text += " X1, Y1, X2, Y2, X, Y, Angle X, Angle Y,"
    text += (" Cells/\xb5L, Acquisition Time (s), Date of Acquisition, Time of Acquisition, Date of Analysis,"
             " Time of Analysis, PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold, Flow Rate(\xb5L/s),"
             " User Login Name, User Full Name,")
    return text


# The single-pair expression row's populations by the gates on: key bit 15 - g for gate g on; PM1 parent,
# PM1 positive, PM2 parent, PM2 positive (None: all events); no entry, all events for all four.
SOLVANE_STATES = {
    (0, 1): (None, 0, None, 1), (0, 2): (None, 0, 0, 2), (1, 2): (1, 2, None, 1), (0, 3, 5): (None, 0, 3, 5),
    (1, 3, 4): (3, 4, None, 1), (3, 4, 5): (3, 4, 3, 5), (3, 4, 6): (3, 4, 4, 6), (3, 5, 6): (5, 6, 3, 5),
    (0, 7, 9): (None, 0, 7, 9), (1, 7, 8): (7, 8, None, 1), (7, 8, 9): (7, 8, 7, 9), (7, 8, 10): (7, 8, 8, 10),
    (7, 9, 10): (9, 10, 7, 9), (0, 11, 13): (None, 0, 11, 13), (1, 11, 12): (11, 12, None, 1),
    (11, 12, 13): (11, 12, 11, 13), (11, 12, 14): (11, 12, 12, 14), (11, 13, 14): (13, 14, 11, 13),
}


def solvane_populations(ds):
    """The four population masks of the gates on, and the gates on."""
    gates = [ds.gate(g) for g in range(15)]
    on = tuple(g for g in range(15) if gates[g][1])
    everything = np.ones(len(ds.values), dtype=bool)
    chosen = SOLVANE_STATES.get(on, (None, None, None, None))
    return [everything if g is None else gates[g][0] for g in chosen], on


def solvane_row(ds, row, where):
    """The single-pair expression row: 45 cells and the one after the last comma (a worklist's name last)."""
    check(len(row) in (46, 47), "%s: %d fields" % (where, len(row)))
    k = ds.k
    events = len(ds.values)
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"].replace(",", ";"), "%s: sample ID %s" % (where, row[1]))
    check(row[2] == str(events), "%s: events %s" % (where, row[2]))
    masks, _on = solvane_populations(ds)
    counts = [int(np.sum(m)) for m in masks]
    for p, cell in ((0, 3), (2, 4)):
        share = f32(np.float32(counts[p + 1]) / np.float32(counts[p]) * np.float32(100)) if counts[p] else 0.0
        number_cell(row[cell], share, "%s: %%Positive %d" % (where, p // 2 + 1), 1)
    cells = {0: 5, 1: 9, 2: 14, 3: 18}
    for p, at in cells.items():
        values = ds.column("PM1Max" if p < 2 else "PM2Max")[masks[p]]
        if p % 2 == 1:
            check(row[at] == str(counts[p]), "%s: population %d count %s, expected %d" % (where, p, row[at],
                                                                                          counts[p]))
            at += 1
        mean, median, stdev, cv, _ = statistics(values, 1)
        for offset, value, name, places in ((0, mean, "mean", 2), (1, median, "median", 2), (2, stdev, "sd", 2),
                                            (3, cv, "cv", 1)):
            number_cell(row[at + offset], value, "%s: population %d %s" % (where, p, name), places)
    matched = False
    for _rate, duration, volume, flow in volume_cells(ds, events):
        per_ml = f32(np.float32(events) * np.float32(1000) / np.float32(volume)) if volume else 0.0
        seconds = f32(np.float32(duration) / np.float32(1000))
        if ("%.2f" % per_ml, "%.2f" % volume, "%.2f" % seconds) == tuple(row[23:26]):
            matched = True
    check(matched, "%s: per mL, volume and acquired time %s" % (where, row[23:26]))
    # The last rectangle on gives the cursor, 10^c rounded up only above a half, 0 below 0 decades.
    cursor = [0.0, 0.0, 0.0, 0.0]
    for r in (1, 2, 3):
        if k["ZRV$R%dACT" % r].strip() == "1":
            cursor = [f32(v) for v in k["ZRV$R%dDEF" % r].split(",")]
    expected = [str(round_cursor(f32(10 ** np.float32(c)))) if c >= 0 else "0" for c in cursor]
    check(row[26:30] == expected, "%s: cursor %s, expected %s" % (where, row[26:30], expected))
    bounds = ["%.2f" % f32(v) for r in (4, 5) for v in k["ZRV$R%dDEF" % r].split(",")]
    check(row[30:34] == bounds, "%s: marker bounds %s, expected %s" % (where, row[30:34], bounds))
    check(row[34] == k["$DATE"], "%s: acquisition date %s" % (where, row[34]))
    check(row[35] == k["$ETIM"], "%s: acquisition time %s" % (where, row[35]))
    check(row[36] == k["ZRV$ANALYSISDATE"], "%s: analysis date %s" % (where, row[36]))
    check(row[37] == k["ZRV$ANALYSISTIME"], "%s: analysis time %s" % (where, row[37]))
    check(row[38].isdigit() and row[39].isdigit(), "%s: voltages %s" % (where, row[38:40]))
    check(row[40] in [str(2 ** e) for e in range(8)] + ["0"], "%s: FSC gain %s" % (where, row[40]))
    check(row[41] == k["$TR"].split(",")[-1].strip() if k.get("$TR", "").strip() else row[41] == "0",
          "%s: threshold %s" % (where, row[41]))
    flow = f32(np.float32(float(k["ZRV$FLOWRATECAL"])) * np.float32(int(k["ZRV$PUMPSAMPLESPEED"])))
    check(row[42] == "%.2f" % flow, "%s: flow rate %s" % (where, row[42]))
    check(row[43] == k["ZRV$USERNAME"].replace(",", ";") and row[44] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[43:45]))
    if len(row) == 47:
        check(row[45] == k.get("ZRV$WORKLIST", "").replace(",", ";"), "%s: worklist %s" % (where, row[45]))


def solvane_columns():
    return (" Sample No, sample ID,  No. of Events, %PositivePM1, %PositivePM2,"
            " PM1 All Events Mean, PM1 All Events Median, PM1 All Events Std Dev, PM1 All Events %CV,"
            " PM1 Gated Events Count,"
            " PM1 Gated Events Mean,PM1 Gated Events Median, PM1 Gated Events Std Dev, PM1 Gated Events %CV,"
            " PM2 All Events Mean,"
            " PM2 All Events Median, PM2 All Events Std Dev, PM2 All Events %CV, PM2 Gated Events Count,"
            " PM2 Gated Events Mean,"
            " PM2 Gated Events Median, PM2 Gated Events Std Dev, PM2 Gated Events %CV,"
            " FSC particles/mL, Total Volume (\xb5L), Acquired Time,"
            " X1 Dotplot Cursor Position, Y1 Dotplot Cursor Position, X2 Dotplot Cursor Position,"
            " Y2 Dotplot Cursor Position, PM1 Lower Bound, PM1 Upper Bound, PM2 Lower Bound, PM2 Upper Bound,"
            " Acquisition Date, Acquisition Time, Analysis Date, Analysis Time, PM1 Voltage, PM2 Voltage, FSC Gain,"
            " FSC Threshold, Flow Rate (\xb5L/s), User Login Name, User Full Name,")


def marlo_row(ds, row, where):
    """The DNA-fragmentation row: 65 cells and the one after the last comma."""
    check(len(row) in (66, 67), "%s: %d fields" % (where, len(row)))
    k = ds.k
    gates = [ds.gate(g) for g in range(11)]
    events = len(ds.values)
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"], "%s: sample ID %s" % (where, row[1]))
    check(row[2] == str(events), "%s: events %s" % (where, row[2]))
    gated = gates[0][1]
    check(row[3] == ("Yes" if gated else "No"), "%s: gated %s" % (where, row[3]))
    interest = int(np.sum(gates[0][0])) if gated else 0
    # Marker k: its ungated gate when that is on, else the gated one; shown while it and those before are on.
    chosen = [1 + m if gates[1 + m][1] else 4 + m for m in range(3)]
    on = [gates[g][1] for g in chosen]
    shown = [on[0], on[0] and on[1], on[0] and on[1] and on[2]]
    counts = [int(np.sum(gates[g][0])) if o else 0 for g, o in zip(chosen, on)]
    fsc, pm1 = ds.column("FSCMax"), ds.column("PM1Max")
    stats = [(statistics(fsc[gates[g][0]], 1), statistics(pm1[gates[g][0]], 1)) if o else ([0.0] * 5, [0.0] * 5)
             for g, o in zip(chosen, on)]
    volumes = list(volume_cells(ds, events))

    def cv(s):
        return s[2] / s[0] * 100 if s[0] else 0.0

    def expect(group, m, volume):
        if group == 0:
            return counts[m] * 100.0 / events if events else 0.0
        if group == 1:
            return counts[m] * 1000.0 / volume if volume else 0.0
        if group == 2:
            return counts[m] * 100.0 / interest if gated and interest else 0.0
        if group == 3:
            n = int(np.sum(gates[4 + m][0]))
            return n * 1000.0 / volume if gated and volume else 0.0
        f, p = stats[m]
        return [f[0], p[0], f[1], p[1], cv(f), cv(p)][group - 4]

    for group in range(10):
        for m in range(3):
            cell = row[4 + 3 * group + m]
            if not shown[m]:
                check(cell == "-", "%s: group %d marker %d dash %s" % (where, group, m + 1, cell))
                continue
            if group in (1, 3):
                check(any(abs(float(cell) - round(expect(group, m, v), 2)) <= 0.0101 for _r, _d, v, _f in volumes),
                      "%s: group %d marker %d %s" % (where, group, m + 1, cell))
            else:
                number_cell(cell, expect(group, m, 0), "%s: group %d marker %d" % (where, group, m + 1))
    for m in range(3):
        check(row[34 + m] == (str(counts[m]) if shown[m] else "-"), "%s: M%d events %s" % (where, m + 1, row[34 + m]))
    check(row[37:41] == [str(events), "-", str(interest), "-"], "%s: totals %s" % (where, row[37:41]))
    flow = f32(np.float32(float(k["ZRV$FLOWRATECAL"])) * np.float32(int(k["ZRV$PUMPSAMPLESPEED"])))
    readings = int(k["ZRV$TOTALNUMREADINGS"])
    matched = False
    for rate, duration, volume, _flow in volumes:
        seconds = readings / rate if rate else 0.0
        cells = ["%.2f" % (events * 1000.0 / volume if volume else 0.0),
                 "%.2f" % (interest * 1000.0 / volume if volume else 0.0), "%.2f" % (flow * seconds), "%.1f" % seconds]
        if cells == row[41:45] and row[55] == "%.1f" % (events / volume if volume else 0.0) and \
                row[56] == "%.1f" % (duration * 0.001):
            matched = True
    check(matched, "%s: concentrations, volume and times %s" % (where, row[41:45] + row[55:57]))
    if gated:
        left, top, right, bottom = [float(v) for v in k["ZRV$R5DEF"].split(",")]
        x_name = ds.names[int(k["$R5I"].split(",")[0][1:]) - 1]
        x_log = "LOG" in x_name.upper()
        xs = [f32(10 ** np.float32(v)) if x_log else v for v in (left, right)]
        ys = [f32(10 ** np.float32(v)) for v in (top, bottom)]
        expected = [str(round_cursor(v)) for v in (xs[0], ys[0], xs[1], ys[1])]
        check(row[45:49] == expected, "%s: rectangle %s, expected %s" % (where, row[45:49], expected))
    else:
        check(row[45:49] == ["-"] * 4, "%s: rectangle dashes %s" % (where, row[45:49]))
    for m in range(3):
        bounds = row[49 + 2 * m: 51 + 2 * m]
        if on[m]:
            d = [float(v) for v in k["ZRV$R%dDEF" % (m + 1)].split(",")]
            check(bounds == ["%.2f" % d[0], "%.2f" % d[1]], "%s: marker %d bounds %s" % (where, m + 1, bounds))
        else:
            check(bounds == ["-", "-"], "%s: marker %d bound dashes" % (where, m + 1))
    check(row[57] == k["$DATE"] + "  " + k["$ETIM"], "%s: acquisition %s" % (where, row[57]))
    check(row[58] == (k["ZRV$ANALYSISDATE"] + "  " + k["ZRV$ANALYSISTIME"]).upper(), "%s: analysis %s" % (where,
                                                                                                    row[58]))
    check(row[59] in {k.get("$P%dV" % i, "0").strip() for i in range(1, 14)}, "%s: PM1 voltage %s" % (where, row[59]))
    check(row[60] in [str(2 ** e) for e in range(8)] + ["0"], "%s: FSC gain %s" % (where, row[60]))
    check(row[61] == "%.2f" % int(k["$TR"].split(",")[-1]), "%s: threshold %s" % (where, row[61]))
    check(row[62] == "%.2f" % flow, "%s: flow rate %s" % (where, row[62]))
    check(row[63] == k["ZRV$USERNAME"].replace(",", ";") and row[64] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[63:65]))


def marlo_columns():
    text = "Sample No, sample ID, No. of Events, Gated?,"
    text += " Non-Apoptotic (M1), Apoptotic 1 (M2), Apoptotic 2 (M3)," * 10
    text += (" M1 Events, M2 Events, M3 Events, Total Events Acquired FSC, Total Events Acquired in PM1,"
             " FSC Gated Events, PM1 Gated Events, Total Cell Concentration (cells/mL),"
             " Gated Cell Concentration (cells/mL), Total volume (\xb5L), Acq. Time,")
    text += "".join(" Gating Dot Plot Cursor Position %s," % c for c in ("X1", "Y1", "X2", "Y2"))
    text += "".join(" M%d Cursor Position X1, M%d Cursor Position X2," % (m, m) for m in (1, 2, 3))
    text += (" Cells/\xb5L, Acquisition Time (s), Date and time of Acquisition, Date and time of Analysis,"
             " PM1 Voltage, FSC Gain, FSC Threshold, Flow Rate (\xb5L/sec), User Login Name, User Full Name,")
    return text


LAYOUTS = {"ORBANEL": {"name": "Orbanel", "columns": orbanel_columns, "row": orbanel_row},
           "TRAMO": {"name": "Tramo", "columns": tramo_columns, "row": tramo_row, "dated": True,
                     "groups": ",,,, Cell Count By Region,"},
           "SOLVANE": {"name": "Solvane", "columns": solvane_columns, "row": solvane_row, "dated": True, "lead": " "},
           "MARLO": {"name": "MARLO", "columns": marlo_columns, "row": marlo_row, "indented": True,
                     "groups": ",,,, % of Total,,, Total Cells/mL,"}}


def ferrowin_columns(rcs):
    kind = " Viable, MidApoptotic, Dead," if rcs else " Live, MidApoptotic, Dead,"
    text = " Sample No., Sample ID, Number of Events, Dilution Factor, Original Volume," + kind * 12
    text += (" Total Cell Concentration (cells/mL), Total Viable Cells in Original Sample, Total Apoptotic Cells in"
             " Original Sample, Total Dead Cells in Original Sample, Total Cells in Original Sample,"
             " FSC Count, PM2 Count, Viable Cell Count, Nucleated Cell Count, Dead Cell Count, X1, Angle 1, X2, Angle 2,")
    if rcs:
        text += (" Cells/\xb5L, Total Volume Acquired (\xb5L), Acquisition Time (s), Date of Acquisition, Time of"
                 " Acquisition, Date of Analysis, Time of Analysis, Reagent Lot #, Reagent Expiration Date,"
                 " PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold, PM1 Threshold, PM2 Threshold, Flow Rate"
                 " (\xb5L/sec), User Login Name, User Full Name, Viable, Dead, Debris, Viable, Dead, Debris Index,"
                 " Manual Debris Count, Manual Analysis Debris Index (%), Viable, Total, Viable, Total,")
    else:
        text += (" Cells/\xb5L, Total Volume Acquired (\xb5L), Acquisition Time (s), Date of Acquisition, Time of"
                 " Acquisition, Date of Analysis, Time of analysis, Reagent Lot #,Reagent Expiration Date,"
                 " PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold, PM1 Threshold, PM2 Threshold, Flow Rate"
                 " (uL/sec), User Login Name, User Full Name,")
    return text


def ferrowin_row(ds, row, where, rcs=False):
    """The viability row: 73 cells (85 with the automatic analysis) and the one after the last comma."""
    cells = 85 if rcs else 73
    check(len(row) in (cells + 1, cells + 2), "%s: %d fields" % (where, len(row)))
    if len(row) < cells:
        return
    k = ds.k
    dash = "--" if rcs else "-"
    gates = [ds.gate(g)[0] for g in range(6)]
    on = k["ZRV$R3ACT"].strip() == "1"
    events = len(ds.values)
    nucleated = int(np.sum(gates[2]))
    masks = [gates[3], gates[4], gates[5]] if on else [gates[0], None, gates[1]]
    n = [int(np.sum(m)) if m is not None else 0 for m in masks]
    total = sum(n)
    df, ov = f32(float(k["ZRV$DILUTIONFACTOR"])), f32(float(k["ZRV$ORIGINALVOLUME"]))
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"].replace(",", ";"), "%s: sample ID %s" % (where, row[1]))
    check(row[2] == str(nucleated), "%s: nucleated %s" % (where, row[2]))
    check(row[3:5] == ["%.2f" % df, "%.2f" % ov], "%s: dilution and volume %s" % (where, row[3:5]))

    def three(first, cell):
        for q in range(3):
            if masks[q] is None:
                check(row[first + q] == dash, "%s: column %d %r, expected %s" % (where, first + q, row[first + q], dash))
            else:
                cell(first + q, q)

    three(5, lambda at, q: check(row[at] == str(n[q]), "%s: count %d %s, expected %d" % (where, q, row[at], n[q])))
    three(11, lambda at, q: number_cell(row[at], f32(np.float32(n[q]) * np.float32(100) / np.float32(nucleated))
                                        if nucleated else 0.0, "%s: percent %d" % (where, q)))
    for p, name in enumerate(("PM1Max", "PM2Max", "FSCMax")):
        values = ds.column(name)
        stats = [statistics(values[m], 1) if m is not None else None for m in masks]
        three(14 + 9 * p, lambda at, q: number_cell(row[at], stats[q][0], "%s: %s mean %d" % (where, name, q)))
        three(17 + 9 * p, lambda at, q: number_cell(row[at], stats[q][1], "%s: %s median %d" % (where, name, q)))
        three(20 + 9 * p, lambda at, q: number_cell(row[at], stats[q][3], "%s: %s cv %d" % (where, name, q)))
    counts = [str(nucleated), str(events), str(n[0]), str(nucleated), str(n[2] + n[1])]
    check(row[46:51] == counts, "%s: counts %s, expected %s" % (where, row[46:51], counts))
    markers = [[f32(v) for v in k["ZRV$R%dDEF" % r].split(",")] for r in (1, 2, 3)]
    number_cell(row[51], f32(10 ** np.float32(markers[1][0])), "%s: X1" % where)
    number_cell(row[52], markers[1][1], "%s: angle 1" % where)
    if on:
        number_cell(row[53], f32(10 ** np.float32(markers[2][0])), "%s: X2" % where)
        number_cell(row[54], markers[2][1], "%s: angle 2" % where)
    else:
        check(row[53:55] == ["-", "-"], "%s: X2 and angle 2 %s" % (where, row[53:55]))
    thresholds = [str(round_cursor(f32(10 ** np.float32(markers[r][0])))) for r in (0, 1)]
    check(row[67:69] == thresholds, "%s: thresholds %s, expected %s" % (where, row[67:69], thresholds))
    check(row[58] == k["$DATE"], "%s: acquisition date %s" % (where, row[58]))
    check(row[60] == k["ZRV$ANALYSISDATE"] and row[61] == k["ZRV$ANALYSISTIME"], "%s: analysis %s" % (where, row[60:62]))
    # An empty text is kept in the TEXT segment as one blank.
    check(row[62] == k["ZRV$LOTNUMBER"].strip().replace(",", ";") and
          row[63] == k["ZRV$EXPIRATIONDATE"].strip().replace(",", ";"),
          "%s: reagent %s" % (where, row[62:64]))
    check(row[71] == k["ZRV$USERNAME"].replace(",", ";") and row[72] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[71:73]))

    def per_ml(count, factor, volume):
        return f32(np.float32(count) * np.float32(factor) * np.float32(1000) / np.float32(volume)) if volume else 0.0

    matched = None
    for _rate, duration, volume, _flow in volume_cells(ds, events):
        conc = ["%.2f" % per_ml(c, df, volume) if masks[q] is not None else dash for q, c in enumerate(n)]
        per_ul = f32(np.float32(events) / np.float32(volume)) if volume else 0.0
        if conc == row[8:11] and "%.1f" % per_ul == row[55] and "%.2f" % volume == row[56]:
            matched = volume
    check(matched is not None, "%s: concentrations, per uL and volume %s" % (where, row[8:11] + row[55:57]))
    volume = matched or 0.0
    odf = f32(np.float32(df) * np.float32(ov))
    expected = ["%.2f" % per_ml(total, df, volume), "%.2f" % per_ml(int(np.sum(gates[0])), odf, volume),
                "%.2f" % per_ml(int(np.sum(gates[4])), odf, volume) if on else dash,
                "%.2f" % per_ml(n[2], odf, volume), "%.2f" % per_ml(total, odf, volume)]
    check(row[41:46] == expected, "%s: totals %s, expected %s" % (where, row[41:46], expected))
    if not rcs:
        return
    debris = events - nucleated
    check(row[79] == str(debris), "%s: manual debris %s, expected %d" % (where, row[79], debris))
    number_cell(row[80], f32(np.float32(debris) * np.float32(100) / np.float32(events)) if events else 0.0,
                "%s: manual debris index" % where)
    if row[73] == "--":
        check(row[73:79] == ["--"] * 6 and row[81:85] == ["--"] * 4, "%s: placeholders %s" % (where, row[73:85]))
        return
    check(k["ZRV$G8ACT"].strip() == "1", "%s: an analysis reported with its live gate off" % where)
    if events <= REFERENCE_LIMIT:
        rows3 = np.stack([ds.column("FSCLogMax"), ds.column("PM1LogMax"), ds.column("PM2LogMax")], axis=1)
        result, labels, _, _, _ = cluster_reference.reference(rows3)
        if not check(result == 0, "%s: the reference gives %d" % (where, result)):
            return
        live = int((labels == 1).sum())
        dead = int(((labels == 2) | (labels == 3)).sum())
        gone = int((labels == 0).sum())
    else:
        # The reference's full dissimilarity matrix does not fit; the cells are checked against each other.
        print("%s: %d events, above the reference's %d: the analysis's counts are taken as written" %
              (where, events, REFERENCE_LIMIT))
        live, dead, gone = [int(v) for v in row[73:76]]
        check(live + dead + gone <= events, "%s: automatic counts %s of %d events" % (where, row[73:76], events))
    both = live + dead
    check(row[73:76] == [str(live), str(dead), str(gone)], "%s: automatic counts %s, reference %s" %
          (where, row[73:76], [live, dead, gone]))
    for at, part, whole in ((76, live, both), (77, dead, both), (78, gone, events)):
        number_cell(row[at], f32(np.float32(part) * np.float32(100) / np.float32(whole)) if whole else 0.0,
                    "%s: automatic share %d" % (where, at))
    viable, everything = per_ml(live, df, volume), per_ml(both, df, volume)
    for at, value in ((81, viable), (82, everything), (83, f32(np.float32(ov) * np.float32(viable))),
                      (84, f32(np.float32(ov) * np.float32(everything)))):
        number_cell(row[at], value, "%s: automatic concentration %d" % (where, at))


# The viability rows: identification lines led by a blank and their own group line.
LAYOUTS.update({
    "FERROWIN": {"name": "Ferrowin", "columns": lambda: ferrowin_columns(False), "row": ferrowin_row, "dated": True,
                 "groups": ",,,,,Cell Count Information,", "lead": " "},
    "FERROWINRCS": {"name": "Ferrowin", "columns": lambda: ferrowin_columns(True),
                    "row": lambda ds, row, where: ferrowin_row(ds, row, where, True), "dated": True,
                    "groups": ",,,,,Cell Count Information,", "lead": " "}})


# ---- the apoptosis-enzyme row (143 cells), from its column table ----

# Live, Mid Apoptotic, Late Apoptotic and Dying, Dead by their gates over all events and inside R0; the two
# positive populations are the gates 9 to 12 for their statistics only.
MULTIDREVANE_TOTAL = (5, 7, 3, 1, 9, 11)
MULTIDREVANE_GATED = (6, 8, 4, 2, 10, 12)
MULTIDREVANE_NAMES = (" SR-VAD-FMK(-) 7-AAD(-), SR-VAD-FMK(+) 7-AAD(-), SR-VAD-FMK(+) 7-AAD(+),"
                      " SR-VAD-FMK(-) 7-AAD(+), SR-VAD-FMK Positive, 7-AAD Positive,")


def multidrevane_columns():
    text = " Sample No., Sample ID, No. of Events,"
    for run in range(1, 20):
        text += {1: " Gated,", 5: " Cell Count Gated,", 6: " Cell Count Total,"}.get(run, "") + MULTIDREVANE_NAMES
    text += " X1, Y1, X2, Y2, SR-VAD-FMK, 7-AAD, SR-VAD-FMK Angle 1, 7-AAD Angle 2,"
    text += (" Total Cells/\xb5L, Gated Cells/\xb5L, Acquisition Time (s), Date of Acquisition, Time of Acquisition,"
             " Date of Analysis, Time of Analysis, PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xb5L/s),"
             " User Login Name, User Full Name,")
    return text


def power_cell(value):
    """10^value rounded with halves down, as an int32 cell holds it."""
    power = f32(10 ** np.float32(value)) if value < 38 else float("inf")
    return min(round_cursor(power), 2 ** 31 - 1) if math.isfinite(power) else 2 ** 31 - 1


def multidrevane_row(ds, row, where):
    check(len(row) == 143, "%s: %d fields" % (where, len(row)))
    k = ds.k
    # A gate that is off holds no events: its counts and statistics are those of none.
    gates = [(mask & on, on) for mask, on in (ds.gate(g) for g in range(13))]
    events = len(ds.values)
    count = [int(np.sum(gates[g][0])) for g in range(13)]
    on = [gates[g][1] for g in range(13)]
    quadrants = all(on[g] for g in (2, 4, 6, 8))
    full = quadrants and on[10] and on[12]
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"].replace(",", ";"), "%s: sample ID %s" % (where, row[1]))
    check(row[2] == str(events), "%s: events %s" % (where, row[2]))
    check(row[3] == ("Yes" if on[2] else "No"), "%s: gated %s" % (where, row[3]))

    def populations(gate_numbers):
        n = [count[g] for g in gate_numbers[:4]]
        return n + [n[1] + n[2], n[2] + n[3]]

    def summed(values):
        v = [f32(x) for x in values[:4]]
        return v + [f32(np.float32(v[1]) + np.float32(v[2])), f32(np.float32(v[2]) + np.float32(v[3]))]

    total, gated = populations(MULTIDREVANE_TOTAL), populations(MULTIDREVANE_GATED)
    eoi = count[0]
    check(row[4:10] == [str(v) for v in total], "%s: total counts %s, expected %s" % (where, row[4:10], total))
    matched = False
    for _rate, duration, volume, flow in volume_cells(ds, events):
        def conc(n):
            return summed([f32(np.float32(c) * np.float32(1000) / np.float32(volume)) if volume else 0.0 for c in n])
        cells = ["%.2f" % c for c in conc(total)]
        per_ul = ["%.1f" % (f32(np.float32(c) / np.float32(volume)) if volume else 0.0) for c in (events, eoi)]
        good = row[22:28] == cells and row[128:130] == per_ul and row[130] == "%.1f" % (duration / 1000.0)
        good = good and row[139] == "%.2f" % flow
        if quadrants:
            good = good and row[16:22] == ["%.2f" % c for c in conc(gated)]
        matched = matched or good
    check(matched, "%s: concentrations, per uL, time and flow %s" % (where, row[16:28] + row[128:131] + row[139:140]))
    if quadrants:
        check(row[10:16] == [str(v) for v in gated], "%s: gated counts %s, expected %s" % (where, row[10:16], gated))
        check(row[28] == str(eoi), "%s: events of interest %s" % (where, row[28]))
        share = summed([f32(np.float32(n) / np.float32(eoi) * np.float32(100)) if eoi else 0.0 for n in gated])
        for q in range(6):
            number_cell(row[29 + q], share[q], "%s: percent of gated %d" % (where, q))
    else:
        check(row[10:22] == ["-"] * 12 and row[28:35] == ["-"] * 7, "%s: gated dashes" % where)
    check(row[35] == str(events), "%s: total %s" % (where, row[35]))
    for first, counts, shown in ((36, gated, quadrants), (42, total, True)):
        if not shown:
            check(row[first:first + 6] == ["-"] * 6, "%s: percent dashes at %d" % (where, first + 1))
            continue
        share = summed([f32(np.float32(n) / np.float32(events) * np.float32(100)) if events else 0.0 for n in counts])
        for q in range(6):
            number_cell(row[first + q], share[q], "%s: percent of total %d" % (where, first + q + 1))
    for first, gate_numbers, shown in ((48, MULTIDREVANE_GATED, full), (84, MULTIDREVANE_TOTAL, True)):
        if not shown:
            check(row[first:first + 36] == ["-"] * 36, "%s: statistics dashes at %d" % (where, first + 1))
            continue
        for p, name in enumerate(("PM1Max", "PM2Max")):
            values = ds.column(name)
            for q, g in enumerate(gate_numbers):
                mean, median, _stdev, cv, _ = statistics(values[gates[g][0]], 1)
                at = first + 18 * p + q
                number_cell(row[at], mean, "%s: %s mean %d" % (where, name, q))
                number_cell(row[at + 6], median, "%s: %s median %d" % (where, name, q))
                number_cell(row[at + 12], cv, "%s: %s cv %d" % (where, name, q))
    if on[0]:
        left, top, right, bottom = [float(v) for v in k["ZRV$R1DEF"].split(",")]
        log_x = "Log" in ds.names[int(k["$R1I"].split(",")[0][1:]) - 1]
        for i, (v, log) in enumerate(((left, log_x), (top, True), (right, log_x), (bottom, True))):
            number_cell(row[120 + i], f32(10 ** np.float32(v)) if log else v, "%s: gate position %d" % (where, i))
    else:
        check(row[120:124] == ["-"] * 4, "%s: gate position dashes %s" % (where, row[120:124]))
    x, y, a1, a2 = marker_crossing(k)
    expected = [str(power_cell(x)), str(power_cell(y)), str(int(a1)), str(int(a2))]
    check(row[124:128] == expected, "%s: discriminator %s, expected %s" % (where, row[124:128], expected))
    check(row[131] == k["$DATE"] and row[132] == k["$ETIM"], "%s: acquisition %s" % (where, row[131:133]))
    check(row[133] == k["ZRV$ANALYSISDATE"] and row[134] == k["ZRV$ANALYSISTIME"], "%s: analysis %s" % (where,
                                                                                                        row[133:135]))
    gain = int(float(k["$P1G"]))
    voltages = [k.get("$P4V", "0"), k.get("$P7V", "0"), str(int(2.0 ** (gain - 1))), k["$TR"].split(",")[1]]
    check(row[135:139] == voltages, "%s: voltages and settings %s, expected %s" % (where, row[135:139], voltages))
    check(row[140] == k["ZRV$USERNAME"].replace(",", ";") and row[141] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[140:142]))
    # The data set keeps the worklist's file name as the host gave it (a path's "/" doubled, which this reader
    # does not take apart): where it is readable, the cell names the same file.
    listed = k.get("ZRV$WORKLIST", "").replace(",", ";").strip()
    check(os.path.basename(row[142]) == os.path.basename(listed) if listed else "\n" not in row[142],
          "%s: worklist %r for %r" % (where, row[142], listed))


LAYOUTS.update({
    "MULTIDREVEANE": {"name": "MultiDrevane", "columns": multidrevane_columns, "row": multidrevane_row,
                      "groups": ",,,, Total Cell Count By Region,"}})
# The plate apoptosis expression rows ("SOLVANEAFP"), both editions: SR-VAD-FMK (green) on PM1 and 7-AAD on
# PM2 in the first, on PM3 and PM1 in the second, told apart by the data set's parameter names. Written from the
# row's rules: the seven gate roles (gates 0, 2, 4, ..., 12, or 13 to 19 when only gate 13 of the two dot plots'
# gates is on), the quadrant, six-gate and histogram conditions, placeholders for a group whose condition fails.
def zod_second(ds):
    return "PM3Max" in ds.names


def zod_titles(second):
    sub = (lambda t: t.replace("PM1", "\0").replace("PM2", "PM1").replace("\0", "PM3")) if second else (lambda t: t)
    quadrants = " LL, LR, UR, UL, LR + UR, UL + UR,"
    text = " Sample No., Sample ID, No. of Events, Gated," + quadrants + quadrants + " Cell Count Gated,"
    text += quadrants * 9 + quadrants + " Cell Count Total," + quadrants * 7 + "  % Inside Gate, % Outside Gate,"
    text += sub(" PM1 All Events Mean, PM1 All Events Median, PM1 All Events Std Dev, PM1 All Events %CV, % of All"
                " Histogram Events,  PM1 Gated Events Count, PM1 Gated Events Mean, PM1 Gated Events Median, PM1 Gated"
                " Events Std Dev, PM1 Gated Events %CV, % of Gated Histogram Events, PM1 All Events Mean, PM1 All"
                " Events Median, PM1 All Events Std Dev, PM1 All Events %CV, % of All Histogram Events, PM1 Gated"
                " Events Count, PM1 Gated Events Mean, PM1 Gated Events Median, PM1 Gated Events Std Dev, PM1 Gated"
                " Events %CV, % of Gated Histogram Events, PM1 Lower Bound, PM1 Upper Bound,")
    text += " X1, Y1, X2, Y2, X, Y, Angle X, Angle Y,"
    text += (" Total Cells/\xb5L, Gated Cells/\xb5L, Acquisition Volume (\xb5L), Acquisition Time (s), Date of"
             " Acquisition, Time of Acquisition, Date of Analysis, Time of Analysis,")
    text += (" PM1, PM3, PM1 Compensation, PM3 Compensation," if second else " PM1, PM2,")
    text += " FSC Gain, FSC Threshold, Flow Rate (\xb5L/s), User Login Name, User Full Name,"
    return text


class RowCells:
    """A row read from the left: cells taken in turn and checked as placeholders, integers or numbers."""

    def __init__(self, row, where, dash):
        self.row, self.where, self.dash, self.at = row, where, dash, 0

    def take(self, count):
        cells = self.row[self.at:self.at + count]
        self.at += count
        return cells

    def dashes(self, count, name):
        cells = self.take(count)
        check(cells == [self.dash] * count, "%s: %s placeholders %s" % (self.where, name, cells))

    def ints(self, expected, name):
        cells = self.take(len(expected))
        check(cells == [str(v) for v in expected], "%s: %s %s, expected %s" % (self.where, name, cells, expected))

    def floats(self, expected, name, places=2):
        for i, (cell, value) in enumerate(zip(self.take(len(expected)), expected)):
            number_cell(cell, value, "%s: %s %d" % (self.where, name, i), places)


def gate_position(ds):
    """Region 0's rectangle as the plate expression rows write it: powers of ten, the X ones only when its X
    parameter is a log one."""
    x1, y1, x2, y2 = [np.float32(v) for v in ds.k["ZRV$R1DEF"].split(",")]
    logx = "Log" in ds.names[int(ds.k["$R1I"].split(",")[0][1:]) - 1]
    power = lambda v: f32(np.float32(10) ** np.float32(v))
    return [power(x1) if logx else f32(x1), power(y1), power(x2) if logx else f32(x2), power(y2)]


def zod_row(ds, row, where):
    second = zod_second(ds)
    dash = "---" if second else "-"
    width = 171 if second else 169
    check(len(row) in (width + 1, width + 2), "%s: %d fields" % (where, len(row)))
    if len(row) < width + 1:
        return
    k = ds.k
    green, red = ("PM3Max", "PM1Max") if second else ("PM1Max", "PM2Max")
    gates = [ds.gate(g) for g in range(23)]
    on = [g[1] for g in gates]
    mask = [g[0] for g in gates]
    n = len(ds.values)
    everything = np.ones(n, dtype=bool)
    swap = not on[0] and on[13]
    roles = [13, 14, 15, 16, 17, 18, 19] if swap else [0, 2, 4, 6, 8, 10, 12]
    eoi, dead, late, live, mid, srpos, aadpos = roles
    quadrant = all(on[g] for g in (dead, late, live, mid))
    six = quadrant and on[srpos] and on[aadpos]
    histogram = on[20] or on[21] or on[22]
    dotplot = on[0] or on[13]
    reader = RowCells(row, where, dash)
    take, dashes, ints, floats = reader.take, reader.dashes, reader.ints, reader.floats

    def pct(part, whole):
        return f32(np.float32(part) * np.float32(100) / np.float32(whole)) if whole else 0.0

    def stats(parameter, m):
        mean, median, stdev, cv, _ = statistics(ds.column(parameter)[m], 1)
        return mean, median, stdev, cv

    def six_stats(groups):
        for parameter in (green, red):
            s = [stats(parameter, mask[g] if g is not None else everything) for g in groups]
            floats([x[0] for x in s], "%s mean" % parameter)
            floats([x[1] for x in s], "%s median" % parameter)
            floats([x[3] for x in s], "%s cv" % parameter)

    volumes = list(volume_cells(ds, n))
    volume = volumes[0][2] if volumes else 0.0
    # The volume cell tells which raw rate the data set's time step stands for.
    # Several raw rates can round to the same volume cell: the first concentration cell given picks the one.
    volume_at = 156
    fitting = [c for c in volumes if "%.2f" % c[2] == row[volume_at]]
    check(fitting or not volumes, "%s: volume %s, none of %s" % (where, row[volume_at], [c[2] for c in volumes]))
    duration = 0
    for first_count, cell in ((np.sum(gates[5][0]), row[10]), (np.sum(gates[live][0]), row[65])):
        if cell != dash and fitting:
            fitting.sort(key=lambda c: abs((f32(np.float32(first_count) * np.float32(1000) / np.float32(c[2]))
                                            if c[2] else 0.0) - float(cell)))
            break
    if fitting:
        volume, duration = fitting[0][2], fitting[0][1]

    def conc(c):
        return f32(np.float32(c) * np.float32(1000) / np.float32(volume)) if volume else 0.0

    e = int(np.sum(mask[eoi]))
    ints([int(k["$SMNO"].strip())], "sample number")
    cell = take(1)[0]
    check(cell == k["ZRV$SAMPLEID"].replace(",", ";"), "%s: sample ID %s" % (where, cell))
    ints([n], "events")
    label = take(1)[0]
    expected_label = ("FSC vs %s gated" % ("PM3" if second else "PM1") if on[0] else
                      "FSC vs %s gated" % ("PM1" if second else "PM2") if on[13] else "No")
    check(label == expected_label, "%s: gating label %s, expected %s" % (where, label, expected_label))
    total = [int(np.sum(mask[g])) for g in (5, 7, 3, 1)]
    if not histogram:
        ints(total + [total[1] + total[2], total[2] + total[3]], "total counts")
        c = [conc(v) for v in total]
        floats(c + [f32(np.float32(c[1]) + np.float32(c[2])), f32(np.float32(c[2]) + np.float32(c[3]))],
               "total concentrations")
    else:
        dashes(12, "total counts and concentrations")
    if (dotplot if second else quadrant):
        ints([e], "gated count")
    else:
        dashes(1, "gated count")
    if not histogram:
        p = [pct(v, n) for v in total]
        floats(p + [f32(np.float32(p[1]) + np.float32(p[2])), f32(np.float32(p[2]) + np.float32(p[3]))],
               "percent of total")
        six_stats([5, 7, 3, 1, 9, 11])
    else:
        dashes(42, "total populations")
    gated = [int(np.sum(mask[g])) for g in (live, mid, late, dead)]
    sums = lambda v: v + [f32(np.float32(v[1]) + np.float32(v[2])), f32(np.float32(v[2]) + np.float32(v[3]))]
    if quadrant:
        ints(gated + [gated[1] + gated[2], gated[2] + gated[3]], "gated counts")
        floats(sums([conc(v) for v in gated]), "gated concentrations")
        floats(sums([pct(v, e) for v in gated]), "percent of gated")
    else:
        dashes(18, "gated populations")
    ints([n], "cell count total")
    if quadrant:
        floats(sums([pct(v, n) for v in gated]), "gated percent of total")
    else:
        dashes(6, "gated percent of total")
    if six:
        six_stats([live, mid, late, dead, srpos, aadpos])
    else:
        dashes(36, "gated fluorescence")
    if quadrant or on[21] or on[22]:
        inside = pct(e, n)
        floats([inside, f32(np.float32(100) - np.float32(inside)) if n else 0.0], "inside and outside")
    else:
        dashes(2, "inside and outside")
    if histogram:
        mean, median, stdev, cv = stats(green, everything)
        floats([mean, median, stdev], "histogram all")
        floats([cv, 100.0], "histogram all cv", 1)
        c20 = int(np.sum(mask[20]))
        ints([c20], "histogram count")
        mean, median, stdev, cv = stats(green, mask[20])
        floats([mean, median, stdev], "histogram gated")
        floats([cv, pct(c20, n)], "histogram gated cv", 1)
        if on[21] or on[22]:
            base, marker = (eoi, 21) if on[21] else (13, 22)
            mean, median, stdev, cv = stats(green, mask[base])
            floats([mean, median, stdev], "second histogram base")
            floats([cv, 100.0], "second histogram base cv", 1)
            cm, cb = int(np.sum(mask[marker])), int(np.sum(mask[base]))
            ints([cm], "second histogram count")
            mean, median, stdev, cv = stats(green, mask[marker])
            floats([mean, median, stdev], "second histogram gated")
            floats([cv, pct(cm, cb)], "second histogram gated cv", 1)
        else:
            dashes(11, "second histogram")
        floats([f32(v) for v in k["ZRV$R5DEF"].split(",")], "histogram bounds")
    else:
        dashes(24, "histogram")
    if on[eoi]:
        floats(gate_position(ds), "rectangle")
    else:
        dashes(4, "rectangle")
    if not histogram:
        a1, r1 = [f32(v) for v in k["ZRV$R2DEF"].split(",")]
        a2, r2 = [f32(v) for v in k["ZRV$R3DEF"].split(",")]
        pi = np.float32(3.1415927)
        t1 = np.float32(math.tan(np.float32(r1) * pi / np.float32(180)))
        t2 = np.float32(math.tan(np.float32(r2) * pi / np.float32(180)))
        div = np.float32(1) - t1 * t2
        y = (t2 * np.float32(a1) + np.float32(a2)) / div if div != 0 else np.float32(0)
        x = np.float32(a1) + t1 * y
        clamp = lambda v: max(-2 ** 31, min(2 ** 31 - 1, v))
        ints([clamp(round_cursor(f32(10 ** np.float32(x)))), clamp(round_cursor(f32(10 ** np.float32(y)))),
              int(r1), int(r2)], "crossing")
    else:
        dashes(4, "crossing")
    per_total = f32(np.float32(n) / np.float32(volume)) if volume else 0.0
    per_gated = f32(np.float32(e) / np.float32(volume)) if volume else 0.0
    floats([per_total], "total per uL", 1)
    if second and not dotplot:
        dashes(1, "gated per uL")
    else:
        floats([per_gated], "gated per uL", 1)
    floats([volume], "volume")
    floats([f32(np.float32(duration) / np.float32(1000))], "acquisition time", 1)
    texts = take(4)
    check(texts == [k["$DATE"], k["$ETIM"], k["ZRV$ANALYSISDATE"], k["ZRV$ANALYSISTIME"]],
          "%s: dates and times %s" % (where, texts))
    volts = take(2)
    check(all(v.isdigit() for v in volts), "%s: voltages %s" % (where, volts))
    if second:
        compensation = take(2)
        check(all(re.fullmatch(r"-?\d+\.\d", v) for v in compensation), "%s: compensation %s" % (where, compensation))
    gain = take(1)[0]
    check(gain in [str(2 ** e) for e in range(8)] + ["0"], "%s: FSC gain %s" % (where, gain))
    threshold = take(1)[0]
    check(threshold == k["$TR"].split(",")[-1].strip() if k.get("$TR", "").strip() else threshold == "0",
          "%s: threshold %s" % (where, threshold))
    flow = f32(np.float32(float(k["ZRV$FLOWRATECAL"])) * np.float32(int(k["ZRV$PUMPSAMPLESPEED"])))
    floats([flow], "flow rate")
    users = take(2)
    check(users == [k["ZRV$USERNAME"].replace(",", ";"), k["ZRV$FULLUSERNAME"].replace(",", ";")],
          "%s: user names %s" % (where, users))
    check(reader.at == width, "%s: %d cells read of %d" % (where, reader.at, width))


LAYOUTS.update({
    "SOLVANEAFP": {"variant": lambda ds: "SOLVANEAFP2" if zod_second(ds) else "SOLVANEAFP1"},
    "SOLVANEAFP1": {"name": "SolvaneZOD", "columns": lambda: zod_titles(False), "row": zod_row,
                    "groups": ",,,, Total Cell Count By Region,,,,,,Total Cell Concentration By Region (cells/mL),"},
    "SOLVANEAFP2": {"name": "SolvaneZOD", "columns": lambda: zod_titles(True), "row": zod_row, "dated": True,
                    "groups": ",,,, Total Cell Count By Region,,,,,,Total Cell Concentration By Region (cells/mL),"}})


def halbrin4_select(on):
    """The gates the CD3/CD4 row counts (None: all events) and its two modes, from the gates' states."""
    cd3 = 0 if on[0] else None
    cd3cdx = 2 if on[2] else 5 if on[5] else 6 if on[6] else 1
    quads = [3 if on[3] else 4, 6 if cd3cdx == 6 else 5, 7 if on[7] else 8, 9 if on[9] else 10]
    return cd3, cd3cdx, quads, on[5] or on[6], on[1] or on[2]


def halbrin4_centre(r1, b1, r2, b2):
    """Where the two quadrant lines cross, as the row writes it: (CDx, CD3) rounded up only above a half."""
    pi = np.float32(3.14159274)
    t1 = np.float32(math.tan(np.float32(pi * np.float32(r1) / np.float32(180))))
    t2 = np.float32(math.tan(np.float32(pi * np.float32(r2) / np.float32(180))))
    d = np.float32(1) - t1 * t2
    y = (t2 * np.float32(b1) + np.float32(b2)) / d if d != 0 else np.float32(0)
    x = t1 * y + np.float32(b1)
    return round_cursor(f32(10 ** x)), round_cursor(f32(10 ** y))


def halbrin4_row(ds, row, where):
    """The CD3/CD4 row: 73 cells, 74 with the worklist cell after the user names."""
    check(len(row) in (73, 74), "%s: %d fields" % (where, len(row)))
    worklist = len(row) == 74
    if worklist:
        check(row[61] == ds.k.get("ZRV$WORKLIST", row[61]).replace(",", ";"), "%s: worklist %s" % (where, row[61]))
        row = row[:61] + row[62:]
    k = ds.k
    n = len(ds.values)
    gates = [ds.gate(g) for g in range(11)]
    on = [g[1] for g in gates]
    everything = np.ones(n, dtype=bool)
    mask = lambda g: everything if g is None else gates[g][0]  # noqa: E731
    cd3, cd3cdx, quads, quadrant, rectangle = halbrin4_select(on)
    counts = [int(np.sum(mask(g))) for g in [cd3cdx, cd3] + quads]
    df = f32(float(k["ZRV$DILUTIONFACTOR"]))
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"].replace(",", ";").strip(), "%s: sample ID %s" % (where, row[1]))
    check(row[2] == k["ZRV$REAGENTTYPE"].replace(",", ";").strip(), "%s: reagent %s" % (where, row[2]))
    check(row[3] == str(n), "%s: events %s" % (where, row[3]))
    check(row[4] == "%.2f" % df, "%s: dilution %s" % (where, row[4]))
    dashes = ["-"] * 4

    def block(at, values, places):
        if places == 0:
            expected = ["%d" % v for v in values]
            if not quadrant:
                expected = expected[:2] + dashes
            check(row[at:at + 6] == expected, "%s: cells %d.. %s, expected %s" % (where, at, row[at:at + 6], expected))
            return
        for i, value in enumerate(values if quadrant else values[:2]):
            number_cell(row[at + i], value, "%s: cell %d" % (where, at + i), places)
        if not quadrant:
            check(row[at + 2:at + 6] == dashes, "%s: cells %d.. %s" % (where, at + 2, row[at + 2:at + 6]))

    block(5, counts, 0)
    matched = None
    for _rate, duration, volume, flow in volume_cells(ds, n):
        per = [f32(np.float32(c) / np.float32(volume)) if volume else 0.0 for c in counts]
        if ["%.2f" % volume, "%.1f" % f32(np.float32(duration) / np.float32(1000))] == row[48:50]:
            matched = (duration, volume, flow, per)
    if not check(matched is not None, "%s: volume and time %s" % (where, row[48:50])):
        return
    duration, volume, flow, per = matched
    block(11, per, 2)
    block(17, [f32(np.float32(c) / np.float32(n) * np.float32(100)) if n else 0.0 for c in counts], 1)
    c3 = counts[1]
    of = lambda g: f32(np.float32(np.sum(mask(g))) / np.float32(c3) * np.float32(100)) if c3 else 0.0  # noqa: E731
    p1, pur = of(cd3cdx), of(2 if on[2] else 6)
    expected = (["%.1f" % p1, "100", "-", "%.1f" % pur, "-", "-"] if rectangle else
                ["%.1f" % v for v in (p1,)] + ["100"] + ["%.1f" % v for v in (of(4), pur, of(8), of(10))])
    check(row[23:29] == expected, "%s: percent of CD3 %s, expected %s" % (where, row[23:29], expected))
    for at, g in ((29, cd3cdx), (32, cd3)):
        mean, median, _sd, cv, _ = statistics(ds.column("PM2Max")[mask(g)], 1)
        for offset, value in enumerate((mean, median, cv)):
            number_cell(row[at + offset], value, "%s: PM2 statistics %d" % (where, at + offset))
    number_cell(row[35], f32(np.float32(n) * np.float32(1000) * np.float32(df) / np.float32(volume)) if volume else 0.0,
                "%s: total concentration" % where)

    def decades(r):
        return ["%.2f" % f32(10 ** np.float32(float(v))) for v in k["ZRV$R%dDEF" % r].split(",")]

    check(row[36:40] == (decades(1) if on[0] else dashes), "%s: events-of-interest cursor %s" % (where, row[36:40]))
    b1, r1 = [float(v) for v in k["ZRV$R2DEF"].split(",")][:2]
    b2, r2 = [float(v) for v in k["ZRV$R3DEF"].split(",")][:2]
    cdx, cd3c = halbrin4_centre(r1, b1, r2, b2)
    expected = [str(cdx), str(cd3c), str(round_cursor(f32(r1))), str(round_cursor(f32(r2)))]
    check(row[40:44] == expected, "%s: quadrant centre %s, expected %s" % (where, row[40:44], expected))
    check(row[44:48] == decades(4), "%s: rectangle %s" % (where, row[44:48]))
    check(row[48] == "%.2f" % volume, "%s: volume %s" % (where, row[48]))
    check(row[49] == "%.1f" % f32(np.float32(duration) / np.float32(1000)), "%s: time %s" % (where, row[49]))
    check(row[50] == k["$DATE"] and row[51] == k["$ETIM"], "%s: acquisition date and time %s" % (where, row[50:52]))
    check(row[52] == k["ZRV$ANALYSISDATE"] and row[53] == k["ZRV$ANALYSISTIME"], "%s: analysis %s" % (where,
                                                                                                   row[52:54]))
    check(row[54].isdigit() and row[55].isdigit(), "%s: voltages %s" % (where, row[54:56]))
    check(row[56] in [str(2 ** e) for e in range(8)] + ["0"], "%s: FSC gain %s" % (where, row[56]))
    check(row[57] == k["$TR"].split(",")[-1].strip() if k.get("$TR", "").strip() else row[57] == "0",
          "%s: threshold %s" % (where, row[57]))
    check(row[58] == "%.2f" % flow, "%s: flow rate %s" % (where, row[58]))
    check(row[59] == k["ZRV$USERNAME"].replace(",", ";") and row[60] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[59:61]))
    check(row[61] == k["ZRV$LOTNUMBER"].replace(",", ";").strip() and
          row[62] == k["ZRV$EXPIRATIONDATE"].replace(",", ";").strip(), "%s: lot and expiry %s" % (where, row[61:63]))
    for at, g in ((63, cd3), (64, cd3cdx)):
        mean = statistics(ds.column("PM1Max")[mask(g)], 1)[0]
        number_cell(row[at], mean, "%s: PM1 mean %d" % (where, at))
    if quadrant:
        for q, g in enumerate(quads):
            for offset, name in enumerate(("PM1Max", "PM2Max")):
                number_cell(row[65 + 2 * q + offset], statistics(ds.column(name)[mask(g)], 1)[0],
                            "%s: MFI %d" % (where, 65 + 2 * q + offset), 1)
    else:
        check(row[65:73] == ["---"] * 8, "%s: MFI %s" % (where, row[65:73]))


def halbrin4_columns(worklist):
    count = (" CD3(+)CDx(+), CD3(+), Upper Left CD3(+)CDx(-), Upper Right CD3(+)CDx(+), Lower Left CD3(-)CDx(-),"
             " Lower Right CD3(-)CDx(+),")
    return (" Sample No., Sample ID, Reagent Type, Number of Events, Dilution Factor," + count +
            " CD3(+)CDx(+), Total CD3 Concentration (cells/\xb5L), Upper Left CD3(+)CDx(-), Upper Right CD3(+)CDx(+),"
            " Lower Left CD3(-)CDx(-), Lower Right CD3(-)CDx(+)," + count + count +
            " CD3(+)CDx(+), CD3(+)CDx(+), CD3(+)CDx(+), CD3(+), CD3(+), CD3(+), Total Cell Concentration (cells/mL),"
            " X1, Y1, X2, Y2, CDx, CD3, CDx Angle, CD3 Angle, X1, Y1, X2, Y2,"
            " Total Volume Acquired (\xb5L), Acquisition Time (s), Date of Acquisition, Time of Acquisition,"
            " Date of Analysis, Time of Analysis, PM1 Voltage, PM2 Voltage, FSC Gain, FSC Threshold,"
            " Flow Rate(\xb5L/s), User Login Name, User Full Name," + ("WorkList," if worklist else "") +
            " Reagent Lot #, Reagent Expiration Date,"
            " FSC Mean Fluorescence for CD3(+), CDx Mean Fluorescence for CD3(+)CDx,"
            " Upper Left MFI-x, Upper Left MFI-y, Upper Right MFI-x, Upper Right MFI-y, Lower Left MFI-x,"
            " Lower Left MFI-y, Lower Right MFI-x, Lower Right MFI-y,")


# The CD3/CD4 rows: an acquisition date line, the block titles, the worklist cell inside the column line.
LAYOUTS.update({
    "Halbrin4": {"name": "Halbrin4", "columns": lambda: halbrin4_columns(False),
                 "worklist_columns": lambda: halbrin4_columns(True), "row": halbrin4_row,
                 "dated": "Acquisition Date - ", "groups": ",,,,, Cell Count By Region,"}})


# ---- The four-parameter expression row (231 cells and the worklist) ----

def plus4_columns():
    """Both title rows of the four-parameter CSV, from the column list of its description."""
    total = ["Count", "% of All Events", "Cells/mL", "x - Mean", "x - Median", "x - %CV", "y - Mean", "y - Median",
             "y - %CV"]
    region = ["Count", "Cells/mL", "% of Total Cells", "% of Gated Cells", "x - Mean", "x - Median", "x - %CV",
              "y - Mean", "y - Median", "y - %CV"]
    marker = region[:7]
    groups, titles = [], []

    def add(group, names):
        groups.extend([group] + [""] * (len(names) - 1))
        titles.extend(names)

    add("", ["Sample Number", "Sample ID", "Number of Events", "Termination Count", "Count Gate", "Dilution Factor",
             "Original Volume"])
    add("Plot 1", ["Type", "Axis"])
    add("RectRegion Position (Plot 1)", ["X1", "X2", "Y1", "Y2"])
    add("Histogram Marker Position (Plot 1)", ["Lower Bound", "Upper Bound"])
    for n in (2, 3):
        p = " (Plot %d)" % n
        add("Plot %d" % n, ["Type", "Axis", "Gated On"])
        add("Total Population" + p, total)
        for corner in ("LowerLeft", "LowerRight", "UpperLeft", "UpperRight"):
            add("Quad Stat - %s Region%s" % (corner, p), region)
        add("QuadStat Marker Position" + p, ["X", "Y", "Angle 1", "Angle 2"])
        for m in (1, 2, 3):
            add("Histogram - Marker %d Region%s" % (m, p), marker)
            add("Marker %d Position%s" % (m, p), ["Lower Bound", "Upper Bound"])
        add("Rectangular Region" + p, region)
        add("RectRegion Position" + p, ["X1", "X2", "Y1", "Y2"])
    add("", ["Cells/\xb5L", "Total Volume (\xb5L)", "Acquisition Time (s)", "Date of Acquisition",
             "Time of Acquisition", "Date of Analysis", "Time of Analysis"])
    add("Voltages", ["PM1", "PM2", "PM3"])
    add("Compensation", ["PM1 - %PM2", "PM1 - %PM3", "PM2 - %PM3", "PM2 - %PM1", "PM3 - %PM1", "PM3 - %PM2"])
    add("", ["FSC Gain", "Threshold Parameter", "Threshold Value", "Flow Rate (\xb5L/s)", "User Login Name",
             "User Full Name"])
    assert len(titles) == 231 and sum(1 for g in groups if g) == 35
    return "".join(g + "," for g in groups), "".join(t + "," for t in titles)


def plus4_position(value, log):
    v = 10.0 ** float(value) if log else float(value)
    below = math.floor(v)
    return int(below + 1 if v - below > 0.5 else below)


def plus4_positions_match(got, values, logs):
    """Positions written from the stored five-decimal values; a value whose power lies at a half either way."""
    for cell, value, log in zip(got, values, logs):
        v = 10.0 ** float(value) if log else float(value)
        near_half = abs(v - math.floor(v) - 0.5) < 1e-3 * max(1.0, abs(v))
        if cell != str(plus4_position(value, log)) and not (near_half and cell in (str(math.floor(v)),
                                                                                  str(math.floor(v) + 1))):
            return False
    return True


class Plus4Gating:
    """Regions and gates of a data set by name, their events recomputed from the definitions."""

    def __init__(self, ds):
        self.ds = ds
        k = ds.k
        self.regions = {k["ZRV$R%dS" % r]: r - 1 for r in range(1, int(k.get("ZRV$NREGIONS", "0")) + 1)}
        self.gates = {k["ZRV$G%dS" % g]: g - 1 for g in range(1, int(k.get("ZRV$NGATES", "0")) + 1)}

    def region(self, name):
        return self.regions.get(name)

    def region_on(self, name):
        r = self.region(name)
        return r is not None and self.ds.k["ZRV$R%dACT" % (r + 1)].strip() == "1"

    def kind(self, name):
        return self.ds.k["ZRV$R%dTYP" % (self.region(name) + 1)]

    def params(self, name):
        r = self.region(name) + 1
        return [self.ds.names[int(p[1:]) - 1] for p in self.ds.k["$R%dI" % r].split(",")]

    def definition_of_region(self, name):
        return [f32(v) for v in self.ds.k["ZRV$R%dDEF" % (self.region(name) + 1)].split(",")]

    def definition(self, name):
        g = self.gates.get(name)
        return "" if g is None else self.ds.k["ZRV$G%dDEF" % (g + 1)]

    def mask(self, name):
        """The events of the gate, or None without the gate."""
        g = self.gates.get(name)
        if g is None:
            return None
        definition = self.definition(name).strip()
        if definition == "TRUE":
            return np.ones(len(self.ds.values), dtype=bool)
        if definition in ("FALSE", ""):
            return np.zeros(len(self.ds.values), dtype=bool)
        return self.ds.gate(g)[0]


def plus4_row(ds, row, where):
    """The four-parameter expression row: 231 cells and the one after the last comma (a worklist's name)."""
    check(len(row) == 232, "%s: %d fields" % (where, len(row)))
    if len(row) != 232:
        return
    k = ds.k
    gating = Plus4Gating(ds)
    events = len(ds.values)
    dilution = f32(float(k["ZRV$DILUTIONFACTOR"]))
    check(row[0] == k["$SMNO"].strip(), "%s: sample number %s" % (where, row[0]))
    check(row[1] == k["ZRV$SAMPLEID"].replace(",", ";"), "%s: sample ID %s" % (where, row[1]))
    check(row[2] == str(events), "%s: events %s" % (where, row[2]))
    gate_name, _, count = k["ZRV$TERMINATIONCOUNT"].rpartition(",")
    check(row[3] == count.strip(), "%s: termination count %s" % (where, row[3]))
    named = {"": "All Events", "Plot 1: Histogram": "Plot 1", "Plot 1: Rectangular Region": "Plot 1",
             "Plot2: Gated Stat Computation 1": "Plot 2", "Plot 2: Gating Condition": "Plot 2",
             "Plot3: Gated Stat Computation 1": "Plot 3", "Plot 3: Gating Condition": "Plot 3"}
    check(row[4] == named.get(gate_name, gate_name), "%s: count gate %s" % (where, row[4]))
    check(row[5] == "%.2f" % dilution, "%s: dilution %s" % (where, row[5]))
    check(row[6] == "%.2f" % f32(float(k["ZRV$ORIGINALVOLUME"])), "%s: original volume %s" % (where, row[6]))

    # The flow volume: one of the raw rates the time step stands for gives every volume cell.
    candidates = list(volume_cells(ds, events)) or [(0, 0, 0.0, 0.0)]
    volume = None
    for _rate, duration, vol, _flow in candidates:
        per_ul = f32(np.float32(events) / np.float32(vol)) if vol else 0.0
        if ("%.2f" % per_ul, "%.2f" % vol, "%.1f" % f32(np.float32(duration) / np.float32(1000))) == tuple(row[209:212]):
            volume = vol
    check(volume is not None, "%s: events per uL, volume and time %s" % (where, row[209:212]))
    volume = volume or 0.0

    def cells(n):
        return f32(np.float32(n) * np.float32(dilution) * np.float32(1000) / np.float32(volume)) if volume > 0 else 0.0

    def percent(part, whole):
        return f32(np.float32(part) / np.float32(whole) * np.float32(100)) if whole > 0 else 0.0

    def stats(parameter, mask):
        if parameter is None or mask is None:
            return [0.0, 0.0, 0.0]
        mean, median, stdev, _cv, _ = statistics(ds.column(parameter)[mask], 1)
        cv = f32(np.float32(stdev) / np.float32(mean) * np.float32(100)) if mean > 0 else 0.0
        return [mean, median, cv]

    def numbers(cells_, values, what):
        for offset, (cell, value) in enumerate(zip(cells_, values)):
            number_cell(cell, value, "%s: %s %d" % (where, what, offset))

    def dashes(cells_, what):
        check(all(c == "---" for c in cells_), "%s: %s %s, expected ---" % (where, what, cells_))

    at = 7
    for n in (1, 2, 3):
        # The plot's form: its first histogram marker on makes a histogram.
        first = "Plot 1: Histogram" if n == 1 else "Plot %d: Histogram Marker 1" % n
        rect = "Plot %d: Rectangular Region" % n
        histogram = gating.region(first) is not None and gating.region_on(first)
        x = y = None
        x_log = y_log = False
        if histogram:
            name = gating.params(first)[0]
            x, x_log = name[:3], "Log" in name[1:]
            expected = ["Histogram", "%s(%s)" % (x, "Log" if x_log else "Linear")]
        elif gating.region(rect) is not None:
            xn, yn = gating.params(rect)
            x, y, x_log, y_log = xn[:3], yn[:3], "Log" in xn[1:], "Log" in yn[1:]
            expected = ["DotPlot", "%s(%s) vs %s(%s)" % (x, "Log" if x_log else "Linear", y, "Log" if y_log else "Linear")]
        else:
            expected = ["DotPlot", "-?~ vs -?~"]
        check(row[at:at + 2] == expected, "%s: plot %d form %s, expected %s" % (where, n, row[at:at + 2], expected))
        at += 2
        xs = x + "Max" if x else None
        ys = y + "Max" if y else None
        rect_on = not histogram and gating.region_on(rect)

        def rect_position(cells_):
            left, top, right, bottom = gating.definition_of_region(rect)
            ok = plus4_positions_match(cells_, [left, right, top, bottom], [x_log, x_log, y_log, y_log])
            check(ok, "%s: plot %d rectangle %s of %s" % (where, n, cells_, (left, right, top, bottom)))

        def bounds(cells_, marker):
            if gating.region(marker) is None:
                check(cells_ == ["0", "0"], "%s: %s bounds %s" % (where, marker, cells_))
                return
            lower, upper = gating.definition_of_region(marker)
            check(plus4_positions_match(cells_, [lower, upper], [x_log, x_log]),
                  "%s: %s bounds %s of %s" % (where, marker, cells_, (lower, upper)))

        if n == 1:
            if rect_on:
                rect_position(row[at:at + 4])
            else:
                dashes(row[at:at + 4], "plot 1 rectangle")
            if histogram:
                bounds(row[at + 4:at + 6], first)
            else:
                dashes(row[at + 4:at + 6], "plot 1 bounds")
            at += 6
            continue

        other = 3 if n == 2 else 2
        d = gating.definition("Plot %d: Gating Condition" % n)
        h1, r1 = gating.definition("Plot 1: Histogram"), gating.definition("Plot 1: Rectangular Region")
        ho = gating.definition("Plot %d: Histogram Marker 1" % other)
        ro = gating.definition("Plot %d: Rectangular Region" % other)
        if d in ("", "TRUE"):
            gated_on = "All Events"
        elif d in (h1, r1):
            gated_on = "P1"
        elif d in (ho, ro):
            gated_on = "P%d" % other
        elif (h1 + " AND " in d or r1 + " AND " in d) and (ho in d or ro in d):
            gated_on = "P1 and P%d" % other
        else:
            gated_on = "-?~"
        gated = gated_on not in ("All Events", "-?~")
        check(row[at] == gated_on, "%s: plot %d gated on %s, expected %s" % (where, n, row[at], gated_on))
        at += 1

        population = gating.mask("Plot %d: Gating Condition" % n)
        total = int(np.sum(population)) if population is not None else 0
        check(row[at] == str(total), "%s: plot %d population %s, expected %d" % (where, n, row[at], total))
        numbers(row[at + 1:at + 6], [percent(total, events), cells(total)] + stats(xs, population),
                "plot %d population" % n)
        if ys and not histogram:
            numbers(row[at + 6:at + 9], stats(ys, population), "plot %d population y" % n)
        else:
            dashes(row[at + 6:at + 9], "plot %d population y" % n)
        at += 9

        def counted(kk, cells_, with_y):
            mask = gating.mask("Plot%d: Gated Stat Computation %d" % (n, kk))
            c = int(np.sum(mask)) if mask is not None else 0
            check(cells_[0] == str(c), "%s: plot %d gate %d count %s, expected %d" % (where, n, kk, cells_[0], c))
            numbers(cells_[1:3], [cells(c), percent(c, events)], "plot %d gate %d" % (n, kk))
            if gated:
                number_cell(cells_[3], percent(c, total), "%s: plot %d gate %d %% of gated" % (where, n, kk))
            else:
                check(cells_[3] == "---", "%s: plot %d gate %d %% of gated %s" % (where, n, kk, cells_[3]))
            numbers(cells_[4:7], stats(xs, mask), "plot %d gate %d x" % (n, kk))
            if with_y:
                numbers(cells_[7:10], stats(ys, mask), "plot %d gate %d y" % (n, kk))

        quad_x, quad_y = "Plot %d: Quadrant Marker X Axis" % n, "Plot %d: Quadrant Marker Y Axis" % n
        quad_on = not histogram and gating.region_on(quad_x)
        for kk in range(1, 5):
            if quad_on:
                counted(kk, row[at:at + 10], True)
            else:
                dashes(row[at:at + 10], "plot %d quadrant %d" % (n, kk))
            at += 10

        if quad_on:
            xi, a1 = gating.definition_of_region(quad_x) if gating.region(quad_x) is not None else (0.0, 0.0)
            yi, a2 = gating.definition_of_region(quad_y) if gating.region(quad_y) is not None else (0.0, 0.0)
            f = np.float32
            pi = f(3.1415927)
            t1, t2 = f(math.tan(f(pi * f(a1) / f(180)))), f(math.tan(f(pi * f(a2) / f(180))))
            xi, yi = f(xi), f(yi)
            s = f(1) / f(1023.75)
            mixed = x_log != y_log
            if mixed and x_log:
                yi = f(yi * s)
            elif mixed:
                xi = f(xi * s)
            divisor = f(f(1) - f(t1 * t2))
            qy = f(f(f(t2 * xi) + yi) / divisor) if divisor != 0 else f(0)
            qx = f(f(t1 * qy) + xi)
            if x_log:
                qx = f(10.0 ** float(qx))
            if y_log:
                qy = f(10.0 ** float(qy))
            if mixed and x_log:
                qy = f(qy / s)
            elif mixed:
                qx = f(qx / s)
            expected = [plus4_position(v, False) for v in (qx, qy, a1, a2)]
            check(plus4_positions_match(row[at:at + 4], [qx, qy, a1, a2], [False] * 4),
                  "%s: plot %d quadrant crossing %s, expected %s" % (where, n, row[at:at + 4], expected))
        else:
            dashes(row[at:at + 4], "plot %d quadrant crossing" % n)
        at += 4

        for kk in (1, 2, 3):
            if histogram:
                counted(kk, row[at:at + 7], False)
                bounds(row[at + 7:at + 9], "Plot %d: Histogram Marker %d" % (n, kk))
            else:
                dashes(row[at:at + 9], "plot %d marker %d" % (n, kk))
            at += 9

        if rect_on:
            counted(1, row[at:at + 10], True)
            rect_position(row[at + 10:at + 14])
        else:
            dashes(row[at:at + 14], "plot %d rectangle" % n)
        at += 14
    check(at == 209, "%s: the plots end at %d" % (where, at))

    check(row[212] == k["$DATE"], "%s: acquisition date %s" % (where, row[212]))
    check(row[213] == k["$ETIM"], "%s: acquisition time %s" % (where, row[213]))
    check(row[214] == k["ZRV$ANALYSISDATE"], "%s: analysis date %s" % (where, row[214]))
    check(row[215] == k["ZRV$ANALYSISTIME"], "%s: analysis time %s" % (where, row[215]))
    check(all(c.isdigit() for c in row[216:219]), "%s: voltages %s" % (where, row[216:219]))
    # Rows and columns 0, 1, 2 of the matrix are PM3, PM2, PM1: element (r, c) is "PM(3-r)PM(3-c)".
    for offset, (r, c) in enumerate(((2, 1), (2, 0), (1, 0), (1, 2), (0, 2), (0, 1))):
        value = f32(np.float32(-100) * np.float32(float(k["ZRV$COMPENSATIONPM%dPM%d" % (3 - r, 3 - c)])))
        # A cell printing as zero carries no sign: no export sets the matrix, so -100 x 0 is "0.0".
        if abs(value) < 0.05:
            value = 0.0
        check(row[219 + offset] == "%2.1f" % value, "%s: compensation %d %s, expected %2.1f" % (where, offset,
                                                                                           row[219 + offset], value))
    check(row[225] in [str(2 ** e) for e in range(8)] + ["0"], "%s: FSC gain %s" % (where, row[225]))
    trigger = k.get("$TR", "").strip()
    channel, _, level = trigger.partition(",")
    names = {"FS": "FSC", "FL1": "PM1", "FL2": "PM2", "FL3": "PM3"}
    check(row[226] == names.get(channel, "-?~"), "%s: threshold parameter %s for %r" % (where, row[226], trigger))
    check(row[227] == (level.strip() or "0"), "%s: threshold %s" % (where, row[227]))
    flow = f32(np.float32(float(k["ZRV$FLOWRATECAL"])) * np.float32(int(k["ZRV$PUMPSAMPLESPEED"])))
    check(row[228] == "%.2f" % flow, "%s: flow rate %s" % (where, row[228]))
    check(row[229] == k["ZRV$USERNAME"].replace(",", ";") and row[230] == k["ZRV$FULLUSERNAME"].replace(",", ";"),
          "%s: user names %s" % (where, row[229:231]))
    check(row[231] == k.get("ZRV$WORKLIST", "").replace(",", ";"), "%s: worklist %s" % (where, row[231]))


# The 2003 build's plate expression rows ("SOLVANEAFP" data sets of the first edition, written "Solvane Plus"),
# from that layout's rules alone: 155 fields, gates G1-G23 by index, the FSCvsPM2 gates (G14-G20) standing for
# G1, G3, ..., G13 when G1 is off and G14 on, the complete and six-gate conditions, the PM1 histogram's gates
# (G21, else G22 with G1, else G14 with G23), the dot-plot position and the quadrant crossing, halves down.
def zod2003_columns():
    quadrants = " LL, LR, UR, UL, LR + UR, UL + UR,"
    text = " Sample No., Sample ID, No. of Events, Gated," + quadrants + quadrants * 3
    text += " Cell Count Gated," + quadrants + " Cell Count Total," + quadrants + quadrants * 13
    text += (" %PositivePM1, PM1 All Events Mean, PM1 All Events Median, PM1 All Events Std Dev, PM1 All Events %CV,"
             "  PM1 Gated Events Count, PM1 Gated Events Mean, PM1 Gated Events Median, PM1 Gated Events Std Dev,"
             " PM1 Gated Events %CV,  PM1 Lower Bound, PM1 Upper Bound, X1, Y1, X2, Y2, X, Y, Angle X, Angle Y,")
    text += (" Total Cells/\xb5L, Gated Cells/\xb5L, Acquisition Time (s), Date of Acquisition, Time of Acquisition,"
             " Date of Analysis, Time of Analysis, PM1, PM2, FSC Gain, FSC Threshold, Flow Rate (\xb5L/s),"
             " User Login Name, User Full Name,")
    return text


def zod2003_row(ds, row, where):
    check(len(row) == 155, "%s: %d fields" % (where, len(row)))
    if len(row) != 155:
        return
    k = ds.k
    gates = [None] + [ds.gate(g) for g in range(23)]  # G[1] to G[23]
    on = [False] + [g[1] for g in gates[1:]]
    mask = [None] + [g[0] for g in gates[1:]]
    n = len(ds.values)
    swap = not on[1] and on[14]
    g1 = 14 if swap else 1
    gated = [17, 18, 16, 15, 19, 20] if swap else [7, 9, 5, 3, 11, 13]
    total = [6, 8, 4, 2, 10, 12]
    total_complete = all(on[g] for g in (2, 4, 6, 8))
    gated_complete = all(on[g] for g in gated[:4])
    total_six = total_complete and on[10] and on[12]
    gated_six = gated_complete and on[gated[4]] and on[gated[5]]
    histogram = on[21] or on[22] or on[23]
    reader = RowCells(row, where, "-")
    take, dashes, ints, floats = reader.take, reader.dashes, reader.ints, reader.floats

    def count(g):
        return int(np.sum(mask[g])) if g else n

    def pct(part, whole):
        return f32(np.float32(part) * np.float32(100) / np.float32(whole)) if whole else 0.0

    def with_sums(v):
        return v + [f32(np.float32(v[1]) + np.float32(v[2])), f32(np.float32(v[2]) + np.float32(v[3]))]

    def stats(g):
        values = ds.column("PM1Max")[mask[g]] if g else ds.column("PM1Max")
        return statistics(values, 1)[:4]

    # The flow volume: the raw rate whose events per uL and acquisition time the row gives.
    candidates = [c for c in volume_cells(ds, n)
                  if "%.1f" % (f32(np.float32(n) / np.float32(c[2])) if c[2] else 0.0) == row[140]
                  and "%.1f" % f32(np.float32(c[1]) / np.float32(1000)) == row[142]]
    check(candidates, "%s: no raw rate gives %s events per uL in %s s" % (where, row[140], row[142]))
    # Several raw rates round to those cells: the first concentration the row gives picks the one.
    for first, cell in ((gated[0], row[16]), (total[0], row[22])):
        if cell != "-" and candidates:
            c = int(np.sum(mask[first]))
            candidates.sort(key=lambda v: abs((f32(np.float32(c) * np.float32(1000) / np.float32(v[2]))
                                               if v[2] else 0.0) - float(cell)))
            break
    volume, duration, flow = (candidates[0][2], candidates[0][1], candidates[0][3]) if candidates else (0.0, 0, 0.0)

    def conc(c):
        return f32(np.float32(c) * np.float32(1000) / np.float32(volume)) if volume else 0.0

    ints([int(k["$SMNO"].strip())], "sample number")
    sample = take(1)[0]
    check(sample == clean_cell(k["ZRV$SAMPLEID"]), "%s: sample ID %s" % (where, sample))
    ints([n], "events")
    yes = on[gated[3]] or on[14] or on[22] or on[23]
    check(take(1) == ["Yes" if yes else "No"], "%s: gating in use" % where)
    tc = [count(g) for g in total[:4]]
    gc = [count(g) for g in gated[:4]]
    all_events = n
    for complete, values, name in ((total_complete, tc, "total counts"), (gated_complete, gc, "gated counts")):
        if complete:
            ints(values + [values[1] + values[2], values[2] + values[3]], name)
        else:
            dashes(6, name)
    for complete, values, name in ((gated_complete, gc, "gated concentrations"),
                                   (total_complete, tc, "total concentrations")):
        if complete:
            floats(with_sums([conc(v) for v in values]), name)
        else:
            dashes(6, name)
    if gated_complete:
        ints([count(g1)], "gated total")
        floats(with_sums([pct(v, count(g1)) for v in gc]), "percent of gated")
    else:
        dashes(7, "percent of gated")
    ints([all_events], "all events")
    for complete, values, name in ((gated_complete, gc, "gated percent of all"),
                                   (total_complete, tc, "total percent of all")):
        if complete:
            floats(with_sums([pct(v, all_events) for v in values]), name)
        else:
            dashes(6, name)
    for condition, groups, name in ((on[gated[3]] and gated_six, gated, "gated fluorescence"),
                                    (on[2] and total_six, total, "total fluorescence")):
        if condition:
            for parameter in ("PM1Max", "PM2Max"):
                s = [statistics(ds.column(parameter)[mask[g]], 1) for g in groups]
                floats([x[0] for x in s], "%s %s mean" % (name, parameter))
                floats([x[1] for x in s], "%s %s median" % (name, parameter))
                floats([x[3] for x in s], "%s %s cv" % (name, parameter))
        else:
            dashes(36, name)
    if histogram:
        base, positive = (None, 21) if on[21] else (g1, 22) if on[22] else (14, 23)
        mean, median, stdev, cv = stats(base)
        floats([pct(count(positive), all_events)], "percent positive", 1)
        floats([mean, median, stdev], "histogram all")
        floats([cv], "histogram all cv", 1)
        ints([count(positive)], "histogram positive count")
        mean, median, stdev, cv = stats(positive)
        floats([mean, median, stdev], "histogram positive")
        floats([cv], "histogram positive cv", 1)
        floats([f32(v) for v in k["ZRV$R5DEF"].split(",")], "histogram bounds")
    else:
        dashes(12, "histogram")
    if on[g1]:
        floats(gate_position(ds), "gate position")
    else:
        dashes(4, "gate position")
    if not histogram:
        x, y, a1, a2 = marker_crossing(k)
        clamp = lambda v: max(-2 ** 31, min(2 ** 31 - 1, v))
        ints([clamp(round_cursor(f32(10 ** np.float64(x)))), clamp(round_cursor(f32(10 ** np.float64(y)))),
              int(a1), int(a2)], "crossing")
    else:
        dashes(4, "crossing")
    floats([f32(np.float32(n) / np.float32(volume)) if volume else 0.0,
            f32(np.float32(count(g1)) / np.float32(volume)) if volume else 0.0,
            f32(np.float32(duration) / np.float32(1000))], "per uL and time", 1)
    texts = take(4)
    check(texts == [k["$DATE"], k["$ETIM"], k["ZRV$ANALYSISDATE"], k["ZRV$ANALYSISTIME"]],
          "%s: dates and times %s" % (where, texts))
    volts = take(2)
    check(all(v.isdigit() for v in volts), "%s: voltages %s" % (where, volts))
    gain = take(1)[0]
    check(gain in [str(2 ** e) for e in range(8)] + ["0"], "%s: FSC gain %s" % (where, gain))
    threshold = take(1)[0]
    check(threshold == k["$TR"].split(",")[-1].strip() if k.get("$TR", "").strip() else threshold == "0",
          "%s: threshold %s" % (where, threshold))
    floats([flow], "flow rate")
    users = take(2)
    check(users == [clean_cell(k["ZRV$USERNAME"]), clean_cell(k["ZRV$FULLUSERNAME"])],
          "%s: user names %s" % (where, users))
    worklist = take(1)[0]
    check(worklist == clean_cell(k.get("ZRV$WORKLIST", "").strip()), "%s: worklist %s" % (where, worklist))
    check(reader.at == 155, "%s: %d cells read of 155" % (where, reader.at))


def clean_cell(text):
    """An outside text as a cell: "," to ";", line ends dropped, a leading formula sign behind "'"."""
    cell = text.replace("\r", "").replace("\n", "").replace(",", ";")
    return "'" + cell if cell[:1] in ("=", "+", "-", "@") else cell


LAYOUTS.update({
    "SOLVANEAFP2004": dict(LAYOUTS["SOLVANEAFP1"], name="Solvane ZOD"),
    "SOLVANEAFP2003": {"name": "Solvane Plus", "columns": zod2003_columns, "row": zod2003_row,
                       "groups": ",,,, Total Cell Count By Region,,,,,, Gated Cell Count By Region,,,,,, Gated Cell"
                                 " Concentration By Region (cells/mL),,,,,, Total Cell Concentration By Region"
                                 " (cells/mL),,,,,,,"}})


LAYOUTS.update({
    "4PARAMSOLVANEPLUS": {"name": "SolvanePlus", "columns": lambda: plus4_columns()[1], "row": plus4_row,
                          "dated": "Current Date - ", "groups": plus4_columns()[0], "worklist": " WorkList"}})


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("session")
    parser.add_argument("csv")
    parser.add_argument("--layout", help="the layout by its name in LAYOUTS, where the assay type has several")
    args = parser.parse_args(argv)
    with open(args.session, "rb") as handle:
        session = fcs_reader.read_fcs(handle.read(), with_values=True)
    if not check(session["valid"], "session: %s" % session.get("errors")):
        return 1
    datasets = [Dataset(ds) for ds in session["datasets"]]
    kinds = {ds.k.get("ZRV$ASSAYTYPE") for ds in datasets}
    if not check(len(kinds) == 1 and kinds <= set(LAYOUTS), "assay types %s" % kinds):
        return 1
    layout = LAYOUTS[args.layout if args.layout else kinds.pop()]
    # One assay type for two layouts: the data sets tell which.
    if "variant" in layout and not args.layout:
        layout = LAYOUTS[layout["variant"](datasets[0])]
    with open(args.csv, "rb") as handle:
        raw = handle.read()
    check(raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n"), "every line ends CR LF")
    text = raw.decode("latin-1")
    lines = text.split("\r\n")[:-1]
    if layout.get("dated"):
        date = layout["dated"] if isinstance(layout["dated"], str) else "Date - "
        check(lines[0].startswith(date), "date line %r" % lines[0])
        lines = lines[1:]
    lead = layout.get("lead", "")
    indent = lead or (" " if layout.get("indented") else "")
    check(lines[0].startswith(lead + "Instrument Serial Number - "), "serial line %r" % lines[0])
    check(lines[1] == lead + "Software Name - " + layout["name"] if lead else
          lines[1].startswith(indent + "Software Name - " + layout["name"]), "name line %r" % lines[1])
    check(lines[2].startswith(indent + "Version Number - "), "version line %r" % lines[2])
    header = 4 if lines[3].startswith("Plate Barcode - ") else 3
    check(lines[header] == "", "empty line after the header")
    if layout.get("groups"):
        check(lines[header + 1].startswith(layout["groups"]), "group line %r" % lines[header + 1])
        del lines[header + 1]
    columns = lines[header + 1]
    wanted = (layout["columns"](), layout["worklist_columns"]() if "worklist_columns" in layout
              else layout["columns"]() + layout.get("worklist", "WorkList"))
    check(columns in wanted, "column line %r" % columns)
    check(b"\xb5" in columns.encode("latin-1"), "the micro sign is the byte B5")
    check(b"\xc2" not in raw, "no UTF-8 byte C2 anywhere")
    rows = list(csv.reader(io.StringIO("\n".join(lines[header + 2:])), skipinitialspace=True))
    check(len(rows) == len(datasets), "%d rows for %d data sets" % (len(rows), len(datasets)))
    for n, (ds, row) in enumerate(zip(datasets, rows), 1):
        layout["row"](ds, row, "row %d" % n)
    print("%s: %d rows checked, %d failures" % (layout["name"], len(rows), len(FAILED)))
    return 1 if FAILED else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
