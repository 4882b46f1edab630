#!/usr/bin/env python3
"""The legacy layout's recordings: zarvo_rawgen --early --headerless with the legacy assays' populations,
read back as the legacy library reads them (frames of PM3, PM2, PM1, FSC as little-endian 16-bit words,
12 bits, no header) and checked against the truth: every pulse stands on FSC (channel 3) at its centre,
and nothing is on PM3.

ZARVO_RAWGEN names the generator; without it the tests are skipped. Uses numpy.
"""

import csv
import os
import subprocess
import tempfile
import unittest

import numpy

RAWGEN = os.environ.get("ZARVO_RAWGEN")


@unittest.skipUnless(RAWGEN, "ZARVO_RAWGEN")
class LegacyRecordingsTest(unittest.TestCase):
    def generate(self, root, populations):
        raw = os.path.join(root, "a.raw")
        truth = os.path.join(root, "a.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", populations, "--pulses", "300",
                        "--out", raw, "--truth", truth], check=True, capture_output=True, timeout=120)
        with open(truth, newline="", encoding="utf-8") as rows:
            pulses = list(csv.DictReader(rows))
        return raw, pulses

    def test_each_population_is_on_the_early_channels_with_its_truth(self):
        for populations in ("annexin", "dna", "fragmentation", "viability"):
            with self.subTest(populations=populations), tempfile.TemporaryDirectory() as root:
                raw, pulses = self.generate(root, populations)
                self.assertEqual(os.path.getsize(raw) % 8, 0)
                frames = numpy.fromfile(raw, dtype="<i2").reshape(-1, 4)
                self.assertGreaterEqual(int(frames.min()), 0)
                self.assertLessEqual(int(frames.max()), 4095)
                self.assertEqual(len(pulses), 300)
                baseline = numpy.median(frames, axis=0)
                noise = numpy.std(frames[:1500], axis=0)
                for pulse in pulses:
                    centre = int(round(float(pulse["centre_frame"])))
                    fsc = float(pulse["h3"])
                    window = frames[max(0, centre - 3):centre + 4, 3]
                    self.assertGreater(window.max() - baseline[3], min(fsc, 4095 - baseline[3]) * 0.5,
                                       "pulse %s" % pulse["index"])
                    # PM3 carries no stain of these assays.
                    self.assertEqual(float(pulse["h0"]), 0.0)
                # A stain is on PM1 or PM2 (the yellow and red dyes).
                self.assertTrue(any(float(p["h1"]) > 0 or float(p["h2"]) > 0 for p in pulses))
                self.assertLess(frames[:, 0].max() - baseline[0], 8 * max(noise[0], 1.0) + 8)


if __name__ == "__main__":
    unittest.main()
