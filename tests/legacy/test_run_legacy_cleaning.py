#!/usr/bin/env python3
"""The legacy cleaning engines through the harness: the early plate's "Zarvo Sequencer" against a tray log
written by hand (clean_expected/), with the tray out at the start, a stop during the rinse, a declined load
question and a tray that gives the worklist up; the plate rinse alone; and two clean-and-shutdown runs on the
single-tube instrument.

ZARVO_RUN names the harness and ZARVO_LEGACY_LIB the legacy library; without them the tests are skipped.
"""

import os
import subprocess
import tempfile
import unittest

from tray_wire import crc8

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
PLATE = "CreateZarvoCleanShutdownAssayEngineTivan96"
TUBE = "CreateZarvoCleanShutdownAssayEngineTivan"
# The loader's start-up before any protocol: the firmware query and the position request.
START_UP = ["@$FW", "@$RL"]
# The stroke dividers of the simulated plate's pump: 16384 / flow rate.
CAPILLARY_20, BACKFLUSH_200, WASTE_500 = "divider 819 from", "divider 81 from", "divider 32 from"


def commands(tray_log):
    """The wire lines as commands, each line's check characters and line end verified."""
    with open(tray_log, "rb") as handle:
        wire = handle.read().decode("ascii")
    lines = wire.split("\r\n")
    assert lines[-1] == "", repr(wire[-20:])
    result = []
    for line in lines[:-1]:
        command, check = line[:-2], line[-2:]
        assert int(check, 16) == crc8(command), line
        result.append(command)
    return result


