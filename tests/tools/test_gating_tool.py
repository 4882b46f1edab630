#!/usr/bin/env python3
"""Checks the gating script tool against an independent computation on the same events.

The test writes an FCS 3.0 data set of random events, reads it back with the independent reader
(fcs_reader.py), runs the tool with a script of every region kind and of gates with AND, OR and NOT, and
recomputes every count, percentage, mean, median and CV here from the region rules themselves. Events
that lie so close to a boundary that single-precision rounding could decide their side are not
generated, so the counts must agree exactly.

The tool is named by the environment variable ZARVO_GATING_TOOL; without it the tests are skipped.
Python standard library only.
"""

import math
import os
import random
import statistics
import struct
import subprocess
import tempfile
import unittest
from fractions import Fraction

import fcs_reader

TOOL = os.environ.get("ZARVO_GATING_TOOL")
PI32 = struct.unpack("<f", struct.pack("<f", 3.1415927))[0]
MARGIN = 1e-3
PARAMETERS = ["FSC", "SSC", "FL1", "FL2", "LABEL"]
COLUMN = {name: i for i, name in enumerate(PARAMETERS)}


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def radians32(degrees):
    return f32(f32(PI32 * f32(degrees)) / f32(180.0))


# ---- the FCS data set --------------------------------------------------------------------------------


def write_fcs(path, rows):
    """One FCS 3.0 data set of little-endian floats, full scale 4095 (display units equal event units)."""
    data = b"".join(struct.pack("<%df" % len(row), *row) for row in rows)
    pairs = [("$BYTEORD", "1,2,3,4"), ("$DATATYPE", "F"), ("$MODE", "L"), ("$NEXTDATA", "0"),
             ("$PAR", str(len(PARAMETERS))), ("$TOT", str(len(rows)))]
    for n, name in enumerate(PARAMETERS, 1):
        pairs += [("$P%dN" % n, name), ("$P%dS" % n, name.lower()), ("$P%dB" % n, "32"),
                  ("$P%dE" % n, "0,0"), ("$P%dR" % n, "4095")]
    text = "/" + "".join("%s/%s/" % pair for pair in pairs)
    offsets = "$BEGINDATA/%010d/$ENDDATA/%010d/"
    text_end = 58 + len(text) + len(offsets % (0, 0)) - 1
    data_begin = text_end + 1
    data_end = data_begin + len(data) - 1
    text += offsets % (data_begin, data_end)
    header = "FCS3.0    %8d%8d%8d%8d%8d%8d" % (58, text_end, data_begin, data_end, 0, 0)
    with open(path, "wb") as handle:
        handle.write(header.encode("ascii") + text.encode("latin-1") + data)


# ---- the regions, rule by rule --------------------------------------------------------------------------


class Rect:
    def __init__(self, plot, x1, y1, x2, y2):
        self.plot = plot
        x1, y1, x2, y2 = map(f32, (x1, y1, x2, y2))
        self.xmin, self.xmax = min(x1, x2), max(x1, x2)
        self.ymin, self.ymax = min(y1, y2), max(y1, y2)

    def inside(self, x, y):
        return self.xmin <= x <= self.xmax and self.ymin <= y <= self.ymax

    def doubtful(self, x, y):
        return min(abs(x - self.xmin), abs(x - self.xmax), abs(y - self.ymin), abs(y - self.ymax)) < MARGIN


def round_axis(value):
    low = math.floor(value)
    return low if value - low <= 0.5 else low + 1


