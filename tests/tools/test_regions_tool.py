"""quorla_regions eval against closed forms of the region shapes, on events read back with fcs_reader.py.

Each region is tested in data units by its own formula: the local point of an event is R(-angle) applied to
((x - x0) / xRange, (y - y0) / yRange). Events whose answer changes within a small step of any boundary are
left out of the file, so the tool's 32-bit arithmetic and this double arithmetic must agree exactly.
"""
import math
import os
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

TOOL = os.environ.get("QUORLA_REGIONS")
SQUARE = [(-0.1, -0.1), (0.1, -0.1), (0.1, 0.1), (-0.1, 0.1)]
BOW_TIE = [(0, 0), (1, 1), (1, 0), (0, 1)]


def local(x, y, x0, y0, sx, sy, angle):
    u, v = (x - x0) / sx, (y - y0) / sy
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return c * u + s * v, -s * u + c * v


def even_odd(points, u, v):
    inside = np.zeros(np.shape(u), dtype=bool)
    n = len(points)
    for i in range(n):
        (xi, yi), (xj, yj) = points[i], points[i - 1]
        crosses = (yi > v) != (yj > v)
        with np.errstate(divide="ignore", invalid="ignore"):
            at = (xj - xi) * (v - yi) / (yj - yi) + xi
        inside ^= crosses & (u < at)
    return inside


# name, region element attributes, membership in data units of (x, y, t)
def rect(x0, y0, sx, sy, angle):
    def inside(x, y, t):
        u, v = local(x, y, x0, y0, sx, sy, angle)
        return (-0.125 <= u) & (u <= 0.125) & (0 <= v) & (v <= 0.5)
    return inside


def ellipse(x0, y0, sx, sy, a, b):
    def inside(x, y, t):
        u, v = local(x, y, x0, y0, sx, sy, 0)
        return u * u / (a * a) + v * v / (b * b) <= 1
    return inside


def polygon(points, x0, y0, s, zoom, angle):
    def inside(x, y, t):
        u, v = local(x, y, x0, y0, s * zoom, s * zoom, angle)
        return even_odd(points, u, v)
    return inside


def quadrant(angle):
    def quarter(x, y):
        _, vx = local(x, y, 500, 500, 1000, 1000, angle)
        _, vy = local(x, y, 500, 500, 1000, 1000, 90)
        upper, right = vx >= 0, vy <= 0
        return {"UL": upper & ~right, "UR": upper & right, "LL": ~upper & ~right, "LR": ~upper & right}
    return quarter


def histogram(v):
    return (100 <= v) & (v < 200)


def seconds_between(t, left, right):
    """[left, right) on "TIME" stored in steps of $TIMESTEP, scaled as the program does, in float."""
    seconds = t.astype(np.float32) * np.float32(TIME_STEP)
    return (np.float32(left) <= seconds) & (seconds < np.float32(right))


TIME_STEP = 0.01


def points_text(points):
    return ",".join("%r,%r" % p for p in points)


REGIONS = [
    ("R1", dict(type="rectangle", xMax="1000", yMax="200", x0="500", y0="0", rotation="0"),
     rect(500, 0, 1000, 200, 0)),
    ("R2", dict(type="rectangle", xMax="1000", yMax="200", x0="500", y0="0", rotation="90"),
     rect(500, 0, 1000, 200, 90)),
    ("R3", dict(type="elliptic", xMax="1000", yMax="100", x0="500", y0="50", a="0.1", b="0.2", rotation="0"),
     ellipse(500, 50, 1000, 100, 0.1, 0.2)),
    ("R4", dict(type="histogram", left="200", right="100"), lambda x, y, t: histogram(x)),
    ("R9", dict(type="histogram", xsPar="TIME", left="10", right="20"), lambda x, y, t: seconds_between(t, 10, 20)),
    ("R5", dict(type="polygon", xMax="1000", yMax="1000", x0="500", y0="500", zoom="1", rotation="0",
                polyPoints=points_text(SQUARE)), polygon(SQUARE, 500, 500, 1000, 1, 0)),
    ("R6", dict(type="polygon", xMax="1000", yMax="1000", x0="500", y0="500", zoom="2", rotation="0",
                polyPoints=points_text(SQUARE)), polygon(SQUARE, 500, 500, 1000, 2, 0)),
    ("R7", dict(type="polygon", xMax="1000", yMax="1000", x0="500", y0="500", zoom="1", rotation="45",
                polyPoints=points_text(SQUARE)), polygon(SQUARE, 500, 500, 1000, 1, 45)),
    ("R8", dict(type="polygon", xMax="1000", yMax="1000", polyPoints=points_text(BOW_TIE)),
     polygon(BOW_TIE, 0, 0, 1000, 1, 0)),
    ("Q1", dict(type="QuadStat", xMax="1000", yMax="1000", centerX="0.5", centerY="0.5", xAngle="0",
                yAngle="90", quadSelector="UR,LL"), None),
    ("Q2", dict(type="QuadStat", xMax="1000", yMax="1000", centerX="0.5", centerY="0.5", xAngle="30",
                yAngle="90", quadSelector="LR"), None),
]
QUADRANTS = {"Q1": (quadrant(0), ("UR", "LL")), "Q2": (quadrant(30), ("LR",))}


