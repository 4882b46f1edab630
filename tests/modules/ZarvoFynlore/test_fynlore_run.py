#!/usr/bin/env python3
"""The cytotoxicity program's script runs, checked from outside. run.txt in demo mode on the prepared
cytotoxicity recording of three channels with its truth: the label turned to PM1, the quadrant edits held to
the cursor's bounds, the session's two data sets and FCS 2.0 copies, the counts against the truth with the
positions the engine held, the window's cells ungated and gated against a recomputation from data set 1's
events, the region states of the axis choice, and the report printed with and without the analysis plot.
run-pm3.txt on the simulated blue instrument of five channels: the label on PM3 and one sample.

ZARVO_FYNLORE_DEMO names the program's runner, ZARVO_FYNLORE_SCRIPTS the scripts' folder, ZARVO_RAWGEN the
recording generator and ZARVO_FYNLORE_ROOT the machine folder; without the first three the tests are skipped.
"""

import collections
import csv
import glob
import math
import os
import re
import subprocess
import sys
import unittest

TOOLS = os.environ.get("ZARVO_TOOLS_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
sys.path.insert(0, TOOLS)
import acquired_truth  # noqa: E402
import fcs_reader  # noqa: E402
import module_run  # noqa: E402
from runner_dumps import dumps  # noqa: E402

DEMO = os.environ.get("ZARVO_FYNLORE_DEMO")
SCRIPTS = os.environ.get("ZARVO_FYNLORE_SCRIPTS")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
ROOT = os.environ.get("ZARVO_FYNLORE_ROOT", "/tmp/zarvo_fynlore_run")
ROOT_PM3 = ROOT + "-pm3"


def recording(folder, channels):
    """A cytotoxicity recording at 20,000 samples per second, few cells a second so that coincidences stay
    well below 3 %; its truth counts by population."""
    os.makedirs(folder, exist_ok=True)
    raw, truth = os.path.join(folder, "Cyto.RAW"), os.path.join(folder, "Cyto-truth.csv")
    subprocess.run([RAWGEN, "--out", raw, "--truth", truth, "--channels", str(channels), "--rate", "20000",
                    "--pulses", "3000", "--event-rate", "20", "--populations", "cytotoxicity"], check=True,
                   capture_output=True, timeout=120)
    return raw, truth_counts(truth)


def truth_counts(truth):
    """A recording's truth counted by population."""
    with open(truth) as f:
        next(f)
        return collections.Counter(line.split(",")[1] for line in f if line.strip())


def calls(text, name, region):
    """What each "call NAME "REGION"" printed after its result, in order: {out: value}."""
    found = []
    for values in re.findall(r"^call %s %s => = \S+; (.*)$" % (name, re.escape(region)), text, re.M):
        found.append(dict(part.split("=") for part in values.split("; ")))
    return found


def positions(text, label):
    """blue_cyto_check's position options from the engine's lines and rectangles as last printed in TEXT."""
    orange = calls(text, "ZarvoRegion_GetDotPlotParam", "Orange PM1")[-1]
    red = calls(text, "ZarvoRegion_GetDotPlotParam", "Red PM2")[-1]
    rects = [calls(text, "ZarvoRegion_GetRect", r)[-1] for r in ("FSCvsPM1 Orange", "FSCvsPM2 Red")]
    options = ["--label", label, "--marker1", "%s,%s" % (orange["intercept"], orange["rotation"]),
               "--marker2", "%s,%s" % (red["intercept"], red["rotation"])]
    for option, r in zip(("--rect0", "--rect3"), rects):
        options += [option, ",".join(r[k] for k in ("x1", "y1", "x2", "y2"))]
    return options


def quadrant_truth(truth):
    return [truth["LiveEffector"] + truth["Debris"], truth["LiveTarget"], truth["DeadTarget"], truth["DeadEffector"]]


@unittest.skipUnless(DEMO and SCRIPTS and RAWGEN, "ZARVO_FYNLORE_DEMO, ZARVO_FYNLORE_SCRIPTS or ZARVO_RAWGEN not set")
class FynloreRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result = module_run.run_script(DEMO, os.path.join(SCRIPTS, "run.txt"), ROOT)
        raw5, _ = recording(ROOT_PM3 + "-recording", 5)
        cls.pm3 = module_run.run_script(DEMO, os.path.join(SCRIPTS, "run-pm3.txt"), ROOT_PM3,
                                        env={"ZARVO_SIM_PLATE": "blue", "ZARVO_SIM_CHANNELS": "5", "ZARVO_SIM_RECORDING": raw5})
        cls.out = cls.result.stdout

    @staticmethod
    def analysis(out):
        """What the runner printed in analysis mode: data set 1 ungated as acquired, then gated."""
        start = out.find("> set SampleListBox 1")
        gated = out.find("> click cbGated", start)
        return out[start:gated], out[gated:]

    def test_both_scripts_ran_to_their_end(self):
        for result in (self.result, self.pm3):
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-2000:])
            self.assertIn("program ended (0)", result.stdout)

    def dumped(self, text, name):
        found = dumps(text.splitlines(), name)
        self.assertTrue(found, "no dump of " + name)
        return "\t".join(found[-1][0]).strip()

    def test_the_label_follows_the_instrument(self):
        cases = [(self.out, "PM1 MFI", "FSC vs PM1", "PM1"), (self.pm3.stdout, "PM3 MFI", "FSC vs PM3", "PM3")]
        for out, mfi, axis, short in cases:
            with self.subTest(short):
                self.assertEqual(self.dumped(out, "Label24"), mfi)
                self.assertEqual(self.dumped(out, "RGGatingDP0"), axis)
                self.assertEqual(self.dumped(out, "LAdjPM1"), short)
        # The first voltage edit is PMT 2's on PM3.
        voltage = re.search(r"^call ZarvoRunDriverDriverTivan_GetPMHighVoltage 2 => = 0; value=(\d+)$",
                            self.pm3.stdout, re.M)
        self.assertTrue(voltage, self.pm3.stdout[-2000:])
        self.assertEqual(self.dumped(self.pm3.stdout, "LbPM1"), voltage.group(1))

    def test_the_quadrant_edits_are_held_to_the_cursor_bounds(self):
        self.assertEqual(self.dumped(self.out, "LCurAngle1"), "44")
        self.assertEqual(self.dumped(self.out, "LCurAngle2"), "-44")
        orange = [c["rotation"] for c in calls(self.out, "ZarvoRegion_GetDotPlotParam", "Orange PM1")]
        red = [c["rotation"] for c in calls(self.out, "ZarvoRegion_GetDotPlotParam", "Red PM2")]
        # 85 typed: 44; "Set" after a value set without a key: still 44; then 10 typed.
        self.assertEqual(orange[:3], ["44", "44", "10"])
        self.assertEqual(red[:2], ["-44", "0"])

    def test_the_typed_cursor_is_stored_and_shown_as_typed(self):
        # 100, 100 at 10 and 0 degrees on the four decades of both axes: the vertical line meets the X axis
        # at 2 - 2 tan(10 degrees) decades, the horizontal one stands at 2 decades, exactly as typed.
        with open(os.path.join(ROOT, "Samples", "fyn1.FYN.FCS"), "rb") as f:
            read = fcs_reader.read_fcs(f.read())
        for dataset in read["datasets"]:
            kw = dataset["keywords"]
            lines = {kw["ZRV$R%dS" % r]: kw["ZRV$R%dDEF" % r] for r in range(1, int(kw["ZRV$NREGIONS"]) + 1)}
            self.assertEqual(lines["Orange PM1"], "%.5f,10.00000" % (2 - 2 * math.tan(math.radians(10))))
            self.assertEqual(lines["Red PM2"], "2.00000,0.00000")
        # Opened in analysis, the edits show what was typed.
        analysis, _ = self.analysis(self.out)
        self.assertEqual((self.dumped(analysis, "LCursX"), self.dumped(analysis, "LCursY")), ("100", "100"))

    def test_the_axis_choice_turns_the_rectangles(self):
        states = re.findall(r"^call ZarvoAssayEngine_GetRegionState (.*) => = (\w+)$", self.out, re.M)
        self.assertEqual(states, [("FSCvsPM2 Red", "true"), ("FSCvsPM1 Orange", "false"),
                                  ("FSCvsPM1 Orange", "true"), ("FSCvsPM2 Red", "false")])

    def test_the_rectangle_typed_in_analysis_is_sent_in_log_decades(self):
        # The data set's rectangle is on "FS-PL": the typed 400 .. 4000 go as their decades.
        for out in (self.out, self.pm3.stdout):
            _, gated = self.analysis(out)
            rect = calls(gated, "ZarvoRegion_GetRect", "FSCvsPM1 Orange")[-1]
            self.assertAlmostEqual(float(rect["x1"]), math.log10(400), places=5)
            self.assertAlmostEqual(float(rect["x2"]), math.log10(4000), places=5)

    def session(self, root, name):
        files = glob.glob(os.path.join(root, "Samples", name + ".*.FCS"))
        self.assertEqual(len(files), 1, os.listdir(os.path.join(root, "Samples")))
        csv = glob.glob(os.path.join(root, "Samples", name + ".*.CSV"))
        self.assertEqual(len(csv), 1, os.listdir(os.path.join(root, "Samples")))
        return files[0], csv[0]

    def test_two_fynlore_data_sets_and_their_copies(self):
        session, _ = self.session(ROOT, "fyn1")
        with open(session, "rb") as f:
            read = fcs_reader.read_fcs(f.read())
        self.assertTrue(read["valid"], read["errors"])
        self.assertEqual(len(read["datasets"]), 2)
        for n, dataset in enumerate(read["datasets"], 1):
            kw = dataset["keywords"]
            self.assertEqual(kw.get("ZRV$ASSAYTYPE"), "FYNLORE")
            with open(os.path.join(ROOT, "Samples", "fyn1_%04d.FCS" % n), "rb") as f:
                raw = f.read()
            self.assertTrue(raw.startswith(b"FCS2.0"))
            copy = fcs_reader.read_fcs(raw)
            self.assertTrue(copy["valid"], copy["errors"])
            self.assertEqual(copy["datasets"][0]["keywords"]["$TOT"], kw["$TOT"])

    def test_the_declined_analysis_changes_leave_the_data_sets_as_acquired(self):
        # The gating set in analysis was not saved (the close answered No): each data set keeps the regions
        # and gates it was acquired with, those of its FCS 2.0 copy.
        regions = re.compile(r"^(ZRV\$[RG]\d+[A-Z]*|\$R\d+I)$")
        session, _ = self.session(ROOT, "fyn1")
        with open(session, "rb") as f:
            datasets = fcs_reader.read_fcs(f.read())["datasets"]
        for n, dataset in enumerate(datasets, 1):
            with open(os.path.join(ROOT, "Samples", "fyn1_%04d.FCS" % n), "rb") as f:
                copy = fcs_reader.read_fcs(f.read())["datasets"][0]["keywords"]
            self.assertEqual({k: v for k, v in dataset["keywords"].items() if regions.match(k)},
                             {k: v for k, v in copy.items() if regions.match(k)}, n)

    def check(self, *arguments):
        done = subprocess.run([sys.executable, os.path.join(TOOLS, "blue_cyto_check.py"), *arguments],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def test_the_counts_lie_within_3_percent_of_the_truth(self):
        # Acquired ungated: each sample's quadrants against the recording's truth.
        # Each sample against the cells it acquired. The demo's playback goes on in the recording where the
        # last acquisition stopped, the recording long enough for the run (no cell twice): a sample's cells are
        # those of the frames it read, found by its events' times. The blue instrument plays its recording
        # whole in each acquisition from its first frame and then its quiet end.
        cases = [(ROOT, "fyn1", self.out[:self.out.find("> set LPeakNb")], "PM1", os.path.join(ROOT, "Samples", "Demo"), 4, 2),
                 (ROOT_PM3, "fyn3", self.pm3.stdout, "PM3", os.path.join(ROOT_PM3 + "-recording", "Cyto"), 5, 1)]
        for root, name, printed, label, recorded, channels, samples in cases:
            with self.subTest(label):
                session, csv = self.session(root, name)
                with open(session, "rb") as f:
                    datasets = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"]
                if samples > 1:
                    acquired = [collections.Counter(p for _, p in cells) for cells in acquired_truth.sessions_cells(
                        recorded + "-truth.csv", recorded + ".RAW", channels, datasets, 20000)]
                else:
                    acquired = [truth_counts(recorded + "-truth.csv")]
                out = self.check(session, csv, *positions(printed, label), "--gating", "none", "--truth",
                                 ";".join(",".join(map(str, quadrant_truth(t))) for t in acquired))
                self.assertIn("%d passed, 0 failed" % samples, out)
                if samples > 1:
                    # Gated on the rectangle around the cells: the cells alone, each sample's debris left out.
                    out = self.check(session, csv, *positions(printed, label), "--gating", "none", "--truth",
                                     ";".join(",".join(map(str, quadrant_truth(t))) for t in acquired),
                                     "--debris", ";".join(str(t["Debris"]) for t in acquired), "--inside-truth")
                    self.assertIn("%d passed, 0 failed" % samples, out)

    def test_the_window_cells_equal_a_recomputation(self):
        # Data set 1 of the demo session and the blue instrument's sample, ungated and gated.
        for out, root, name, label in ((self.out, ROOT, "fyn1", "PM1"), (self.pm3.stdout, ROOT_PM3, "fyn3", "PM3")):
            session, csv = self.session(root, name)
            ungated, gated = self.analysis(out)
            for part, gating in ((ungated, "none"), (gated, "pm1")):
                with self.subTest(label=label, gating=gating):
                    shown = os.path.join(root, "window-%s.txt" % gating)
                    with open(shown, "w", encoding="latin-1", errors="replace") as f:
                        f.write(part)
                    check = self.check(session, csv, *positions(out[:out.find(part) + len(part)], label),
                                       "--gating", gating, "--window", shown)
                    self.assertIn("window: 31 cells passed", check)

    def test_ungated_the_window_names_all_events(self):
        for out in (self.out, self.pm3.stdout):
            ungated, gated = self.analysis(out)
            self.assertEqual(self.dumped(ungated, "Label25"), "% Total")
            self.assertEqual([self.dumped(ungated, n) for n in ("LbGatedCnt", "LbInsideGate", "LbOutsideGate")],
                             ["-"] * 3)
            self.assertEqual(self.dumped(gated, "Label25"), "% Gated")

    def test_the_report_pages(self):
        pdf, hidden = os.path.join(ROOT, "fynlore-report.pdf"), os.path.join(ROOT, "fynlore-report-hidden.pdf")
        for path, pictures in ((pdf, 2), (hidden, 1)):
            with self.subTest(os.path.basename(path)):
                self.assertEqual(module_run.pdf_pages(path), 1)
                self.assertEqual(len(module_run.pdf_images(path)), pictures, module_run.pdf_images(path))
        text = module_run.pdf_text(pdf)
        with open(self.session(ROOT, "fyn1")[0], "rb") as f:
            serial = fcs_reader.read_fcs(f.read())["datasets"][0]["keywords"]["$CYTSN"]
        for wanted in ("Particles Count : ", "Particles per ", "Flowrate : ", "Sample: #0001", "Sample ID: first tube",
                       "User Login Name: ", "Filename: ", "Instrument Serial Number: " + serial, "Version ",
                       "Gated Events", "% Inside Gate", "% Outside Gate"):
            self.assertIn(wanted, text)
        self.assertNotIn("PM1 Mean:", text)
        # The cells, row captions and killed percentage as the window showed them last.
        rows = dumps(self.out.splitlines(), "GBResult")[-1]
        self.assertEqual(len(rows), 7, rows)
        for row in rows[:5]:
            self.assertRegex(text, r"\s+".join(re.escape(c.strip()) for c in row))
        self.assertIn(rows[5][1].strip(), text)
        # The sixth row prints empty: nothing on the line after the fifth.
        lines = text.splitlines()
        fifth = next(i for i, line in enumerate(lines) if "All Target Cells" in line)
        self.assertEqual(lines[fifth + 1].strip(), "")
        shots = os.environ.get("ZARVO_FYNLORE_SCREENS")
        if shots:
            module_run.pdf_page_picture(pdf, shots, "report-page")
            module_run.pdf_page_picture(hidden, shots, "report-page-plot-hidden")


if __name__ == "__main__":
    unittest.main()
