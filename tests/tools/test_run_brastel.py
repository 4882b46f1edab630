"""The proliferation builds run by the harness on recordings of the generator's proliferation cells: the
blue-laser build on the simulated blue-laser instrument (two samples each) and the early plate build on the
simulated early plate instrument (wells A1 to A3), in quadrant and histogram mode, ungated and gated by
either forward-scatter rectangle. early_result_check.py recomputes every row from the session's events and
keywords, and the quadrant counts lie within 3 % of the generator's truth."""
import collections
import csv
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "early_result_check.py")

# Gates switched off per case (all are on after the engine starts: gated by R0, quadrant mode).
CASES = {
    "quadrants gated by R0": [],
    "quadrants gated by R3": ["0"],
    "quadrants ungated": ["0", "13"],
    "histogram gated by R0": ["1", "2", "14"],
    "histogram without M3 gated by R3": ["0", "1", "2", "14", "24", "25", "28"],
    "histogram ungated": ["0", "13", "1", "2", "14"],
}


def harness(folder, library, *arguments):
    # A machine folder and library lock of its own, so runs beside other harness tests do not meet.
    env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
               ZARVO_IPC_NAMESPACE="brsrun%d_%d_" % (os.getpid(), abs(hash(arguments)) % 100000))
    return subprocess.run([os.environ["ZARVO_RUN"], "--lib", library, *arguments], env=env, capture_output=True,
                          text=True, timeout=240)


def truth_of(path, quadrant):
    counts = collections.Counter(row["population"] for row in csv.DictReader(open(path)))
    shares = collections.Counter()
    for population, count in counts.items():
        shares[quadrant[population]] += count
    return ",".join(str(shares[q]) for q in ("LL", "LR", "UR", "UL"))


class BrastelRuns(unittest.TestCase):
    def check(self, session, result, truth, *extra):
        done = subprocess.run([sys.executable, CHECK, session, result, "--truth", truth, *extra],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r"\d+ passed, 0 failed")

    def generate(self, folder, *arguments):
        recording = os.path.join(folder, "cells.raw")
        truth = os.path.join(folder, "cells.csv")
        done = subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", recording, "--truth", truth, *arguments],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return recording, truth

    def test_blue_laser_build(self):
        """Four and five channels (PM3 on channel 0), two samples per run; the markers lie between resting
        cells and the two generations, the red one between live and dead."""
        regions = ["R0=100,2.3,4095,3.6", "R3=100,1.5,4095,2.8", "R1=3.12@0", "R2=2.8@0", "R4=1318,4095",
                   "R5=676,1317", "R6=200,675"]
        quadrant = {"Resting": "LR", "Generation2": "LL", "Generation3": "LL", "Dead": "UR"}
        for channels in ("4", "5"):
            with tempfile.TemporaryDirectory() as folder:
                recording, truth = self.generate(folder, "--channels", channels, "--rate", "20000", "--pulses",
                                                 "1500", "--event-rate", "100", "--populations", "proliferation",
                                                 "--seed", "3")
                for name, off in CASES.items():
                    if channels == "5" and name != "quadrants gated by R0":
                        continue
                    with self.subTest(channels=channels, case=name):
                        session = os.path.join(folder, "p.fcs")
                        result = os.path.join(folder, "p.csv")
                        for path in (session, result):
                            if os.path.exists(path):
                                os.remove(path)
                        arguments = ["--sim", "blue", "--channels", channels, "--recording", recording,
                                     "--adjust", "--samples", "2", "--session", session, "--csv", result,
                                     "--time-scale", "50"]
                        arguments += [a for r in regions for a in ("--region", r)]
                        arguments += [a for g in off for a in ("--gate", g + "=off")]
                        done = harness(folder, os.environ["ZARVO_BRASTEL_BLUE_LIB"], *arguments)
                        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                        self.check(session, result, truth_of(truth, quadrant))

    def test_early_plate_build(self):
        """Three wells; the data sets carry BRASTEL, the ten parameters in order, seven regions, 29 gates and
        the display keywords."""
        regions = ["R0=560,0,4095,3.6", "R3=560,0,4095,3.4", "R1=2.95@0", "R2=3.35@0", "R4=891,4095",
                   "R5=447,890", "R6=112,446"]
        quadrant = {"FullDye": "LR", "HalfDye": "LL", "QuarterDye": "LL", "Debris": "LL", "Dead": "UR"}
        with tempfile.TemporaryDirectory() as folder:
            recording, truth = self.generate(folder, "--early", "--pulses", "800", "--event-rate", "20",
                                             "--populations", "brastel", "--seed", "5")
            with open(truth) as f:
                pulses = len(list(csv.DictReader(f)))
            for name, off in CASES.items():
                with self.subTest(case=name):
                    session = os.path.join(folder, "r.BRS.FCS")
                    result = os.path.join(folder, "r.BRS.CSV")
                    for path in (session, result):
                        if os.path.exists(path):
                            os.remove(path)
                    arguments = ["--sim", "early-plate", "--recording", recording, "--time-scale", "200", "--wells",
                                 "A1,A2,A3", "--session", session, "--csv", result]
                    arguments += [a for r in regions for a in ("--region", r)]
                    arguments += [a for g in off for a in ("--gate", g + "=off")]
                    done = harness(folder, os.environ["ZARVO_BRASTEL_LIB"], *arguments)
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                    # Each well plays the recording once from its start: its pulses are the recording's.
                    self.assertEqual(len(re.findall(r"recording played: readings \d+, next step 0", done.stdout)),
                                     3, done.stdout)
                    with open(session, "rb") as f:
                        fcs = fcs_reader.read_fcs(f.read())
                    self.assertTrue(fcs["valid"], fcs["errors"])
                    self.assertEqual(len(fcs["datasets"]), 3)
                    for dataset in fcs["datasets"]:
                        kw = dataset["keywords"]
                        self.assertAlmostEqual(int(kw["$TOT"]) / pulses, 1.0, delta=0.02)
                        self.assertEqual(kw["ZRV$ASSAYTYPE"], "BRASTEL")
                        self.assertEqual([kw["$P%dN" % n] for n in range(1, 11)],
                                         ["FS-P", "FS-W", "FL3-P", "FL3-W", "FL2-P", "FL2-W", "TIME", "FS-PL",
                                          "FL3-PL", "FL2-PL"])
                        self.assertEqual(kw["ZRV$NREGIONS"], "7")
                        self.assertEqual(kw["ZRV$NGATES"], "29")
                        for keyword in ("ZRV$SOLVANEDOTPLOTAXIS", "ZRV$DISPLAYEVENTSOPTION",
                                        "ZRV$HISTODISPLAYEVENTSOPTION"):
                            self.assertEqual(kw[keyword], "0")
                    # The exported rows carry the voltages each data set was acquired with.
                    self.check(session, result, truth_of(truth, quadrant))


if __name__ == "__main__":
    unittest.main()
