"""quorla_stats against an independent computation of every cell of the statistics table.

The test writes a method document (regions of every kind, gates with AND, OR and NOT, stats of every metric
and expressions) and a chained FCS file of several runs with their wells, sample IDs, volumes, dilutions and
keywords, runs the tool, reads the file back with fcs_reader.py, finds each event's regions and gates from
the closed forms of the shapes and the gate definitions, and recomputes every cell from the definitions:
counts exactly, everything else within 1e-9 relative, "---" where no value can be given.

Linear values are as stored; a logarithmic partner "-HLog" holds the base-10 logarithm of its linear value
as a float (0 at or below 1). Means and medians of a logarithmic parameter are taken on the logarithms and
then raised to the power of ten; the % CV of a logarithmic parameter is taken on its linear partner. The
median is the value at index n / 2 of the sorted values. Events within a small step of any region boundary
are left out of the file, so the tool's 32-bit arithmetic and the double arithmetic here agree exactly.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402
from fcs_float_writer import write_fcs  # noqa: E402
from test_regions_tool import ellipse, even_odd, local, polygon, rect  # noqa: E402,F401

TOOL = os.environ.get("QUORLA_STATS")

NAMES = ["FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin"]
SQUARE = [(-0.1, -0.1), (0.1, -0.1), (0.1, 0.1), (-0.1, 0.1)]
BOW_TIE = [(0, 0), (1, 1), (1, 0), (0, 1)]


def points_text(points):
    return ",".join("%r,%r" % p for p in points)


def quarters(x, y, x_angle):
    """Quadrant masks about (500, 500) in a 1000 x 1000 frame, the X axis line turned by x_angle."""
    _, vx = local(x, y, 500, 500, 1000, 1000, x_angle)
    _, vy = local(x, y, 500, 500, 1000, 1000, 90)
    upper, right = vx >= 0, vy <= 0
    return {1: upper & ~right, 2: upper & right, 4: ~upper & ~right, 8: ~upper & right}


def in_quadrants(parts, bits):
    return np.logical_or.reduce([parts[b] for b in (1, 2, 4, 8) if bits & b])


# name, X, Y, element attributes, membership of the region's bit in data units of the event columns c
REGIONS = [
    ("R1", "FSC-HLin", "SSC-HLin",
     dict(type="rectangle", xMax="1000", yMax="1000", x0="500", y0="200", rotation="0"),
     lambda c: rect(500, 200, 1000, 1000, 0)(c["FSC-HLin"], c["SSC-HLin"], None)),
    ("R2", "FSC-HLin", "SSC-HLin",
     dict(type="elliptic", xMax="1000", yMax="1000", x0="550", y0="500", a="0.3", b="0.2", rotation="0"),
     lambda c: ellipse(550, 500, 1000, 1000, 0.3, 0.2)(c["FSC-HLin"], c["SSC-HLin"], None)),
    ("R3", "SSC-HLin", "YEL-B-HLin",
     dict(type="polygon", xMax="1000", yMax="1000", x0="400", y0="600", zoom="2", rotation="45",
          polyPoints=points_text(SQUARE)),
     lambda c: polygon(SQUARE, 400, 600, 1000, 2, 45)(c["SSC-HLin"], c["YEL-B-HLin"], None)),
    ("R4", "YEL-B-HLin", "", dict(type="histogram", left="700", right="300"),
     lambda c: (300 <= c["YEL-B-HLin"]) & (c["YEL-B-HLin"] < 700)),
    ("R5", "FSC-HLin", "YEL-B-HLin",
     dict(type="polygon", xMax="1000", yMax="1000", polyPoints=points_text(BOW_TIE)),
     lambda c: polygon(BOW_TIE, 0, 0, 1000, 1, 0)(c["FSC-HLin"], c["YEL-B-HLin"], None)),
    ("Q1", "FSC-HLin", "SSC-HLin",
     dict(type="QuadStat", xMax="1000", yMax="1000", centerX="0.5", centerY="0.5", xAngle="30", yAngle="90",
          quadSelector="UR,LL"),
     lambda c: in_quadrants(quarters(c["FSC-HLin"], c["SSC-HLin"], 30), 2 | 4)),
]
QUADRANT_REGIONS = {"Q1": ("FSC-HLin", "SSC-HLin", 30)}

# slot, name, definition, membership from the region bits r
GATES = [
    (0, "G1", "R1 OR R2", lambda r: r["R1"] | r["R2"]),
    (1, "G2", "NOT R4", lambda r: ~r["R4"]),
    (2, "G3", "R2 AND NOT R3", lambda r: r["R2"] & ~r["R3"]),
    (3, "G4", "(R1 OR R3) AND NOT Q1", lambda r: (r["R1"] | r["R3"]) & ~r["Q1"]),
    # AND and OR group from the left.
    (5, "G5", "R3 OR R1 AND R4", lambda r: (r["R3"] | r["R1"]) & r["R4"]),
    (6, "G6", "NOT NOT R5 AND NOT (R1 OR NOT R2)", lambda r: r["R5"] & ~(r["R1"] | ~r["R2"])),
    # A name that no region bears is false.
    (7, "G7", "R1 AND Rzz", lambda r: r["R1"] & False),
]

PERCENT, COUNT, MEAN, MEDIAN, CONCENTRATION, CV, EXPRESSION = range(7)
METRIC_NAMES = ["Percent", "Count", "Mean", "Median", "Concentration", "% CV", "Custom Expression"]
UNITS = ["%", "", "", "", "cells/mL", "%", ""]


def stat(name, metric, region="", gate="", param="", quad=0, expression=""):
    return dict(name=name, metric=metric, region=region, gate=gate, param=param, quad=quad,
                expression=expression)


STATS = [
    stat("Total", COUNT),
    stat("CntR1", COUNT, "R1"),
    stat("CntG3", COUNT, gate="G3"),
    stat("CntG5", COUNT, gate="G5"),
    stat("CntR3inG6", COUNT, "R3", "G6"),
    stat("CntNothing", COUNT, "R2", "G7"),
    stat("PctR2", PERCENT, "R2"),
    stat("PctR3inG1", PERCENT, "R3", "G1"),
    stat("PctG4", PERCENT, gate="G4"),
    stat("PctR5inG4", PERCENT, "R5", "G4"),
    stat("PctQ1UR", PERCENT, "Q1", quad=2),
    stat("QLRinG2", PERCENT, "Q1", "G2", quad=8),
    stat("CntQ1ULLR", COUNT, "Q1", quad=9),
    stat("MeanGrn", MEAN, "R1", param="GRN-B-HLin"),
    stat("GeoGrn", MEAN, gate="G1", param="GRN-B-HLog"),
    stat("MeanSscQ", MEAN, "Q1", param="SSC-HLin", quad=4),
    stat("MeanNone", MEAN, gate="G7", param="GRN-B-HLin"),
    stat("MedYel", MEDIAN, "R2", "G4", param="YEL-B-HLin"),
    stat("MedLog", MEDIAN, "R4", param="GRN-B-HLog"),
    stat("ConcR4", CONCENTRATION, "R4"),
    stat("ConcAll", CONCENTRATION),
    stat("ConcQ1inG5", CONCENTRATION, "Q1", "G5", quad=1),
    stat("CvGrn", CV, gate="G2", param="GRN-B-HLin"),
    stat("CvLog", CV, "R3", param="GRN-B-HLog"),
    stat("RatioA01", EXPRESSION, expression="[[MeanGrn]]/[[A01:MeanGrn]]*100"),
    stat("DilCnt", EXPRESSION, expression="[[CntR1]]*[[{DILUTION}]]"),
    stat("OrigConc", EXPRESSION, expression="[[ConcR4]]*[[{ORIGINAL VOLUME}]]/1000"),
    stat("SqrtLn", EXPRESSION, expression="2[[PctR2]] + SQRT([[CntR1]]) - LN([[Total]])"),
    stat("Excl", EXPRESSION, expression="([[CntR1]]-[[CntG3]])/[[Total]]*100"),
    stat("Lower", EXPRESSION, expression="[[cntr1]]/[[a01:total]]"),
    stat("KwA01", EXPRESSION, expression="[[A01:{KEYWORD:TREATMENT}]]+[[Total]]"),
    stat("KwOwn", EXPRESSION, expression="[[{KEYWORD:TREATMENT}]]*[[Total]]"),
    stat("KwText", EXPRESSION, expression="[[B05:{KEYWORD:TREATMENT}]]*2"),
    stat("DivNone", EXPRESSION, expression="[[CntR1]]/[[MeanNone]]"),
    stat("NoWell", EXPRESSION, expression="[[H12:Total]]+1"),
    stat("Blank", EXPRESSION),
    stat("UseBlank", EXPRESSION, expression="[[Blank]]*2"),
]

# Per run: well, sample ID, event count, seed, the acquisition's $DATE as stored and as the Date column shows
# it, and the keywords that give the run's acquired volume (pump speed x flow-rate calibration x time step x
# readings), dilution, original volume and a free keyword.
RUNS = [
    dict(well="B05", sample="S-one", events=4000, seed=11, date=("28-DEC-2026 ", "12.28.2026"),
         keywords=[("ZRV$PUMPSAMPLESPEED", "0.5"), ("ZRV$FLOWRATECAL", "1.25"), ("$TIMESTEP", "0.01"),
                   ("ZRV$TOTALNUMREADINGS", "6000"), ("ZRV$DILUTIONFACTOR", "2.5"),
                   ("ZRV$ORIGINALVOLUME", "150"), ("TREATMENT", "none")]),
    dict(well="A01", sample="S-two", events=6000, seed=12, date=("03-feb-1999", "02.03.1999"),
         keywords=[("ZRV$PUMPSAMPLESPEED", "0.75"), ("ZRV$FLOWRATECAL", "1.1"), ("$TIMESTEP", "0.01"),
                   ("ZRV$TOTALNUMREADINGS", "5000"), ("ZRV$DILUTIONFACTOR", "4"), ("ZRV$ORIGINALVOLUME", "200"),
                   ("TREATMENT", "12.5")]),
    # No dilution, original volume or free keyword: the run model's defaults.
    dict(well="C12", sample="S-three", events=3000, seed=13, date=("2024-07-09", "07.09.2024"),
         keywords=[("ZRV$PUMPSAMPLESPEED", "1"), ("ZRV$FLOWRATECAL", "0.9"), ("$TIMESTEP", "0.02"),
                   ("ZRV$TOTALNUMREADINGS", "2500")]),
    # No volume keywords: concentrations are 0; a dilution of 0 is still a dilution. No $DATE: no date.
    dict(well="A02", sample="S-four", events=5000, seed=14, date=(None, ""),
         keywords=[("ZRV$DILUTIONFACTOR", "0"), ("ZRV$ORIGINALVOLUME", "80.5"), ("TREATMENT", "-3")]),
]
DEFAULT_DILUTION = 1.0
DEFAULT_ORIGINAL_VOLUME = 10.0

# Evaluator limits: the error value, the largest operand taken, the smallest operand not taken as zero.
ERROR = sys.float_info.max
LARGE = math.sqrt(ERROR)
SMALL = math.sqrt(sys.float_info.min)


class NoValue(Exception):
    """A cell that cannot be computed: it shows "---"."""


def bad(x):
    return x == ERROR or abs(x) > LARGE


def add(a, b):
    return ERROR if bad(a) or bad(b) else a + b


def sub(a, b):
    return ERROR if bad(a) or bad(b) else a - b


def mul(a, b):
    if abs(b) < SMALL:
        return 0.0
    if bad(b):
        return ERROR
    if abs(a) < SMALL:
        return 0.0
    return ERROR if bad(a) else a * b


def div(a, b):
    if abs(b) < SMALL or bad(b):
        return ERROR
    if abs(a) < SMALL:
        return 0.0
    return ERROR if bad(a) else a / b


def sqrt(x):
    return ERROR if x == ERROR or x > LARGE or x < 0 else math.sqrt(x)


def ln(x):
    return ERROR if x == ERROR or x <= 0 else math.log(x)


# The expressions as the evaluator groups them: the right-most "+" splits first, then "-", "*", "/".
EXPRESSIONS = {
    "RatioA01": lambda v: mul(div(v("MEANGRN"), v("A01:MEANGRN")), 100.0),
    "DilCnt": lambda v: mul(v("CNTR1"), v("{DILUTION}")),
    "OrigConc": lambda v: mul(v("CONCR4"), div(v("{ORIGINAL VOLUME}"), 1000.0)),
    "SqrtLn": lambda v: add(mul(2.0, v("PCTR2")), sub(sqrt(v("CNTR1")), ln(v("TOTAL")))),
    "Excl": lambda v: mul(div(sub(v("CNTR1"), v("CNTG3")), v("TOTAL")), 100.0),
    "Lower": lambda v: div(v("CNTR1"), v("A01:TOTAL")),
    "KwA01": lambda v: add(v("A01:{KEYWORD:TREATMENT}"), v("TOTAL")),
    "KwOwn": lambda v: mul(v("{KEYWORD:TREATMENT}"), v("TOTAL")),
    "KwText": lambda v: mul(v("B05:{KEYWORD:TREATMENT}"), 2.0),
    "DivNone": lambda v: div(v("CNTR1"), v("MEANNONE")),
    "NoWell": lambda v: add(v("H12:TOTAL"), 1.0),
    "UseBlank": lambda v: mul(v("BLANK"), 2.0),
}


def region_bits(columns):
    return {name: inside(columns) for name, _, _, _, inside in REGIONS}


def stat_members(columns, bits, region, quad):
    """The events a stat takes from its region: a quadrant region's chosen quadrants, else its bit."""
    if not region:
        return np.ones(len(columns["FSC-HLin"]), dtype=bool)
    if region in QUADRANT_REGIONS:
        x, y, angle = QUADRANT_REGIONS[region]
        return in_quadrants(quarters(columns[x], columns[y], angle), quad)
    return bits[region]