class Ellipse:
    def __init__(self, plot, cx, cy, a, b, degrees):
        self.plot = plot
        self.cx, self.cy = f32(cx), f32(cy)
        self.a2, self.b2 = f32(f32(a) * f32(a)), f32(f32(b) * f32(b))
        angle = radians32(degrees)
        self.c, self.s = f32(math.cos(angle)), f32(math.sin(angle))

    def axes(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return dx * self.c + dy * self.s, dy * self.c - dx * self.s

    def inside(self, x, y):
        u, v = self.axes(x, y)
        U, V = round_axis(u), round_axis(v)
        return Fraction(U * U) / Fraction(self.a2) + Fraction(V * V) / Fraction(self.b2) <= 1

    def doubtful(self, x, y):
        return any(abs(w - math.floor(w) - 0.5) < MARGIN for w in self.axes(x, y))


class Octagon:
    def __init__(self, plot, points):
        self.plot = plot
        self.vx = [f32(v) for v in points[0::2]]
        self.vy = [f32(v) for v in points[1::2]]

    def edges(self):
        for i in range(8):
            j = (i + 7) % 8
            yield self.vx[i], self.vy[i], self.vx[j], self.vy[j]

    def inside(self, px, py):
        count = 0
        for xi, yi, xj, yj in self.edges():
            if not (min(yi, yj) < py <= max(yi, yj)) or max(xi, xj) < px:
                continue
            xc = xi if xi == xj else f32(xi + (xj - xi) * (py - yi) / (yj - yi))
            if xc < px:
                continue
            count += 1 if yj > yi else -1
        return count != 0

    def doubtful(self, px, py):
        for xi, yi, xj, yj in self.edges():
            if abs(py - yi) < MARGIN or abs(py - yj) < MARGIN:
                return True
            if min(yi, yj) < py < max(yi, yj):
                xc = xi + (xj - xi) * (py - yi) / (yj - yi)
                if abs(xc - px) < MARGIN:
                    return True
        return False


class Line:
    def __init__(self, plot, intercept, degrees):
        self.plot = plot
        self.intercept = f32(intercept)
        self.degrees = f32(degrees)
        self.t = f32(math.tan(radians32(degrees)))

    def inside(self, x, y):
        if self.degrees == 0:
            return x > self.intercept
        return x >= f32(f32(self.t * y) + self.intercept)

    def doubtful(self, x, y):
        return abs(x - (self.t * y + self.intercept)) < MARGIN


class Interval:
    def __init__(self, plot, lower, upper):
        self.plot = plot
        self.lower, self.upper = f32(lower), f32(upper)

    def inside(self, x, _y=None):
        return self.lower <= x <= self.upper

    def doubtful(self, x, _y=None):
        return min(abs(x - self.lower), abs(x - self.upper)) < MARGIN


class Quadrants:
    """Unrotated arms: the vertical arm holds X > x, the horizontal one Y > y."""

    def __init__(self, plot, x, y):
        self.plot = plot
        self.x, self.y = f32(x), f32(y)

    def quadrant(self, x, y):
        return (1 if x > self.x else 0) + (2 if y > self.y else 0)

    def doubtful(self, x, y):
        return min(abs(x - self.x), abs(y - self.y)) < MARGIN


class Cluster:
    def __init__(self, plot, number):
        self.plot = plot
        self.number = number

    def inside_label(self, label):
        return int(round(label)) == self.number


SCRIPT = """
# every region kind, and gates with AND, OR and NOT
dot 1 FSC SSC
rect 1 Live 200.5 150.25 560 800
ellipse 1 Blob 500 400 180 90 30
octagon 1 Oct 300 600  500 600  600 500  600 300  500 200  300 200  200 300  200 500
line 1 Tilt 450.5 20
histogram 2 FL1
marker 2 Bright 300 650.5
dot 3 FL1 FL2
quadrant 3 Cross 400 380 0 0
cluster 3 Clu 2 LABEL
gate Both Live AND Blob
gate Either Oct OR Bright
gate NotTilt NOT Tilt
gate Mix (Live OR Clu) AND NOT Bright
plotgate 2 Both
plotgate 3 Mix
"""

PLOTS = {1: ("FSC", "SSC"), 2: ("FL1", None), 3: ("FL1", "FL2")}
GATE_OF_PLOT = {2: "Both", 3: "Mix"}
REGIONS = {
    "Live": Rect(1, 200.5, 150.25, 560, 800),
    "Blob": Ellipse(1, 500, 400, 180, 90, 30),
    "Oct": Octagon(1, [300, 600, 500, 600, 600, 500, 600, 300, 500, 200, 300, 200, 200, 300, 200, 500]),
    "Tilt": Line(1, 450.5, 20),
    "Bright": Interval(2, 300, 650.5),
    "Clu": Cluster(3, 2),
}
CROSS = Quadrants(3, 400, 380)
GATES = {
    "Both": lambda m: m["Live"] and m["Blob"],
    "Either": lambda m: m["Oct"] or m["Bright"],
    "NotTilt": lambda m: not m["Tilt"],
    "Mix": lambda m: (m["Live"] or m["Clu"]) and not m["Bright"],
}


def axes_of(plot, row):
    x_name, y_name = PLOTS[plot]
    return row[COLUMN[x_name]], (row[COLUMN[y_name]] if y_name else None)


def membership(row):
    result = {}
    for name, region in REGIONS.items():
        if isinstance(region, Cluster):
            result[name] = region.inside_label(row[COLUMN["LABEL"]])
        else:
            result[name] = region.inside(*axes_of(region.plot, row))
    return result


def doubtful(row):
    for region in list(REGIONS.values()) + [CROSS]:
        if not isinstance(region, Cluster) and region.doubtful(*axes_of(region.plot, row)):
            return True
    return False


def make_rows(count, seed):
    rng = random.Random(seed)
    centres = [(450, 420, 250, 300), (650, 650, 600, 500), (250, 250, 450, 350), (520, 380, 800, 200)]
    rows = []
    while len(rows) < count:
        label = rng.randrange(4)
        fsc, ssc, fl1, fl2 = centres[label]
        row = [f32(rng.gauss(fsc, 120)), f32(rng.gauss(ssc, 120)), f32(rng.gauss(fl1, 150)),
               f32(rng.gauss(fl2, 140)), float(label)]
        if not doubtful(row):
            rows.append(row)
    return rows


# ---- the statistics -----------------------------------------------------------------------------------


def axis_stats(values):
    """Mean, median (the average of the two middle values for an even count) and CV in percent."""
    if not values:
        return 0.0, 0.0, 0.0
    mean = math.fsum(values) / len(values)
    median = statistics.median(values)
    cv = 0.0
    if len(values) >= 2 and mean != 0:
        cv = statistics.stdev(values) / mean * 100.0
    return mean, median, cv


def record(members, total, gated, x_index, y_index, rows, with_gate):
    xs = [rows[e][x_index] for e in members]
    ys = [rows[e][y_index] for e in members] if y_index is not None else []
    xmean, xmedian, xcv = axis_stats(xs)
    ymean, ymedian, ycv = axis_stats(ys)
    count = len(members)
    return {"count": count, "total": 100.0 * count / total if total else 0.0,
            "gated": (100.0 * count / gated if gated else 0.0) if with_gate else 0.0,
            "xmean": xmean, "ymean": ymean, "xmedian": xmedian, "ymedian": ymedian, "xcv": xcv, "ycv": ycv}


def expected_results(rows):
    n = len(rows)
    members = [membership(row) for row in rows]
    passes = {name: [rule(m) for m in members] for name, rule in GATES.items()}
    results = {("events",): {"count": n}}
    for name in REGIONS:
        results[("region", name)] = {"count": sum(m[name] for m in members)}
    for name in GATES:
        count = sum(passes[name])
        results[("gate", name)] = {"count": count, "total": 100.0 * count / n}
    for plot, (x_name, y_name) in PLOTS.items():
        gate = GATE_OF_PLOT.get(plot)
        in_plot = [e for e in range(n) if gate is None or passes[gate][e]]
        x_index = COLUMN[x_name]
        y_index = COLUMN[y_name] if y_name else None
        whole = record(in_plot, n, len(in_plot), x_index, y_index, rows, gate is not None)
        if gate is None:
            whole["total"] = 100.0
        else:
            whole["gated"] = 100.0
        results[("plot", plot)] = whole
        for name, region in REGIONS.items():
            if region.plot == plot:
                inside = [e for e in in_plot if members[e][name]]
                results[("marker", plot, name)] = record(inside, n, len(in_plot), x_index, y_index, rows,
                                                         gate is not None)
        if CROSS.plot == plot:
            for q in range(4):
                inside = [e for e in in_plot if CROSS.quadrant(*axes_of(plot, rows[e])) == q]
                results[("quadrant", plot, "Cross", q)] = record(inside, n, len(in_plot), x_index, y_index, rows,
                                                                 gate is not None)
    return results


def parse_output(text):
    """The tool's lines as {key: {field: number}}."""
    results = {}
    for line in text.splitlines():
        words = line.split()
        fields = {}
        while words and "=" in words[-1]:
            key, value = words.pop().split("=", 1)
            fields[key] = float(value)
        kind = words[0]
        if kind == "events":
            results[("events",)] = {"count": float(words[1])}
        elif kind == "region":
            results[("region", words[2])] = fields
        elif kind == "gate":
            results[("gate", words[1])] = fields
        elif kind == "plot":
            results[("plot", int(words[1]))] = fields
        elif kind == "marker":
            results[("marker", int(words[1]), words[2])] = fields
        elif kind == "quadrant":
            results[("quadrant", int(words[1]), words[2], int(words[3]))] = fields
        else:
            raise AssertionError("unexpected line %r" % line)
    return results


@unittest.skipUnless(TOOL, "ZARVO_GATING_TOOL names no tool")
class GatingToolTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.fcs = os.path.join(self.directory.name, "events.fcs")
        self.script = os.path.join(self.directory.name, "analysis.txt")

    def tearDown(self):
        self.directory.cleanup()

    def run_tool(self, script_text):
        with open(self.script, "w") as handle:
            handle.write(script_text)
        return subprocess.run([TOOL, self.fcs, self.script], capture_output=True, text=True, timeout=60)

    def events_as_the_reader_sees_them(self, rows):
        write_fcs(self.fcs, rows)
        with open(self.fcs, "rb") as handle:
            result = fcs_reader.read_fcs(handle.read(), with_values=True)
        self.assertTrue(result["valid"], result["errors"])
        dataset = result["datasets"][0]
        self.assertTrue(dataset["data_length_ok"])
        return dataset["values"]

    def test_statistics_agree_with_an_independent_computation(self):
        rows = self.events_as_the_reader_sees_them(make_rows(6000, 20240612))
        run = self.run_tool(SCRIPT)
        self.assertEqual(run.returncode, 0, run.stderr)
        tool = parse_output(run.stdout)
        expected = expected_results(rows)
        self.assertEqual(sorted(tool), sorted(expected))
        for key, wanted in expected.items():
            got = tool[key]
            for field, value in wanted.items():
                with self.subTest(key=key, field=field):
                    if field == "count":
                        self.assertEqual(got[field], value)
                    else:
                        # The tool reports single-precision results.
                        tolerance = 1e-5 if field.endswith("cv") else 2e-6
                        self.assertLessEqual(abs(got[field] - value), tolerance * max(1.0, abs(value)))
        # Every region and gate selects a share of the events, so nothing passes by being empty.
        for key, wanted in expected.items():
            if key[0] in ("region", "gate"):
                self.assertGreater(wanted["count"], 100, key)
                self.assertLess(wanted["count"], len(rows) - 100, key)

    def test_medians_of_an_even_count_average_the_middle_values(self):
        rows = [[f32(100.0 + i), 50.0, 10.0 * i, 1.0, 0.0] for i in range(4)]
        self.events_as_the_reader_sees_them(rows)
        run = self.run_tool("histogram 1 FL1\nmarker 1 All 0 100\n")
        self.assertEqual(run.returncode, 0, run.stderr)
        tool = parse_output(run.stdout)
        self.assertEqual(tool[("marker", 1, "All")]["xmedian"], 15.0)
        self.assertEqual(tool[("marker", 1, "All")]["count"], 4)

    def test_unusable_scripts_and_files_are_reported(self):
        write_fcs(self.fcs, make_rows(10, 1))
        for script, message in (("circle 1 A 1 2 3\n", "unknown statement"),
                                ("dot 9 FSC SSC\n", "plots are numbered 1 to 8"),
                                ("dot 1 FSC\n", "dot takes"),
                                ("dot 1 FSC SSC\nrect 1 A 1 x 3 4\n", "is not a number"),
                                ("dot 1 FSC XYZ\n", "unknown parameter"),
                                ("histogram 1 FL1\nrect 1 A 1 2 3 4\n", "is not a dot plot"),
                                ("dot 1 FSC SSC\nrect 1 R5 1 2 3 4\n", "refused"),
                                ("dot 1 FSC SSC\nline 1 L 10 85\n", "refused"),
                                ("gate G R0 AND\n", "refused"),
                                ("plotgate 1 Nothing\n", "no gate"),
                                ("dataset 2\n", "has 1 data sets")):
            with self.subTest(script=script):
                run = self.run_tool(script)
                self.assertEqual(run.returncode, 1)
                self.assertIn(message, run.stderr)
        with open(self.fcs, "wb") as handle:
            handle.write(b"FCS3.0    " + b"x" * 100)
        run = self.run_tool("dot 1 FSC SSC\n")
        self.assertEqual(run.returncode, 1)


# Other programs' FCS files beside the project (never copied into it): each one the tool cannot use is
# refused with what is wrong with it; the one it can read is gated.
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "fixtures", "fcs")
REFUSED_FIXTURES = {
    "3FITC_4PE_004.fcs": "the events cannot be read (10): FCS2.0 data set",
    "data1.fcs": "the events cannot be read (10): FCS2.0 data set",
    "fortessa_3_0.fcs": "the events cannot be read (10): big-endian data",
    "variable_int_example.fcs": "the events cannot be read (10): integer data",
    "miltenyi_3_1_duplicate_names.fcs": "the events cannot be read (10): DATA size does not match $TOT x $PAR",
    "corrupted.fcs": "HEADER cut short (10 bytes)",
    "data_start_offset_discrepancy_example.fcs": "disagree with the TEXT",
    "data_stop_offset_discrepancy_example.fcs": "disagree with the TEXT",
}


