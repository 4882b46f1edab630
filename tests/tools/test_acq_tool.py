"""Runs the Acquire mode headless (quorla_acq) and reads what it wrote with the independent FCS reader.

A worklist of three wells and a tube on the simulated plate instrument goes into a new session file: four
data sets with the events each sample was to acquire, the acquisition's keywords, the method and the event
log; the AutoSave copy as FCS 2.0; the worklist XML beside the session. Every plot repaints at least once
a second while a sample is acquired. An appending run continues the sample counter and refuses positions
the file holds. The offline driver's recording and the single-tube instrument each store two samples at
A01 and A02.
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import fcs_reader

WORKLIST = {"A01": 600, "A02": 1000, "A03": 500, "T02": 400}
AUTOSAVED = "A01"
GATE = ("FSC-HLin", "SSC-HLin", 300.0, 3000.0, 0.0, 300.0)


def run_tool(root, session, *arguments, instrument="plate"):
    # The operator at the bench holds the administrator's role: appending and overwriting are allowed.
    rights = os.path.join(root, "AccessRights")
    os.makedirs(rights, exist_ok=True)
    open(os.path.join(rights, "Administrator.txt"), "a").close()
    report = os.path.join(root, "report-%d.json" % len(os.listdir(root)))
    # A name space of its own for the library lock, so that programs the suite runs beside never meet it.
    env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
               ZARVO_IPC_NAMESPACE="acq_tool_%d_%s_" % (os.getpid(), os.path.basename(report)))
    env.pop("ZARVO_SIM_PLATE", None)
    if instrument:
        env["ZARVO_SIM_PLATE"] = instrument
    proc = subprocess.run([os.environ["QUORLA_ACQ"], "--session-file", session, "--report", report,
                           "--timeout", "150"] + list(arguments),
                          env=env, capture_output=True, text=True, timeout=200)
    with open(report) as f:
        return proc, json.load(f)


def read(path, values=False):
    with open(path, "rb") as f:
        raw = f.read()
    fcs = fcs_reader.read_fcs(raw, with_values=values)
    return raw, fcs


def positions(fcs):
    return [d["keywords"].get("$WELLID") for d in fcs["datasets"]]


def timed_out(report):
    """The positions whose sample ran out of time before its count."""
    return {s["position"] for s in report["samples"] if s.get("timedOut")}


# The simulated cells come in real time, about 500 a second, while the instrument's waits are time-scaled:
# runs that must reach every count give each sample's two minutes at a tenth of their length.
FULL_COUNT = ("--time-scale", "10")


def parameter_index(dataset, name):
    kw = dataset["keywords"]
    names = [kw.get("$P%dN" % n) for n in range(1, dataset["par"] + 1)]
    return names.index(name)


class OneSessionTest(unittest.TestCase):
    """A folder of its own for the class's session file, removed afterwards."""
    session_name = None

    @classmethod
    def setUpClass(cls):
        if not os.environ.get("QUORLA_ACQ"):
            raise unittest.SkipTest("QUORLA_ACQ names the program under test")
        cls.root = tempfile.mkdtemp(prefix="quorla_acq_")
        cls.session = os.path.join(cls.root, cls.session_name)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)


