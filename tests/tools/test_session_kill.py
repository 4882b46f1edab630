#!/usr/bin/env python3
"""Kills the demo acquisition while it writes its session file and reads what is left independently.

The demo is named by the environment variable ZARVO_DEMO_TOOL; without it the tests are skipped. The write
path stops the process with SIGKILL at a named step when ZARVO_KILL_AT says "step:n" (its n-th pass), so
every moment of interest is hit exactly: before the first data set, in the middle of it, once it is whole,
and during later appends. A few timed kills add moments nobody named. Whatever the moment, the session
file is either absent or a file the independent reader (fcs_reader.py) opens without an error, holding
every data set whose append had finished.
Python standard library only.
"""

import os
import signal
import subprocess
import tempfile
import time
import unittest

import fcs_reader
from killed_process import release_shared_memory

TOOL = os.environ.get("ZARVO_DEMO_TOOL")
ARGUMENTS = ["--speed", "200", "--acquire-ms", "1000"]

# (step, pass, appends finished before the kill). The file takes its name with the first whole data set.
KILL_POINTS = [
    ("session-created", 1, 0),
    ("dataset-begun", 1, 0),
    ("events-keywords", 1, 0),
    ("dataset-written", 1, 0),
    ("dataset-linked", 1, 0),
    ("dataset-complete", 1, 1),
    ("dataset-begun", 2, 1),
    ("events-keywords", 2, 1),
    ("dataset-written", 2, 1),
    ("dataset-linked", 2, 1),
    ("events-keywords", 4, 3),
    ("dataset-complete", 5, 5),
]


@unittest.skipUnless(TOOL, "ZARVO_DEMO_TOOL names no demo")
class SessionKillTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.session = os.path.join(self.directory.name, "data", "run.fcs")

    def tearDown(self):
        self.directory.cleanup()

    def environment(self, kill_at=None):
        # A namespace of its own, the same for every run of this test process: a killed run leaves its
        # shared-memory objects behind, and the next run takes them over instead of leaving more. Another
        # build's tests running at the same time keep to theirs.
        env = dict(os.environ, ZARVO_ROOT=os.path.join(self.directory.name, "root"), QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="sessionkill%d_" % os.getpid())
        env.pop("ZARVO_KILL_AT", None)
        if kill_at:
            env["ZARVO_KILL_AT"] = kill_at
        return env

    def demo(self, kill_at=None):
        return subprocess.run([TOOL, "--session", self.session] + ARGUMENTS, env=self.environment(kill_at),
                              capture_output=True, text=True, timeout=120)

    def remove_session(self):
        if os.path.exists(self.session):
            os.remove(self.session)

    def left_behind(self):
        """The independent reader's view of the session file, or None when there is none."""
        if not os.path.exists(self.session):
            return None
        with open(self.session, "rb") as handle:
            result = fcs_reader.read_fcs(handle.read())
        self.assertTrue(result["valid"], result["errors"])
        for dataset in result["datasets"]:
            self.assertTrue(dataset["data_length_ok"], dataset["offset"])
            self.assertGreaterEqual(dataset["tot"], 0)  # a sample may hold no events
        return result["datasets"]

    def test_an_uninterrupted_run_writes_five_data_sets(self):
        run = self.demo()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(self.left_behind()), 5)

    def test_a_kill_at_any_step_leaves_a_readable_file_or_none(self):
        for step, count, finished in KILL_POINTS:
            with self.subTest(step=step, count=count):
                self.remove_session()
                run = self.demo("%s:%d" % (step, count))
                self.assertEqual(run.returncode, -signal.SIGKILL, run.stdout[-2000:] + run.stderr)
                datasets = self.left_behind()
                if finished == 0:
                    self.assertIsNone(datasets)  # no file rather than an empty or half-written one
                    continue
                self.assertIsNotNone(datasets)
                self.assertGreaterEqual(len(datasets), finished)
                self.assertLessEqual(len(datasets), count)

    def test_timed_kills_leave_a_readable_file_or_none(self):
        for delay in (0.05, 0.2, 0.4, 0.6):
            with self.subTest(delay=delay):
                self.remove_session()
                process = subprocess.Popen([TOOL, "--session", self.session] + ARGUMENTS, env=self.environment(),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(delay)
                process.kill()
                process.wait(timeout=60)
                release_shared_memory(process.pid, self.environment()["ZARVO_IPC_NAMESPACE"])
                datasets = self.left_behind()
                if datasets is not None:
                    self.assertLessEqual(len(datasets), 5)


if __name__ == "__main__":
    unittest.main()