def clean_events(seed, count):
    """Events none of whose memberships change within a step of 0.05 of a scatter or yellow value, and whose
    green value stays clear of the logarithm's floor."""
    rng = np.random.default_rng(seed)
    values = np.column_stack([rng.uniform(0, 1000, count), rng.uniform(0, 1000, count),
                              rng.lognormal(6, 0.8, count), rng.uniform(0, 1000, count)])
    values = values.astype(np.float32).astype(np.float64)
    columns = {name: values[:, i] for i, name in enumerate(NAMES)}
    here = region_bits(columns)
    keep = columns["GRN-B-HLin"] > 1.5
    for name, (x, y, angle) in QUADRANT_REGIONS.items():
        parts = quarters(columns[x], columns[y], angle)
        for moved in NAMES:
            for step in (0.05, -0.05):
                shifted = dict(columns)
                shifted[moved] = columns[moved] + step
                others = quarters(shifted[x], shifted[y], angle)
                for b in parts:
                    keep &= parts[b] == others[b]
    for moved in ("FSC-HLin", "SSC-HLin", "YEL-B-HLin"):
        for step in (0.05, -0.05):
            shifted = dict(columns)
            shifted[moved] = columns[moved] + step
            there = region_bits(shifted)
            for name in here:
                keep &= here[name] == there[name]
    return values[keep]


