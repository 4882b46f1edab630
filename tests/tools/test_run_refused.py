#!/usr/bin/env python3
"""A refused run leaves nothing in the way of the next one. Sampling before Adjust Settings is refused on the
three legacy builds and on the blue generation; the refused run leaves no session or result file. The same
command with the adjustment then runs in that folder, also over the empty files an earlier run that ended
before its first sample left, and writes both samples.

ZARVO_RUN, ZARVO_RAWGEN, ZARVO_LEGACY_LIB, ZARVO_LEGACY25_LIB, ZARVO_LEGACY25_2003_LIB and ZARVO_FYNLORE_LIB
name the programs and builds; without them the test is skipped.
"""
import os
import re
import subprocess
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
LEGACY = {name: os.environ.get(variable) for name, variable in
          (("Zarvo30", "ZARVO_LEGACY_LIB"), ("Zarvo25", "ZARVO_LEGACY25_LIB"),
           ("Zarvo25_2003", "ZARVO_LEGACY25_2003_LIB"))}
BLUE = os.environ.get("ZARVO_FYNLORE_LIB")
REFUSAL = "The settings have not been adjusted. Please run Adjust Settings before acquiring a sample."


@unittest.skipUnless(RUN and RAWGEN and all(LEGACY.values()) and BLUE, "the harness, the generator and the builds")
class RefusedRunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.early = os.path.join(cls.root.name, "annexin.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--out", cls.early],
                       check=True, capture_output=True, timeout=120)
        cls.blue = os.path.join(cls.root.name, "cyto.raw")
        subprocess.run([RAWGEN, "--out", cls.blue, "--rate", "20000", "--channels", "3", "--populations",
                        "cytotoxicity", "--pulses", "2000", "--event-rate", "100"],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def harness(self, folder, name, arguments):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="refused_%s_%d_" % (name, os.getpid()))
        return subprocess.run([RUN] + arguments, capture_output=True, text=True, timeout=300, env=env, cwd=folder)

    def check(self, name, arguments, samples_line):
        folder = tempfile.mkdtemp(dir=self.root.name)
        session, result = os.path.join(folder, "iso.fcs"), os.path.join(folder, "iso.csv")
        files = ["--session", session, "--csv", result]
        refused = self.harness(folder, name, arguments + files)
        self.assertNotEqual(refused.returncode, 0, refused.stdout)
        self.assertIn(REFUSAL, refused.stdout)
        self.assertFalse(os.path.exists(session), refused.stdout)
        self.assertFalse(os.path.exists(result), refused.stdout)
        # The correct run, in that folder, then also over the empty files of a run that ended early.
        for leftover in (False, True):
            for path in (session, result):
                if os.path.exists(path):
                    os.remove(path)
                if leftover:
                    open(path, "wb").close()
            done = self.harness(folder, name, arguments + files + ["--adjust"])
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertEqual(len(re.findall(samples_line, done.stdout, re.M)), 2, done.stdout)
            with open(session, "rb") as f:
                self.assertEqual(f.read().count(b"FCS3.0"), 2)
            self.assertGreater(os.path.getsize(result), 0)

    def test_the_legacy_builds(self):
        for name, library in LEGACY.items():
            with self.subTest(build=name):
                self.check(name, ["--lib", library, "--sim", "playback", "--recording", self.early, "--factory",
                                  "CreateZarvoTramoAssayEngineTivan", "--samples", "2", "--time-scale", "200",
                                  "--events", "2000"],
                           r"^sample \d events 2000 dataset 0 row 0$")

    def test_the_blue_generation(self):
        self.check("blue", ["--lib", BLUE, "--sim", "blue", "--channels", "3", "--recording", self.blue,
                            "--samples", "2", "--time-scale", "20"],
                   r"^sample \d events \d+ readings \d+ append 0 csv 0$")


if __name__ == "__main__":
    unittest.main()
