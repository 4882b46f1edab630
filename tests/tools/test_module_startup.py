"""A module program's start from outside: ZarvoFrameworkTest_demo starts in demo mode, for analysis only, on
the simulated plate, and refuses to run beside another assay program."""

import os
import subprocess
import tempfile
import time
import unittest

from killed_process import release_shared_memory

DEMO = os.environ.get("ZARVO_FRAMEWORK_DEMO", "")
SCRIPT = os.environ.get("ZARVO_FRAMEWORK_STARTUP", "")
ANALYSIS = ("dialog Message | The instrument appears to be either off or not connected. "
            "You can run in Analysis mode only. -> OK")
# The acquisition window's caption: the version block's description and copyright.
WINDOW = "window Zarvo SolvanePro - Copyright (C) Zarvo Instruments. All rights reserved."
ONE_ASSAY = "An assay is already running. You cannot run more than one assay at a time."


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_STARTUP name the runner")
class ModuleStartupTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.root = os.path.join(self.tmp.name, "root")

    def env(self, **extra):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC")
        env.pop("ZARVO_ROOT", None)
        env.pop("ZARVO_SIM_PLATE", None)
        env.update(extra)
        return env

    def run_demo(self, *args, **extra):
        return subprocess.run([DEMO] + list(args), capture_output=True, text=True, env=self.env(**extra),
                              timeout=120)

    def test_demo_mode_plays_the_prepared_recording(self):
        done = self.run_demo("--prepare", "--root", self.root, "--script", SCRIPT)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        # The recording beside the program is missing, so the driver asks.
        asked = [line for line in lines if line.startswith("dialog Select a RAW Data File |")]
        self.assertEqual(len(asked), 1, done.stdout)
        self.assertTrue(asked[0].endswith("-> Samples/Demo.RAW"), asked[0])
        self.assertIn(WINDOW, lines)
        self.assertNotIn(ANALYSIS, lines)
        self.assertIn("program ended (0)", lines)
        self.assertTrue(os.path.getsize(os.path.join(self.root, "screenshots", "startup.png")) > 1000)

    def test_without_demo_mode_it_runs_for_analysis_only(self):
        done = self.run_demo("--root", self.root, "--script", SCRIPT)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        self.assertIn(ANALYSIS, lines)
        self.assertFalse([line for line in lines if "Select a RAW Data File" in line and line.startswith("dialog")])
        self.assertIn(WINDOW, lines)

    def test_on_the_simulated_plate_it_connects_without_a_message(self):
        tray = os.path.join(self.tmp.name, "tray.log")
        # Demo mode not allowed: "-demo" is ignored and the plate instrument answers.
        done = self.run_demo("--root", self.root, "--script", SCRIPT, ZARVO_SIM_PLATE="plate",
                             ZARVO_SIM_TRAY_LOG=tray)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        self.assertFalse([line for line in lines if line.startswith("dialog")], done.stdout)
        self.assertIn(WINDOW, lines)
        # No analysis-only message: the plate instrument answered. Its tray log, the twin of zarvo_run's
        # --tray-log, is written when the program unplugs it.
        self.assertTrue(os.path.exists(tray))

    def test_a_second_runner_meets_the_one_assay_message(self):
        namespace = dict(ZARVO_IPC_NAMESPACE="module_startup_%d_" % os.getpid())
        hold = os.path.join(self.tmp.name, "hold.txt")
        with open(hold, "w", encoding="utf-8") as f:
            f.write("answer Analysis mode only -> OK\nstart\nwait LAnswer text never 60\n")
        first = subprocess.Popen([DEMO, "--root", self.root, "--script", hold], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, env=self.env(**namespace))
        try:
            # The first is up once it has printed its window.
            seen = ""
            deadline = time.monotonic() + 60
            while WINDOW not in seen and time.monotonic() < deadline:
                line = first.stdout.readline()
                if not line:
                    break
                seen += line
            self.assertIn(WINDOW, seen)
            second = self.run_demo("--root", os.path.join(self.tmp.name, "second"), "--script", SCRIPT, **namespace)
            self.assertIn("dialog Message | %s -> (no answer)" % ONE_ASSAY, second.stdout)
            self.assertNotIn(WINDOW, second.stdout)
            # Answered, the refused start ends the program with 1, and the runner's run ends so too.
            answered = os.path.join(self.tmp.name, "answered.txt")
            with open(answered, "w", encoding="utf-8") as f:
                f.write("answer already running -> OK\nstart\n")
            third = self.run_demo("--root", os.path.join(self.tmp.name, "third"), "--script", answered, **namespace)
            self.assertIn("program ended (1)", third.stdout)
            self.assertEqual(third.returncode, 1, third.stdout + third.stderr)
        finally:
            first.kill()
            first.communicate()
            release_shared_memory(first.pid, namespace["ZARVO_IPC_NAMESPACE"])


if __name__ == "__main__":
    unittest.main()
