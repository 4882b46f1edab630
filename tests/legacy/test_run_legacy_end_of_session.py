#!/usr/bin/env python3
"""The end-of-session cleaning of Zarvo30 through the harness on the simulated plate instrument: a whole run's
tray commands against the hand-written end_of_session_tray.txt (check digits by an own CRC-8), the pump strokes
the instrument made, the operator's answers, a stop, a tray already out, and the tray link's recoveries from an
error report, silence, damaged check digits and the opened door while the walk runs.

ZARVO_RUN names the harness and ZARVO_LEGACY_LIB the library; without them the tests are skipped. Standard
library only.
"""

import os
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from tray_wire import packet

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
HERE = os.path.dirname(os.path.abspath(__file__))

PROMPT1 = ("Screw the vial cap at the back of the instrument to a vial filled with cleaning solution. Place "
           "cleaning solution in tubes w1 and w4, DI water in tubes w2, w5, and T10, and empty tubes in w3 and w6.")
PROMPT2 = (" Remove the vial of cleaning solution. Discard any unused cleaning solution and rinse both the vial "
           "and the tubing under the screw cap. Fill the vial with dH20 and replace the screw cap. Reattach the "
           "vial to the back of the instrument.")
COMPLETE = "call-back CheckSequencerProtocolComplete"
ABORT = "call-back AbortProtocol"
HOLD_OFF = ["call-back ShowTrayStatus Tray HOLD OFF state.", "call-back ShowProtocolStatusMsg \"Tray HOLD OFF state\" 0 25"]
# The simulated syringe's motor: 16384 steps a second divided by the divider the host sets for a rate.
MOTOR_CLOCK = 16384


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN, ZARVO_LEGACY_LIB")
class RunLegacyEndOfSessionTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.root.cleanup()

    def log_counts(self):
        # After the walk: the engine log's entries by type (ACTION, STATUS, WARNING, ERROR).
        script = os.path.join(self.root.name, "counts.txt")
        with open(script, "w") as f:
            f.write("after\n" + "".join("ZarvoAssayEngine_GetNumLogEntriesBySeverity %d\n" % t for t in (1, 2, 4, 8)))
        return ["--script", script]

    @staticmethod
    def counts(lines):
        prefix = "call ZarvoAssayEngine_GetNumLogEntriesBySeverity "
        return {int(l[len(prefix):].split()[0]): int(l.split("= ")[-1]) for l in lines if l.startswith(prefix)}

    @staticmethod
    def hold_off(process, held_ms=30, running_ms=20):
        # A loaded machine, made alike on every run: the harness is held off the processor again and again.
        def stall():
            while process.poll() is None:
                time.sleep(running_ms / 1000.0)
                try:
                    os.kill(process.pid, signal.SIGSTOP)
                    time.sleep(held_ms / 1000.0)
                    os.kill(process.pid, signal.SIGCONT)
                except ProcessLookupError:
                    return
        thread = threading.Thread(target=stall)
        thread.start()
        return thread

    def run_walk(self, *options, held_off=False):
        tray = os.path.join(self.root.name, "tray.txt")
        device = os.path.join(self.root.name, "device.txt")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=self.root.name,
                   ZARVO_IPC_NAMESPACE="runlegacyeos%d_" % os.getpid())
        began = time.monotonic()
        process = subprocess.Popen([RUN, "--lib", LIB, "--factory", "CreateZarvoEndofSessionCleaningAssayEngine",
                                    "--sim", "plate", "--start", "Zarvo Sequencer", "--time-scale", "500",
                                    "--tray-log", tray, "--device-log", device, *options],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        staller = self.hold_off(process) if held_off else None
        try:
            stdout, stderr = process.communicate(timeout=120)
        finally:
            if process.poll() is None:
                process.kill()
            if staller:
                staller.join()
        run = subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)
        wall = time.monotonic() - began
        self.assertNotIn("call failed", run.stdout)
        with open(tray, "rb") as f:
            wire = f.read().decode("latin-1")
        with open(device) as f:
            strokes = [line.split() for line in f.read().splitlines() if line.startswith("pump stroke")]
        self.assertTrue(wire.endswith("\r\n") or not wire)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return run.stdout.splitlines(), wire.split("\r\n")[:-1], strokes, wall

    def test_a_whole_cleaning_makes_the_procedures_tray_commands_and_strokes_and_completes_once(self):
        lines, wire, strokes, wall = self.run_walk("--dialog-answers", "yes,yes", *self.log_counts())
        self.assertEqual(lines.count(COMPLETE), 1)
        # The walk's only entries: STATUS "Pump Reset" and "Waste Cycle".
        self.assertEqual(self.counts(lines), {1: 0, 2: 2, 4: 0, 8: 0})
        self.assertNotIn(ABORT, lines)
        self.assertLess(wall, 5.0)
        self.assertEqual([line for line in lines if "EoSCleaningDlg" in line],
                         ["call-back EoSCleaningDlg " + PROMPT1, "call-back EoSCleaningDlg " + PROMPT2])
        with open(os.path.join(HERE, "end_of_session_tray.txt")) as f:
            expected = [packet(line) for line in f.read().splitlines() if line and not line.startswith("#")]
        # The loader's start-up reads the firmware and the location first.
        self.assertEqual(wire[:2], [packet("@$FW"), packet("@$RL")])
        self.assertEqual(wire[2:], expected)
        self.check_strokes(strokes)
        self.assertIn("events 0 status 0x01", lines)

    def check_strokes(self, strokes):
        # Forward strokes: the pump reset first, then 32 capillary runs at 500 and 3 at 25; backward: 7
        # backflushes at 200 and 30 wastes at 500.
        moves = [(s[2], int(s[4])) for s in strokes if s[2] in ("up", "down")]
        divider = lambda rate: MOTOR_CLOCK // rate
        self.assertEqual(moves[0], ("up", divider(500)))
        self.assertEqual(moves[1:].count(("up", divider(500))), 32)
        self.assertEqual(moves.count(("up", divider(25))), 3)
        self.assertEqual(moves.count(("down", divider(200))), 7)
        self.assertEqual(moves.count(("down", divider(500))), 30)
        self.assertEqual(len(moves), 1 + 35 + 7 + 30)

    def test_a_harness_held_off_the_processor_sees_the_same_cleaning(self):
        # Held off for 30 ms every 20 ms (15 instrument seconds each time at this scale), the instrument does
        # not leap ahead: the same tray commands, the same strokes, one completion.
        lines, wire, strokes, _ = self.run_walk("--dialog-answers", "yes,yes", held_off=True)
        self.assertEqual(lines.count(COMPLETE), 1)
        with open(os.path.join(HERE, "end_of_session_tray.txt")) as f:
            expected = [packet(line) for line in f.read().splitlines() if line and not line.startswith("#")]
        self.assertEqual(wire[2:], expected)
        self.check_strokes(strokes)

    def test_the_operators_answers_a_tray_already_out_and_a_stop(self):
        cases = [
            # options, aborts, completions, what the wire must hold (True) or lack (False)
            (["--dialog-answers", "no"], 1, 0, {"@$HI": False, "@$EJ": True}),
            (["--dialog-answers", "yes,no"], 1, 0, {"@$HI": True, "@$LWT13": False}),
            (["--tray-location", "X-1D"], 0, 1, {"@$EJ": False, "@$UW": True}),
            (["--stop-at", "Cleaning Pump@3"], 0, 1, {"@$LWT13": False}),
        ]
        for options, aborts, completions, held in cases:
            with self.subTest(options=options):
                lines, wire, strokes, _ = self.run_walk(*options, *self.log_counts())
                self.assertEqual(lines.count(ABORT), aborts)
                # No ERROR: a cancel is the operator's, a stop the host's; a stop adds its STATUS entry.
                self.assertEqual(self.counts(lines)[8], 0)
                self.assertEqual(lines.count(COMPLETE), completions)
                commands = [line[:-2] for line in wire]
                for command, present in held.items():
                    self.assertEqual(command in commands, present, command)
                # Nothing left pumping: the last stroke is a stop, the run driver idle.
                self.assertEqual(strokes[-1][2] if strokes else "stop", "stop")
                self.assertIn("events 0 status 0x01", lines)
                if "--dialog-answers" in options and options[1] == "yes,no":
                    self.assertLess(lines.index("call-back EoSCleaningDlg " + PROMPT2), lines.index(ABORT))
                if "--stop-at" in options:
                    self.assertIn("stop sequencer 0", lines)
                    # The stop took the walk out of its first pump cycle straight to the closing states.
                    self.assertEqual(commands[-2:], ["@$HI", "@$UW"])
                    self.assertEqual(commands[-3], "@$LWT14")
                    self.assertLess(sum(1 for s in strokes if s[2] == "up"), 5)
                    self.assertEqual(self.counts(lines)[2], 3)

    def test_the_tray_link_recovers_on_the_walk_and_says_why(self):
        cnu = "call-back ShowLoadErrMesg Tray cannot understand the command.\\nResending the last command."
        door = ("call-back ShowLoadErrMesg The tray door was opened.When you click OK, worklist will be halted but "
                "your acquired data will be saved.To continue, either restart the worklist, or create a new "
                "worklist beginning from the well that was aborted when the door was opened.\\n")
        expired = "call-back ShowLoadErrMesg Retries expired for the command - '@$LWT14'.\\n"
        cases = [
            # options, hold-offs, the message, completes, the commands from the failed one on
            (["--tray-error-at", "@$LWT14", "--tray-error-code", "CNU"], 1, cnu, True,
             ["@$LWT14", "@$HI", "@$LWT14", "@$MWT1159"]),
            (["--tray-silent-at", "@$LWT14"], 3, expired, False, ["@$LWT14", "@$LWT14", "@$LWT14"]),
            (["--tray-bad-crc-at", "@$LWT15"], 1, None, True, ["@$LWT15", "@$LWT15", "@$MWT1259"]),
            (["--tray-error-at", "@$LWT14", "--tray-error-code", "INT"], 0, door, False, ["@$LWT14", "@$HI"]),
        ]
        for options, holdOffs, message, completes, after in cases:
            with self.subTest(options=options):
                lines, wire, _, _ = self.run_walk(*options)
                for text in HOLD_OFF:
                    self.assertEqual(lines.count(text), holdOffs)
                errors = [line for line in lines if line.startswith("call-back ShowLoadErrMesg")]
                self.assertEqual(errors, [message] if message else [])
                self.assertEqual(lines.count("call-back WorklistAbort"), 0 if completes else 1)
                self.assertEqual(lines.count(COMPLETE), 1 if completes else 0)
                commands = [line[:-2] for line in wire]
                first = commands.index(after[0])
                self.assertEqual(commands[first:first + len(after)], after)
                if not completes:
                    # The host stopped the walk: nothing of it followed.
                    self.assertEqual(commands[first:], after)
                    self.assertIn("events 0 status 0x01", lines)


if __name__ == "__main__":
    unittest.main()
