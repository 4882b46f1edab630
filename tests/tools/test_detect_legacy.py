#!/usr/bin/python3
"""zarvo_detect_legacy on the legacy layout's recordings: every separable truth pulse shorter than the
longest event found once, the longer ones dropped, none doubled, the FSC heights near the truth, with and
without up-sampling; and the annexin regions' and gates' counts and masks as legacy_gating_ref.py gives
them from the same events and positions.

ZARVO_RAWGEN and ZARVO_DETECT_LEGACY name the programs; without them the tests are skipped.
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

RAWGEN = os.environ.get("ZARVO_RAWGEN")
DETECT = os.environ.get("ZARVO_DETECT_LEGACY")
HERE = os.path.dirname(os.path.abspath(__file__))
TRUTH = re.compile(r"truth: (\d+) pulses, (\d+) separable shorter than 5000 frames: (\d+) found once, (\d+) missed, "
                   r"(\d+) doubled; (\d+) longer: (\d+) found; (\d+) phantoms")
HEIGHTS = re.compile(r"FSC heights: mean error ([\d.]+) %, worst ([\d.]+) %")
ACROSS = re.compile(r"across blocks: (\d+) pulses, (\d+) found once")


@unittest.skipUnless(RAWGEN and DETECT, "ZARVO_RAWGEN and ZARVO_DETECT_LEGACY")
class DetectLegacyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "r.raw")
        cls.truth = os.path.join(cls.root.name, "r.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--pulses", "3000", "--out", cls.raw, "--truth",
                        cls.truth], check=True, capture_output=True, timeout=120)
        # The annexin assay's stains for its regions and gates.
        cls.annexin = os.path.join(cls.root.name, "a.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--pulses", "2000", "--out",
                        cls.annexin], check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def detect(self, *options, recording=None):
        done = subprocess.run([DETECT, recording or self.raw, "--headerless", "4,19240", "--threshold", "50"] + list(options),
                              check=True, capture_output=True, text=True, timeout=120)
        return done.stdout

    def test_every_pulse_is_found_once_and_the_long_ones_dropped(self):
        for options in ([], ["--upsample"]):
            with self.subTest(options=options):
                out = self.detect("--truth", self.truth, *options)
                truth = TRUTH.search(out)
                self.assertIsNotNone(truth, out)
                pulses, considered, found, missed, doubled, longer, long_found, phantoms = map(int, truth.groups())
                self.assertEqual(pulses, 3000)
                self.assertGreater(considered, 500)
                self.assertEqual((found, missed, doubled), (considered, 0, 0), out)
                self.assertGreater(longer, 0)
                self.assertEqual(long_found, 0, out)
                self.assertEqual(phantoms, 0, out)
                across = ACROSS.search(out)
                self.assertGreater(int(across.group(1)), 0, out)
                self.assertEqual(across.group(1), across.group(2), out)
                mean, worst_error = map(float, HEIGHTS.search(out).groups())
                # The early plate's flat-topped pulses give their height in the raw maximum too, wherever
                # the peak falls between two samples.
                self.assertLess(mean, 1.0, out)
                self.assertLess(worst_error, 2.0, out)

    def test_region_and_gate_counts_match_the_reference(self):
        settings = ["R0=3.4,0.5,3.6,3.0", "Annexin V - PE=1.6@10", "R2=1.5@-12"]
        for positions in ([], settings):
            with self.subTest(positions=positions):
                events = os.path.join(self.root.name, "e.csv")
                region_args = [arg for s in positions for arg in ("--region", s)]
                out = self.detect("--out", events, "--regions", "annexin", *region_args, recording=self.annexin)
                tool = [line for line in out.splitlines() if line.startswith(("region ", "gate "))]
                self.assertEqual(len(tool), 3 + 13)
                ref = subprocess.run([sys.executable, os.path.join(HERE, "legacy_gating_ref.py"), events, "--masks"]
                                     + region_args, check=True, capture_output=True, text=True, timeout=120).stdout
                ref_lines = ref.splitlines()
                counts = [line for line in ref_lines if line.startswith(("region ", "gate "))]
                self.assertEqual(tool, counts)
                if positions:
                    # Every region and gate splits the events, so the masks say something.
                    for line in tool[1:]:
                        self.assertNotRegex(line, r": 0$")
                with open(events) as rows:
                    next(rows)
                    masks = [" ".join([r.split(",")[0]] + r.strip().split(",")[-2:]) for r in rows]
                self.assertEqual(masks, [line for line in ref_lines if not line.startswith(("region ", "gate "))])


if __name__ == "__main__":
    unittest.main()