def expected(name):
    with open(os.path.join(HERE, "clean_expected", name)) as handle:
        return [line.strip() for line in handle if line.strip()]


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN, ZARVO_LEGACY_LIB")
class RunLegacyCleaningTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def run_harness(self, factory, sim, *options, status=0):
        path = self.folder.name
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=path,
                   ZARVO_IPC_NAMESPACE="runlegacyclean_%d_%s_" % (os.getpid(), self.id().rsplit(".", 1)[-1]))
        tray, device = os.path.join(path, "t.tray"), os.path.join(path, "d.txt")
        run = subprocess.run([RUN, "--lib", LIB, "--factory", factory, "--sim", sim, "--time-scale", "500",
                              "--tray-log", tray, "--device-log", device, *options],
                             capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(run.returncode, status, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        with open(device) as handle:
            strokes = [line.strip() for line in handle]
        return lines, commands(tray) if os.path.exists(tray) else [], strokes

    def sequencer(self, *options):
        return self.run_harness(PLATE, "early-plate", "--start", "Zarvo Sequencer", *options)

    def test_the_sequencer_cleans_and_rinses_twice_on_tubes_fourteen_to_sixteen(self):
        lines, tray, strokes = self.sequencer()
        self.assertEqual(tray, START_UP + expected("sequencer.tray"))
        self.assertEqual([line for line in lines if "ShowSlectedWell" in line],
                         ["call-back ShowSlectedWell 0 %d" % tube for tube in (14, 15, 15, 16)])
        self.assertEqual(lines.count('call-back ShowProtocolStatusMsg "Cleaning Mixer..." 0 0'), 4)
        self.assertEqual(lines.count("call-back StartQuickClean"), 4)
        self.assertEqual(lines.count("call-back QuickCleanComplete"), 4)
        self.assertEqual(lines.count("call-back SequencerProtocolComplete false"), 1)
        self.assertNotIn("call-back AbortProtocol", lines)
        children = [line for line in lines if line.startswith("child ") and line.endswith("started")]
        self.assertEqual(children, ["child Clean Protocol started", "child Rinse Protocol started"] * 2)
        self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
        # Per clean three capillary runs at 20 and three backflushes at 200, per rinse two capillary runs at
        # 20 and two wastes at 500 of a full syringe. The clean's two wastes find the syringe at or next to its
        # waste end (where the third backflush left it, which depends on the scaled wall clock) and stroke
        # at most that remainder.
        self.assertEqual(sum(CAPILLARY_20 in s for s in strokes), 2 * 3 + 2 * 2)
        self.assertEqual(sum(BACKFLUSH_200 in s for s in strokes), 2 * 3)
        # The driver stops the syringe before it turns it round: else, on a loaded machine, the pump ran back
        # up at the waste speed between the two commands.
        self.assertEqual([s for s in strokes if "turned round" in s], [])
        wastes = [int(s.rsplit(" ", 1)[1]) for s in strokes if WASTE_500 in s]
        self.assertEqual(sum(start > 500 for start in wastes), 2 * 2, wastes)
        self.assertTrue(all(start > 500 or start < 100 for start in wastes), wastes)

    def test_a_tray_out_at_the_start_is_not_ejected(self):
        lines, tray, _ = self.sequencer("--tray-location", "X-1D")
        self.assertEqual(tray, START_UP + [c for c in expected("sequencer.tray") if c != "@$EJ"])
        self.assertEqual(lines.count("call-back LoadSampleMsg => yes"), 1)
        self.assertEqual(lines.count("call-back SequencerProtocolComplete false"), 1)

    def test_a_stop_during_the_rinse_aborts_it_and_still_unloads_and_completes(self):
        lines, tray, _ = self.sequencer("--stop-at", "child Rinse Protocol started")
        self.assertEqual(tray, START_UP + ["@$EJ", "@$HI", "@$RL", "@$LWT14", "@$MWT1108", "@$LWT15", "@$UW"])
        self.assertIn("stop sequencer 0", lines)
        self.assertEqual(lines.count("call-back SequencerProtocolComplete false"), 1)
        # The aborted rinse tells no completion; the clean before it did.
        self.assertEqual(lines.count("call-back QuickCleanComplete"), 1)
        self.assertNotIn("call-back AbortProtocol", lines)

    def test_a_declined_load_question_aborts_once_and_the_tray_still_goes_home(self):
        lines, tray, _ = self.sequencer("--cancel-prompt", "--hold-ms", "30000")
        self.assertEqual(tray, START_UP + ["@$EJ", "@$HI"])
        self.assertEqual(lines.count("call-back AbortProtocol"), 1)
        self.assertNotIn("call-back SequencerProtocolComplete false", lines)
        self.assertNotIn("child Clean Protocol started", lines)

    def test_a_tray_that_gives_the_worklist_up_ends_the_run_through_the_host(self):
        lines, tray, _ = self.sequencer("--tray-error-at", "child Clean Protocol ended", "--tray-error-code", "INT")
        self.assertEqual(tray[:len(START_UP) + 5], START_UP + expected("sequencer.tray")[:5])
        self.assertNotIn("@$LWT16", tray)
        self.assertEqual(lines.count("abort sequencer 0"), 1)
        self.assertNotIn("call-back SequencerProtocolComplete false", lines)

    def test_the_rinse_alone_is_reported_like_a_quick_clean_and_moves_no_tray(self):
        lines, tray, strokes = self.run_harness(PLATE, "early-plate", "--start", "Rinse Protocol", "--runs", "2")
        self.assertEqual(tray, START_UP)
        self.assertEqual(lines.count("protocol Rinse Protocol ended, status 0"), 2)
        self.assertEqual(lines.count("call-back StartQuickClean"), 2)
        self.assertEqual(lines.count("call-back QuickCleanComplete"), 2)
        steps = [int(line.split()[1]) for line in lines if line.startswith("step ")]
        self.assertTrue(steps and max(steps) <= 10, steps)
        moves = [s for s in strokes if "divider" in s]
        self.assertEqual(len(moves), 8, strokes)
        for index, stroke in enumerate(moves):
            self.assertIn(CAPILLARY_20 if index % 2 == 0 else WASTE_500, stroke)

    def test_two_single_tube_runs_answer_both_prompts_and_reset_the_pump_once(self):
        lines, tray, strokes = self.run_harness(TUBE, "single-tube", "--start", "Clean and Shutdown Protocol",
                                                "--runs", "2")
        self.assertEqual(tray, [])
        self.assertEqual(lines.count("protocol Clean and Shutdown Protocol ended, status 0"), 2)
        first, second = "\n".join(lines).split("protocol Clean and Shutdown Protocol start 0")[1:]
        for run in (first, second):
            self.assertIn("step 1 MSG::Load Sample Tube Containing Cleaning Solution##TITLE::\nprompt answered", run)
            self.assertIn("step 20 MSG::Load Sample Tube Containing DI Water. \nprompt answered", run)
            self.assertIn("step 27 Final Waste Cycle", run)
        # The pump-reset child shows its own steps in the first run only.
        self.assertIn("Pump Reset Cycle", first)
        self.assertNotIn("Pump Reset Cycle", second)
        self.assertEqual(strokes.count("backflush stroke"), 6)
        self.assertEqual(strokes.count("capillary stroke"), 10)


if __name__ == "__main__":
    unittest.main()
