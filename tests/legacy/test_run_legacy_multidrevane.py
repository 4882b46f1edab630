#!/usr/bin/env python3
"""The legacy apoptosis-enzyme engines through the harness: the adjustment (with its pump reset) and two
samples of 2,000 cells on the single-tube instrument, into a session and a result CSV that
legacy_result_check.py recomputes from the session's events, region and gate keywords; the quadrant counts
against the generator's truth; the gated blocks withheld by the gates' states; the plate engine's one-well
worklist through the sequencer.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_RAWGEN the recording generator;
without them the tests are skipped. The checker needs numpy.
"""

import collections
import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import fcs_reader  # noqa: E402
import worklist_reader  # noqa: E402

CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")
# The cells' log forward scatter is about 3.5, the debris' 2.9; the markers pass between the dim (about 1.5
# decades) and the bright stains (about 2.4).
REGIONS = ["Events of Interest=3.3,4.0,3.8,0", "SR-VAD-FMK=1.9@0", "7 - AAD=1.9@0"]
SHORT_NAMES = ["FS-P", "FS-W", "FL1-P", "FL1-W", "FL2-P", "FL2-W", "TIME", "FS-PL", "FL1-PL", "FL2-PL"]


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyMultiDrevaneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "md.raw")
        cls.truth = os.path.join(cls.root.name, "md.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "zod", "--pulses", "4000",
                        "--out", cls.raw, "--truth", cls.truth], check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_harness(self, *options, regions=REGIONS):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="runlegacymd_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        session, result = os.path.join(folder, "md.fcs"), os.path.join(folder, "md.csv")
        run = subprocess.run([RUN, "--lib", LIB, "--recording", self.raw, "--time-scale", "200",
                              "--session", session, "--csv", result,
                              *[a for r in regions for a in ("--region", r)], *options],
                             capture_output=True, text=True, timeout=300, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        check = subprocess.run([sys.executable, CHECK, session, result], capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        with open(result, "rb") as f:
            raw = f.read()
        lines = raw.decode("latin-1").split("\r\n")[:-1]
        with open(session, "rb") as f:
            datasets = fcs_reader.read_fcs(f.read())["datasets"]
        return run.stdout.splitlines(), raw, lines, datasets

    def single_tube(self, *options, sim="single-tube"):
        return self.run_harness("--factory", "CreateZarvoMultiDrevaneAssayEngineTivan", "--sim", sim,
                                "--adjust", "--samples", "2", "--events", "2000", *options)

    @staticmethod
    def rows(lines):
        return list(csv.reader(io.StringIO("\n".join(lines[6:])), skipinitialspace=True))

    def test_two_samples_agree_with_the_check_and_the_session_names_the_assay(self):
        out, raw, lines, datasets = self.single_tube()
        # The pump reset runs in the adjustment and before the first sample only.
        # The harness prints the steps it finds current: a short one can pass between two looks on a loaded
        # machine, so the reset is known by any of its three steps.
        def resets(lines):
            return any(line.startswith("step ") and "Pump Reset Cycle" in line for line in lines)
        adjust = out[out.index("protocol Adjust Settings Protocol start 0"):out.index(
            "protocol Adjust Settings Protocol ended, status 0")]
        self.assertTrue(resets(adjust), adjust)
        samples = out[out.index("protocol Adjust Settings Protocol ended, status 0"):]
        first = samples[:samples.index("sample 1 events 2000 dataset 0 row 0")]
        second = samples[len(first):]
        self.assertTrue(resets(first), first)
        self.assertFalse(resets(second), second)
        self.assertIn("sample 2 events 2000 dataset 0 row 0", second)
        self.assertEqual(len(datasets), 2)
        for ds in datasets:
            k = ds["keywords"]
            self.assertEqual(k["$PAR"], "10")
            self.assertEqual([k["$P%dN" % (i + 1)] for i in range(10)], SHORT_NAMES)
            self.assertEqual(k["ZRV$ASSAYTYPE"], "MULTIDREVEANE")
            self.assertEqual(int(k["$TOT"]), 2000)
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        self.assertEqual(raw.count(b"Software Name - "), 1, "the header once")
        self.assertIn(b"Cells/\xb5L", raw)
        self.assertIn(b" %CV Fluorescence", raw)
        self.assertNotIn(b"%%", raw)
        self.assertEqual(len(next(csv.reader([lines[5]]))), 143)
        rows = self.rows(lines)
        self.assertEqual([len(r) for r in rows], [143, 143])

    def test_the_quadrants_count_the_generated_cells_within_two_percent(self):
        # On the playback instrument every sample plays the recording from its start: its cells are the whole
        # loops of the readings processed and the pulses before the remainder. Pulses that overlap (not
        # separable) reach the detector as one event, positive on a dye when one of them is; debris counts
        # with the live cells, outside R0.
        with open(self.truth, newline="") as f:
            pulses = [(float(r["centre_frame"]), r["population"], r["separable"] == "1") for r in csv.DictReader(f)]
        frames = os.path.getsize(self.raw) // 8
        stains = {"Live": (0, 0), "Debris": (0, 0), "Mid Apoptotic": (1, 0), "Late Apoptotic": (1, 1),
                  "Dead": (0, 1)}
        quadrant = {(0, 0): 0, (1, 0): 1, (1, 1): 2, (0, 1): 3}

        def events(upto):
            """(quadrant, in R0) of the events of the pulses whose centre is before upto."""
            found, cluster = [], None
            for centre, population, separable in pulses:
                if centre >= upto:
                    break
                pm1, pm2 = stains[population]
                cell = population != "Debris"
                if not separable and cluster is not None:
                    cluster = (cluster[0] | pm1, cluster[1] | pm2, cluster[2] | cell)
                    continue
                if cluster is not None:
                    found.append(cluster)
                cluster = (pm1, pm2, cell) if not separable else None
                if separable:
                    found.append((pm1, pm2, cell))
            if cluster is not None:
                found.append(cluster)
            return [(quadrant[(a, b)], cell) for a, b, cell in found]

        _out, _raw, lines, datasets = self.single_tube(sim="playback")
        whole = events(float("inf"))
        for ds, row in zip(datasets, self.rows(lines)):
            readings = int(ds["keywords"]["ZRV$TOTALNUMREADINGS"])
            loops, rest = divmod(readings, frames)
            seen = whole * loops + events(rest)
            truth = collections.Counter(q for q, _cell in seen)
            gated = collections.Counter(q for q, cell in seen if cell)
            for q in range(4):
                with self.subTest(sample=row[0], quadrant=q):
                    self.assertLessEqual(abs(int(row[4 + q]) - truth[q]), 0.02 * truth[q], (row[4:8], truth))
                    self.assertLessEqual(abs(int(row[10 + q]) - gated[q]), 0.02 * gated[q], (row[10:14], gated))

    def test_the_gates_states_withhold_the_gated_blocks(self):
        quadrants = ["Dead Cells", "Late Apoptotic and Dying Cells", "Live Cells", "Mid Apoptotic Cells"]
        _out, _raw, lines, _datasets = self.single_tube(
            *[a for g in quadrants for a in ("--gate", "%s Dot Plot Gated=off" % g)])
        for row in self.rows(lines):
            self.assertEqual(row[3], "No")
            for first, last in ((11, 22), (29, 35), (37, 42), (49, 84)):
                self.assertEqual(row[first - 1:last], ["-"] * (last - first + 1), (first, last))
            self.assertEqual(row[35], "2000")
            self.assertNotIn("-", row[120:124])
        _out, _raw, lines, _datasets = self.single_tube("--gate", "Events of Interest=off")
        for row in self.rows(lines):
            self.assertEqual(row[120:124], ["-"] * 4)
            self.assertEqual(row[3], "Yes")

    def test_the_plate_engine_adjusts_on_and_samples_its_one_well(self):
        worklist = os.path.join(self.root.name, "c5.zwl")
        worklist_reader.write_old(worklist, 4, {(2, 4): {"acquire": True, "sampleID": "C05", "events": 1000}}, {})
        out, _raw, lines, datasets = self.run_harness(
            "--factory", "CreateZarvoMultiDrevaneAssayEngineTivan96", "--sim", "plate", "--worklist", worklist,
            "--start", "Zarvo Sequencer", "--select", "3,5")
        self.assertIn("protocol Zarvo Sequencer ended, status 0", out)
        # C05 is loaded before the adjustment's first step, then sampled.
        loaded = out.index('call-back ShowProtocolStatusMsg "Loading Well C05" 0 0')
        started = out.index("call-back StartAdjustSettings")
        self.assertLess(loaded, started)
        self.assertEqual(out.count("call-back StartAdjustSettings"), 1)
        self.assertEqual(out.count("call-back AdjustSettingsComplete"), 1)
        self.assertLess(started, out.index('call-back SetSampleInfo 1 "C05" 1000'))
        self.assertEqual([l for l in out if l.startswith("sample ")], ["sample 1 events 1000 dataset 0 row 0"])
        self.assertEqual(len(datasets), 1)
        self.assertEqual(datasets[0]["keywords"]["ZRV$ASSAYTYPE"], "MULTIDREVEANE")
        rows = self.rows(lines)
        self.assertEqual(len(rows), 1)
        self.assertEqual(rows[0][1], "C05")
        self.assertEqual(rows[0][142], worklist)


if __name__ == "__main__":
    unittest.main()
