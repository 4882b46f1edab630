#!/usr/bin/env python3
"""The legacy instrument check through the harness: the early plate's whole check from one "Zarvo Sequencer"
start (the tray's lines as written from the check's description, the host's call-backs, the history row
recomputed by legacy_check_history.py and read back), the single-tube check run twice (the pump reset in the
first adjustment only), and the third-PMT edition's 50-column row.

ZARVO_RUN names the harness and ZARVO_LEGACY_LIB the legacy library; without them the tests are skipped.
The checker needs numpy.
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
CHECK = os.path.join(HERE, "..", "tools", "legacy_check_history.py")
# The plate instrument plays a recording without a header at this many frames a second.
PLAYBACK_FRAMES_PER_SECOND = 19240


def crc8(text):
    """CRC-8 with polynomial 0x07 from 0, as the tray's command protocol has it."""
    c = 0
    for byte in text.encode("ascii"):
        c ^= byte
        for _ in range(8):
            c = ((c << 1) ^ 0x07) & 0xFF if c & 0x80 else (c << 1) & 0xFF
    return c


def wire(command):
    return "%s%02X\r\n" % (command, crc8(command))


def single(value):
    """The value as the record's 32-bit float holds it."""
    return struct.unpack("<f", struct.pack("<f", float(value)))[0]


def expected_commands(name):
    with open(os.path.join(HERE, "check_expected", name)) as handle:
        return [line.strip() for line in handle if line.strip()]


