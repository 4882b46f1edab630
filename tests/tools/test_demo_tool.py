"""Runs the demo program on a disk that fills during the run: it must say which samples were not saved and
why, keep the ones saved readable, and exit non-zero. A run with room loses nothing and exits 0.
"""

import os
import re
import subprocess
import tempfile
import unittest

import fcs_reader

# Ten MiB is the least the worklist needs before each sample; a little more lets the first sample in.
FILLING_DISK = 10 * 1024 * 1024 + 1024
POSITIONS = ["T03 'Demo T03'", "A01 'Demo A01'", "A02 'Demo A02-Rep 001'", "A02 'Demo A02-Rep 002'",
             "B05 'Demo B05'"]


def run_demo(demo, root, extra):
    session = os.path.join(root, "demo.fcs")
    env = dict(os.environ, ZARVO_ROOT=root, ZARVO_IPC_NAMESPACE="demo_tool_%d_" % os.getpid())
    proc = subprocess.run([demo, "--manual-clock", "--acquire-ms", "1000", "--session", session] + extra,
                          env=env, capture_output=True, text=True, timeout=120)
    with open(session, "rb") as f:
        return proc, fcs_reader.read_fcs(f.read())


class DemoToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.demo = os.environ.get("ZARVO_DEMO")
        if not cls.demo:
            raise unittest.SkipTest("ZARVO_DEMO names the program under test")

    def test_a_filling_disk_is_reported_sample_by_sample(self):
        with tempfile.TemporaryDirectory() as root:
            proc, fcs = run_demo(self.demo, root, ["--disk-bytes", str(FILLING_DISK)])
        self.assertNotEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertIn("Sample T03 'Demo T03': ", proc.stdout)
        self.assertRegex(proc.stdout, r"Sample T03 'Demo T03': \d+ events saved")
        self.assertIn("Worklist Stopped", proc.stdout)
        self.assertNotIn("Worklist Complete", proc.stdout)
        lost = re.findall(r"^zarvo_demo: NOT SAVED: (.*) \(not acquired\): (.*)$", proc.stderr, re.M)
        self.assertEqual(lost, [(p, "disk full") for p in POSITIONS[1:]], proc.stderr)
        self.assertIn("4 of 5 samples were not saved: disk full", proc.stderr)
        # What was saved before the disk filled is intact.
        self.assertTrue(fcs["valid"], fcs["errors"])
        self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in fcs["datasets"]], ["Demo T03"])

    def test_a_run_with_room_saves_every_sample(self):
        with tempfile.TemporaryDirectory() as root:
            proc, fcs = run_demo(self.demo, root, [])
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertNotIn("NOT SAVED", proc.stdout + proc.stderr)
        self.assertEqual(len(re.findall(r"events saved$", proc.stdout, re.M)), len(POSITIONS))
        self.assertEqual(len(fcs["datasets"]), len(POSITIONS))


if __name__ == "__main__":
    unittest.main()