def members(name, x, y, t):
    for region, _, inside in REGIONS:
        if region == name and inside is not None:
            return inside(x, y, t)
    quarter, chosen = QUADRANTS[name]
    parts = quarter(x, y)
    return {code: parts[code] for code in parts}, np.logical_or.reduce([parts[c] for c in chosen])


def region_document(path):
    root = ET.Element("ZarvoPlenwickRegionManager", version="1.0", appName="ZarvoPlenwick", appVersion="0.5d6")
    manager = ET.SubElement(root, "regionManager", {"class": "TRegionManager", "objectName": ""})
    for index, (name, attributes, _) in enumerate(REGIONS):
        element = dict(regionName=name, regionIndex=str(index), xsPar="X", ysPar="Y")
        element.update(attributes)
        ET.SubElement(manager, "region", element)
    ET.ElementTree(root).write(path)


def clean_events(seed, count):
    """Events none of whose answers change within a step of 0.05 in any direction."""
    rng = np.random.default_rng(seed)
    x = rng.uniform(0, 1000, count).astype(np.float32).astype(np.float64)
    y = rng.uniform(0, 1000, count).astype(np.float32).astype(np.float64)
    t = rng.uniform(0, 5000, count).astype(np.float32).astype(np.float64)
    keep = np.ones(count, dtype=bool)
    for dx, dy, dt in ((0.05, 0, 0), (-0.05, 0, 0), (0, 0.05, 0), (0, -0.05, 0), (0, 0, 0.5), (0, 0, -0.5)):
        for name, _, _ in REGIONS:
            here, there = members(name, x, y, t), members(name, x + dx, y + dy, t + dt)
            if isinstance(here, tuple):
                for code in here[0]:
                    keep &= here[0][code] == there[0][code]
            else:
                keep &= here == there
    return np.column_stack([x[keep], y[keep], t[keep]])


def run_tool(*arguments):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([TOOL] + list(arguments), capture_output=True, text=True, env=env, timeout=120)
    if out.returncode != 0:
        raise AssertionError(out.stderr)
    rows = []
    for line in out.stdout.splitlines():
        rows.append({k: int(v) for k, v in (word.split("=", 1) for word in line.split()[2:])})
    return rows


@unittest.skipUnless(TOOL, "QUORLA_REGIONS names the program")
class RegionsToolTest(unittest.TestCase):
    def test_counts_agree_with_the_closed_forms(self):
        with tempfile.TemporaryDirectory() as folder:
            regions = os.path.join(folder, "regions.xml")
            region_document(regions)
            ET.parse(regions)
            fcs = os.path.join(folder, "events.fcs")
            write_fcs(fcs, ["X", "Y", "TIME"], [clean_events(1, 20000), clean_events(2, 5000)],
                      [("$TIMESTEP", repr(TIME_STEP))])
            rows = run_tool("eval", regions, fcs)
            with open(fcs, "rb") as handle:
                datasets = fcs_reader.read_fcs(handle.read(), True)["datasets"]
        self.assertEqual(len(rows), 2)
        for dataset, row in zip(datasets, rows):
            values = np.asarray(dataset["values"], dtype=np.float32).astype(np.float64)
            x, y, t = values[:, 0], values[:, 1], values[:, 2]
            self.assertEqual(row["total"], len(x))
            for name, _, _ in REGIONS:
                answer = members(name, x, y, t)
                if isinstance(answer, tuple):
                    quarters, selected = answer
                    self.assertEqual(row[name], int(selected.sum()), name)
                    for code, inside in quarters.items():
                        self.assertEqual(row["%s.%s" % (name, code)], int(inside.sum()), name + code)
                    self.assertEqual(sum(row["%s.%s" % (name, c)] for c in quarters), len(x))
                else:
                    self.assertGreater(int(answer.sum()), 0, name)
                    self.assertEqual(row[name], int(answer.sum()), name)


if __name__ == "__main__":
    unittest.main()
