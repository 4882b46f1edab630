#!/usr/bin/env python3
"""A worklist on the plate instrument through the harness: a file of the core's writer (A01 to A03 marked,
mixing on at high speed, re-mix after 120 s, capillary washing) read through the legacy exports and run by
the test build's plate engine with its sequencer; and the plate backflush and quick clean run alone on the
host's well. The tray's wire is compared with a list written by hand from the loader's and the sequencer's
rules, each command's CRC computed here on its own.

ZARVO_RUN names the harness, ZARVO_TEST_LEGACY_LIB the test build and ZARVO_WORKLIST_WRITER the core's
worklist writer; without them the tests are skipped. Standard library only.
"""

import os
import re
import subprocess
import tempfile
import unittest

from tray_wire import crc8, wire

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_TEST_LEGACY_LIB")
WRITER = os.environ.get("ZARVO_WORKLIST_WRITER")
FACTORY = "CreateZarvoTestLegacyAssayEngineTivan96"


# The driver's start (firmware, location), then the sequencer: the tray out, the samples loaded, the tray in,
# the loader started again (its firmware known: only the location). Per well the capillary wash (no wash
# tube: the wash time's digit), its mix when due (speed 2, time 4), the wash after the mix, the load; while
# A01 is sampled A03 is mixed ahead, so A03's own turn finds it freshly mixed. Then the quick clean on its
# default tube 14 and the unload.
SEQUENCER_WIRE = wire(["@$FW", "@$RL", "@$EJ", "@$HI", "@$RL",
                       "@$WC3", "@$MWA0124", "@$WC3", "@$LWA01", "@$MWA0324",
                       "@$WC3", "@$MWA0224", "@$WC3", "@$LWA02",
                       "@$WC3", "@$LWA03",
                       "@$LWT14", "@$UW"])


