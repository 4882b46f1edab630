#!/usr/bin/python3
"""The harness never removes or replaces a file it was pointed at. --samples appends its data sets to the
session and its rows to the result file, run after run, numbering on from the last; a refused run leaves both
as they were; --wells adds to a session only with --append and refuses an existing file without it; a file
that is not a session of the assay is refused by name and kept byte for byte.

ZARVO_RUN, ZARVO_RAWGEN, ZARVO_FYNLORE_LIB and ZARVO_DREVANE_LIB name the programs and builds."""
import csv
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
BLUE = os.environ.get("ZARVO_FYNLORE_LIB")
PLATE = os.environ.get("ZARVO_DREVANE_LIB")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def datasets(path):
    with open(path, "rb") as f:
        return len(fcs_reader.read_fcs(f.read())["datasets"])


def row_numbers(path):
    """The sample numbers of the result rows, in file order."""
    with open(path, encoding="latin-1", newline="") as f:
        return [int(row[0]) for row in csv.reader(f) if row and row[0].strip().isdigit()]


@unittest.skipUnless(RUN and RAWGEN and BLUE and PLATE, "the harness, the generator and the builds")
class HarnessFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.recording = os.path.join(cls.tmp.name, "cyto.raw")
        subprocess.run([RAWGEN, "--out", cls.recording, "--rate", "20000", "--channels", "3", "--populations",
                        "cytotoxicity", "--pulses", "3000", "--event-rate", "100"],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=self.tmp.name)
        self.session = os.path.join(self.folder, "b.fcs")
        self.result = os.path.join(self.folder, "b.csv")

    def harness(self, *arguments):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=os.path.join(self.folder, "root"),
                   ZARVO_IPC_NAMESPACE="runfiles_%d_" % os.getpid())
        return subprocess.run([RUN] + list(arguments), capture_output=True, text=True, timeout=300, env=env,
                              cwd=self.folder)

    def samples(self, *extra):
        return self.harness("--lib", BLUE, "--sim", "blue", "--channels", "3", "--recording", self.recording,
                            "--samples", "2", "--time-scale", "20", "--session", self.session, "--csv", self.result,
                            *extra)

    def wells(self, *extra):
        return self.harness("--lib", PLATE, "--sim", "plate", "--channels", "6", "--wells", "A1,A2", "--events",
                            "200", "--time-scale", "50", "--session", self.session, "--csv", self.result, *extra)

    def test_samples_are_appended_run_after_run_and_a_refused_run_keeps_both_files(self):
        for run, total in ((1, 2), (2, 4)):
            done = self.samples("--adjust")
            self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr)
            self.assertEqual(datasets(self.session), total, "run %d" % run)
            self.assertEqual(row_numbers(self.result), list(range(1, total + 1)), "run %d" % run)
        rows_before = digest(self.result)
        # Sampling without the adjustment is refused: the session keeps its data sets, the rows stay.
        refused = self.samples()
        self.assertNotEqual(refused.returncode, 0, refused.stdout[-2000:])
        self.assertEqual(datasets(self.session), 4)
        self.assertEqual(digest(self.result), rows_before)

    def test_wells_add_to_a_session_only_with_append(self):
        for total in (2, 4):
            done = self.wells("--append")
            self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr)
            self.assertEqual(datasets(self.session), total)
            self.assertEqual(row_numbers(self.result), list(range(1, total + 1)))
        kept = (digest(self.session), digest(self.result))
        done = self.wells()
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("%s exists: --append adds to the session" % self.session, done.stderr)
        self.assertEqual((digest(self.session), digest(self.result)), kept)

    def test_a_file_that_is_no_session_is_refused_by_name_and_kept(self):
        for road in (self.wells, self.samples):
            with self.subTest(road=road.__name__):
                with open(self.session, "w", encoding="utf-8") as f:
                    f.write("the user's own notes\n")
                kept = digest(self.session)
                done = road("--append") if road == self.wells else road("--adjust")
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("the session %s could not be opened: it is not a session of this assay" %
                              self.session, done.stderr)
                self.assertEqual(digest(self.session), kept)
                self.assertFalse(os.path.exists(self.result))

    def test_names_keep_their_letters_inside_the_file(self):
        # A folder of letters beyond Latin-1: the file's and the data set's names are UTF-8, every letter kept.
        folder = os.path.join(self.folder, "fold_\u00fc \u00b5 \u6f22\u5b57")
        os.mkdir(folder)
        self.session = os.path.join(folder, "s.fcs")
        self.result = os.path.join(folder, "s.csv")
        done = self.wells()
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr)
        with open(self.session, "rb") as f:
            raw = f.read()
        expected = self.session.replace("/", "\\").encode("utf-8")
        for keyword in (b"$FIL", b"ZRV$DATASETNAME"):
            start = raw.index(b"/" + keyword + b"/") + len(keyword) + 2
            self.assertEqual(raw[start:start + len(expected) + 1], expected + b"/", keyword)


if __name__ == "__main__":
    unittest.main()
