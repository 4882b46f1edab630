#!/usr/bin/env python3
"""The cleaning program end to end: ZarvoClean_demo runs the scripts of tests/modules/ZarvoClean on the
simulated instruments, each in a root of its own; the files the runs leave (the clean history, the tray's
command log, the two exports, the engine's log) and the dialogs the runner met are checked here with the
standard library's csv and re, independently of the program.

ZARVO_CLEAN_DEMO names the runner and ZARVO_CLEAN_SCRIPTS the folder of the scripts; without them the tests
are skipped.
"""

import concurrent.futures
import csv
import io
import os
import re
import subprocess
import tempfile
import unittest

DEMO = os.environ.get("ZARVO_CLEAN_DEMO", "")
SCRIPTS = os.environ.get("ZARVO_CLEAN_SCRIPTS", "")
HERE = os.path.dirname(os.path.abspath(__file__))

HISTORY_LINE = re.compile(r"^[^,]+, \d\d-[A-Z]{3}-\d{4}, \d\d:\d\d:\d\d, (Complete|Aborted)$")
# The engine's log line, as tests/tools/test_run_clean.py reads the cleaning build's log.
LOG_LINE = re.compile(rb"^\d{1,2}-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d  (ACTION|STATUS|WARNING|ERROR) : .* $")

BULLET = " \u2022 "
PARKING = ("Using 1.5 mL tubes, fill the following\n\r"
           + BULLET + "w1 through  w6 and tube position 1 with DI water\n\r"
           + BULLET + "Tube position 2 with 100\u00b5L of 100% bleach\n\r"
           + BULLET + "Tube positions 3 and 4 with VXL with 10% bleach\n\r"
           "Indicate the Capillary Shutdown position on the tray map to the right.\n\r"
           "Click OK to continue")
FILL = "Fill 1.5-mL tubes in w4 and w1 with cleaning solution, and with DI water in w5, w2, w6 and w3."
POSITION = ("Select the Capillary Shutdown Position on the tray map to the right. \n\r"
            "Fill the 1.5-mL tube with DI water and place it in the desired Capillary Shutdown Position "
            "(5 through 9). ")
PROMPTS = ["Load Sample Tube with DI Water",
           "Remove the old sample tube and load a new sample tube Half-filled with Cleaning Solution",
           "Remove the old sample tube and load a new sample tube filled with clean water"]
PREPARED = b"User, Date, Time, Status\r\nJohn Smith, 28-DEC-2026, 17:02:11, Complete\r\n"


def one_line(text):
    """A text as the runner prints it: each line break is one blank."""
    return text.replace("\r\n", " ").replace("\r", " ").replace("\n", " ")


def read(path):
    try:
        with open(path, "rb") as handle:
            return handle.read()
    except OSError:
        return b""


class Run:
    """One script in a fresh root, on the instrument the environment names."""

    def __init__(self, script, sim, tray_fw=None, prepare_history=False):
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        if prepare_history:
            os.makedirs(os.path.join(root, "Log"))
            with open(os.path.join(root, "Log", "ZarvoCleanHistoryLog.csv"), "wb") as handle:
                handle.write(PREPARED)
        tray = os.path.join(root, "tray.txt")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC", ZARVO_ROOT=root,
                   ZARVO_SIM_PLATE=sim, ZARVO_SIM_TRAY_LOG=tray,
                   ZARVO_IPC_NAMESPACE="cleanprogram%d_%s_" % (os.getpid(), os.path.basename(script)[:-4]))
        if tray_fw:
            env["ZARVO_SIM_TRAY_FW"] = tray_fw
        self.result = subprocess.run([DEMO, "--prepare", "--script", os.path.join(SCRIPTS, script),
                                      "--time-scale", "500", "--timeout", "200"],
                                     capture_output=True, text=True, env=env, timeout=300)
        self.lines = self.result.stdout.splitlines()
        self.tray = read(tray).decode("latin-1").splitlines()
        self.history = read(os.path.join(root, "Log", "ZarvoCleanHistoryLog.csv"))
        self.log = read(os.path.join(root, "Log", "ZarvoCleanLog.txt"))
        self.history_export = read(os.path.join(root, "Samples", "HistoryLog.csv"))
        self.log_export = read(os.path.join(root, "Samples", "CleanEventLog.txt"))
        self.tmp.cleanup()

    def history_rows(self):
        text = self.history.decode("latin-1")
        assert text.endswith("\r\n"), text
        return [line for line in text.split("\r\n")[:-1]]

    def log_texts(self, log):
        return [line.split(b" : ", 1)[1][:-1].decode("latin-1") for line in log.split(b"\r\n") if line]

    def dump_after(self, step):
        """The rows the runner printed under a dump step."""
        start = self.lines.index(step) + 1
        rows = []
        for line in self.lines[start:]:
            if not line.startswith("  "):
                break
            rows.append(line[2:].split("\t"))
        return rows