def cells(line):
    return [c.strip() for c in line.split(",")]


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN, ZARVO_LEGACY_LIB")
class RunLegacyCheckTest(unittest.TestCase):
    def run_check(self, *options):
        root = tempfile.mkdtemp()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=root,
                   ZARVO_IPC_NAMESPACE="runlegacycheck_%d_%s_" % (os.getpid(), os.path.basename(root)))
        run = subprocess.run([RUN, "--lib", LIB, "--time-scale", "200", "--session", os.path.join(root, "c.fcs"),
                              *options], capture_output=True, text=True, timeout=300, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return root, run.stdout.splitlines()

    def recompute(self, root, printed, *options):
        out = os.path.join(root, "out.txt")
        with open(out, "w") as handle:
            handle.write("\n".join(printed) + "\n")
        check = subprocess.run([sys.executable, CHECK, os.path.join(root, "Log", "ZarvoCheckLog.csv"),
                                os.path.join(root, "c.fcs"), "--printed", out, *options], capture_output=True, text=True,
                               timeout=300)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def log_lines(self, root):
        with open(os.path.join(root, "Log", "ZarvoCheckLog.csv"), "rb") as handle:
            return handle.read().decode("latin-1").split("\r\n")[:-1]

    def test_the_early_plate_runs_a_whole_check_from_one_start(self):
        root = tempfile.mkdtemp()
        tray = os.path.join(root, "tray.txt")
        root, lines = self.run_check("--factory", "CreateZarvoCheckAssayEngineKemwa", "--sim", "early-plate",
                                     "--select", "0,5", "--bead-lot", "A,B", "--expected", "1000000", "--start",
                                     "Zarvo Sequencer", "--tray-log", tray)
        # The loader's start-up, then the commands written by hand in check_expected/kemwa.tray.
        expected = [wire("@$FW"), wire("@$RL")] + [wire(c) for c in expected_commands("kemwa.tray")]
        with open(tray, newline="") as handle:
            self.assertEqual(handle.read(), "".join(expected))
        callbacks = [l for l in lines if l.startswith("call-back ")]
        for name, count in (("PromptZarvoCheckTubes => 0 5", 1), ("StartAdjustSettings", 1),
                            ("ShowSlectedWell 0 5", 4), ("StartingNextReplicate", 2), ("AdjustSettingsComplete", 1),
                            ("StartSampling", 1), ("SamplingRunComplete", 1),
                            ("CheckSequencerProtocolComplete", 1), ("AbortProtocol", 0)):
            self.assertEqual(callbacks.count("call-back " + name), count, name)
        log = self.log_lines(root)
        self.assertEqual(len(log), 3)
        row = cells(log[2])
        self.assertEqual(len(row), 42)
        self.assertEqual(row[1], '="A;B"')
        self.assertEqual(row[8], "1000000")
        # The 27 fields read back are the row's columns 22-25, 27-30, 32-35, 13-20, 39, 37, 38, 40-42 and 9.
        back = [l for l in lines if l.startswith("read back 0: ")][-1].split(": ", 1)[1].split(" expiry")[0].split()
        columns = list(range(22, 26)) + list(range(27, 31)) + list(range(32, 36)) + list(range(13, 21)) + \
            [39, 37, 38, 40, 41, 42, 9]
        self.assertEqual([single(v) for v in back], [single(row[c - 1]) for c in columns])
        self.assertIn("history log close 0, again 1", lines)
        self.assertIn("protocol Zarvo Sequencer ran to its end", lines)
        self.recompute(root, lines)

    def tray_commands(self, tray):
        with open(tray, newline="") as handle:
            return [line[:-2] for line in handle.read().split("\r\n")[:-1]][2:]

    def test_a_declined_check_tube_prompt_homes_the_tray_and_aborts_once(self):
        root = tempfile.mkdtemp()
        tray = os.path.join(root, "tray.txt")
        root, lines = self.run_check("--factory", "CreateZarvoCheckAssayEngineKemwa", "--sim", "early-plate",
                                     "--cancel-prompt", "--hold-ms", "30000", "--start", "Zarvo Sequencer",
                                     "--tray-log", tray)
        self.assertEqual(self.tray_commands(tray), ["@$EJ", "@$HI"])
        callbacks = [l for l in lines if l.startswith("call-back ") and "ShowTrayStatus" not in l]
        self.assertEqual(callbacks, ["call-back PromptZarvoCheckTubes => no", "call-back AbortProtocol"])
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        # The same status as a whole check: the host tells them apart by the AbortProtocol call-back.
        self.assertIn("protocol Zarvo Sequencer was cancelled", lines)
        self.assertEqual(self.log_lines(root), [])

    def test_a_stop_during_the_replicates_skips_the_quick_clean_and_still_unloads(self):
        root = tempfile.mkdtemp()
        tray = os.path.join(root, "tray.txt")
        root, lines = self.run_check("--factory", "CreateZarvoCheckAssayEngineKemwa", "--sim", "early-plate",
                                     "--select", "0,5", "--stop-at", "StartingNextReplicate", "--start",
                                     "Zarvo Sequencer", "--tray-log", tray)
        self.assertIn("stop sequencer 0", lines)
        # The adjustment's, replicate 1's and replicate 2's preparations, then straight to the unload.
        commands = expected_commands("kemwa.tray")
        self.assertEqual(self.tray_commands(tray), commands[:3 + 3 * 3] + ["@$UW"])
        callbacks = [l for l in lines if l.startswith("call-back ")]
        for name, count in (("StartingNextReplicate", 1), ("SamplingRunComplete", 0), ("QuickCleanComplete", 0),
                            ("CheckSequencerProtocolComplete", 1), ("AbortProtocol", 0)):
            self.assertEqual(callbacks.count("call-back " + name), count, name)
        # Two replicates are no check: no row.
        self.assertEqual(self.log_lines(root), [])

    def test_the_single_tube_check_resets_the_pump_in_its_first_adjustment_only(self):
        root, lines = self.run_check("--factory", "CreateZarvoCheckAssayEngineTivan", "--sim", "single-tube",
                                     "--start", "Adjust Settings Protocol", "--start", "Sampling Protocol",
                                     "--start", "Adjust Settings Protocol", "--start", "Sampling Protocol")
        self.assertEqual(lines.count("step 1 MSG::Please Load Diluent. ##TITLE::Ready for ZarvoCheck Test "), 2)
        adjustments = "\n".join(lines).split("protocol Adjust Settings Protocol start 0")[1:]
        self.assertEqual(len(adjustments), 2)
        self.assertIn("Pump Reset Cycle", adjustments[0].split("protocol Sampling Protocol")[0])
        self.assertNotIn("Pump Reset Cycle", adjustments[1].split("protocol Sampling Protocol")[0])
        self.assertEqual(len(self.log_lines(root)), 4)
        self.recompute(root, lines)

    def test_the_third_pmt_edition_writes_its_own_layout(self):
        root = tempfile.mkdtemp()
        tray = os.path.join(root, "tray.txt")
        root, lines = self.run_check("--factory", "CreateZarvoCheckAssayQuarnelEngineKemwa", "--sim", "early-plate",
                                     "--host-version", "1.2.0.5", "--select", "2,3", "--start", "Zarvo Sequencer",
                                     "--tray-log", tray)
        self.assertEqual(self.tray_commands(tray), expected_commands("quarnel.tray"))
        self.assertEqual([l for l in lines if l.startswith("call-back ShowSlectedWell 2 3")],
                         ["call-back ShowSlectedWell 2 3"] * 4)
        row = cells(self.log_lines(root)[2])
        self.assertEqual(len(row), 50)
        self.assertEqual(row[5], "3.0")
        back = [l for l in lines if l.startswith("read back 0: ")][-1].split(": ", 1)[1].split(" expiry")[0].split()
        self.assertEqual(len(back), 34)
        self.assertIn("log version 3", lines)
        self.recompute(root, lines)

    @unittest.skipUnless(RAWGEN, "ZARVO_RAWGEN")
    def test_beads_of_a_known_rate_give_their_concentration(self):
        root = tempfile.mkdtemp()
        raw, truth = os.path.join(root, "b.raw"), os.path.join(root, "b.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "beads", "--event-rate", "100",
                        "--pulses", "20000", "--out", raw, "--truth", truth], check=True, capture_output=True,
                       timeout=300)
        with open(truth) as handle:
            rows = handle.read().splitlines()[1:]
        frames = float(rows[-1].split(",")[2])
        root, lines = self.run_check("--factory", "CreateZarvoCheckAssayEngineKemwa", "--sim", "early-plate",
                                     "--recording", raw, "--select", "0,5", "--start", "Zarvo Sequencer",
                                     "--region", "FSC Events=800@0", "--region", "PM1 Events=600@0")
        flow = float([l for l in lines if l.startswith("flow rate ")][-1].split()[2])
        # Beads per frame, frames per second and the microlitres a second carries, per mL.
        concentration = len(rows) / frames * PLAYBACK_FRAMES_PER_SECOND / flow * 1000
        self.recompute(root, lines, "--truth", "%.0f" % concentration)


if __name__ == "__main__":
    unittest.main()