class AcqToolWorklistTest(OneSessionTest):
    session_name = "plate.fcs"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        samples = []
        for position, events in WORKLIST.items():
            samples += ["--sample", "%s:%d%s" % (position, events, ":autosave" if position == AUTOSAVED else "")]
        screenshot = os.environ.get("QUORLA_ACQ_SCREENSHOT", os.path.join(cls.root, "live.png"))
        cls.proc, cls.report = run_tool(cls.root, cls.session, *samples, "--adjust-at", "B02",
                                        "--screenshot", screenshot, *FULL_COUNT)
        cls.raw, cls.fcs = read(cls.session)

    def test_a_the_run_ends_well_with_adjust_settings_at_b02_next_step_and_resume(self):
        self.assertEqual(self.proc.returncode, 0, self.proc.stderr + json.dumps(self.report)[:2000])
        self.assertTrue(self.report["ok"], self.report["failure"])
        self.assertEqual(self.report["clicks"][:3], ["Start Worklist", "Next Step", "Resume Worklist"])
        texts = [d["text"] for d in self.report["dialogs"]]
        self.assertTrue(any(t.startswith("Select an option:") for t in texts), texts)
        self.assertIn("Select a tube or well for Adjust Settings.", texts)
        self.assertEqual(len(self.report["plots"]), 4)

    def test_four_data_sets_hold_each_samples_events_and_the_acquisitions_keywords(self):
        self.assertTrue(self.fcs["valid"], self.fcs["errors"])
        self.assertEqual(sorted(positions(self.fcs)), sorted(WORKLIST))
        for dataset in self.fcs["datasets"]:
            kw = dataset["keywords"]
            position = kw["$WELLID"]
            with self.subTest(position=position):
                self.assertTrue(dataset["data_length_ok"])
                self.assertNotIn(position, timed_out(self.report))
                self.assertEqual(dataset["tot"], WORKLIST[position])
                self.assertEqual(kw.get("ZRV$TERMCOUNT"), str(WORKLIST[position]))
                # Counted without a gate: the keyword is there and empty.
                self.assertIn("ZRV$COUNTGATE", kw)
                self.assertEqual(kw["ZRV$COUNTGATE"].strip(), "")
                # The acquisition method goes with every data set.
                start = dataset["offset"] + dataset["analysis_start"]
                end = dataset["offset"] + dataset["analysis_end"]
                self.assertGreater(end, start)
                self.assertIn(b"<analysisMethod", self.raw[start:end + 1])

    def test_the_event_log_block_is_in_the_file(self):
        kw = self.fcs["datasets"][0]["keywords"]
        begin, end = int(kw["ZRV$BEGINLOG"]), int(kw["ZRV$ENDLOG"])
        self.assertLess(begin, end)
        self.assertLessEqual(end, len(self.raw))
        log = self.raw[begin:end].decode("latin-1")
        self.assertIn("Next Step button clicked", log)
        self.assertIn("Resume worklist button clicked", log)

    def test_the_autosave_copy_is_fcs20_with_the_same_events(self):
        index = positions(self.fcs).index(AUTOSAVED)
        copy = os.path.join(self.root, "plate_%03d.FCS" % (index + 1))
        raw, fcs = read(copy, values=True)
        self.assertTrue(raw.startswith(b"FCS2.0"))
        self.assertTrue(fcs["valid"], fcs["errors"])
        self.assertEqual(len(fcs["datasets"]), 1)
        stored = self.fcs["datasets"][index]["tot"]
        self.assertEqual(fcs["datasets"][0]["tot"], stored)
        self.assertEqual(len(fcs["datasets"][0]["values"]), stored)
        self.assertEqual(fcs["datasets"][0]["keywords"].get("$WELLID"), AUTOSAVED)
        # Only the sample that asked for it was copied.
        copies = [name for name in os.listdir(self.root) if name.startswith("plate_") and name.endswith(".FCS")]
        self.assertEqual(copies, [os.path.basename(copy)])

    def test_the_worklist_lies_beside_the_session(self):
        xml = os.path.join(self.root, "plate.xml")
        self.assertEqual(self.report["worklistFile"], xml)
        ElementTree.parse(xml)

    def test_every_plot_repaints_at_least_once_a_second_during_each_sample(self):
        self.assertEqual(sorted(s["position"] for s in self.report["samples"]), sorted(WORKLIST))
        for sample in self.report["samples"]:
            self.assertEqual(len(sample["plots"]), 4)
            for plot in sample["plots"]:
                with self.subTest(position=sample["position"], plot=plot["name"]):
                    self.assertGreaterEqual(plot["repaints"], 1)
                    self.assertLessEqual(plot["longestGapMs"], 1000)

    def test_a_screenshot_was_taken_in_the_middle_of_a_sample(self):
        shot = self.report["screenshot"]
        self.assertTrue(shot["saved"])
        self.assertGreater(shot["liveEvents"], 0)
        self.assertEqual(shot["position"], "A02")
        with open(shot["file"], "rb") as f:
            self.assertTrue(f.read(8).startswith(b"\x89PNG"))

    def test_b_appending_continues_the_counter_and_refuses_positions_the_file_holds(self):
        with open(self.session, "rb") as f:
            before = f.read()
        proc, report = run_tool(self.root, self.session, "--append", "--sample", "A02:300", "--sample", "A05:300")
        self.assertNotEqual(proc.returncode, 0)
        self.assertIn("A02", report.get("refusal", ""))
        self.assertNotIn("A05", report.get("refusal", ""))
        with open(self.session, "rb") as f:
            self.assertEqual(f.read(), before)

        proc, report = run_tool(self.root, self.session, "--append", "--sample", "A05:300", "--sample", "B05:200")
        self.assertEqual(proc.returncode, 0, proc.stderr + report["failure"])
        self.assertEqual(report["firstCounter"], len(WORKLIST))
        self.assertIn("Warning:  Using the Append feature may result in software issues if position overlap "
                      "occurs.", [d["text"] for d in report["dialogs"]])
        _, fcs = read(self.session)
        self.assertTrue(fcs["valid"], fcs["errors"])
        self.assertEqual(positions(fcs)[:len(WORKLIST)], positions(self.fcs))
        # The appended worklist took the first free name beside the session.
        self.assertRegex(report["worklistFile"], r"plate_[12]\.xml$")
        type(self).appended = fcs

    # The closed session ends in its event-log block; the appended samples still take their keywords.
    def test_c_every_appended_sample_is_stored(self):
        self.assertEqual(sorted(positions(self.appended)[len(WORKLIST):]), ["A05", "B05"])