RUNS = {}


def setUpModule():
    if not (DEMO and SCRIPTS):
        return
    jobs = {"plate": ("run.txt", "plate", "0204", True),
            "refusing": ("run_0203.txt", "plate", "0203", False),
            "small": ("run_small.txt", "small-tube", None, False)}
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        futures = {name: pool.submit(Run, *args) for name, args in jobs.items()}
        for name, future in futures.items():
            RUNS[name] = future.result()


@unittest.skipUnless(DEMO and SCRIPTS, "ZARVO_CLEAN_DEMO and ZARVO_CLEAN_SCRIPTS name the runner")
class PlateParkingTest(unittest.TestCase):
    """Firmware 0204: a sequence parked in tube 7, then one aborted, then parking by hand."""

    @classmethod
    def setUpClass(cls):
        cls.demo = RUNS["plate"]

    def test_every_step_held(self):
        self.assertEqual(self.demo.result.returncode, 0, self.demo.result.stdout + self.demo.result.stderr)
        self.assertEqual(self.demo.lines[-1], "program ended (0)")

    def test_the_set_up_question_shows_the_parking_instruction_exactly(self):
        asked = "dialog Tray Message | %s -> &OK" % one_line(PARKING)
        self.assertEqual(self.demo.lines.count(asked), 2)
        # Tubes 1-4 and 10 left OK disabled; tube 7 enabled it (the runner checked both before OK).
        first = self.demo.lines.index("> click Tube1")
        self.assertEqual(self.demo.lines[first - 1], "> property BtOK enabled false")
        self.assertEqual(self.demo.lines[first + 5], "> property BtOK enabled false")
        self.assertEqual(self.demo.lines[first + 6:first + 8], ["> click Tube7", "> property BtOK enabled true"])

    def test_the_sequence_ends_with_the_capillary_in_tube_7(self):
        wait = self.demo.lines.index('> wait LAutoTitle text "Capillary in Tube no. 7" 120')
        self.assertEqual(self.demo.lines[wait + 1], "> wait BtStartStop enabled true 30")

    def test_the_tray_log_is_the_eject_and_the_step_table_then_the_aborted_run_and_the_parking(self):
        with open(os.path.join(HERE, "clean_expected", "program_park_07.tray")) as handle:
            expected = handle.read().splitlines()
        tray = self.demo.tray
        self.assertEqual(tray[:len(expected)], expected)
        self.assertEqual(tray[len(expected) - 1], "@$ZPT07")
        rest = tray[len(expected):]
        # The second run ejects, homes and starts its first quick clean before the abort stops it; the
        # parking by hand is the last command, and the cancelled ones send none.
        self.assertEqual(rest[:3], ["@$EJ", "@$RL", "@$HI"])
        self.assertEqual([c for c in rest if c.startswith("@$ZP")], ["@$ZPT05"])
        self.assertEqual(rest[-1], "@$ZPT05")
        sequence = expected[5:-1]
        aborted = [c for c in rest[3:-1]]
        self.assertEqual(aborted, sequence[:len(aborted)])
        self.assertLess(len(aborted), len(sequence))

    def test_the_history_gains_a_complete_and_an_aborted_line(self):
        rows = self.demo.history_rows()
        self.assertEqual(self.demo.history[:len(PREPARED)], PREPARED)
        self.assertEqual(len(rows), 4)
        for row in rows[1:]:
            self.assertRegex(row, HISTORY_LINE)
        parsed = list(csv.reader(io.StringIO("\n".join(rows)), skipinitialspace=True))
        self.assertEqual(parsed[0], ["User", "Date", "Time", "Status"])
        self.assertEqual([r[3] for r in parsed[1:]], ["Complete", "Complete", "Aborted"])

    def test_the_history_list_shows_the_newest_run_first_and_keeps_the_blank_in_a_name(self):
        rows = self.demo.dump_after("> dump LogList")
        history = list(csv.reader(io.StringIO(self.demo.history.decode("latin-1")), skipinitialspace=True))
        self.assertEqual(rows[0], ["User", "Date", "Time", "Status"])
        self.assertEqual(rows[1], history[2])
        self.assertEqual(rows[2], ["John Smith", "28-DEC-2026", "17:02:11", "Complete"])
        self.assertEqual(len(rows), 3)

    def test_the_history_export_is_the_engine_file_as_it_stood(self):
        # Exported after the first run: the engine's file without the aborted run's line.
        self.assertEqual(self.demo.history_export, self.demo.history[:len(self.demo.history_export)])
        self.assertEqual(self.demo.history_export.count(b"\r\n"), 3)
        self.assertTrue(self.demo.history_export.endswith(b", Complete\r\n"))

    def test_the_event_log_export_has_log_lines_with_the_operator_actions(self):
        export = self.demo.log_export
        self.assertTrue(export)
        for line in export.split(b"\r\n")[:-1]:
            self.assertRegex(line, LOG_LINE)
        actions = [line.split(b" : ", 1)[1][:-1].decode("latin-1")
                   for line in export.split(b"\r\n") if b"  ACTION : " in line]
        self.assertEqual(actions, ["Abort button Clicked",
                                   "Capillary Shutdown button Clicked to park capillary at Tube 5",
                                   "Capillary Shutdown button Clicked to park capillary at Tube 6",
                                   "Capillary Shutdown button Clicked to park capillary at Tube 0"])
        texts = self.demo.log_texts(export)
        self.assertIn("Parking Capillary in Tube 07", texts)
        self.assertLess(texts.index("Cleaning and Shutdown protocol completed."),
                        texts.index("Abort button Clicked"))

    def test_the_parking_question_shows_the_position_instruction(self):
        self.assertEqual(self.demo.lines.count("dialog Tray Message | %s -> &OK" % one_line(POSITION)), 1)
        self.assertEqual(self.demo.lines.count("dialog Tray Message | %s -> Cancel" % one_line(POSITION)), 2)