@unittest.skipUnless(TOOL, "ZARVO_GATING_TOOL names no tool")
@unittest.skipUnless(os.path.isdir(FIXTURES), "no fixtures of other programs at %s: skipped" % FIXTURES)
class OtherProgramsFilesTest(unittest.TestCase):
    def run_tool(self, name, script_text):
        with tempfile.TemporaryDirectory() as directory:
            script = os.path.join(directory, "analysis.txt")
            with open(script, "w") as handle:
                handle.write(script_text)
            return subprocess.run([TOOL, os.path.join(FIXTURES, name), script], capture_output=True, text=True,
                                  timeout=60)

    def test_each_refused_file_says_why(self):
        for name, reason in REFUSED_FIXTURES.items():
            with self.subTest(name=name):
                run = self.run_tool(name, "dot 1 FSC-A SSC-A\n")
                self.assertEqual(run.returncode, 1, run.stdout)
                lines = run.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, run.stderr)
                self.assertTrue(lines[0].startswith(os.path.join(FIXTURES, name) + ": "), lines[0])
                self.assertIn(reason, lines[0])

    def test_a_readable_file_is_gated_with_every_event(self):
        with open(os.path.join(FIXTURES, "G11.fcs"), "rb") as handle:
            dataset = fcs_reader.read_fcs(handle.read())["datasets"][0]
        run = self.run_tool("G11.fcs", "dot 1 FSC-A SSC-A\n")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("events %d" % dataset["tot"], run.stdout.splitlines())


if __name__ == "__main__":
    unittest.main()