class AcqToolCountGateTest(OneSessionTest):
    session_name = "gated.fcs"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.proc, cls.report = run_tool(cls.root, cls.session, "--sample", "A01:1000", "--sample", "A02:300",
                                        "--count-gate", ",".join(str(v) for v in GATE), *FULL_COUNT)
        cls.raw, cls.fcs = read(cls.session, values=True)

    def test_the_count_gate_is_named_in_every_data_set(self):
        self.assertEqual(self.proc.returncode, 0, self.proc.stderr)
        for dataset in self.fcs["datasets"]:
            self.assertEqual(dataset["keywords"]["ZRV$COUNTGATE"], self.report["countGate"]["name"])

    def test_the_stored_events_end_with_the_counted_event_inside_the_rectangle(self):
        x_name, y_name, x0, x1, y0, y1 = GATE
        self.assertEqual(timed_out(self.report), set())
        self.assertEqual(len(self.fcs["datasets"]), 2)
        for dataset in self.fcs["datasets"]:
            x, y = parameter_index(dataset, x_name), parameter_index(dataset, y_name)
            inside = [x0 <= v[x] <= x1 and y0 <= v[y] <= y1 for v in dataset["values"]]
            with self.subTest(position=dataset["keywords"]["$WELLID"]):
                self.assertEqual(sum(inside), int(dataset["keywords"]["ZRV$TERMCOUNT"]))
                self.assertTrue(inside[-1])

    def test_no_stored_event_is_blank(self):
        for dataset in self.fcs["datasets"]:
            blank = [i for i, v in enumerate(dataset["values"]) if not any(v)]
            self.assertEqual(blank, [], dataset["keywords"]["$WELLID"])


class AcqToolOtherRoadsTest(unittest.TestCase):
    """The offline driver playing its recording ("-demo", nothing plugged) and the single-tube model."""

    def setUp(self):
        if not os.environ.get("QUORLA_ACQ"):
            self.skipTest("QUORLA_ACQ names the program under test")
        self.root = tempfile.mkdtemp(prefix="quorla_acq_road_")
        self.addCleanup(shutil.rmtree, self.root, True)

    def check_two_samples(self, road, instrument):
        session = os.path.join(self.root, road + ".fcs")
        proc, report = run_tool(self.root, session, "--road", road, "--sample", "A01:400", "--sample", "A02:300",
                                instrument=instrument)
        self.assertEqual(proc.returncode, 0, proc.stderr + report["failure"])
        self.assertEqual([s["position"] for s in report["samples"]], ["A01", "A02"])
        _, fcs = read(session)
        self.assertTrue(fcs["valid"], fcs["errors"])
        self.assertEqual(positions(fcs), ["A01", "A02"])
        self.assertEqual([d["tot"] for d in fcs["datasets"]], [400, 300])
        return report

    def test_the_offline_driver_plays_its_recording_into_two_samples(self):
        report = self.check_two_samples("offline", None)
        self.assertFalse(report["singleSample"])

    def test_the_single_tube_instrument_saves_two_samples(self):
        report = self.check_two_samples("single", "tube")
        self.assertTrue(report["singleSample"])
        self.assertIn("Save and Close Current Sample", report["clicks"])



class AcqToolForeignFileTest(unittest.TestCase):
    """A session file that holds a user's text: the tool replaces it only when asked to (never: it has no
    overwrite switch), and a file it cannot take ends the run with the program's message and a non-zero exit
    at once, where it answered the same question for ever."""

    def setUp(self):
        if not os.environ.get("QUORLA_ACQ"):
            self.skipTest("QUORLA_ACQ names the program under test")
        self.root = tempfile.mkdtemp(prefix="quorla_acq_foreign_")
        self.addCleanup(shutil.rmtree, self.root, True)

    def test_the_users_file_is_kept_and_the_run_ends_with_why(self):
        for extra, said in (((), "exists: --append adds to it"), (("--append",), "was refused")):
            with self.subTest(extra=extra):
                session = os.path.join(self.root, "mine.fcs")
                with open(session, "w", encoding="utf-8") as f:
                    f.write("the user's own notes\n")
                proc, report = run_tool(self.root, session, "--road", "worklist", *extra)
                self.assertNotEqual(proc.returncode, 0, proc.stderr)
                self.assertIn(said, report["failure"])
                self.assertIn(said, proc.stderr)
                with open(session, encoding="utf-8") as f:
                    self.assertEqual(f.read(), "the user's own notes\n")

if __name__ == "__main__":
    unittest.main()
