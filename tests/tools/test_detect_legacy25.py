#!/usr/bin/python3
"""zarvo_detect_legacy --form 2004|2003 on a legacy-layout recording: every separable truth pulse shorter
than the longest event found once (those across buffers too), the longer ones dropped; and the events, one
for one, as legacy25_detect_ref.py makes them from the rules alone (times, widths and peaks exact,
logarithms to 1e-6) for buffers of 4,000, 12,500 and 50,000 readings.

ZARVO_RAWGEN and ZARVO_DETECT_LEGACY name the programs; without them the tests are skipped.
"""
import csv
import os
import re
import subprocess
import sys
import tempfile
import unittest

RAWGEN = os.environ.get("ZARVO_RAWGEN")
DETECT = os.environ.get("ZARVO_DETECT_LEGACY")
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import legacy25_detect_ref as ref  # noqa: E402

TRUTH = re.compile(r"truth: (\d+) pulses, (\d+) separable shorter than 5000 frames: (\d+) found once, (\d+) missed, "
                   r"(\d+) doubled; (\d+) longer: (\d+) found; (\d+) phantoms")
ACROSS = re.compile(r"across blocks: (\d+) pulses, (\d+) found once")
BASELINES = re.compile(r"baselines: (-?\d+) (-?\d+) (-?\d+) (-?\d+)")
LOGS = ("FSCLogMax", "PM1LogMax", "PM2LogMax")


@unittest.skipUnless(RAWGEN and DETECT, "ZARVO_RAWGEN and ZARVO_DETECT_LEGACY")
class DetectLegacy25Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "r.raw")
        cls.truth = os.path.join(cls.root.name, "r.csv")
        # Enough cells at the early default rate that some pulses lie across a 4,000-frame buffer's end.
        subprocess.run([RAWGEN, "--early", "--headerless", "--pulses", "1500", "--out", cls.raw, "--truth", cls.truth],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def detect(self, form, block, *options):
        out = os.path.join(self.root.name, "e_%s_%d.csv" % (form, block))
        done = subprocess.run([DETECT, self.raw, "--headerless", "4,19240", "--threshold", "50", "--form", form,
                               "--block", str(block), "--out", out] + list(options),
                              check=True, capture_output=True, text=True, timeout=120)
        with open(out, newline="") as f:
            return done.stdout, list(csv.DictReader(f))

    def test_every_pulse_is_found_once_and_the_long_ones_dropped(self):
        for form in ("2004", "2003"):
            for block in (4000, 12500, 50000):
                with self.subTest(form=form, block=block):
                    out, _ = self.detect(form, block, "--truth", self.truth)
                    pulses, considered, found, missed, doubled, longer, long_found, phantoms = map(
                        int, TRUTH.search(out).groups())
                    self.assertEqual(pulses, 1500)
                    self.assertGreater(considered, 100)
                    self.assertEqual((found, missed, doubled, phantoms), (considered, 0, 0, 0), out)
                    self.assertGreater(longer, 0)
                    self.assertEqual(long_found, 0, out)
                    across, once = map(int, ACROSS.search(out).groups())
                    self.assertEqual(once, across, out)
                    if block == 4000:
                        self.assertGreater(across, 0, "no pulse lies across two buffers")

    def test_the_events_are_the_rules_events(self):
        for form in ("2004", "2003"):
            for block in (4000, 12500, 50000):
                with self.subTest(form=form, block=block):
                    out, events = self.detect(form, block)
                    baselines, expected = ref.detect(self.raw, form, threshold=50, block=block)
                    self.assertEqual([int(b) for b in BASELINES.search(out).groups()], baselines)
                    self.assertEqual(len(events), len(expected))
                    self.assertGreater(len(expected), 100)
                    for i, (got, want) in enumerate(zip(events, expected)):
                        for name, value in zip(ref.COLUMNS, want):
                            if name in LOGS:
                                self.assertAlmostEqual(float(got[name]), value, delta=1e-6, msg="event %d %s" % (i, name))
                            else:
                                self.assertEqual(float(got[name]), value, "event %d %s" % (i, name))

    def test_the_forms_refuse_up_sampling(self):
        done = subprocess.run([DETECT, self.raw, "--headerless", "4,19240", "--form", "2003", "--upsample"],
                              capture_output=True, text=True, timeout=60)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("do not up-sample", done.stderr)


if __name__ == "__main__":
    unittest.main()
