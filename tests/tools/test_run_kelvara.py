#!/usr/bin/env python3
"""Runs the quantitation build with the harness zarvo_run on the simulated plate: standards of 10, 20 and
40 pg/uL in duplicate groups, three unknowns and a control acquired through the sequencer, each well's
yellow fluorescence linear in its concentration; the whole analysis recomputed independently from the
session's events (kelvara_check.py); the settings file read back by a fresh engine; the firmware rule.

ZARVO_RUN names the harness and ZARVO_KELVARA_LIB the build; without them the tests are skipped.
Standard library only.
"""

import itertools
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kelvara_check  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_KELVARA_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
RUN_NUMBERS = itertools.count()
SCRIPT = os.path.join(HERE, "kelvara_plate.txt")
WELLS = "A1,A2,A3,A4,A5,A6,B1,B2,B3,C1"
CONCENTRATIONS = "A1=10,A2=10,A3=20,A4=20,A5=40,A6=40,B1=15,B2=25,B3=35,C1=30"
UNKNOWNS = ["B01=15", "B02=25", "B03=35", "C01=30"]
GATE = ["FSC-HLin", "RED-HLin", "800", "60", "9000", "3000"]


def run(root, *args, sim="plate"):
    env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
               ZARVO_IPC_NAMESPACE="klvrun%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
    result = subprocess.run([RUN, "--lib", LIB, "--sim", sim, "--channels", "6", "--time-scale", "200"]
                            + list(args), env=env, capture_output=True, text=True, timeout=280, encoding="latin-1")
    return result, result.stdout.splitlines()


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_KELVARA_LIB name the harness and the build")
class KelvaraRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        cls.session = os.path.join(root, "k.fcs")
        cls.zkv = os.path.join(root, "k.ZKV")
        cls.csv = os.path.join(root, "k.csv")
        with open(SCRIPT, encoding="utf-8") as f:
            script = f.read().replace("/tmp/k.ZKV", cls.zkv)
        cls.script = os.path.join(root, "plate.txt")
        with open(cls.script, "w", encoding="utf-8") as f:
            f.write(script)
        # The plate run as the module program makes it: its session opened for appending, whose close writes
        # the analysis setup (a session opened anew writes none), and the wells' truth handed to the simulated
        # plate, which otherwise plays every well alike (the plate map knows the standards' concentrations
        # only).
        cls.result, cls.lines = run(root, "--dsp-fw", "700", "--script", cls.script, "--wells", WELLS, "--session",
                                    cls.session, "--csv", cls.csv, "--append", "--concentrations", CONCENTRATIONS,
                                    "--concentration-channel", "3", "--events", "8000")
        cls.log = os.path.join(root, "run.txt")
        with open(cls.log, "w", encoding="latin-1") as f:
            f.write(cls.result.stdout)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_plate_is_recomputed_from_the_sessions_events(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr)
        self.assertIn("session %s data sets 10" % self.session, self.lines)
        checked = kelvara_check.check(kelvara_check.argparse.Namespace(
            session=self.session, log=self.log, zkv=self.zkv, gate=GATE, truth=UNKNOWNS))
        self.assertEqual(checked["failures"], [], json.dumps(checked, default=str)[:3000])
        self.assertGreaterEqual(checked["r2"], 0.99)
        self.assertEqual(sorted(checked["quantities"]), [12, 13, 14, 24])

    def test_the_result_file_names_the_software_in_8_bit_text(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        with open(self.csv, "rb") as f:
            text = f.read()
        # The trade-mark sign is byte 0x99, as the host programs' 8-bit texts have it.
        self.assertIn(b"Software Name - Zarvo Kelvara\x99", text)

    def test_a_fresh_engine_restores_all_112_records_from_the_settings_file(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        with open(self.session, "rb") as f:
            raw = f.read()
        first = kelvara_check.fcs_reader.read_fcs(raw)["datasets"][0]["keywords"]
        section = raw[int(first["ZRV$ANALYSISSETUPBEGIN"]):int(first["ZRV$ANALYSISSETUPEND"])].decode("latin-1")
        _, _, records = kelvara_check.parse_setup(section)
        with tempfile.TemporaryDirectory() as root:
            script = os.path.join(root, "read.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("ZarvoKelvaraAssayEngine_ReadStdCurveSettings %s\n" % self.zkv)
                f.write("ZarvoKelvaraAssayEngine_GetStdQtys\n")
                for well in range(112):
                    f.write("ZarvoKelvaraAssayEngine_GetKVWellInfo %d\n" % well)
            result, lines = run(root, "--dsp-fw", "700", "--script", script)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        calls = kelvara_check.printed_calls(result.stdout)
        self.assertEqual(calls[("ZarvoKelvaraAssayEngine_ReadStdCurveSettings", (self.zkv,))]["result"], "0")
        self.assertEqual(calls[("ZarvoKelvaraAssayEngine_GetStdQtys", ())]["buffer"], "10,20,40")
        for well in range(112):
            fields = calls[("ZarvoKelvaraAssayEngine_GetKVWellInfo", (str(well),))]
            kind, quantity, replicate, dilution = records.get(well, (4, -1.0, well, 1.0))
            self.assertEqual(int(fields["pointType"]), kind, well)
            # Only standards read their quantity back; nothing was acquired in the fresh engine.
            self.assertAlmostEqual(float(fields["quantity"]), quantity if kind == 0 else -1.0, places=3)
            self.assertAlmostEqual(float(fields["dilution"]), dilution, places=4)
            self.assertEqual(float(fields["mfi"]), -1.0)

    def test_plate_firmware_below_688_samples_at_20000_hz_and_cannot_acquire(self):
        with tempfile.TemporaryDirectory() as root:
            for firmware, can, rates in (("687", "0", ["40000", "20000"]), ("700", "1", ["40000"])):
                with self.subTest(firmware):
                    result, lines = run(root, "--dsp-fw", firmware, "--start", "Sampling Protocol")
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertIn("can acquire " + can, lines)
                    self.assertEqual([l.split()[-1] for l in lines if l.startswith("raw data rate ")], rates)
                    steps = [l for l in lines if l.startswith("step ")]
                    self.assertEqual(steps[6], "step 7 Acquiring...")

    def test_the_single_tube_and_playback_instruments_can_acquire(self):
        with tempfile.TemporaryDirectory() as root:
            result, lines = run(root, sim="single-tube")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("can acquire 1", lines)
            if RAWGEN:
                recording = os.path.join(root, "r.RAW")
                subprocess.run([RAWGEN, "--out", recording, "--channels", "6", "--pulses", "50"], check=True,
                               capture_output=True, timeout=60)
                result, lines = run(root, "--recording", recording, sim="playback")
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("can acquire 1", lines)

    def test_an_aborted_sample_stops_the_pump(self):
        with tempfile.TemporaryDirectory() as root:
            result, lines = run(root, "--dsp-fw", "700", "--start", "Sampling Protocol", "--abort-at",
                                "step 7 Acquiring...")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        after = lines[lines.index("aborting"):]
        self.assertTrue([l for l in after if l.startswith("device pump stroke stop")], "\n".join(lines))
        self.assertFalse([l for l in after if l.startswith("step 8")])
        # The abort ends the run with status 3, which its reinitialisation returns to 0 (idle, ready to start
        # again): the status the harness reads afterwards.
        self.assertTrue([l for l in after if l.startswith("protocol ended: status 0 ")], "\n".join(after))


if __name__ == "__main__":
    unittest.main()