def document_text():
    """The method document: the "ZarvoQuorlaMethod" document type, root and one "analysisMethod"."""
    root = ET.Element("ZarvoQuorlaMethod", version="2.0")
    method = ET.SubElement(root, "analysisMethod", {
        "class": "TAnalysisMethod", "objectName": "", "analysisName": "StatsToolMethod", "metric": "kNone",
        "meanParamString": "", "logDisplay": "false", "requiredParams": "", "statGate": "", "controlGate": ""})
    gates = ET.SubElement(method, "gateManager", {"class": "TGateManager", "objectName": ""})
    for slot, name, definition, _ in GATES:
        ET.SubElement(gates, "gate", {"class": "TGate", "objectName": "", "gateIndex": str(slot),
                                      "gateName": name, "definition": definition, "colorGate": "false",
                                      "color": "ff00ff00"})
    regions = ET.SubElement(gates, "regionManager", {"class": "TRegionManager", "objectName": "regionManager"})
    for index, (name, x, y, attributes, _) in enumerate(REGIONS):
        element = dict(regionName=name, regionIndex=str(index), xsPar=x)
        if y:
            element["ysPar"] = y
        element.update(attributes)
        ET.SubElement(regions, "region", element)
    template = ET.SubElement(method, "statTemplate")
    ET.SubElement(template, "showStat", {"showItem.%d" % i: "1" for i in range(9)})
    ET.SubElement(template, "visualItem", visualOrder=",".join(str(i) for i in range(9)))
    for s in STATS:
        element = {"index": "0", "statName": s["name"], "metric": str(s["metric"]), "units": UNITS[s["metric"]],
                   "quadRegion": str(s["quad"]), "paramStr": s["param"], "expression": s["expression"]}
        if s["region"]:
            element["regionName"] = s["region"]
        if s["gate"]:
            element["gateName"] = s["gate"]
        ET.SubElement(template, "stat", element)
    body = ET.tostring(root, encoding="unicode")
    return '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE ZarvoQuorlaMethod>\n' + body + "\n"


