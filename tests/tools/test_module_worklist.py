"""The worklist run from outside: ZarvoFrameworkTest_demo runs worklist.txt on the simulated plate with its
tray (A01, A02, A03 and tube 2 marked with 2,000 events, the run started from the worklist page and waited
for), and the files it leaves are read by the suite's FCS and worklist readers and Python's csv module."""

import csv
import io
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import fcs_reader
import module_run
import worklist_reader
from killed_process import release_shared_memory

DEMO = os.environ.get("ZARVO_FRAMEWORK_DEMO", "")
SCRIPT = os.environ.get("ZARVO_FRAMEWORK_WORKLIST", "")
CLEAN = os.environ.get("ZARVO_CLEAN_DEMO", "")
# The run's order: the tube first, then the wells by row.
CONTAINERS = ["T02", "A01", "A02", "A03"]


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_WORKLIST name the runner")
class ModuleWorklistRunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "root")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC", ZARVO_SIM_PLATE="plate",
                   ZARVO_FRAMEWORK_STANDIN="device")
        env.pop("ZARVO_ROOT", None)
        cls.done = subprocess.run([DEMO, "--root", cls.root, "--time-scale", "200", "--timeout", "280",
                                   "--script", SCRIPT], capture_output=True, text=True, env=env, timeout=300)
        cls.samples = os.path.join(cls.root, "Samples")
        # The run's pictures for the build's screens folder, when it is named.
        screens = os.environ.get("ZARVO_SCREENS_DIR")
        pictures = os.path.join(cls.root, "screenshots")
        if screens and os.path.isdir(pictures):
            os.makedirs(screens, exist_ok=True)
            for name in os.listdir(pictures):
                shutil.copy(os.path.join(pictures, name), os.path.join(screens, name))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.samples, name), "rb") as f:
            return f.read()

    def test_the_script_ran_to_its_end(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)
        self.assertIn("program ended (0)", self.done.stdout)

    def test_the_fcs_file_holds_every_container_in_the_runs_order(self):
        result = fcs_reader.read_fcs(self.read("run1.PRO.FCS"))
        self.assertTrue(result["valid"], result["errors"])
        datasets = result["datasets"]
        self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in datasets], CONTAINERS)
        # Each data set as its container in the worklist kept beside the file says: the events it was to
        # acquire (the run stops there), its termination count and its dilution.
        w = worklist_reader.read_worklist(os.path.join(self.samples, "run1.PRO.zwl"))
        records = {"%s%02d" % ("ABCDEFGH"[i // 12], i % 12 + 1): rec for i, rec in enumerate(w["wells"])}
        records.update({"T%02d" % (i + 1): rec for i, rec in enumerate(w["tubes"])})
        for d in datasets:
            rec = records[d["keywords"]["ZRV$SAMPLEID"]]
            with self.subTest(container=d["keywords"]["ZRV$SAMPLEID"]):
                self.assertTrue(d["data_length_ok"])
                self.assertEqual(d["tot"], rec["events"])
                self.assertEqual(d["keywords"]["ZRV$TERMINATIONCOUNT"].strip(), ",%d" % rec["events"])
                self.assertAlmostEqual(float(d["keywords"]["ZRV$DILUTIONFACTOR"]), rec["dilution"], places=4)

    def test_the_csv_file_has_a_row_per_container(self):
        raw = self.read("run1.PRO.CSV")
        rows = list(csv.reader(io.StringIO(raw.decode("latin-1"), newline="")))
        heading = next(i for i, row in enumerate(rows) if row and row[0] == "Sample Number")
        samples = [row for row in rows[heading + 1:] if row and row[0].strip()]
        self.assertEqual([(row[0].strip(), row[1].strip()) for row in samples],
                         [(str(n + 1), c) for n, c in enumerate(CONTAINERS)])

    def test_the_worklist_is_kept_beside_the_data_file_with_its_containers(self):
        w = worklist_reader.read_worklist(os.path.join(self.samples, "run1.PRO.zwl"))
        wells = sorted("%s%02d" % ("ABCDEFGH"[i // 12], i % 12 + 1) for i, rec in enumerate(w["wells"])
                       if rec["acquire"])
        tubes = ["T%02d" % (i + 1) for i, rec in enumerate(w["tubes"]) if rec["acquire"]]
        self.assertEqual(wells, ["A01", "A02", "A03"])
        self.assertEqual(tubes, ["T02"])
        for rec in w["wells"][:3] + w["tubes"][1:2]:
            self.assertEqual(rec["events"], 2000)

    def test_the_callbacks_follow_the_runs_order(self):
        names = re.compile(r"^callback (LoadSampleMsg|StartNewSession|DisplaySettings|TraySelection|"
                           r"StartAdjustSettings|AdjustSettingsComplete|ShowSelectedWell|SetSampleInfo|"
                           r"StartSampling|SamplingRunComplete|SequencerProtocolComplete)\b(.*)$")
        seen = []
        for line in self.done.stdout.splitlines():
            m = names.match(line)
            if m:
                seen.append((m.group(1) + m.group(2)).strip())
        expected = ["LoadSampleMsg", "StartNewSession", "DisplaySettings", "TraySelection", "ShowSelectedWell 1 1",
                    "StartAdjustSettings", "AdjustSettingsComplete"]
        places = {"T02": "0 2", "A01": "1 1", "A02": "1 2", "A03": "1 3"}
        for number, container in enumerate(CONTAINERS, 1):
            expected += ["ShowSelectedWell " + places[container],
                         "SetSampleInfo %d %s 2000" % (number, container), "StartSampling", "SamplingRunComplete"]
        # The end of the plate's quick clean at w4, then the end of the run.
        expected += ["ShowSelectedWell 0 14"]
        self.assertEqual(seen[:-1], expected)
        self.assertTrue(seen[-1].startswith("SequencerProtocolComplete"), seen[-1])


def csv_samples(raw):
    """The sample rows of a module program's result CSV: (number, container)."""
    rows = list(csv.reader(io.StringIO(raw.decode("latin-1"), newline="")))
    heading = next((i for i, row in enumerate(rows) if row and row[0] == "Sample Number"), None)
    if heading is None:
        return []
    return [(row[0].strip(), row[1].strip()) for row in rows[heading + 1:] if row and row[0].strip()]


def plate_env(namespace):
    """The environment of a start on the simulated plate with its tray, under its own shared-memory names."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC", ZARVO_SIM_PLATE="plate",
               ZARVO_FRAMEWORK_STANDIN="device", ZARVO_IPC_NAMESPACE=namespace)
    env.pop("ZARVO_ROOT", None)
    return env


def start(root, script, env):
    """One start of the framework's test program on the simulated plate with the script given."""
    return subprocess.run([DEMO, "--root", root, "--time-scale", "200", "--timeout", "280", "--script", script],
                          capture_output=True, text=True, env=env, timeout=300)


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_WORKLIST name the runner")
class ModuleWorklistKilledTest(unittest.TestCase):
    """Killed while it writes the third data set, the program leaves its working copy (the data file and the
    CSV beside it) in which every row has its data set: the row is written once its data set is linked. Its
    next start offers the copy back by its samples; Yes gives the data file and CSV, in which every complete
    data set has its row; No keeps the copy where it is, and it is not asked for again."""

    # (step of the third append, data sets in the chain, rows, the answer at the next start)
    KILLS = [("dataset-begun", 2, 2, "Yes"), ("dataset-written", 2, 2, "Yes"), ("dataset-linked", 3, 2, "Yes"),
             ("dataset-complete", 3, 2, "Yes"), ("dataset-linked", 3, 2, "No")]

    def test_every_row_of_the_working_copy_has_its_data_set_and_the_next_start_offers_it(self):
        for step, datasets, rows, answer in self.KILLS:
            with self.subTest(step=step, answer=answer), tempfile.TemporaryDirectory() as tmp:
                root = os.path.join(tmp, "root")
                namespace = "module_worklist_kill_%d_%s_" % (os.getpid(), step)
                env = plate_env(namespace)
                done = start(root, SCRIPT, dict(env, ZARVO_KILL_AT="%s:3" % step))
                release_shared_memory(-1, namespace)
                self.assertNotIn("program ended (0)", done.stdout)
                samples = os.path.join(root, "Samples")
                self.assertFalse(os.path.exists(os.path.join(samples, "run1.PRO.FCS")))
                copies = [n for n in os.listdir(samples) if n.startswith("Fennoxar") and n.endswith(".PRO.FCS")]
                self.assertEqual(len(copies), 1, os.listdir(samples))
                with open(os.path.join(samples, copies[0]), "rb") as f:
                    result = fcs_reader.read_fcs(f.read())
                self.assertTrue(result["valid"], result["errors"])
                ids = [d["keywords"].get("ZRV$SAMPLEID") for d in result["datasets"]]
                self.assertEqual(ids, CONTAINERS[:datasets])
                for d in result["datasets"]:
                    self.assertEqual(d["tot"], 2000)
                rows_copies = [n for n in os.listdir(samples) if n.startswith("Fennoxar") and n.endswith(".CSV")]
                self.assertEqual(len(rows_copies), 1, os.listdir(samples))
                with open(os.path.join(samples, rows_copies[0]), "rb") as f:
                    self.assertEqual(csv_samples(f.read()), [(str(n + 1), c) for n, c in enumerate(CONTAINERS[:rows])])
                left = sorted(copies + rows_copies)

                scripts = os.path.dirname(SCRIPT)
                again = start(root, os.path.join(scripts, "finish-left.txt" if answer == "Yes" else "keep-left.txt"),
                              env)
                self.assertEqual(again.returncode, 0, again.stdout[-3000:] + again.stderr[-2000:])
                # The question as the operator sees it, for the build's screens folder.
                picture = os.path.join(root, "screenshots", "left-copy-offer.png")
                if os.environ.get("ZARVO_SCREENS_DIR") and os.path.exists(picture):
                    os.makedirs(os.environ["ZARVO_SCREENS_DIR"], exist_ok=True)
                    shutil.copy(picture, os.environ["ZARVO_SCREENS_DIR"])
                offers = module_run.dialogs_holding(again.stdout, "ended without closing")
                self.assertEqual(len(offers), 1, again.stdout[-3000:])
                self.assertIn("holds %d sample(s): %s." % (datasets, ", ".join(CONTAINERS[:datasets])), offers[0])
                self.assertIn(copies[0], offers[0])
                self.assertTrue(offers[0].endswith("-> " + answer), offers[0])
                names = sorted(os.listdir(samples))
                if answer == "No":
                    # The copies stay where they were, without their notes, and nothing is asked again.
                    self.assertEqual([n for n in names if n.startswith("Fennoxar")], left)
                    self.assertNotIn("run1.PRO.FCS", names)
                    third = start(root, os.path.join(scripts, "start-close.txt"), env)
                    self.assertEqual(third.returncode, 0, third.stdout[-3000:] + third.stderr[-2000:])
                    continue
                self.assertEqual([n for n in names if n.startswith("Fennoxar") or n.endswith(".owner")], [])
                with open(os.path.join(samples, "run1.PRO.FCS"), "rb") as f:
                    result = fcs_reader.read_fcs(f.read())
                self.assertTrue(result["valid"], result["errors"])
                self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in result["datasets"]],
                                 CONTAINERS[:datasets])
                # Every complete data set has its row, the one whose row the kill prevented too.
                with open(os.path.join(samples, "run1.PRO.CSV"), "rb") as f:
                    self.assertEqual(csv_samples(f.read()),
                                     [(str(n + 1), c) for n, c in enumerate(CONTAINERS[:datasets])])


    @unittest.skipUnless(CLEAN, "ZARVO_CLEAN_DEMO names the cleaning program's runner")
    def test_the_cleaning_program_leaves_another_assays_copy_to_its_program(self):
        """The cleaning window goes through the same show, and asks only for copies of its own assay: the
        protein-expression copy stays, noted, until its own program finishes it."""
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "root")
            namespace = "module_worklist_clean_%d_" % os.getpid()
            env = plate_env(namespace)
            start(root, SCRIPT, dict(env, ZARVO_KILL_AT="dataset-linked:3"))
            release_shared_memory(-1, namespace)
            samples = os.path.join(root, "Samples")
            left = sorted(n for n in os.listdir(samples) if n.startswith("Fennoxar"))
            self.assertEqual(len(left), 4, left)
            scripts = os.path.dirname(SCRIPT)
            clean = subprocess.run([CLEAN, "--root", root, "--time-scale", "500", "--timeout", "120", "--script",
                                    os.path.join(scripts, "start-close.txt")], capture_output=True, text=True,
                                   env=dict(env, ZARVO_SIM_PLATE="tube"), timeout=300)
            self.assertEqual(clean.returncode, 0, clean.stdout[-3000:] + clean.stderr[-2000:])
            self.assertNotIn("ended without closing", clean.stdout)
            self.assertEqual(sorted(n for n in os.listdir(samples) if n.startswith("Fennoxar")), left)
            again = start(root, os.path.join(scripts, "finish-left.txt"), env)
            self.assertEqual(again.returncode, 0, again.stdout[-3000:] + again.stderr[-2000:])
            self.assertIn("holds 3 sample(s): T02, A01, A02.", again.stdout)
            self.assertEqual([n for n in os.listdir(samples) if n.startswith("Fennoxar")], [])


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_WORKLIST name the runner")
class ModuleWorklistTerminatedTest(unittest.TestCase):
    """A shutdown's SIGTERM, sent as the third data set is linked (ZARVO_KILL_AT's TERM form), closes the window
    as the operator's close does: the worklist is aborted, the data file and its result file are put in place
    with every complete data set and its row, no working copy or note is left, the program ends as a closed
    one, and the next start offers nothing. Before, the program ended at the signal (143) and left its copies
    as a kill does."""

    def test_the_shutdown_closes_the_files_and_leaves_no_copy(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "root")
            namespace = "module_worklist_term_%d_" % os.getpid()
            env = plate_env(namespace)
            done = start(root, SCRIPT, dict(env, ZARVO_KILL_AT="dataset-linked:3:TERM"))
            release_shared_memory(-1, namespace)
            self.assertNotEqual(done.returncode, -15, done.stdout[-3000:] + done.stderr[-2000:])
            self.assertIn("program ended (0)", done.stdout, done.stdout[-3000:] + done.stderr[-2000:])
            samples = os.path.join(root, "Samples")
            names = os.listdir(samples)
            self.assertEqual([n for n in names if n.startswith("Fennoxar") or n.endswith(".owner")], [], names)
            with open(os.path.join(samples, "run1.PRO.FCS"), "rb") as f:
                result = fcs_reader.read_fcs(f.read())
            self.assertTrue(result["valid"], result["errors"])
            ids = [d["keywords"].get("ZRV$SAMPLEID") for d in result["datasets"]]
            # The third was linked when the signal came; the abort may come after the fourth began.
            self.assertGreaterEqual(len(ids), 3, ids)
            self.assertEqual(ids, CONTAINERS[:len(ids)])
            for d in result["datasets"]:
                self.assertEqual(d["tot"], 2000)
            with open(os.path.join(samples, "run1.PRO.CSV"), "rb") as f:
                self.assertEqual(csv_samples(f.read()), [(str(n + 1), c) for n, c in enumerate(ids)])
            again = start(root, os.path.join(os.path.dirname(SCRIPT), "start-close.txt"), env)
            self.assertEqual(again.returncode, 0, again.stdout[-3000:] + again.stderr[-2000:])
            self.assertNotIn("ended without closing", again.stdout)


@unittest.skipUnless(DEMO, "ZARVO_FRAMEWORK_DEMO names the runner")
@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_WORKLIST name the runner")
class ModuleAdjustLoadFailsTest(unittest.TestCase):
    """The tray's error reply armed from the environment for every load of a well: the worklist's Adjust
    Settings cannot load A01, the operator is told, and nothing is taken as adjusted or written."""

    def test_the_refused_load_is_told_and_the_run_ends_aborted(self):
        script = os.path.join(os.path.dirname(SCRIPT), "adjust-load-fails.txt")
        with tempfile.TemporaryDirectory() as folder:
            root = os.path.join(folder, "root")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC", ZARVO_SIM_PLATE="plate",
                       ZARVO_FRAMEWORK_STANDIN="device", ZARVO_SIM_TRAY_ERROR="CNE@LW:5",
                       ZARVO_IPC_NAMESPACE="module_adjust_fails_%d_" % os.getpid())
            env.pop("ZARVO_ROOT", None)
            done = subprocess.run([DEMO, "--root", root, "--time-scale", "200", "--timeout", "120", "--script",
                                   script], capture_output=True, text=True, env=env, timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-2000:])
            self.assertIn("dialog Message | Retries expired for the command - '@$LWA01'.", done.stdout)
            self.assertNotIn("Adjust Settings protocol complete", done.stdout)
            # Neither a data file nor an empty result file is left: the next run named "run1" is not asked
            # whether to overwrite one.
            samples = os.path.join(root, "Samples")
            written = [name for name in os.listdir(samples) if name.upper().endswith((".FCS", ".CSV"))]
            self.assertEqual(written, [])


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_WORKLIST name the runner")
class ModuleLettersBeyondAsciiTest(unittest.TestCase):
    """A samples folder and a data set named with letters beyond ASCII (u umlaut, micro sign, and omega, which
    Latin-1 does not hold) through a whole run, a kill and its recovery: every file keeps its letters, the
    offer names them, and Yes finishes the data file and its rows under their own names."""

    NAME = "Pr\u00fcfung1\u03a9"

    def test_a_run_a_kill_and_its_recovery_keep_every_letter(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "fold_\u00fc\u00b5\u03a9", "root")
            script = os.path.join(tmp, "worklist.txt")
            with open(SCRIPT, encoding="utf-8") as f:
                text = f.read()
            self.assertIn("New Data Set Dialog -> run1", text)
            with open(script, "w", encoding="utf-8") as f:
                f.write(text.replace("New Data Set Dialog -> run1", "New Data Set Dialog -> " + self.NAME))
            namespace = "module_letters_%d_" % os.getpid()
            env = plate_env(namespace)
            start(root, script, dict(env, ZARVO_KILL_AT="dataset-linked:3"))
            release_shared_memory(-1, namespace)
            again = start(root, os.path.join(os.path.dirname(SCRIPT), "finish-left.txt"), env)
            self.assertEqual(again.returncode, 0, again.stdout[-3000:] + again.stderr[-2000:])
            offers = module_run.dialogs_holding(again.stdout, "ended without closing")
            self.assertEqual(len(offers), 1, again.stdout[-3000:])
            data = os.path.join(root, "Samples", self.NAME + ".PRO.FCS")
            self.assertIn(data, offers[0])
            self.assertEqual(sorted(os.listdir(os.path.join(root, "Samples"))),
                             [self.NAME + ".PRO.CSV", self.NAME + ".PRO.FCS"])
            with open(data, "rb") as f:
                result = fcs_reader.read_fcs(f.read())
            self.assertTrue(result["valid"], result["errors"])
            self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in result["datasets"]], CONTAINERS[:3])
            with open(os.path.join(root, "Samples", self.NAME + ".PRO.CSV"), "rb") as f:
                self.assertEqual(csv_samples(f.read()), [(str(n + 1), c) for n, c in enumerate(CONTAINERS[:3])])


class ModuleRunnerCommandLineTest(unittest.TestCase):
    """The runner every module program's demo is: --help is its usage and 0, a line it cannot run is 2."""

    def test_help_and_a_line_it_cannot_run(self):
        cases = [(["--help"], 0, "usage: "), (["-h"], 0, "--script FILE"),
                 (["--script"], 2, "--script needs a value"), (["--no-such-option"], 2, "unknown option --no-such-option"), ([], 2, "--script is needed")]
        for arguments, status, said in cases:
            with self.subTest(arguments=arguments):
                done = subprocess.run([DEMO, *arguments], capture_output=True, text=True, timeout=60,
                                      env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                self.assertIn(said, done.stdout if status == 0 else done.stderr)


if __name__ == "__main__":
    unittest.main()