@unittest.skipUnless(DEMO and SCRIPTS, "ZARVO_CLEAN_DEMO and ZARVO_CLEAN_SCRIPTS name the runner")
class PlateWithoutParkingTest(unittest.TestCase):
    """Firmware 0203 refuses parking."""

    @classmethod
    def setUpClass(cls):
        cls.demo = RUNS["refusing"]

    def test_every_step_held(self):
        self.assertEqual(self.demo.result.returncode, 0, self.demo.result.stdout + self.demo.result.stderr)

    def test_the_version_is_told_before_the_fill_instruction(self):
        told = self.demo.lines.index("dialog Message | Parking not enabled. TERN version is 203 -> OK")
        fill = self.demo.lines.index("dialog Tray Message | %s -> &OK" % FILL)
        self.assertLess(told, fill)

    def test_the_run_parks_nowhere_and_completes(self):
        self.assertTrue(self.demo.tray)
        self.assertEqual([c for c in self.demo.tray if c.startswith("@$ZP")], [])
        self.assertEqual(self.demo.tray[-1], "@$UW")
        rows = self.demo.history_rows()
        self.assertEqual(rows[0], "User, Date, Time, Status")
        self.assertEqual(len(rows), 2)
        self.assertRegex(rows[1], HISTORY_LINE)
        self.assertTrue(rows[1].endswith(", Complete"))


@unittest.skipUnless(DEMO and SCRIPTS, "ZARVO_CLEAN_DEMO and ZARVO_CLEAN_SCRIPTS name the runner")
class SmallTubeTest(unittest.TestCase):
    """The small instrument's protocol: completed, cancelled at a prompt, stopped with Escape."""

    @classmethod
    def setUpClass(cls):
        cls.demo = RUNS["small"]

    def test_every_step_held(self):
        self.assertEqual(self.demo.result.returncode, 0, self.demo.result.stdout + self.demo.result.stderr)

    def test_each_prompt_reaches_the_seam_with_the_continue_and_stop_lines(self):
        tail = '  Click "OK" to continue or "Cancel" to stop the process'
        dialogs = [line for line in self.demo.lines if line.startswith("dialog Message | ")]
        expected = (["dialog Message | %s%s -> OK" % (p, tail) for p in PROMPTS]
                    + ["dialog Message | %s%s -> Cancel" % (PROMPTS[0], tail),
                       "dialog Message | %s%s -> OK" % (PROMPTS[0], tail)])
        # The run stopped with Escape may have met its second prompt first on a loaded machine.
        late = "dialog Message | %s%s -> OK" % (PROMPTS[1], tail)
        self.assertIn(dialogs, [expected, expected + [late]])

    def test_the_history_reads_complete_aborted_aborted(self):
        rows = self.demo.history_rows()
        for row in rows[1:]:
            self.assertRegex(row, HISTORY_LINE)
        self.assertEqual([r.rsplit(", ", 1)[1] for r in rows[1:]], ["Complete", "Aborted", "Aborted"])

    def test_a_cancelled_prompt_logs_run_aborted_within_its_run(self):
        for line in self.demo.log.split(b"\r\n")[:-1]:
            self.assertRegex(line, LOG_LINE)
        texts = self.demo.log_texts(self.demo.log)
        self.assertEqual(texts.count("Run aborted"), 1)
        starts = [i for i, t in enumerate(texts) if t == "Ready to Start, Load Sample Tube with DI Water"]
        aborted = texts.index("Run aborted")
        self.assertEqual(len(starts), 3)
        self.assertTrue(starts[1] < aborted < starts[2])
        self.assertLess(starts[2], texts.index("Abort button Clicked"))


if __name__ == "__main__":
    unittest.main()