def header_text(s):
    """The column header of a stat, its lines joined by blanks as the tool prints it."""
    text = s["name"] + "\n" + METRIC_NAMES[s["metric"]]
    if s["region"]:
        text += "\nfor " + s["region"]
    if s["gate"]:
        text += "\ngated by " + s["gate"]
    if UNITS[s["metric"]]:
        text += "\n (" + UNITS[s["metric"]] + ") "
    return text.replace("\n", " ")


def run_values(dataset):
    """Events of a data set as columns, with the logarithmic partners."""
    values = np.asarray(dataset["values"], dtype=np.float32).astype(np.float64)
    columns = {name: values[:, i] for i, name in enumerate(NAMES)}
    for name in NAMES:
        x = columns[name]
        logs = np.where(x <= 1.0, 0.0, np.log10(np.maximum(x, 1.0)))
        columns[name.replace("-HLin", "-HLog")] = logs.astype(np.float32).astype(np.float64)
    return columns


def keyword_number(keywords, name, default):
    return float(keywords[name]) if name in keywords else default


def stat_value(s, columns, bits, gates, volume):
    """One stat of one run from its definition; expressions are left to expression_value."""
    count = len(columns["FSC-HLin"])
    in_gate = gates[s["gate"]] if s["gate"] else np.ones(count, dtype=bool)
    taken = in_gate & stat_members(columns, bits, s["region"], s["quad"])
    metric = s["metric"]
    if metric == COUNT:
        return int(taken.sum())
    if metric == PERCENT:
        if not s["region"] and not s["gate"]:
            return 100.0 if count else 0.0
        divisor = int(in_gate.sum())
        return taken.sum() * 100.0 / divisor if divisor else 0.0
    if metric == CONCENTRATION:
        return taken.sum() * 1000.0 / volume if volume > 0 else 0.0
    log = s["param"].endswith("-HLog")
    if metric == CV:
        x = columns[s["param"].replace("-HLog", "-HLin")][taken]
        mean = x.mean() if len(x) else 0.0
        if mean <= 0 or len(x) <= 1:
            return 0.0
        return math.sqrt(((x - mean) ** 2).sum() / (len(x) - 1)) / mean * 100.0
    x = columns[s["param"]][taken]
    if metric == MEAN:
        mean = x.mean() if len(x) else 0.0
        return 10.0 ** mean if log and mean != 0.0 else mean
    if metric == MEDIAN:
        median = float(np.sort(x)[len(x) // 2]) if len(x) else 0.0
        return 10.0 ** median if log else median
    raise AssertionError("no metric %d" % metric)


def expected_table(path):
    """Per run: the well, the sample ID and each stat's value or "---"."""
    with open(path, "rb") as handle:
        datasets = fcs_reader.read_fcs(handle.read(), True)["datasets"]
    rows = []
    for run, dataset in zip(RUNS, datasets):
        keywords = {k.upper(): v for k, v in dataset["keywords"].items()}
        columns = run_values(dataset)
        bits = region_bits(columns)
        gates = {name: inside(bits) & np.ones(len(columns["FSC-HLin"]), dtype=bool)
                 for _, name, _, inside in GATES}
        volume = 1.0
        for name in ("ZRV$PUMPSAMPLESPEED", "ZRV$FLOWRATECAL", "$TIMESTEP", "ZRV$TOTALNUMREADINGS"):
            volume *= keyword_number(keywords, name, 0.0)
        values = {}
        for s in STATS:
            values[s["name"]] = "---" if s["metric"] == EXPRESSION else stat_value(s, columns, bits, gates, volume)
        fields = {"{DILUTION}": keyword_number(keywords, "ZRV$DILUTIONFACTOR", DEFAULT_DILUTION),
                  "{ORIGINAL VOLUME}": keyword_number(keywords, "ZRV$ORIGINALVOLUME", DEFAULT_ORIGINAL_VOLUME)}
        for name, text in keywords.items():
            if re.fullmatch(r"[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", text.strip()):
                fields["{KEYWORD:%s}" % name] = float(text)
        rows.append(dict(well=run["well"], sample=run["sample"], date=run["date"][1], values=values,
                         fields=fields))
    by_well = {row["well"]: row for row in rows}

    for row in rows:
        def variable(name, row=row):
            well, colon, field = name.partition(":")
            # A well name before the first colon names another run; the colon of {KEYWORD:...} does not.
            source, key = (by_well.get(well), field) if colon and "{" not in well else (row, name)
            if source is None:
                raise NoValue(name)
            for stat_name, value in source["values"].items():
                if stat_name.upper() == key:
                    if value == "---":
                        raise NoValue(name)
                    return float(value)
            if key in source["fields"]:
                return source["fields"][key]
            raise NoValue(name)

        for s in STATS:
            if s["metric"] != EXPRESSION or not s["expression"]:
                continue
            try:
                value = EXPRESSIONS[s["name"]](variable)
                row["values"][s["name"]] = "---" if value == ERROR else value
            except NoValue:
                row["values"][s["name"]] = "---"
    return rows


def run_tool(*arguments):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([TOOL] + list(arguments), capture_output=True, text=True, env=env, timeout=120)


def write_inputs(folder):
    method = os.path.join(folder, "method.zpk")
    with open(method, "w", encoding="utf-8") as handle:
        handle.write(document_text())
    fcs = os.path.join(folder, "runs.fcs")
    names = [s["name"] for s in STATS]
    for a in names:
        for b in names:
            assert a == b or not b.upper().startswith(a.upper()), (a, b)
    write_fcs(fcs, NAMES, [clean_events(run["seed"], run["events"]) for run in RUNS],
              per_run=[[("$WELLID", run["well"]), ("ZRV$SAMPLEID", run["sample"])] + run["keywords"] +
                       ([("$DATE", run["date"][0])] if run["date"][0] is not None else [])
                       for run in RUNS])
    return method, fcs


class DocumentTest(unittest.TestCase):
    def test_the_method_document_parses(self):
        with tempfile.TemporaryDirectory() as folder:
            method, _ = write_inputs(folder)
            root = ET.parse(method).getroot()
        self.assertEqual(root.tag, "ZarvoQuorlaMethod")
        manager = root.find("analysisMethod/gateManager")
        self.assertEqual([g.get("gateName") for g in manager.findall("gate")], [g[1] for g in GATES])
        self.assertEqual(len(manager.findall("regionManager/region")), len(REGIONS))
        self.assertEqual(len(root.findall("analysisMethod/statTemplate/stat")), len(STATS))

    def test_every_region_and_gate_of_a_stat_selects_events(self):
        with tempfile.TemporaryDirectory() as folder:
            _, fcs = write_inputs(folder)
            with open(fcs, "rb") as handle:
                datasets = fcs_reader.read_fcs(handle.read(), True)["datasets"]
        self.assertEqual(len(datasets), len(RUNS))
        for s in STATS:
            if s["metric"] == EXPRESSION or not (s["region"] or s["gate"]) or s["gate"] == "G7":
                continue
            counts = []
            for dataset in datasets:
                columns = run_values(dataset)
                bits = region_bits(columns)
                gates = {name: inside(bits) for _, name, _, inside in GATES}
                taken = stat_value(dict(s, metric=COUNT), columns, bits, gates, 0.0)
                counts.append((taken, len(columns["FSC-HLin"])))
            self.assertTrue(any(0 < taken < total for taken, total in counts), (s["name"], counts))


@unittest.skipUnless(TOOL, "QUORLA_STATS names the program")
class StatsToolTest(unittest.TestCase):
    def test_every_cell_agrees_with_the_independent_values(self):
        with tempfile.TemporaryDirectory() as folder:
            method, fcs = write_inputs(folder)
            out = run_tool(method, fcs)
            # Cells whose run lacks what they read are named, and the tool says so by its status.
            self.assertEqual(out.returncode, 3, out.stderr)
            named = {line for line in out.stderr.splitlines() if line.startswith("no value: ")}
            self.assertEqual(named, {"no value: %s NoWell: statistic H12:Total" % r["well"] for r in RUNS}
                             | {"no value: C12 KwOwn: keyword TREATMENT"})
            want = expected_table(fcs)
        lines = out.stdout.splitlines()
        header = lines[0].split("\t")
        self.assertEqual(header[:4], [" Well ", " Sample ID ", " Date ", " Run Stats "])
        self.assertEqual(header[4:], [header_text(s) for s in STATS])
        self.assertEqual(len(lines) - 1, len(RUNS))
        mismatches = []
        for line, row in zip(lines[1:], want):
            cells = line.split("\t")
            self.assertEqual(len(cells), 4 + len(STATS), line)
            self.assertEqual(cells[0], row["well"])
            self.assertEqual(cells[1], row["sample"])
            self.assertEqual(cells[2], row["date"])
            for s, got in zip(STATS, cells[4:]):
                value = row["values"][s["name"]]
                label = "%s %s: tool %s, expected %r" % (row["well"], s["name"], got, value)
                if value == "---" or got == "---":
                    if got != value:
                        mismatches.append(label)
                elif s["metric"] == COUNT:
                    if got != str(value):
                        mismatches.append(label)
                elif not abs(float(got) - value) <= 1e-9 * max(abs(value), 1e-300):
                    mismatches.append(label)
        self.assertEqual(mismatches, [])

    def test_usage_and_unreadable_inputs(self):
        with tempfile.TemporaryDirectory() as folder:
            method, fcs = write_inputs(folder)
            self.assertEqual(run_tool().returncode, 2)
            self.assertEqual(run_tool(method).returncode, 2)
            missing = os.path.join(folder, "missing.zpk")
            broken = os.path.join(folder, "broken.zpk")
            with open(broken, "w", encoding="utf-8") as handle:
                handle.write(document_text()[:-40])
            older = os.path.join(folder, "older.zpk")
            with open(older, "w", encoding="utf-8") as handle:
                handle.write(document_text().replace('version="2.0"', 'version="1.0"'))
            # The boxes the program would show are answered and their texts reported.
            cases = (((missing, fcs), "Cannot read Method file"), ((fcs, fcs), "Cannot open Method file"),
                     ((broken, fcs), "Parse error at line"),
                     ((older, fcs), "is not a Zarovo Quorla Document version 2.0"),
                     ((method, os.path.join(folder, "missing.fcs")), "cannot open the file"))
            for arguments, reason in cases:
                out = run_tool(*arguments)
                self.assertEqual(out.returncode, 1, arguments)
                self.assertIn(reason, out.stderr)
                self.assertEqual(out.stdout, "")


if __name__ == "__main__":
    unittest.main()
