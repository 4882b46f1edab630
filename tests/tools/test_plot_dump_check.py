#!/usr/bin/env python3
"""plot_dump_check finds a dump that does not follow from the events: a dot too many, a bin off by one, the
full-scale value counted, the wrong bin width."""

import copy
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


if __name__ == "__main__":
    unittest.main()
