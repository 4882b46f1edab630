#!/usr/bin/env python3
"""plot_dump_check finds a dump that does not follow from the events: a dot too many, a bin off by one, the
full-scale value counted, the wrong bin width."""

import copy
import math
import unittest

import plot_dump_check


def dataset(values):
    return {"par": 2, "keywords": {"$P1N": "FSC-HLin", "$P2N": "GRN-HLog"}, "values": values}


class PlotDumpCheck(unittest.TestCase):
    def setUp(self):
        self.values = [[39.0, 0.5], [39.1, 2.0], [10000.0, 3.99], [5000.0, 4.0]]
        bins_linear = [0] * 256
        bins_linear[0] = 1
        bins_linear[1] = 1
        bins_linear[128] = 1
        bins_log = [0] * 256
        bins_log[32] = 1
        bins_log[128] = 1
        bins_log[255] = 1
        self.dump = {"events": 4, "linear_scale": 10000, "plots": [
            {"plot": 1, "kind": "dot", "x": "FSC-HLin", "y": "GRN-HLog", "log_x": False, "gate": -1,
             "dots_percent": 100, "dots": 4, "colours": {"255": 4}},
            {"plot": 2, "kind": "histogram", "x": "FSC-HLin", "log_x": False, "gate": -1, "dots_percent": 100,
             "bin_width": 10000 / 256.0, "bins": bins_linear, "dots": 3, "colours": {"255": 3}},
            {"plot": 3, "kind": "histogram", "x": "GRN-HLog", "log_x": True, "gate": -1, "dots_percent": 100,
             "bin_width": 4 / 256.0, "bins": bins_log, "dots": 3, "colours": {"255": 3}}]}

    def test_a_faithful_dump_passes(self):
        self.assertEqual(plot_dump_check.check(self.dump, dataset(self.values)), [])

    def test_faults_are_found(self):
        faults = []
        d = copy.deepcopy(self.dump)
        d["plots"][0]["dots"] = 5
        faults.append(d)
        d = copy.deepcopy(self.dump)
        d["plots"][1]["bins"][1], d["plots"][1]["bins"][2] = 0, 1
        faults.append(d)
        d = copy.deepcopy(self.dump)
        d["plots"][1]["bins"].append(1)  # the full-scale event counted
        faults.append(d)
        d = copy.deepcopy(self.dump)
        d["plots"][2]["bin_width"] = 10000 / 256.0
        faults.append(d)
        d = copy.deepcopy(self.dump)
        d["plots"][0]["colours"] = {"32768": 4}
        faults.append(d)
        for n, fault in enumerate(faults):
            self.assertNotEqual(plot_dump_check.check(fault, dataset(self.values)), [], n)

    def test_a_gated_plot_is_reported(self):
        d = copy.deepcopy(self.dump)
        d["plots"][0]["gate"] = 0
        self.assertTrue(any("gated" in p for p in plot_dump_check.check(d, dataset(self.values))))


