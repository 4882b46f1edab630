#!/usr/bin/env python3
"""Runs the instrument check (the check build opened by the harness zarvo_run on its playback instrument) and
checks everything it leaves behind.

ZARVO_RUN names the harness and ZARVO_CHECK_LIB the check build; without them the tests are skipped. Each run
gets its own ZARVO_ROOT, so the history file starts empty. The replicate FCS files are read with the
independent reader (fcs_reader.py) and the service log with Python's own zip module.
Python standard library only.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

import fcs_reader

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_CHECK_LIB")
TOOL = RUN and LIB and [RUN, "--lib", LIB, "--sim", "playback", "--time-scale", "100", "--start", "Zarvo Sequencer"]
CALLBACKS = ["PromptZarvoCheckTubes", "StartSampling", "StartingNextReplicate", "StartingNextReplicate",
             "SamplingRunComplete", "CheckSequencerProtocolComplete"]
CELLS = 197


@unittest.skipUnless(TOOL, "ZARVO_RUN and ZARVO_CHECK_LIB are not set")
class CheckToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        cls.zip_path = os.path.join(cls.root, "export", "service.zip")
        os.makedirs(os.path.dirname(cls.zip_path))
        # A namespace of its own, so that test programs running alongside never hold the library's marker.
        env = dict(os.environ, ZARVO_ROOT=cls.root, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="checktool%d_" % os.getpid())
        cls.run_result = subprocess.run(
            TOOL + ["--service-log", cls.zip_path, "--bead-lot", "AB,12", "--expected", "1500"],
            env=env, capture_output=True, text=True, timeout=600)
        cls.out = cls.run_result.stdout

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertEqual(self.run_result.returncode, 0, self.run_result.stderr + self.out)

    def value(self, pattern):
        match = re.search(pattern, self.out, re.MULTILINE)
        self.assertIsNotNone(match, pattern)
        return match.group(1)

    def test_callbacks_come_in_the_check_sequence(self):
        # The harness prints every call-back of the library; the check's own come in its sequence.
        seen = [line.split()[1] for line in self.out.splitlines()
                if line.startswith("call-back ") and line.split()[1] in CALLBACKS]
        self.assertEqual(seen, CALLBACKS)
        self.assertEqual(self.value(r"^Call-backs: (.*)$"), ", ".join(CALLBACKS))

    def test_replicate_files_hold_every_event_once(self):
        total = int(self.value(r"^Events in the repository: (\d+)$"))
        counts = []
        for replicate in (1, 2, 3):
            path = self.value(r"^Replicate %d: (\S+) \(" % replicate)
            self.assertEqual(os.path.basename(path), "Replicate%d.CHK.FCS" % replicate)
            with open(path, "rb") as handle:
                result = fcs_reader.read_fcs(handle.read(), with_values=True)
            self.assertTrue(result["valid"], result["errors"])
            self.assertEqual(len(result["datasets"]), 1)
            dataset = result["datasets"][0]
            self.assertTrue(dataset["data_length_ok"], dataset["problems"])
            self.assertEqual(len(dataset["values"]), dataset["tot"])
            self.assertEqual(dataset["keywords"].get("ZRV$ASSAYTYPE"), "CHECK")
            self.assertEqual(dataset["par"], 13)
            counts.append(dataset["tot"])
            self.assertEqual(dataset["tot"], int(self.value(r"^Replicate %d: \S+ \((\d+) events\)" % replicate)))
        self.assertGreater(min(counts), 0)
        self.assertEqual(sum(counts), total)

    def test_history_has_two_heading_rows_and_one_full_row(self):
        path = self.value(r"^History file: (\S+)$")
        with open(path, "rb") as handle:
            text = handle.read()
        self.assertTrue(text.endswith(b"\r\n"))
        rows = text.split(b"\r\n")[:-1]
        self.assertEqual(len(rows), 3)
        for row in rows:
            self.assertNotIn(b"\n", row)
            self.assertTrue(row.endswith(b","))
            self.assertEqual(row.count(b","), CELLS)
        self.assertIn(b" Three Laser Talvorin,", rows[0])
        self.assertIn(b" Replicate #1 DC Level,", rows[0])
        cells = rows[2].split(b",")
        self.assertEqual(cells[2:4], [b'="AB;12"', b'="31-DEC-2027"'])
        self.assertEqual(cells[5].strip(), b"Merivolta")
        self.assertEqual(cells[9].strip(), b"1500")
        # Three replicates, each with its number and a positive concentration.
        for replicate, first in ((1, 36), (2, 62), (3, 88)):
            self.assertEqual(cells[first].strip(), str(replicate).encode())
            self.assertGreater(int(cells[first + 1]), 0)

    def test_replicates_differ_but_agree_and_levels_come_from_the_signal(self):
        path = self.value(r"^History file: (\S+)$")
        with open(path, "rb") as handle:
            cells = handle.read().split(b"\r\n")[2].split(b",")
        channels = 12
        # Each replicate draws beads of its own: the particles/mL and the channels' MFIs vary a little. The CVs
        # are printed to two decimals: a channel whose beads all read alike (channel 0's MFI moves by some
        # 0.015 %) may print 0.00, but only where its three replicates print the same value.
        cvs = [float(cell) for cell in cells[23:23 + 1 + channels]]
        self.assertTrue(all(0 <= cv < 5 for cv in cvs), cvs)
        replicates = [[float(cell) for cell in cells[first + 1:first + 2 + channels]] for first in (36, 62, 88)]
        self.assertNotEqual(replicates[0], replicates[1])
        for k, cv in enumerate(cvs):
            spread = {replicate[k] for replicate in replicates}
            self.assertTrue(cv > 0 if len(spread) > 1 else cv < 0.05, (k, cv, replicates))
        self.assertGreater(cvs[0], 0)
        averages = [float(cell) for cell in cells[10:11 + channels]]
        for replicate in replicates:
            for value, average in zip(replicate, averages):
                self.assertLess(abs(value - average), 0.05 * average, (replicate, averages))
        # The DC levels are the recording's baselines: 300 to 900 counts at 40,000 samples per second.
        levels = [int(cell) for cell in cells[132:132 + 3 * channels]]
        self.assertTrue(all(300 <= level <= 900 for level in levels), levels)

    def test_service_log_lists_with_python_zipfile(self):
        listing = subprocess.run([sys.executable, "-m", "zipfile", "-l", self.zip_path],
                                 capture_output=True, text=True, check=True).stdout
        names = [line.split()[0] for line in listing.splitlines()[1:]]
        self.assertEqual(sorted(names), sorted(["ZarvoCheckLog.csv", "Replicate1.CHK.FCS",
                                                "Replicate2.CHK.FCS", "Replicate3.CHK.FCS"]))
        subprocess.run([sys.executable, "-m", "zipfile", "-t", self.zip_path], capture_output=True, check=True)


@unittest.skipUnless(TOOL, "ZARVO_RUN and ZARVO_CHECK_LIB are not set")
class CheckToolFullDiskTest(unittest.TestCase):
    def test_a_full_disk_is_reported_and_fails_the_check(self):
        with tempfile.TemporaryDirectory() as root:
            env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                       ZARVO_IPC_NAMESPACE="checkfull%d_" % os.getpid())
            result = subprocess.run(TOOL + ["--disk-bytes", "0"], env=env, capture_output=True, text=True,
                                    timeout=600)
        self.assertNotEqual(result.returncode, 0, result.stdout)
        self.assertRegex(result.stderr, r"Replicate 1 was not saved to \S+Replicate1\.CHK\.FCS: disk full")
        self.assertNotRegex(result.stdout, r"^Replicate \d:")


if __name__ == "__main__":
    unittest.main()
