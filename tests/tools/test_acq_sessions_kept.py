"""The Acquire mode never loses or misplaces a session's samples (quorla_acq on the simulated plate).

A session file in a folder that does not exist is refused when the session opens, with the message the
program gives for a session it cannot open, and no working copy is begun. A close that cannot write the
file names the working copy that holds the samples, and the run fails. Runs killed (SIGKILL) at random
moments leave their samples in working copies; the next start (the next run's, or a start of its own after
the last) offers each with its target and samples and, accepted, writes them into the target, where the
independent reader finds every sample the run had said it stored. Declined, the working copy stays and is
not offered again.

ZARVO_ACQ_KILL_RUNS sets the number of killed runs (20 for the full check; a handful by default).
"""

import json
import os
import random
import re
import shutil
import subprocess
import tempfile
import threading
import unittest

import fcs_reader
from killed_process import release_shared_memory

TOOL = os.environ.get("QUORLA_ACQ")
KILL_RUNS = int(os.environ.get("ZARVO_ACQ_KILL_RUNS", "4"))
WORKLIST = ["A01", "A02", "A03", "A04"]
STORED = re.compile(r"stored data sets: (\d+)")
OFFER = "A session ended without closing its file "


def environment(root):
    # A killed run cannot remove its temporary files: they go to a folder of the test's own.
    temporary = os.path.join(root, "tmp")
    os.makedirs(temporary, exist_ok=True)
    env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
               ZARVO_SIM_PLATE="plate", ZARVO_IPC_NAMESPACE="acq_kept_%d_" % os.getpid(), TMPDIR=temporary)
    return env


def worklist_arguments(session, report, events=200, finish_left=False):
    arguments = [TOOL, "--session-file", session, "--report", report, "--time-scale", "10", "--timeout", "150"]
    if finish_left:
        arguments.append("--finish-left")
    for position in WORKLIST:
        arguments += ["--sample", "%s:%d" % (position, events)]
    return arguments


def start(root, report, *extra):
    proc = subprocess.run([TOOL, "--road", "start", "--report", report] + list(extra), env=environment(root),
                          capture_output=True, text=True, timeout=120)
    with open(report) as f:
        return proc, json.load(f)


def offers(report):
    return [d["text"] for d in report["dialogs"] if d["text"].startswith(OFFER)]


def read(path):
    with open(path, "rb") as f:
        result = fcs_reader.read_fcs(f.read())
    return result


def wells(result):
    return [d["keywords"].get("$WELLID") for d in result["datasets"]]


def working_copies(root):
    samples = os.path.join(root, "Samples")
    if not os.path.isdir(samples):
        return []
    return sorted(n for n in os.listdir(samples) if n.startswith("Fennoxar"))


