"""The viability build run by the harness with its automatic analysis: generated debris, live, apoptotic and
dead cells on the simulated blue-laser instrument of four channels, two samples each, with the default
markers and with the "Apoptotic" marker set and switched off. blue_ferrowin_check.py recomputes the rows from
the session's events, the automatic columns with the clustering reference, and holds the labels against the
generator's cells, each event matched to its pulse by time. The data sets' reagent keywords read back into a
fresh engine; a stopped analysis leaves its columns " ---"."""
import bisect
import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402
import cluster_reference  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 20000
POPULATIONS = ("Debris", "Live", "Apoptotic", "Dead")
NUCLEATED, VIABILITY = math.log10(122.0), math.log10(61.0)
LOT, EXPIRY = "L1,2", "2031-01"


def event_truth(session, pulses):
    """Per data set, each event's population number: the generated pulse whose centre lies within three
    samples of the event's time, -1 when none does."""
    centres = [float(p["centre_frame"]) for p in pulses]
    numbers = [POPULATIONS.index(p["population"]) for p in pulses]
    with open(session, "rb") as f:
        fcs = fcs_reader.read_fcs(f.read(), with_values=True)
    lines = []
    for ds in fcs["datasets"]:
        time = [ds["keywords"]["$P%dN" % (i + 1)] for i in range(ds["par"])].index("TIME")
        labels = []
        for values in ds["values"]:
            frame = values[time] * RATE
            i = bisect.bisect_left(centres, frame)
            near = [j for j in (i - 1, i) if 0 <= j < len(centres) and abs(centres[j] - frame) <= 3]
            labels.append(numbers[min(near, key=lambda j: abs(centres[j] - frame))] if near else -1)
        lines.append(",".join(map(str, labels)))
    return lines


class FerrowinRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="ferrowinrun")
        cls.raw, truth = os.path.join(cls.dir, "viab.raw"), os.path.join(cls.dir, "viab.csv")
        # Few enough cells (and few enough cells a second that coincidences stay rare) for the reference's
        # full distance matrix; a quiet detector keeps the live cells' dim PM1 clear of its noise.
        subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", cls.raw, "--truth", truth, "--channels", "4", "--rate",
                        str(RATE), "--pulses", "2000", "--event-rate", "50", "--noise", "0.5", "--populations",
                        "viability"], check=True, timeout=120)
        with open(truth, newline="") as f:
            cls.pulses = list(csv.DictReader(f))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def harness(self, folder, *arguments):
        # A machine folder and library lock of its own, so runs beside other harness tests do not meet.
        env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="ferrowinrun%d_%d_" % (os.getpid(), abs(hash(arguments))))
        done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ["ZARVO_FERROWIN_LIB"], "--sim", "blue",
                               "--channels", "4", *arguments], env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr)
        return done.stdout

    def script(self, folder, name, text):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def run_samples(self, folder, samples, *extra):
        session, result = os.path.join(folder, "v.fcs"), os.path.join(folder, "v.csv")
        # The adjust-settings protocol takes the baselines the sampling protocol's threshold stands on.
        out = self.harness(folder, "--recording", self.raw, "--time-scale", "20", "--adjust", "--samples",
                           str(samples), "--cluster", "--lot", LOT, "--expiry", EXPIRY, "--session", session, "--csv",
                           result, *extra)
        self.assertIn("engine CreateZarvoFerrowinClusteringAssayEngine result 0", out)
        self.assertIn('reagent lot "%s": 0' % LOT, out)
        self.assertIn('reagent expiry "%s": 0' % EXPIRY, out)
        return session, result, out

    def check(self, session, result, apoptotic, failed):
        truth = self.script(os.path.dirname(session), "events.txt", "\n".join(event_truth(session, self.pulses)) + "\n")
        arguments = [session, result, "--nucleated", repr(NUCLEATED), "--viability", repr(VIABILITY),
                     "--truth-events", truth, "--lot", LOT, "--expiry", EXPIRY, "--failed", ",".join(failed)]
        if apoptotic is not None:
            arguments += ["--apoptotic", repr(apoptotic)]
        done = subprocess.run([sys.executable, os.path.join(HERE, "blue_ferrowin_check.py"), *arguments],
                              capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("%d passed, 0 failed" % len(failed), done.stdout)

    def test_default_markers_and_the_keywords_read_back(self):
        with tempfile.TemporaryDirectory() as folder:
            # The operator allows manual settings: the flag travels with the data sets.
            before = self.script(folder, "manual.calls", "ZarvoFerrowinClusteringAssayEngine_SetAllowManualSettings 1\n")
            session, result, out = self.run_samples(folder, 2, "--script", before)
            self.assertEqual(re.findall(r"sample (\d+) clustering (-?\d+) status (\d+)", out),
                             [("1", "0", "1"), ("2", "0", "1")], out[-3000:])
            self.assertRegex(out, r"sample 2 events \d+ readings \d+ append 0 csv 0")
            # The "Apoptotic" marker stands on at its default intercept 0.
            self.check(session, result, 0.0, ["0", "0"])
            with open(result, "rb") as f:
                rows = f.read().split(b"\r\n")
            self.assertEqual(rows[7].split(b",")[62], b" L1;2")
            with open(session, "rb") as f:
                fcs = fcs_reader.read_fcs(f.read())
            for ds in fcs["datasets"]:
                kw = ds["keywords"]
                self.assertEqual([kw.get(k) for k in ("ZRV$ASSAYTYPE", "ZRV$LOTNUMBER", "ZRV$EXPIRATIONDATE",
                                                      "ZRV$ALLOWMANUALSETTING")],
                                 ["FERROWINRCS", LOT, EXPIRY, "1"])

            # A fresh engine reads the second data set back: lot, expiry and flag replace its own.
            reader = os.path.join(folder, "reader")
            os.mkdir(reader)
            copy = os.path.join(reader, "v.fcs")
            shutil.copy(session, copy)
            calls = self.script(reader, "read.calls",
                                "after\nZarvoFerrowinAssayEngine_SetReagentLotNumber other\n"
                                "ZarvoAssayEngine_ReadFCSDataset 1\nZarvoFerrowinAssayEngine_GetReagentLotNumber\n"
                                "ZarvoFerrowinAssayEngine_GetReagentExpirationDate\n"
                                "ZarvoFerrowinClusteringAssayEngine_GetAllowManualSettings\n")
            out = self.harness(reader, "--session", copy, "--session-mode", "1", "--script", calls)
            self.assertEqual([line for line in out.splitlines() if line.startswith("call ")],
                             ["call ZarvoFerrowinAssayEngine_SetReagentLotNumber other => = 0",
                              "call ZarvoAssayEngine_ReadFCSDataset 1 => = 0",
                              'call ZarvoFerrowinAssayEngine_GetReagentLotNumber => = 0; buffer="L1,2"',
                              'call ZarvoFerrowinAssayEngine_GetReagentExpirationDate => = 0; buffer="2031-01"',
                              "call ZarvoFerrowinClusteringAssayEngine_GetAllowManualSettings => = 1"], out[-3000:])

    def test_apoptotic_marker_set(self):
        with tempfile.TemporaryDirectory() as folder:
            # Between the apoptotic (PM1 10^2) and the dead cells (10^3).
            session, result, _ = self.run_samples(folder, 2, "--region", "Apoptotic=2.5@0")
            self.check(session, result, 2.5, ["0", "0"])

    def test_apoptotic_marker_off(self):
        with tempfile.TemporaryDirectory() as folder:
            off = self.script(folder, "off.calls", "ZarvoAssayEngine_SetRegionState Apoptotic false\n")
            session, result, _ = self.run_samples(folder, 2, "--script", off)
            self.check(session, result, None, ["0", "0"])

    def test_an_analysis_stopped_by_the_operator(self):
        with tempfile.TemporaryDirectory() as folder:
            session, result, out = self.run_samples(folder, 1, "--cancel-at", "1")
            self.assertIn("ClusteringProgress", out)
            self.assertEqual(len(re.findall(r"ClusteringProgress \d+ \d+ => stop", out)), 1, out[-3000:])
            # The library says why it stopped at level 2.
            self.assertIn("call-back ClusteringLog 2 Clustering cancelled", out)
            self.assertIn("sample 1 clustering -1 status 0", out)
            self.check(session, result, 0.0, ["1"])


@unittest.skipUnless(os.environ.get("FERROWIN_CLUSTER_LIBRARY"), "FERROWIN_CLUSTER_LIBRARY names the library")
class FerrowinAtTheWarningLimit(unittest.TestCase):
    """A sample at 500 cells/uL (295 a second at the instrument's 0.59 uL/s), the concentration the programs
    warn at: the live cells' viability dye reads a few counts, so their peaks take a few values only. The
    automatic viable share, of the whole sample and of every part of it from 2,000 events on, stays within
    3 points of the generated cells the events are matched to."""

    def test_the_viable_share_follows_the_cells_at_every_event_count(self):
        with tempfile.TemporaryDirectory() as folder:
            raw, truth = os.path.join(folder, "limit.raw"), os.path.join(folder, "limit.csv")
            # 40,000 cells last 135 s: the 120 s sample never plays a cell twice.
            subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", raw, "--truth", truth, "--channels", "4", "--rate",
                            str(RATE), "--pulses", "40000", "--event-rate", "295", "--noise", "0.5",
                            "--populations", "viability"], check=True, timeout=120)
            with open(truth, newline="") as f:
                pulses = list(csv.DictReader(f))
            session, result = os.path.join(folder, "v.fcs"), os.path.join(folder, "v.csv")
            env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                       ZARVO_IPC_NAMESPACE="ferrowinlimit%d_" % os.getpid())
            done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ["ZARVO_FERROWIN_LIB"], "--sim", "blue",
                                   "--channels", "4", "--recording", raw, "--time-scale", "50", "--adjust",
                                   "--samples", "1", "--cluster", "--session", session, "--csv", result],
                                  env=env, capture_output=True, text=True, timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr)
            self.assertIn("sample 1 clustering 0 status 1", done.stdout)
            played = [int(v) for v in re.findall(r"recording played (?:from|to) frame (\d+)", done.stdout)[-2:]]
            self.assertLess(played[1] - played[0], int(float(pulses[-1]["centre_frame"])), "a cell played twice")

            labels = [int(v) for v in event_truth(session, pulses)[0].split(",")]
            with open(session, "rb") as f:
                ds = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"][0]
            names = [ds["keywords"]["$P%dN" % (i + 1)] for i in range(ds["par"])]
            rows = [[v[names.index(n)] for n in ("FS-PL", "FL1-PL", "FL2-PL")] for v in ds["values"]]
            self.assertGreater(len(rows), 30000)
            # Nearly every event is one generated cell: their times keep pace with the instrument's.
            self.assertGreater(sum(1 for t in labels if t >= 0), 0.95 * len(rows))

            def share(values):
                cells = sum(1 for v in values if v > 0)
                return 100.0 * sum(1 for v in values if v == 1) / cells

            lib = cluster_reference.load_library(os.environ["FERROWIN_CLUSTER_LIBRARY"])
            for n in list(range(2000, len(rows), 3000)) + [len(rows)]:
                call = cluster_reference.Call(lib, rows[:n], log=False)
                self.assertEqual(call.result, 0)
                self.assertAlmostEqual(share(call.label_list), share(labels[:n]), delta=3.0, msg="%d events" % n)
            with open(result, "rb") as f:
                cells = f.read().split(b"\r\n")[7].split(b",")
            self.assertAlmostEqual(float(cells[76]), share(labels), delta=3.0, msg="automatic %% viable")


if __name__ == "__main__":
    unittest.main()
