"""Both mitochondrial-potential builds run by the harness on generated JC-1 cells (polarised, depolarised,
7-AAD dead, debris): the blue-laser build on the four-channel blue instrument through the sampling
protocol, the early plate build on the early plate instrument through its adjust settings and sequencer;
with a compensation matrix, the counting gate on and off, and a worklist. sybrath_result_check.py
recomputes every row from the session's events."""
import csv
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "generations"))
import early_fcs20_check  # noqa: E402

CHECK = os.path.join(HERE, "sybrath_result_check.py")
CAPTIONS = os.path.join(HERE, "..", "builds", "sybrath", "sybrath_captions.txt")
# The blue instrument runs its PMTs at 500 V, the early plate engine sets no voltages (PM1 and PM2 at the
# base's 400 V, PM3 at none): the cuts lie between dim and bright of each.
BLUE = {"green": "2.4", "orange": "2.4", "red": "2.4", "rect": "1.5,0,3.5,4.5"}
PLATE = {"green": "1.5", "orange": "2.7", "red": "2.7", "rect": "2.8,0,4.0,4.0"}
COMPENSATION = "0,1=0.002;0,2=-0.003;1,2=0.0125;2,0=0.001;2,1=0.005"


def harness(folder, library, *arguments):
    # A machine folder and library lock of its own, so runs beside other harness tests do not meet.
    env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
               ZARVO_IPC_NAMESPACE="sybrath%d_%d_" % (os.getpid(), abs(hash(arguments)) % 100000))
    return subprocess.run([os.environ["ZARVO_RUN"], "--lib", library, *arguments], env=env, capture_output=True,
                          text=True, timeout=280)


def regions(cuts, gated):
    return ["--region", "JC-1 Green{PM3}=%s@0" % cuts["green"], "--region", "JC-1 Orange{PM1}=%s@0" % cuts["orange"],
            "--region", "7-AAD Red{PM2}=%s@0" % cuts["red"], "--region", "Events of Interest=%s" % cuts["rect"],
            "--gate", "Events of Interest=%s" % ("on" if gated else "off"), "--compensation", COMPENSATION]


class SybrathRun(unittest.TestCase):
    def check(self, session, result, cuts, gated, fsc_in_region, truth, worklist=""):
        done = subprocess.run([sys.executable, CHECK, session, result, "--captions", CAPTIONS, "--rect", cuts["rect"],
                               "--green", cuts["green"], "--orange", cuts["orange"], "--red", cuts["red"],
                               "--gated", str(int(gated)), "--fsc-in-region", str(int(fsc_in_region)),
                               "--truth", truth] + (["--worklist", worklist] if worklist else []),
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r"\d+ passed, 0 failed")

    def recording(self, folder, *extra, pulses=1500):
        path = os.path.join(folder, "jc1.raw")
        truth = os.path.join(folder, "jc1.csv")
        done = subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", path, "--truth", truth, "--populations",
                               "sybrath", "--pulses", str(pulses), *extra],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return path, truth

    def test_blue_build_on_four_channels(self):
        """Adjust settings (its baselines), then two samples through the sampling protocol."""
        for gated in (True, False):
            with self.subTest(gated=gated), tempfile.TemporaryDirectory() as folder:
                recording, truth = self.recording(folder, "--channels", "4", "--rate", "20000", "--event-rate", "150")
                session, result = os.path.join(folder, "b.fcs"), os.path.join(folder, "b.csv")
                done = harness(folder, os.environ["ZARVO_SYBRATH_BLUE_LIB"], "--sim", "blue", "--channels", "4",
                               "--recording", recording, "--adjust", "--time-scale", "20", "--samples", "2",
                               *regions(BLUE, gated), "--session", session, "--csv", result)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.check(session, result, BLUE, gated, True, truth)

    def test_early_plate_build_through_its_wells(self):
        """Adjust settings through the plate's loading phases, then two wells through the sequencer, whose
        worklist the rows name."""
        for gated in (True, False):
            with self.subTest(gated=gated), tempfile.TemporaryDirectory() as folder:
                recording, truth = self.recording(folder, "--early", "--event-rate", "20", pulses=800)
                session, result = os.path.join(folder, "r.SYB.FCS"), os.path.join(folder, "r.SYB.CSV")
                done = harness(folder, os.environ["ZARVO_SYBRATH_LIB"], "--sim", "early-plate", "--recording",
                               recording, "--time-scale", "200", "--wells", "A1,A2", *regions(PLATE, gated),
                               "--session", session, "--csv", result)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                # Each well plays the recording once from its start: its pulses are the recording's (sparse
                # enough for few to coincide, short enough to be played whole within a well's time).
                self.assertEqual(len(re.findall(r"recording played: readings \d+, next step 0", done.stdout)), 2,
                                 done.stdout)
                with open(truth) as f:
                    pulses = len(list(csv.DictReader(f)))
                with open(session, "rb") as f:
                    fcs = fcs_reader.read_fcs(f.read())
                self.assertTrue(fcs["valid"], fcs["errors"])
                self.assertEqual(len(fcs["datasets"]), 2)
                for dataset in fcs["datasets"]:
                    self.assertAlmostEqual(int(dataset["keywords"]["$TOT"]) / pulses, 1.0, delta=0.02)
                self.check(session, result, PLATE, gated, False, truth, "zarvo_run wells")
                if gated:
                    self.exported_times_keep_their_order(folder, session)

    def exported_times_keep_their_order(self, folder, session):
        """A well's data set exported as FCS 2.0 keeps its times: in order, in the declared range, in a step
        that gives the source's seconds."""
        reader = os.path.join(folder, "reader")
        os.mkdir(reader)
        script, export = os.path.join(reader, "export.calls"), os.path.join(reader, "well.fcs")
        with open(script, "w") as handle:
            handle.write("after\nZarvoAssayEngine_ExportFCS20 0 %s\n" % export)
        done = harness(reader, os.environ["ZARVO_SYBRATH_LIB"], "--sim", "early-plate", "--session", session,
                       "--session-mode", "1", "--script", script)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("call ZarvoAssayEngine_ExportFCS20 0 %s => = 0" % export, done.stdout)
        exported_path = [os.path.join(reader, n) for n in os.listdir(reader) if n.startswith("well_")]
        self.assertEqual(len(exported_path), 1, os.listdir(reader))
        with open(session, "rb") as f:
            source = fcs_reader.read_fcs(f.read(), True)["datasets"][0]
        with open(exported_path[0], "rb") as f:
            exported = fcs_reader.read_fcs(f.read(), True)
        self.assertTrue(exported["valid"], exported["errors"])
        exported = exported["datasets"][0]
        self.assertEqual(early_fcs20_check.differences(source, exported), [])
        names = [exported["keywords"]["$P%dN" % (p + 1)] for p in range(exported["par"])]
        time = names.index("TIME")
        times = [row[time] for row in exported["values"]]
        declared = int(exported["keywords"]["$P%dR" % (time + 1)])
        self.assertEqual(times, sorted(times))
        self.assertLess(max(times), declared)
        self.assertLess(times.count(65535), 2)  # nothing held at the top of 16 bits
        # The last event's time in seconds, within one exported step of the source's.
        step, source_step = float(exported["keywords"]["$TIMESTEP"]), float(source["keywords"]["$TIMESTEP"])
        source_seconds = source["values"][-1][time] * source_step
        self.assertLessEqual(abs(times[-1] * step - source_seconds), step)


if __name__ == "__main__":
    unittest.main()
