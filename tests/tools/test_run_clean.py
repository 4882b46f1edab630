#!/usr/bin/env python3
"""Runs the cleaning build with the harness zarvo_run on the simulated instruments and checks what the runs
leave: the tray commands against files written by hand, the instrument's events, the clean history and the
clean log.

ZARVO_RUN names the harness and ZARVO_CLEAN_LIB the cleaning build; without them the tests are skipped.
Each run gets its own ZARVO_ROOT (and so its own Log folder, made by the build). Standard library only.
"""

import concurrent.futures
import itertools
import os
import re
import subprocess
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_CLEAN_LIB")
HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = "500"
HISTORY_LINE = re.compile(rb"^[^,]+, \d\d-[A-Z]{3}-\d{4}, \d\d:\d\d:\d\d, (Complete|Aborted)$")
RUN_NUMBERS = itertools.count()
LOG_LINE = re.compile(rb"^\d{1,2}-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d  (ACTION|STATUS|WARNING|ERROR) : .* $")


class Run:
    """One harness run in a fresh root."""

    def __init__(self, *args, prepare=None, root=None):
        self.tmp = tempfile.TemporaryDirectory()
        root = root or self.tmp.name
        if prepare:
            prepare(root)
        tray = os.path.join(root, "tray.txt")
        device = os.path.join(root, "device.txt")
        env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="cleanrun%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
        self.result = subprocess.run([RUN, "--lib", LIB, "--time-scale", SCALE, "--tray-log", tray,
                                      "--device-log", device] + list(args),
                                     env=env, capture_output=True, text=True, timeout=300)
        self.out = self.result.stdout
        self.lines = self.out.splitlines()
        self.tray = self.read(tray).decode().splitlines()
        self.device = self.read(device).decode().splitlines()
        self.history = self.read(os.path.join(root, "Log", "ZarvoCleanHistoryLog.csv"))
        self.log = self.read(os.path.join(root, "Log", "ZarvoCleanLog.txt"))
        self.tmp.cleanup()

    @staticmethod
    def read(path):
        try:
            with open(path, "rb") as handle:
                return handle.read()
        except OSError:
            return b""

    def history_rows(self):
        rows = self.history.split(b"\r\n")
        assert rows[-1] == b"", self.history
        return rows[:-1]

    def statuses(self):
        return [row.rsplit(b", ", 1)[1].decode() for row in self.history_rows()[1:]]

    def log_texts(self):
        return [line.split(b" : ", 1)[1][:-1].decode() for line in self.log.split(b"\r\n") if line]


with open(os.path.join(HERE, "clean_expected", "plate_park_2_3.tray")) as _handle:
    EXPECTED_PLATE = _handle.read().splitlines()


