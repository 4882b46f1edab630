"""The file tools run where there is no display, and name what a file lacks instead of printing zeros.

Each tool runs with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset on a small FCS file of two runs written
here; a parameter a run does not have (asked for, or named by a region or a stat) fails with exit status 1
and the name on standard error.
"""
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fcs_float_writer import write_fcs  # noqa: E402

TOOLS = {name: os.environ.get(variable) for name, variable in (
    ("metrics", "QUORLA_METRICS"), ("regions", "QUORLA_REGIONS"), ("stats", "QUORLA_STATS"),
    ("layout", "QUORLA_LAYOUT"))}
NAMES = ["FSC-HLin", "SSC-HLin", "GRN-B-HLin"]


def headless_env():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(TZ="UTC", LC_ALL="C")
    return env


def region_document(path, x, y):
    root = ET.Element("ZarvoPlenwickRegionManager", version="1.0", appName="ZarvoPlenwick", appVersion="0.5d6")
    manager = ET.SubElement(root, "regionManager", {"class": "TRegionManager", "objectName": ""})
    ET.SubElement(manager, "region", dict(regionName="R1", regionIndex="0", xsPar=x, ysPar=y, type="rectangle",
                                          xMax="1000", yMax="1000", x0="500", y0="200", rotation="0"))
    ET.ElementTree(root).write(path)


def method_document(path, required="", region_y="SSC-HLin", stat_param="GRN-B-HLin"):
    """One rectangle region, a count in it and a mean of a parameter."""
    root = ET.Element("ZarvoQuorlaMethod", version="2.0")
    method = ET.SubElement(root, "analysisMethod", {
        "class": "TAnalysisMethod", "objectName": "", "analysisName": "Headless", "metric": "kNone",
        "meanParamString": "", "logDisplay": "false", "requiredParams": required, "statGate": "",
        "controlGate": ""})
    gates = ET.SubElement(method, "gateManager", {"class": "TGateManager", "objectName": ""})
    regions = ET.SubElement(gates, "regionManager", {"class": "TRegionManager", "objectName": "regionManager"})
    ET.SubElement(regions, "region", dict(regionName="R1", regionIndex="0", xsPar="FSC-HLin", ysPar=region_y,
                                          type="rectangle", xMax="1000", yMax="1000", x0="500", y0="200",
                                          rotation="0"))
    template = ET.SubElement(method, "statTemplate")
    ET.SubElement(template, "showStat", {"showItem.%d" % i: "1" for i in range(9)})
    ET.SubElement(template, "visualItem", visualOrder=",".join(str(i) for i in range(9)))
    for name, metric, param in (("CntR1", "1", ""), ("MeanGrn", "2", stat_param)):
        ET.SubElement(template, "stat", {"index": "0", "statName": name, "metric": metric, "units": "",
                                         "quadRegion": "0", "paramStr": param, "expression": "",
                                         "regionName": "R1"})
    with open(path, "w", encoding="utf-8") as handle:
        handle.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE ZarvoQuorlaMethod>\n')
        handle.write(ET.tostring(root, encoding="unicode") + "\n")


@unittest.skipUnless(all(TOOLS.values()), "QUORLA_METRICS, QUORLA_REGIONS, QUORLA_STATS and QUORLA_LAYOUT name the tools")
class HeadlessToolsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        rng = np.random.default_rng(3)
        write_fcs(cls.path("runs.fcs"), NAMES, [rng.uniform(0, 1000, (n, len(NAMES))) for n in (300, 200)])
        region_document(cls.path("regions.xml"), "FSC-HLin", "SSC-HLin")
        region_document(cls.path("regions-nope.xml"), "FSC-HLin", "NOPE")
        method_document(cls.path("method.zpk"))
        method_document(cls.path("method-required.zpk"), required="FSC-HLin;NOPE")
        method_document(cls.path("method-region.zpk"), region_y="NOPE")
        method_document(cls.path("method-stat.zpk"), stat_param="NOPE")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder.name, name)

    def run_tool(self, tool, *arguments):
        return subprocess.run([TOOLS[tool]] + [self.path(a) if a.endswith((".fcs", ".xml", ".zpk")) else a
                                               for a in arguments],
                              capture_output=True, text=True, env=headless_env(), timeout=120)

    def test_each_tool_runs_without_a_display(self):
        # tool, arguments, a word every line of its output begins with
        cases = (("metrics", ("runs.fcs", "--param", "GRN-B-HLin", "--pool"), ("run", "pool")),
                 ("metrics", ("runs.fcs", "--param", "GRN-B-HLin", "--rect", "FSC-HLin,SSC-HLin,0,500,0,500"),
                  ("run",)),
                 ("regions", ("eval", "regions.xml", "runs.fcs"), ("run",)),
                 ("stats", ("method.zpk", "runs.fcs"), (" Well", "---")),
                 ("layout", ("2x2",), ("size", "Plot", "PlateTable", "QImage", "QTable", "QTextEdit")))
        for tool, arguments, starts in cases:
            with self.subTest(tool=tool, arguments=arguments):
                out = self.run_tool(tool, *arguments)
                self.assertEqual(out.returncode, 0, out.stderr)
                self.assertNotIn("display", out.stderr)
                lines = out.stdout.splitlines()
                self.assertGreaterEqual(len(lines), 2)
                for line in lines:
                    self.assertTrue(line.startswith(starts), line)

    def test_the_metrics_are_of_the_parameter_asked_for(self):
        out = self.run_tool("metrics", "runs.fcs", "--param", "GRN-B-HLin")
        self.assertEqual(out.returncode, 0, out.stderr)
        rows = [dict(w.split("=", 1) for w in line.split()[2:]) for line in out.stdout.splitlines()]
        self.assertEqual([row["source"] for row in rows], ["2", "2"])
        self.assertEqual([row["count"] for row in rows], ["300", "200"])
        self.assertTrue(all(float(row["mean"]) > 0 for row in rows))

    def test_a_parameter_the_file_lacks_is_named(self):
        # tool, arguments, the words of the message
        cases = (("metrics", ("runs.fcs", "--param", "NOPE"), ("NOPE", "GRN-B-HLin")),
                 ("metrics", ("runs.fcs", "--param", "FSC-A"), ("FSC-A",)),
                 ("metrics", ("runs.fcs", "--param", "GRN-B-HLin", "--rect", "FSC-HLin,NOPE,0,500,0,500"),
                  ("NOPE",)),
                 ("regions", ("eval", "regions-nope.xml", "runs.fcs"), ("NOPE", "region R1")),
                 ("stats", ("method-required.zpk", "runs.fcs"), ("NOPE", "requires")),
                 ("stats", ("method-region.zpk", "runs.fcs"), ("NOPE", "region R1")),
                 ("stats", ("method-stat.zpk", "runs.fcs"), ("NOPE", "stat MeanGrn")))
        for tool, arguments, words in cases:
            with self.subTest(tool=tool, arguments=arguments):
                out = self.run_tool(tool, *arguments)
                self.assertEqual(out.returncode, 1, out.stderr)
                self.assertEqual(out.stdout, "")
                for word in words:
                    self.assertIn(word, out.stderr)

    def test_a_rectangle_limit_that_is_no_number_is_refused(self):
        out = self.run_tool("metrics", "runs.fcs", "--param", "GRN-B-HLin", "--rect", "FSC-HLin,SSC-HLin,0,5x0,0,500")
        self.assertEqual(out.returncode, 2)
        self.assertIn("5x0", out.stderr)
        self.assertEqual(out.stdout, "")


if __name__ == "__main__":
    unittest.main()