@unittest.skipUnless(TOOL, "QUORLA_ACQ names the program under test")
class SessionFolderTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quorla_kept_")
        self.addCleanup(shutil.rmtree, self.root, True)

    def test_a_folder_that_does_not_exist_is_refused_when_the_session_opens(self):
        report = os.path.join(self.root, "report.json")
        proc = subprocess.run(worklist_arguments(os.path.join(self.root, "none", "dir", "s.fcs"), report),
                              env=environment(self.root), capture_output=True, text=True, timeout=200)
        with open(report) as f:
            result = json.load(f)
        self.assertNotEqual(proc.returncode, 0)
        self.assertFalse(result["ok"])
        self.assertEqual(result["refusal"], "Persistence engine could not open the FCS session.")
        self.assertEqual(working_copies(self.root), [])

    def test_a_close_that_cannot_write_names_the_working_copy_and_the_next_start_offers_it(self):
        folder = os.path.join(self.root, "data")
        os.makedirs(folder)
        session = os.path.join(folder, "s.fcs")
        report = os.path.join(self.root, "report.json")
        # The folder goes once the first sample is stored: the close has nowhere to write.
        proc = subprocess.Popen(worklist_arguments(session, report), env=environment(self.root),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in proc.stderr:
            if STORED.search(line):
                shutil.rmtree(folder)
                break
        proc.stderr.read()
        proc.stderr.close()
        proc.wait(timeout=200)
        with open(report) as f:
            result = json.load(f)
        self.assertNotEqual(proc.returncode, 0)
        copies = [n for n in working_copies(self.root) if n.endswith(".FCS")]
        self.assertEqual(len(copies), 1, working_copies(self.root))
        self.assertIn(copies[0], result["failure"])
        told = [d["text"] for d in result["dialogs"] if "could not be closed properly" in d["text"]]
        self.assertEqual(len(told), 1, [d["text"] for d in result["dialogs"]])
        self.assertIn(copies[0], told[0])

        # The folder is back: the start offers the session, and finishing it writes every sample.
        os.makedirs(folder)
        proc, result = start(self.root, report, "--finish-left")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(len(offers(result)), 1)
        self.assertIn(session, offers(result)[0])
        self.assertEqual(result["leftCopiesFinished"], 1)
        fcs = read(session)
        self.assertTrue(fcs["valid"], fcs["errors"])
        self.assertEqual(wells(fcs), WORKLIST)
        self.assertEqual(working_copies(self.root), [])
        # The session's event log, which the failed close wrote into the copy, is the finished file's too.
        with open(session, "rb") as f:
            raw = f.read()
        self.assertIn(b"Session Closed", raw)
        self.assertGreater(raw.count(b"STATUS") + raw.count(b"ACTION"), 10)

    def test_a_second_host_on_a_held_instrument_is_refused(self):
        # While one run acquires, another host in its namespace finds the core library held: it says so and
        # drives nothing, instead of acquiring on the same instrument.
        root = os.path.join(self.root, "held")
        os.makedirs(os.path.join(root, "data"))
        # Samples long enough that the first run holds the instrument until it is killed.
        first = subprocess.Popen(worklist_arguments(os.path.join(root, "data", "s.fcs"), os.path.join(root, "run.json"),
                                                    events=100000),
                                 env=environment(root), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True)
        try:
            for line in first.stderr:
                if STORED.search(line):
                    break
            proc, second = start(root, os.path.join(root, "second.json"))
        finally:
            first.kill()
            first.wait(timeout=60)
            first.stderr.close()
            release_shared_memory(first.pid, environment(root)["ZARVO_IPC_NAMESPACE"])
        self.assertNotEqual(proc.returncode, 0)
        self.assertFalse(second["acquisition"])
        self.assertIn("An assay is already running. You cannot run more than one assay at a time.",
                      [d["text"] for d in second["dialogs"]])


@unittest.skipUnless(TOOL, "QUORLA_ACQ names the program under test")
class KilledRunsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="quorla_killed_")
        cls.folder = os.path.join(cls.root, "data")
        os.makedirs(cls.folder)
        chance = random.Random(6453)
        cls.runs = []
        cls.offered = []
        for n in range(KILL_RUNS):
            session = os.path.join(cls.folder, "run%02d.fcs" % n)
            report = os.path.join(cls.root, "report%02d.json" % n)
            proc = subprocess.Popen(worklist_arguments(session, report, finish_left=True),
                                    env=environment(cls.root), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    text=True)
            lines = []
            reader = threading.Thread(target=lambda: lines.extend(proc.stderr), daemon=True)
            reader.start()
            try:
                proc.wait(timeout=chance.uniform(0.5, 7.0))
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(timeout=60)
                release_shared_memory(proc.pid, environment(cls.root)["ZARVO_IPC_NAMESPACE"])
            reader.join(timeout=30)
            proc.stderr.close()
            stored = 0
            for match in STORED.finditer("".join(lines)):
                stored = int(match.group(1))
            cls.offered += [line[len("offered: "):] for line in lines if line.startswith("offered: ")]
            cls.runs.append({"session": session, "stored": stored, "code": proc.returncode})
        # The last run's copy is offered by a start of its own.
        cls.proc, cls.report = start(cls.root, os.path.join(cls.root, "start.json"), "--finish-left")
        cls.offered += offers(cls.report)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_the_next_start_offers_every_stored_sample_and_finishes_it_into_its_target(self):
        killed = [r for r in self.runs if r["code"] != 0]
        self.assertTrue(killed)
        for run in self.runs:
            if run["code"] == 0:  # ended before its kill: closed as usual
                self.assertEqual(wells(read(run["session"])), WORKLIST)
        self.assertEqual(self.proc.returncode, 0, self.proc.stderr)
        offered = self.offered
        finished = 0
        for run in killed:
            with self.subTest(session=run["session"], stored=run["stored"]):
                said = [t for t in offered if t.startswith(OFFER + run["session"] + ".")]
                if run["stored"] == 0 and not said:
                    continue  # killed before its session opened
                self.assertEqual(len(said), 1, offered)
                held = re.search(r"holds (\d+) sample\(s\): ([^.]*)\.", said[0])
                count = int(held.group(1))
                self.assertGreaterEqual(count, run["stored"])
                finished += 1
                self.assertGreater(count, 0)  # a copy without samples goes without a question
                self.assertEqual(held.group(2).split(", "), WORKLIST[:count])
                fcs = read(run["session"])
                self.assertTrue(fcs["valid"], fcs["errors"])
                self.assertEqual(wells(fcs), WORKLIST[:count])
                for dataset in fcs["datasets"]:
                    self.assertTrue(dataset["data_length_ok"])
                    self.assertEqual(dataset["tot"], 200)
        self.assertEqual(len(offered), finished, offered)
        # Nothing is left: no working copy, no note, no temporary file beside a target.
        self.assertEqual(working_copies(self.root), [])
        self.assertEqual([n for n in os.listdir(self.folder) if not re.fullmatch(r"run\d\d\.(fcs|xml)", n)], [])

    def test_a_declined_working_copy_stays_and_is_not_offered_again(self):
        root = os.path.join(self.root, "declined")
        folder = os.path.join(root, "data")
        os.makedirs(folder)
        session = os.path.join(folder, "s.fcs")
        proc = subprocess.Popen(worklist_arguments(session, os.path.join(root, "run.json")),
                                env=environment(root), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        for line in proc.stderr:
            if STORED.search(line):
                proc.kill()
                break
        proc.wait(timeout=60)
        release_shared_memory(proc.pid, environment(root)["ZARVO_IPC_NAMESPACE"])
        proc.stderr.close()
        copies = working_copies(root)
        _, first = start(root, os.path.join(root, "first.json"))
        self.assertEqual(len(offers(first)), 1)
        self.assertEqual(first["leftCopiesFinished"], 0)
        self.assertFalse(os.path.exists(session))
        # The working copy itself stays; only its note went.
        self.assertEqual([n for n in working_copies(root) if not n.endswith(".owner")],
                         [n for n in copies if not n.endswith(".owner")])
        _, second = start(root, os.path.join(root, "second.json"), "--finish-left")
        self.assertEqual(offers(second), [])

    def test_a_module_programs_copies_wait_for_their_own_program(self):
        """A module program's working copy with its result rows, and its data file written in place, are
        left as they are: their own program writes the rows its assay gives."""
        import fcs_float_writer
        root = os.path.join(self.root, "module")
        samples = os.path.join(root, "Samples")
        os.makedirs(samples)
        ended = 999999999  # above any pid_max: a process that has ended
        copy = os.path.join(samples, "Fennoxar31122026000000001_AbCdEf.PRO.FCS")
        rows = os.path.join(samples, "Fennoxar31122026000000002_GhIjKl.CSV")
        placed = os.path.join(root, "marlo1.MRL.FCS")
        for path in (copy, placed):
            fcs_float_writer.write_fcs(path, ["FSC-HLin", "TIME"], [[[1.0, 2.0], [3.0, 4.0]]] * 2, next_width=10)
        with open(rows, "wb") as f:
            f.write(b"Sample Number,Sample ID\r\n 1, A01\r\n")
        notes = {copy + ".owner": "target=%s\n" % os.path.join(samples, "run1.PRO.FCS"),
                 rows + ".owner": "target=%s\nkind=csv\nsession=%s\n" % (os.path.join(samples, "run1.PRO.CSV"), copy),
                 os.path.join(samples, "Fennoxar_inplace_0123456789abcdef0123.owner"):
                     "target=%s\nkind=inplace\n" % placed}
        for note, body in notes.items():
            with open(note, "w") as f:
                f.write("pid=%d\nstart=\n%s" % (ended, body))
        before = sorted(os.listdir(samples))
        _, result = start(root, os.path.join(root, "start.json"), "--finish-left")
        self.assertEqual(offers(result), [])
        self.assertEqual(result["leftCopiesFinished"], 0)
        self.assertEqual(sorted(os.listdir(samples)), before)


if __name__ == "__main__":
    unittest.main()
