"""Every blue-laser build's tube protocol pair run by the harness on the single-tube instrument (the simulated
card playing a generated recording) against the playback run of the same recording: the adjust-settings
protocol computes the recording's resting levels as baselines from the raw data it collects, and the sample
finds the recording's events within 3 % of what playback finds, per reading: a loaded machine may let either
run read a little longer than the other."""
import concurrent.futures
import os
import re
import subprocess
import tempfile
import unittest

import numpy

BUILDS = ["ZARVO_BRASTEL_BLUE_LIB", "ZARVO_FYNLORE_LIB", "ZARVO_QUENMOR_LIB", "ZARVO_ORBANEL_LIB", "ZARVO_TRAMO_LIB",
          "ZARVO_SYBRATH_BLUE_LIB", "ZARVO_FERROWIN_LIB", "ZARVO_MARLO_LIB"]
CALLS = "after\n" + "".join("ZarvoAssayEngine_GetChannelBaseline %d\n" % c for c in range(4))


@unittest.skipUnless(os.environ.get("ZARVO_RUN") and all(os.environ.get(b) for b in BUILDS),
                     "ZARVO_RUN, ZARVO_RAWGEN and the blue builds name the tools")
class BlueTubeRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.tmp.name, "cells.raw")
        # Few enough cells a second that coincidences stay well below 3 %.
        subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", cls.raw, "--truth", cls.raw + ".csv", "--channels", "3",
                        "--rate", "20000", "--pulses", "3000", "--event-rate", "50", "--populations", "cytotoxicity"],
                       check=True, capture_output=True, timeout=120)
        # Each channel's resting level, from the quiet frames that end the recording (frames of four samples).
        cls.levels = numpy.median(numpy.fromfile(cls.raw, dtype="<i2")[-6000:].reshape(-1, 4), axis=0)
        cls.calls = os.path.join(cls.tmp.name, "baselines.calls")
        with open(cls.calls, "w") as handle:
            handle.write(CALLS)
        jobs = [(build, sim) for build in BUILDS for sim in ("single-tube", "playback")]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            cls.runs = dict(zip(jobs, pool.map(lambda job: cls.harness(*job), jobs)))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def harness(cls, build, sim):
        folder = os.path.join(cls.tmp.name, build + sim)
        os.mkdir(folder)
        env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="bluetube%d_%s_%s_" % (os.getpid(), build, sim))
        return subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ[build], "--sim", sim, "--channels", "3",
                               "--recording", cls.raw, "--time-scale", "20", "--adjust", "--samples", "1",
                               "--script", cls.calls, "--session", os.path.join(folder, "s.fcs"), "--csv",
                               os.path.join(folder, "s.csv")], env=env, capture_output=True, text=True, timeout=280)

    def outcome(self, build, sim):
        done = self.runs[(build, sim)]
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr)
        self.assertEqual(done.stdout.count("protocol ended: status 0"), 2, done.stdout[-3000:])
        events = re.findall(r"sample 1 events (\d+) readings (\d+) append 0 csv 0", done.stdout)
        self.assertEqual(len(events), 1, done.stdout[-3000:])
        baselines = [int(b) for b in re.findall(r"call ZarvoAssayEngine_GetChannelBaseline \d => = (-?\d+)", done.stdout)]
        self.assertEqual(len(baselines), 4, done.stdout[-3000:])
        found, readings = (int(n) for n in events[0])
        self.assertGreater(readings, 0, done.stdout[-3000:])
        return found, readings, baselines

    def test_the_tube_pair_collects_raw_data_and_finds_the_played_events(self):
        for build in BUILDS:
            with self.subTest(build):
                tube, tube_readings, baselines = self.outcome(build, "single-tube")
                played, played_readings, _ = self.outcome(build, "playback")
                self.assertTrue(all(b > 0 for b in baselines), baselines)
                # The card's 12-bit samples: the baselines are the recording's resting levels, as the core's
                # single-tube build measures them.
                for baseline, level in zip(baselines, self.levels):
                    self.assertLessEqual(abs(baseline - level), 3, (baselines, list(self.levels)))
                self.assertGreater(played, 500)
                tube_rate, played_rate = tube / tube_readings, played / played_readings
                self.assertLessEqual(abs(tube_rate - played_rate), 0.03 * played_rate,
                                     (tube, tube_readings, played, played_readings))


if __name__ == "__main__":
    unittest.main()