def sequencer(*args, **kwargs):
    return Run("--sim", "plate", "--start", "Zarvo Sequencer", *args, **kwargs)


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_CLEAN_LIB are not set")
class PlateSequenceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.seq = sequencer("--tray-fw", "0204", "--park", "2,3")

    def test_it_ends_with_the_complete_call_back(self):
        self.assertEqual(self.seq.result.returncode, 0, self.seq.result.stderr + self.seq.out)
        self.assertIn("call-back SequencerProtocolComplete false", self.seq.lines)

    def test_tray_commands_are_those_written_from_the_state_table(self):
        self.assertEqual(self.seq.tray, EXPECTED_PLATE)

    def test_lasers_go_off_before_the_pump_moves_and_every_child_strokes_the_motor(self):
        device = self.seq.device
        first_stroke = next(i for i, e in enumerate(device) if e.startswith("pump stroke"))
        self.assertIn("laser line 0 off", device[:first_stroke])
        self.assertIn("laser line 1 off", device[:first_stroke])
        # Between one child's start and the next, the pump makes a stroke of that child.
        starts = [i for i, line in enumerate(self.seq.lines)
                  if line in ("call-back StartQuickClean", "call-back StartBackflush")]
        self.assertTrue(starts)
        for begin, end in zip(starts, starts[1:] + [len(self.seq.lines)]):
            strokes = [l for l in self.seq.lines[begin:end] if l.startswith("device pump stroke ")]
            self.assertTrue(strokes, self.seq.lines[begin])

    def test_the_pump_is_stopped_before_it_turns_round(self):
        # Turned while it runs, the syringe would push the other way at its old speed for as long as the host
        # takes to send the stop.
        self.assertEqual([e for e in self.seq.device if "turned round" in e], [])
        self.assertTrue([e for e in self.seq.device if e.startswith("pump stroke stop")])

    def test_history_has_its_heading_and_one_complete_line(self):
        rows = self.seq.history_rows()
        self.assertEqual(rows[0], b"User, Date, Time, Status")
        self.assertEqual(len(rows), 2)
        self.assertRegex(rows[1], HISTORY_LINE)
        self.assertTrue(rows[1].endswith(b", Complete"))

    def test_clean_log_has_the_sequence_lines_in_the_log_format(self):
        for line in self.seq.log.split(b"\r\n")[:-1]:
            self.assertRegex(line, LOG_LINE)
        self.assertTrue(self.seq.log.endswith(b" \r\n"))
        texts = self.seq.log_texts()
        for expected in ["Zarvo Clean assay module launched", "Clean & Shutdown Protocol started.",
                         "Starting Quick Clean with water at T01.", "Starting Pump Cleaning Cycle Protocol",
                         "Backflush Protocol from T02 initiated.", "Loading Tube no W06 (T16)",
                         "Cleaning Mixer in Tube no W03(T13)", "Parking Capillary in Well 14",
                         "Cleaning and Shutdown protocol completed."]:
            self.assertIn(expected, texts)
        self.assertLess(texts.index("Clean & Shutdown Protocol started."),
                        texts.index("Cleaning and Shutdown protocol completed."))


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_CLEAN_LIB are not set")
class PlateRunTableTest(unittest.TestCase):
    """One row per situation: the harness options, then what the run must show."""

    def test_runs(self):
        cases = [
            ("an ejected tray homes first", ["--tray-location", "X-1D", "--park", "2,3"],
             dict(before=("@$HI", "@$LWT01"), last="@$ZPB03", status=["Complete"])),
            ("firmware 0150 parks", ["--tray-fw", "0150", "--park", "2,3"],
             dict(last="@$ZPB03", absent="@$UW", status=["Complete"])),
            ("firmware 0203 unloads", ["--tray-fw", "0203", "--park", "2,3"],
             dict(last="@$UW", absent="@$ZP", log="Plate unloaded.", status=["Complete"])),
            ("firmware 0099 unloads", ["--tray-fw", "0099", "--park", "0,5"],
             dict(last="@$UW", absent="@$ZP", log="Plate unloaded.", status=["Complete"])),
            ("parking in tube 5", ["--park", "0,5"],
             dict(last="@$ZPT05", log="Parking Capillary in Tube 05", status=["Complete"])),
            ("column -1 skips parking", ["--park", "0,-1"],
             dict(last="@$MWT1309", absent="@$ZP", status=["Complete"])),
            ("no parking location set", [],
             dict(last="@$MWT1309", absent="@$ZP", status=["Complete"])),
            ("a stop in the second backflush goes on with W06",
             ["--park", "2,3", "--stop-at", "call-back StartBackflush@2"],
             dict(after_second_t02=["@$LWT16", "@$MWT1309", "@$ZPB03"], status=["Complete"])),
            ("an abort stops the motor", ["--park", "2,3", "--abort-at", "child step 4 Backflushing...@1"],
             dict(last="@$LWT02", motor_stopped=True, status=["Aborted"])),
            ("a tray error aborts the child and the run",
             ["--park", "2,3", "--tray-error-at", "call-back ShowTrayStatus Loading Tube no. 3@1"],
             dict(callback="call-back AbortProtocol", log="Error in protocol - Aborted",
                  child_log="Quick Clean Protocol aborted", status=["Aborted"], returncode=3)),
            ("a second start after completion begins at state 1", ["--park", "2,3", "--runs", "2"],
             dict(tray=EXPECTED_PLATE + EXPECTED_PLATE[2:], status=["Complete", "Complete"])),
            ("a child the host aborts counts as finished",
             ["--park", "2,3", "--abort-child-at", "child step 2 Filling Pump@1"],
             dict(tray=EXPECTED_PLATE, child_aborted=True, status=["Complete"])),
            ("a pause holds until resumed",
             ["--park", "2,3", "--pause-at", "call-back StartBackflush@1", "--pause-ms", "60000"],
             dict(held=True, last="@$ZPB03", status=["Complete"])),
        ]
        # Each run has its own root and library namespace: they run side by side.
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            runs = list(pool.map(lambda case: sequencer(*case[1]), cases))
        for (name, args, expect), run in zip(cases, runs):
            with self.subTest(name):
                self.assertEqual(run.result.returncode, expect.get("returncode", 0), run.result.stderr + run.out)
                self.assertEqual(run.statuses(), expect["status"])
                if "tray" in expect:
                    self.assertEqual(run.tray, expect["tray"])
                if expect.get("child_aborted"):
                    aborted = run.lines.index("aborting the child: 0")
                    following = run.lines[aborted + 1:]
                    nxt = next(i for i, l in enumerate(following) if l.startswith("call-back Start"))
                    self.assertFalse([l for l in following[:nxt] if l.startswith("child step")], following[:nxt])
                if "last" in expect:
                    self.assertEqual(run.tray[-1], expect["last"])
                if "absent" in expect:
                    self.assertFalse([c for c in run.tray if c.startswith(expect["absent"])], run.tray)
                if "before" in expect:
                    first, then = expect["before"]
                    self.assertLess(run.tray.index(first), run.tray.index(then))
                if "log" in expect:
                    self.assertIn(expect["log"], run.log_texts())
                if "child_log" in expect:
                    self.assertIn(expect["child_log"], run.log_texts())
                if "callback" in expect:
                    self.assertIn(expect["callback"], run.lines)
                if "after_second_t02" in expect:
                    second = [i for i, c in enumerate(run.tray) if c == "@$LWT02"][1]
                    self.assertEqual(run.tray[second + 1:], expect["after_second_t02"])
                if expect.get("motor_stopped"):
                    self.assertTrue(run.device[-1].startswith("pump stroke stop"), run.device[-5:])
                    aborting = run.lines.index("aborting")
                    self.assertTrue([l for l in run.lines[aborting:] if l.startswith("device pump stroke stop")])
                if expect.get("held"):
                    paused = next(l for l in run.lines if l.startswith("paused:"))
                    resuming = next(l for l in run.lines if l.startswith("resuming:"))
                    self.assertRegex(paused, r"^paused: status 2, \d+ tray commands$")
                    # Nothing moved while paused: no tray command, no step.
                    self.assertEqual(paused.split(",")[1], resuming.split(",")[1])
                    between = run.lines[run.lines.index(paused):run.lines.index(resuming)]
                    self.assertFalse([l for l in between if "step " in l or l.startswith("device ")], between)


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_CLEAN_LIB are not set")
class TwoProgramRunsTest(unittest.TestCase):
    def test_the_clean_log_and_history_keep_both_runs(self):
        with tempfile.TemporaryDirectory() as root:
            first = Run("--sim", "small-tube", "--start", "Clean and Shutdown Protocol", "--abort-at", "step 2 ",
                        root=root)
            second = Run("--sim", "small-tube", "--start", "Clean and Shutdown Protocol", root=root)
        self.assertEqual(first.result.returncode, 0, first.result.stderr)
        self.assertEqual(second.log_texts().count("Zarvo Clean assay module launched"), 2)
        self.assertTrue(second.log.startswith(first.log))
        self.assertEqual(second.statuses(), ["Aborted", "Complete"])
        self.assertEqual(second.history_rows()[0], b"User, Date, Time, Status")


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_CLEAN_LIB are not set")
class SmallTubeTest(unittest.TestCase):
    def test_only_the_clean_and_shutdown_protocol_exists(self):
        run = Run("--sim", "small-tube", "--start", "Zarvo Sequencer")
        self.assertEqual(run.result.returncode, 2)
        self.assertIn('no protocol "Zarvo Sequencer"', run.lines)
        for name in ["Quick Clean Protocol", "Cleaning Protocol", "BackflushOnly Protocol"]:
            run = Run("--sim", "small-tube", "--start", name)
            self.assertIn('no protocol "%s"' % name, run.lines)

    def test_a_full_run_answers_three_prompts_and_writes_complete(self):
        run = Run("--sim", "small-tube", "--start", "Clean and Shutdown Protocol")
        self.assertEqual(run.result.returncode, 0, run.result.stderr + run.out)
        dialogs = [l for l in run.lines if l.startswith("call-back DisplayDialog ")]
        self.assertEqual([d.split("##TITLE::")[1] for d in dialogs],
                         ["Ready to Start", "Ready to Start", "Cleaning Complete "])
        self.assertEqual(run.statuses(), ["Complete"])
        self.assertIn("Ready to Start, Remove the old sample tube and load a new sample tube Half-filled with VXL",
                      run.log_texts())

    def test_an_abort_at_step_20_writes_aborted(self):
        run = Run("--sim", "small-tube", "--start", "Clean and Shutdown Protocol", "--abort-at", "step 20 ")
        self.assertEqual(run.result.returncode, 0, run.result.stderr + run.out)
        self.assertEqual(run.statuses(), ["Aborted"])
        self.assertEqual([l for l in run.lines if l.startswith("step ")][-1], "step 20 End of Cleaning Pump")

    def test_a_missing_log_folder_is_made_and_an_unwritable_history_line_is_an_error(self):
        def history_is_a_folder(root):
            os.makedirs(os.path.join(root, "Log", "ZarvoCleanHistoryLog.csv"))
        run = Run("--sim", "small-tube", "--start", "Clean and Shutdown Protocol", "--abort-at", "step 3 ",
                  prepare=history_is_a_folder)
        self.assertEqual(run.result.returncode, 0, run.result.stderr + run.out)
        errors = [l for l in run.log.split(b"\r\n") if b"  ERROR : " in l]
        self.assertEqual(len(errors), 1, run.log)
        self.assertIn(b'The clean history line "Aborted" was not written', errors[0])


if __name__ == "__main__":
    unittest.main()
