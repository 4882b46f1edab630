#!/usr/bin/env python3
"""What a legacy engine of each build refuses, through the harness as a host drives it: a sampling before any
adjustment (the baselines are unknown: the whole stream would be one over-long pulse and the sample empty),
a check run before its adjustment, and the 2003 CD3/CD4 engine that has no sampling at all. Each refusal is
an ERROR in the engine's log and a message to the host; none leaves a data set, a result row, a QC entry or a
temporary file.

ZARVO_RUN names the harness, ZARVO_RAWGEN the recording generator, ZARVO_LEGACY_LIB, ZARVO_LEGACY25_LIB and
ZARVO_LEGACY25_2003_LIB the three builds; without them the tests are skipped.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import fcs_reader  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
BUILDS = {"Zarvo30": os.environ.get("ZARVO_LEGACY_LIB"), "Zarvo25": os.environ.get("ZARVO_LEGACY25_LIB"),
          "Zarvo25_2003": os.environ.get("ZARVO_LEGACY25_2003_LIB")}
NOT_ADJUSTED = "The settings have not been adjusted. Please run Adjust Settings before acquiring a sample."


@unittest.skipUnless(RUN and RAWGEN and all(BUILDS.values()), "ZARVO_RUN, ZARVO_RAWGEN and the three builds")
class RunLegacyRefusalsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "a.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--out", cls.raw], check=True,
                       capture_output=True, timeout=120)
        # A recording of the resting level alone: an adjusted instrument finds no cell in it.
        cls.empty = os.path.join(cls.root.name, "empty.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--pulses", "0", "--out", cls.empty], check=True,
                       capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_harness(self, build, *options):
        """Runs the harness in a folder of its own (ZARVO_ROOT, the session "s.fcs" and the CSV "s.csv" there)
        with a temporary folder of its own; answers the folder, the run and the engine's exported log."""
        folder = tempfile.mkdtemp(dir=self.root.name)
        temporary = os.path.join(folder, "tmp")
        os.mkdir(temporary)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder, TMPDIR=temporary,
                   ZARVO_IPC_NAMESPACE="runlegacyrefusals_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        log = os.path.join(folder, "engine.log")
        options = [o.format(folder=folder) for o in options]
        run = subprocess.run([RUN, "--lib", BUILDS[build], "--time-scale", "200", "--engine-log", log, *options],
                             capture_output=True, text=True, timeout=300, env=env)
        text = ""
        if os.path.exists(log):
            with open(log, "rb") as f:
                text = f.read().decode("latin-1")
        return folder, run, text

    def assertNothingLeft(self, folder, run):
        # (The runtime folder of the suite's locks lives there too when XDG_RUNTIME_DIR is not set.)
        left = [n for n in os.listdir(os.path.join(folder, "tmp")) if not n.startswith("zarvo-")]
        self.assertEqual(left, [], run.stdout)
        session = os.path.join(folder, "s.fcs")
        if os.path.exists(session) and os.path.getsize(session):
            with open(session, "rb") as f:
                self.assertEqual(fcs_reader.read_fcs(f.read())["datasets"], [], run.stdout)
        rows = os.path.join(folder, "s.csv")
        if os.path.exists(rows):
            with open(rows, "rb") as f:
                self.assertNotIn(b"Sample 1", f.read(), run.stdout)

    def test_a_sampling_before_the_adjustment_is_refused_and_records_nothing(self):
        cases = [(build, "CreateZarvoTramoAssayEngineTivan", ("--sim", "playback", "--recording", self.raw))
                 for build in BUILDS]
        cases += [("Zarvo30", factory, ("--sim", "single-tube")) for factory in (
            "CreateZarvoSolvaneAssayEngineTivan", "CreateZarvoOrbanelAssayEngineTivan",
            "CreateZarvoFerrowinAssayEngineTivan")]
        for build, factory, sim in cases:
            with self.subTest(build=build, factory=factory):
                folder, run, log = self.run_harness(build, "--factory", factory, *sim, "--samples", "1", "--events",
                                                    "2000", "--session", "{folder}/s.fcs", "--csv", "{folder}/s.csv")
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertNotIn("sample 1 events", run.stdout)
                self.assertIn('ShowProtocolStatusMsg "%s" 0 0' % NOT_ADJUSTED, run.stdout)
                self.assertRegex(run.stdout, r"\nengine log: .*ERROR : " + re.escape(NOT_ADJUSTED) + "\n")
                self.assertNothingLeft(folder, run)
                # Adjusted first, the same run takes its sample.
                folder, run, log = self.run_harness(build, "--factory", factory, *sim, "--adjust", "--samples", "1",
                                                    "--events", "2000", "--session", "{folder}/s.fcs", "--csv",
                                                    "{folder}/s.csv")
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("sample 1 events 2000 dataset 0 row 0", run.stdout)
                self.assertNotIn(NOT_ADJUSTED, run.stdout)

    def test_an_adjusted_sample_without_events_is_refused_as_a_data_set_and_a_row(self):
        no_events = "The sample acquired no events: no data set or result row is written."
        for build in BUILDS:
            with self.subTest(build=build):
                folder, run, log = self.run_harness(
                    build, "--factory", "CreateZarvoTramoAssayEngineTivan", "--sim", "playback", "--recording",
                    self.empty, "--adjust", "--samples", "1", "--events", "2000", "--session", "{folder}/s.fcs",
                    "--csv", "{folder}/s.csv")
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn("sample 1 events 0 dataset 1 row 1", run.stdout)
                self.assertEqual(run.stdout.count('ShowProtocolStatusMsg "%s" 0 0' % no_events), 2, run.stdout)
                self.assertNothingLeft(folder, run)

    def test_a_check_before_its_adjustment_enters_nothing_in_the_qc_history(self):
        folder, run, log = self.run_harness("Zarvo30", "--factory", "CreateZarvoCheckAssayEngineTivan", "--sim",
                                            "single-tube", "--start", "Sampling Protocol", "--session",
                                            "{folder}/s.fcs")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        # The check engine keeps no log: the message call-back is how its host learns of the refusal.
        self.assertIn('ShowProtocolStatusMsg "%s" 0 0' % NOT_ADJUSTED, run.stdout)
        history = os.path.join(folder, "Log", "ZarvoCheckLog.csv")
        if os.path.exists(history):
            with open(history, "rb") as f:
                self.assertEqual(f.read().decode("latin-1").split("\r\n")[:-1][2:], [])
        self.assertNothingLeft(folder, run)

    def test_the_2003_cd3_cd4_engine_says_it_does_not_sample_and_opens_nothing(self):
        folder, run, log = self.run_harness("Zarvo25_2003", "--factory", "CreateZarvoHalbrin4AssayEngineTivan",
                                            "--sim", "single-tube", "--adjust", "--samples", "2", "--session",
                                            "{folder}/s.fcs", "--csv", "{folder}/s.csv")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("protocol Sampling Protocol: not found: this build's engine does not sample; nothing is "
                      "recorded", run.stdout)
        self.assertNotIn("session open", run.stdout)
        self.assertFalse(os.path.exists(os.path.join(folder, "s.fcs")))
        self.assertFalse(os.path.exists(os.path.join(folder, "s.csv")))
        self.assertNothingLeft(folder, run)


if __name__ == "__main__":
    unittest.main()