@unittest.skipUnless(RUN and LIB and WRITER, "ZARVO_RUN, ZARVO_TEST_LEGACY_LIB, ZARVO_WORKLIST_WRITER")
class RunLegacyWorklistTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        self.addCleanup(self.root.cleanup)

    def path(self, name):
        return os.path.join(self.root.name, name)

    def run_plate(self, namespace, scale, *options):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_IPC_NAMESPACE="%s%d_" % (namespace, os.getpid()))
        run = subprocess.run([RUN, "--lib", LIB, "--sim", "plate", "--factory", FACTORY, "--tray-log",
                              self.path("t.txt"), "--time-scale", str(scale), *options],
                             capture_output=True, text=True, timeout=240, env=env)
        with open(self.path("t.txt"), "rb") as log:
            return run, run.stdout.splitlines(), log.read()

    def test_the_crc_agrees_with_a_known_command(self):
        self.assertEqual(crc8("@$FW"), 0xF4)

    def test_a_worklist_of_the_core_runs_well_by_well_through_the_sequencer(self):
        worklist = self.path("w.zwl")
        subprocess.run([WRITER, worklist, "5", "0", "Solvane", "run"], check=True, timeout=60)
        run, lines, tray = self.run_plate("runlegacyworklist_", 500, "--worklist", worklist, "--start",
                                          "Zarvo Sequencer", "--engine-log", self.path("e.log"))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("worklist read given 0", lines)
        self.assertIn("call-back SequencerProtocolComplete false", lines)
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        self.assertIn("sequencer index -1", lines)
        self.assertEqual([l for l in lines if l.startswith("call-back ShowSlectedWell")],
                         ["call-back ShowSlectedWell 1 1", "call-back ShowSlectedWell 1 2",
                          "call-back ShowSlectedWell 1 3", "call-back ShowSlectedWell 0 14"])
        self.assertEqual(tray, SEQUENCER_WIRE)
        with open(self.path("e.log"), "rb") as log:
            entries = [re.sub(r"^.*?STATUS : ", "", line.decode("latin-1")).strip()
                       for line in log.read().split(b"\r\n") if b"STATUS : " in line]
        mixes = [e for e in entries if e.startswith("Mixing")]
        self.assertEqual(mixes, ["Mixing Well A01 ,for 5 sec, Speed: high rpm",
                                 "Mixing Well A03 ,for 5 sec, Speed: high rpm",
                                 "Mixing Well A02 ,for 5 sec, Speed: high rpm"])
        self.assertEqual([e for e in entries if e.startswith("Loading")],
                         ["Loading Well A01", "Loading Well A02", "Loading Well A03"])
        self.assertEqual(entries.count("Sampling Protocol Completed"), 3)
        self.assertEqual(entries[-1], "Quick Clean Protocol Completed")

    def test_a_stop_ends_the_run_after_the_well_being_sampled(self):
        worklist = self.path("w.zwl")
        subprocess.run([WRITER, worklist, "5", "0", "Solvane", "run"], check=True, timeout=60)
        run, lines, tray = self.run_plate("runlegacyworkliststop_", 500, "--worklist", worklist, "--start",
                                          "Zarvo Sequencer", "--stop-at", "ShowSlectedWell 1 2")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("stop sequencer 0", lines)
        # A02 is still washed, mixed, loaded and sampled; then neither A03 nor the quick clean: the unload.
        self.assertEqual(tray, wire(["@$FW", "@$RL", "@$EJ", "@$HI", "@$RL",
                                     "@$WC3", "@$MWA0124", "@$WC3", "@$LWA01", "@$MWA0324",
                                     "@$WC3", "@$MWA0224", "@$WC3", "@$LWA02",
                                     "@$UW"]))
        self.assertIn('call-back ShowProtocolStatusMsg "Worklist Stopped" 0 0', lines)
        self.assertEqual(lines.count("call-back SequencerProtocolComplete false"), 1)
        self.assertIn("sequencer index -1", lines)

    def test_an_unreadable_worklist_is_refused_before_anything_runs(self):
        with open(self.path("bad.zwl"), "wb") as bad:
            bad.write(b"ZBin0.93" + b"\xff" * 12)
        run, lines, tray = self.run_plate("runlegacyworklistbad_", 500, "--worklist", self.path("bad.zwl"),
                                          "--start", "Zarvo Sequencer")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("worklist unreadable given -1", lines)
        self.assertFalse(any(l.startswith("protocol ") for l in lines))

    def test_the_cleanings_load_the_hosts_well_and_complete_once_after_the_delay(self):
        for protocol, complete in (("Back Flush Protocol", "BackflushComplete"),
                                   ("Quick Clean Protocol", "QuickCleanComplete")):
            with self.subTest(protocol):
                run, lines, tray = self.run_plate("runlegacyclean_", 20, "--select", "2,5", "--start", protocol)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(tray, wire(["@$FW", "@$RL", "@$LWB05"]))
                self.assertIn("call-back WellSelection => 2 5", lines)
                self.assertIn("call-back ShowSlectedWell 2 5", lines)
                self.assertEqual(lines.count("call-back %s" % complete), 1, run.stdout)
                # Measured by the host from the first completion text, in instrument ms at this scale.
                after = re.fullmatch(r"  (\d+) ms after the completion text", lines[lines.index("call-back %s" % complete) + 1])
                self.assertIsNotNone(after, run.stdout)
                self.assertGreaterEqual(int(after.group(1)), 700)
                self.assertIn("protocol %s ended, status 0" % protocol, lines)

    def test_on_their_default_tubes_the_cleanings_load_tubes_11_and_14_without_asking(self):
        for protocol, tube, complete in (("Back Flush Protocol", "@$LWT11", "BackflushComplete"),
                                         ("Quick Clean Protocol", "@$LWT14", "QuickCleanComplete")):
            with self.subTest(protocol):
                run, lines, tray = self.run_plate("runlegacydefault_", 20, "--default-tube", "--start", protocol)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("default tube 0", lines)
                self.assertEqual(tray, wire(["@$FW", "@$RL", tube]))
                self.assertFalse(any(l.startswith("call-back WellSelection") for l in lines))
                self.assertIn("call-back ShowSlectedWell 0 %s" % tube[-2:], lines)
                self.assertEqual(lines.count("call-back %s" % complete), 1, run.stdout)

    def test_a_declined_selection_ends_the_cleaning_without_a_load(self):
        run, lines, tray = self.run_plate("runlegacydecline_", 20, "--start", "Back Flush Protocol")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(tray, wire(["@$FW", "@$RL"]))
        self.assertIn("call-back WellSelection => no", lines)
        self.assertEqual(lines.count("call-back BackflushComplete"), 1)
        self.assertFalse(any(l.endswith("ms after the completion text") for l in lines))


if __name__ == "__main__":
    unittest.main()