def regions_dataset(values):
    """Two parameters; a rectangle R0 on both, two upright lines R1 and R2, a histogram marker R3 on the
    first; the five-parameter window's gates of plots 1 to 3 over them."""
    kw = {"$P1N": "YLW-HLog", "$P2N": "GRN-HLog",
          "ZRV$R1S": "Plot 1: Rectangular Region", "ZRV$R1TYP": "RECTREGION", "$R1I": "P1,P2",
          "ZRV$R1DEF": "1.0,1.0,3.0,3.0", "ZRV$R1ACT": "1",
          "ZRV$R2S": "Plot 2: Quadrant Marker X Axis", "ZRV$R2TYP": "DOTMARKER", "$R2I": "P1,P2",
          "ZRV$R2DEF": "2.0,0.0", "ZRV$R2ACT": "1",
          "ZRV$R3S": "Plot 2: Quadrant Marker Y Axis", "ZRV$R3TYP": "DOTMARKER", "$R3I": "P2,P1",
          "ZRV$R3DEF": "2.0,0.0", "ZRV$R3ACT": "1",
          "ZRV$R4S": "Plot 3: Histogram Marker 1", "ZRV$R4TYP": "HISTMARKER", "$R4I": "P1",
          "ZRV$R4DEF": "0.5,1.5", "ZRV$R4ACT": "1"}
    gates = [("Plot 1: Rectangular Region", "R0"), ("Plot 2: Quad Lower Left", "(NOT R1) AND (NOT R2)"),
             ("Plot 2: Quad Lower Right", "R1 AND (NOT R2)"), ("Plot 2: Quad Upper Left", "(NOT R1) AND R2"),
             ("Plot 2: Quad Upper Right", "R1 AND R2"), ("Plot 2: Gating Condition", "TRUE"),
             ("Plot 3: Gating Condition", "NOT R0"), ("Plot 3: Histogram Marker 1", "R3")]
    for n, (name, definition) in enumerate(gates, 1):
        kw["ZRV$G%dS" % n], kw["ZRV$G%dDEF" % n] = name, definition
    return {"par": 2, "keywords": kw, "values": values}


class RegionsDrawing(unittest.TestCase):
    """The five-parameter window's rule: colours by the regions' gates, bins of log10(4095)/256 decades."""

    def setUp(self):
        w = math.log10(4095) / 256
        # Events: inside the rectangle in the lower left, the lower right, the upper right; two outside it
        # (lower left, lower right) for plot 3's histogram, one in its marker, one at the end of the last bin.
        self.values = [[1.5, 1.5], [2.5, 1.5], [2.5, 2.5], [1.0, 0.5], [256 * w, 0.2]]
        bins = [0] * 256
        bins[int(1.0 / w)] = 1
        self.dump = {"drawing": "regions", "events": 5, "gating": [0, 0], "plots": [
            {"plot": 1, "kind": "dot", "x": "YLW-HLog", "y": "GRN-HLog", "log_x": True, "log_y": True,
             "region": "Rectangular Region", "dots": 5, "colours": {"255": 3, "32768": 2}},
            {"plot": 2, "kind": "dot", "x": "YLW-HLog", "y": "GRN-HLog", "log_x": True, "log_y": True,
             "region": "Quadrant Stats", "dots": 5,
             "colours": {str(0x808000): 2, str(0xFF0000): 2, str(0xFF00FF): 1}},
            {"plot": 3, "kind": "histogram", "x": "YLW-HLog", "log_x": True, "region": "None",
             "bin_width": w, "bins": bins, "dots": 1, "colours": {str(0xFF00FF): 1}}]}

    def test_a_faithful_dump_passes(self):
        self.assertEqual(plot_dump_check.check(self.dump, regions_dataset(self.values)), [])

    def test_faults_are_found(self):
        def fault(change):
            d = copy.deepcopy(self.dump)
            change(d["plots"])
            return d
        faults = {
            "an outside dot red": fault(lambda p: p[0].update(colours={"255": 4, "32768": 1})),
            "quadrants in the wrong colours": fault(lambda p: p[1].update(colours={str(0x808000): 5})),
            "the bin at 256 w counted": fault(lambda p: (p[2]["bins"].__setitem__(255, 1), p[2].update(dots=2))),
            "a linear bin width": fault(lambda p: p[2].update(bin_width=4095 / 256)),
            "a gated-out event binned": fault(lambda p: p[2].update(dots=2)),
        }
        for what, d in faults.items():
            self.assertNotEqual(plot_dump_check.check(d, regions_dataset(self.values)), [], what)

    def test_a_missing_region_gate_draws_every_dot_red(self):
        dataset = regions_dataset(self.values)
        dataset["keywords"]["ZRV$G1S"] = "Something else"
        self.assertNotEqual(plot_dump_check.check(self.dump, dataset), [])
        d = copy.deepcopy(self.dump)
        d["plots"][0]["colours"] = {"255": 5}
        self.assertEqual(plot_dump_check.check(d, dataset), [])


if __name__ == "__main__":
    unittest.main()
