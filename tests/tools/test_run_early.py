"""The early test build run by the harness on the simulated instrument: a baseline phase before the run,
the add-peak call-back on every acquisition tick, and the baselines its protocol computed from a flat
recording (levels 200, 210, 220, 230 on PM3, PM2, PM1 and FSC); and on the simulated early plate
instrument."""
import os
import re
import subprocess
import tempfile
import unittest

import numpy as np


def harness(folder, *arguments):
    # A machine folder and library lock of its own, so runs beside other harness tests do not meet.
    env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
               ZARVO_IPC_NAMESPACE="earlyrun%d_%d_" % (os.getpid(), abs(hash(arguments))))
    return subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ["ZARVO_EARLY_LIB"], *arguments],
                          env=env, capture_output=True, text=True, timeout=120)


class EarlyRun(unittest.TestCase):
    def run_harness(self, *extra):
        with tempfile.TemporaryDirectory() as folder:
            flat = os.path.join(folder, "flat.raw")
            np.tile(np.array([200, 210, 220, 230], dtype="<i2"), 40000).tofile(flat)
            done = harness(folder, "--sim", "playback", "--recording", flat, "--start", "Baseline Protocol", *extra)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def test_the_early_plate_instrument(self):
        """The simulated early plate instrument: its generated cells on four 12-bit channels at 20 kHz, whose
        baselines (150 to 250 counts) the protocol computes; a read fault on the way does not stop the run."""
        with tempfile.TemporaryDirectory() as folder:
            done = harness(folder, "--sim", "early-plate", "--start", "Baseline Protocol", "--add-peak",
                           "--compute-baseline", "--read-fault-at", "step 1 Collect")
        out = done.stdout
        self.assertEqual(done.returncode, 0, out + done.stderr)
        self.assertIn("instrument Zarvo Tivan-96", out)
        self.assertIn("instrument read fault", out)
        baselines = re.search(r"ComputeBaseline -> 0: FSC=(\d+), PM1=(\d+), PM2=(\d+)", out)
        self.assertIsNotNone(baselines, out)
        self.assertTrue(all(150 <= int(b) <= 250 for b in baselines.groups()), out)
        ticks = re.findall(r"call-back AddPeak readings (\d+) events (\d+) flow rate (-?\d+) raw-data rate (\d+)",
                           out)
        self.assertTrue(ticks, out)
        self.assertTrue(all(rate == "20000" for _, _, _, rate in ticks), out)
        self.assertGreater(sum(int(readings) for readings, _, _, _ in ticks), 0, out)

    def test_baselines_after_a_baseline_phase(self):
        out = self.run_harness("--baseline-phase", "--compute-baseline", "--add-peak")
        self.assertIn("SetBaselinePhase start -> 0", out)
        self.assertIn("SetBaselinePhase stop -> 0", out)
        self.assertLess(out.index("SetBaselinePhase stop"), out.index('started "Baseline Protocol"'))
        self.assertIn("ComputeBaseline -> 0: FSC=230, PM1=220, PM2=210", out)
        ticks = re.findall(r"call-back AddPeak readings (\d+) events (\d+) flow rate (-?\d+) raw-data rate (\d+)",
                           out)
        # A second's step at 100 ms ticks, each with the rate the protocol set.
        self.assertGreaterEqual(len(ticks), 4, out)
        self.assertTrue(all(rate == "20000" for _, _, _, rate in ticks), out)
        self.assertGreater(max(int(readings) for readings, _, _, _ in ticks), 0, out)

    def test_no_add_peak_lines_without_the_call_back(self):
        out = self.run_harness("--compute-baseline")
        self.assertNotIn("AddPeak", out)
        self.assertIn("FSC=230, PM1=220, PM2=210", out)


if __name__ == "__main__":
    unittest.main()
