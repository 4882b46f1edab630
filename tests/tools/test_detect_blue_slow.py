"""The blue instruments' 3 kHz rate, where the tube forms measure their baselines and no sample is counted:
the detection (zarvo_detect) on generated four-channel recordings at 3 kHz against their cells, at the
figures docs/simulators.md gives for it. A cell's pulse there spans some five samples of 333 us, so cells
merge over milliseconds: 5 % of them are lost at 50 particles/uL already, where the same cells at 20 kHz
lose under 1 %, and some 32 % at the warning limit (500 particles/uL). Each count is held within its
sampling spread (binomial over the recording's cells) on three seeds.

ZARVO_RAWGEN and ZARVO_DETECT name the generator and the detection. Standard library only.
"""

import math
import os
import re
import subprocess
import tempfile
import unittest

RAWGEN = os.environ.get("ZARVO_RAWGEN")
DETECT = os.environ.get("ZARVO_DETECT")
FLOW = 0.59  # uL a second through the blue instrument's capillary
CELLS = 4000
SEEDS = (1, 2, 3)
# Concentration (particles/uL), sampling rate, the share of the cells counted as docs/simulators.md gives it.
CASES = [(50, 3000, 0.950), (500, 3000, 0.680), (50, 20000, 0.992)]


@unittest.skipUnless(RAWGEN and DETECT, "ZARVO_RAWGEN and ZARVO_DETECT name the generator and the detection")
class BlueSlowRate(unittest.TestCase):
    def detect(self, folder, concentration, rate, seed):
        raw, truth = os.path.join(folder, "r.raw"), os.path.join(folder, "t.csv")
        subprocess.run([RAWGEN, "--channels", "4", "--rate", str(rate), "--noise", "0.5", "--pulses", str(CELLS),
                        "--event-rate", str(concentration * FLOW), "--seed", str(seed), "--out", raw, "--truth",
                        truth], check=True, capture_output=True, timeout=120)
        done = subprocess.run([DETECT, raw, "--truth", truth], capture_output=True, text=True, timeout=120)
        # 3: the truth holds a separable pulse the detection missed, as a crowded slow recording does.
        self.assertIn(done.returncode, (0, 3), done.stderr)
        out = done.stdout
        pulses = int(re.search(r"^Ground truth: (\d+) pulses", out, re.M).group(1))
        self.assertEqual(pulses, CELLS, out)
        events = int(re.search(r"All Events: count (\d+)", out).group(1))
        height = float(re.search(r"Master height error: mean ([\d.]+) %", out).group(1))
        return events, height

    def test_counts_lose_what_the_slow_rate_merges(self):
        with tempfile.TemporaryDirectory() as folder:
            for concentration, rate, share in CASES:
                spread = 3.5 * math.sqrt(share * (1 - share) / CELLS)
                for seed in SEEDS:
                    with self.subTest(concentration=concentration, rate=rate, seed=seed):
                        events, height = self.detect(folder, concentration, rate, seed)
                        self.assertAlmostEqual(events / CELLS, share, delta=spread)
                        # Where few pulses overlap, a lone cell reads its own height at either rate.
                        if concentration == 50:
                            self.assertLess(height, 3.0)


if __name__ == "__main__":
    unittest.main()
