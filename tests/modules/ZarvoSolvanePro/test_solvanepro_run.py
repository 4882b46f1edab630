#!/usr/bin/env python3
"""The protein-expression program's script run (run.txt) on the simulated eight-channel plate instrument,
checked from outside: the runner's output, the FCS file and its FCS 2.0 copies with the suite's
independent reader, the result CSV, the plots of sample 2 recomputed from its events, and the PDF report.

Environment: ZARVO_SOLVANEPRO_DEMO (the demo program), ZARVO_SOLVANEPRO_SCRIPT (run.txt).
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import fcs_reader  # noqa: E402
import plot_dump_check  # noqa: E402


def read(path):
    with open(path, "rb") as handle:
        return fcs_reader.read_fcs(handle.read(), with_values=True)


class SolvaneProRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="solvanepro_run_")
        with open(os.environ["ZARVO_SOLVANEPRO_SCRIPT"]) as handle:
            script = handle.read().replace("@ROOT@", cls.root)
        cls.script = os.path.join(cls.root, "run.txt")
        with open(cls.script, "w") as handle:
            handle.write(script)
        env = dict(os.environ, ZARVO_SIM_PLATE="plate", ZARVO_SIM_CHANNELS="8", ZARVO_SIM_DSP_FW="700",
                   ZARVO_SIM_POPULATIONS="expression", QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
        run = subprocess.run([os.environ["ZARVO_SOLVANEPRO_DEMO"], "--prepare", "--root", cls.root, "--script",
                              cls.script, "--time-scale", "200", "--timeout", "480"], env=env, capture_output=True, text=True,
                             timeout=540)
        cls.returncode = run.returncode
        cls.output = run.stdout
        cls.errors = run.stderr
        cls.samples = os.path.join(cls.root, "Samples")

    def dumped(self, name, occurrence=-1):
        found = re.findall(r"> dump %s\n  (.*)\n" % re.escape(name), self.output)
        return found[occurrence] if found else None

    def test_run_ends_well_and_the_window_showed_the_settings(self):
        self.assertEqual(self.returncode, 0, self.output[-2000:] + self.errors[-2000:])
        self.assertEqual(self.dumped("LbPM3Ad"), "x 8.0")
        self.assertEqual(self.dumped("LbPM2Ad"), "x 16.0")
        self.assertEqual(self.dumped("LbPM5", 0), "251", "PM5's voltage before it is changed")
        self.assertEqual(self.dumped("LbFSCGain"), "x 128.0")
        self.assertEqual(self.dumped("LbPM5"), "520")
        self.assertEqual(self.dumped("LbPM7"), "520", "PM7's display shows PM5's voltage")
        self.assertEqual(self.dumped("LbCompTrackVal1"), "2.5")

    def test_fcs_file_holds_three_samples_with_the_settings(self):
        result = read(os.path.join(self.samples, "run1.PRO.FCS"))
        self.assertTrue(result["valid"], result["errors"])
        self.assertEqual(len(result["datasets"]), 3)
        for dataset in result["datasets"]:
            self.assertLessEqual(abs(dataset["tot"] - 5000), 100)
            kw = dataset["keywords"]
            self.assertEqual(kw.get("ZRV$REFRESHRATE"), "3")
            compensation = {k: v for k, v in kw.items() if k.startswith("ZRV$COMPENSATION") and float(v) != 0}
            # Matrix element (3, 5): the keywords number rows and columns down from 7.
            self.assertEqual(compensation, {"ZRV$COMPENSATIONPM4PM2": "-0.0250"})
            # The detectors' gains and voltages as the window showed them, in the $PnG and $PnV of the
            # parameters each detector measures: PM2 is red, PM3 green, PM5 near IR and PM7 near IR2.
            self.assertEqual(self.detector_values(dataset, "GRN-", "G"), {"48"})
            self.assertEqual(self.detector_values(dataset, "RED-", "G"), {"64"})
            self.assertEqual(self.detector_values(dataset, "NIR-", "V"), {"520"})
            self.assertEqual(self.detector_values(dataset, "NIR2-", "V"), {"520"})
            self.assertNotIn("520", self.detector_values(dataset, "GRN-", "V"))

    @staticmethod
    def detector_values(dataset, prefix, letter):
        kw = dataset["keywords"]
        values = set()
        for p in range(1, dataset["par"] + 1):
            value = kw.get("$P%d%s" % (p, letter))
            if kw.get("$P%dN" % p, "").startswith(prefix) and value is not None:
                values.add(value)
        return values

    def test_result_csv(self):
        check = subprocess.run([sys.executable, os.path.join(TOOLS, "csv_result_check.py"),
                                os.path.join(self.samples, "run1.PRO.CSV"), "3"], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_fcs20_copies_match_their_data_sets(self):
        source = read(os.path.join(self.samples, "run1.PRO.FCS"))["datasets"]
        for n, dataset in enumerate(source, start=1):
            copy = read(os.path.join(self.samples, "run1_%04d.FCS" % n))
            self.assertEqual(len(copy["datasets"]), 1)
            exported = copy["datasets"][0]
            self.assertEqual(exported["header"]["version"], "FCS2.0")
            self.assertEqual(exported["tot"], dataset["tot"])
            names = [dataset["keywords"].get("$P%dN" % p) for p in range(1, dataset["par"] + 1)]
            exported_names = [exported["keywords"].get("$P%dN" % p) for p in range(1, exported["par"] + 1)]
            self.assertTrue(set(exported_names) <= set(names), exported_names)

    def test_plots_of_sample_two_are_recomputed_from_its_events(self):
        with open(os.path.join(self.root, "plots-sample2.json")) as handle:
            dump = json.load(handle)
        self.assertEqual(len(dump["plots"]), 8, "the runner's work area is wide: all eight plots are shown")
        dataset = read(os.path.join(self.samples, "run1.PRO.FCS"))["datasets"][1]
        self.assertEqual(plot_dump_check.check(dump, dataset), [])
        self.assertTrue(all(plot["dots"] > 0 for plot in dump["plots"]))

    def test_report_of_sample_two(self):
        pdf = os.path.join(self.root, "sample2.pdf")
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
        for expected in ["Sample: #0002", "Instrument Serial Number: ZRV0123456", "Filename: ", "Flowrate: ",
                         "Dilution Factor : 1"] + ["Plot %d" % n for n in range(1, 9)]:
            self.assertIn(expected, text)
        self.assertRegex(text, r"\b\d\d-[A-Z]{3}-\d{4}\b")
        self.assertNotIn("Reviewed by:", text)
        # Eight plot pictures 160 high and the sample block do not fit one letter page: four plots a page,
        # none cut at a page's end, the flow block below the last.
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages:\s+2\b")
        pages = [subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), pdf, "-"], capture_output=True,
                                text=True).stdout for n in (1, 2)]
        self.assertEqual(re.findall(r"Plot (\d)", pages[0]), ["1", "2", "3", "4"])
        self.assertEqual(re.findall(r"Plot (\d)", pages[1]), ["5", "6", "7", "8"])
        self.assertIn("Sample: #0002", pages[1])
        self.assertIn("Flowrate: ", pages[1])
        # Each page's footer numbers it.
        self.assertRegex(pages[0], r"Page 1\b")
        self.assertRegex(pages[1], r"Page 2\b")


class SolvaneProDemo(unittest.TestCase):
    """Demo mode with the playback driver on the prepared expression recording: a sample shows events in
    every plot."""

    def test_a_demo_sample_fills_every_plot(self):
        root = tempfile.mkdtemp(prefix="solvanepro_demo_")
        with open(os.environ["ZARVO_SOLVANEPRO_DEMO_SCRIPT"]) as handle:
            script = handle.read().replace("@ROOT@", root)
        path = os.path.join(root, "demo.txt")
        with open(path, "w") as handle:
            handle.write(script)
        env = {k: v for k, v in os.environ.items() if not k.startswith("ZARVO_SIM_")}
        env.update(QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
        run = subprocess.run([os.environ["ZARVO_SOLVANEPRO_DEMO"], "--prepare", "--root", root, "--script", path,
                              "--time-scale", "50", "--timeout", "280"], env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stdout[-2000:] + run.stderr[-2000:])
        with open(os.path.join(root, "plots-demo.json")) as handle:
            dump = json.load(handle)
        self.assertGreater(dump["events"], 0)
        self.assertEqual([p["plot"] for p in dump["plots"]], list(range(1, 9)))
        for plot in dump["plots"]:
            self.assertGreater(plot["dots"], 0, plot["plot"])


if __name__ == "__main__":
    unittest.main()
