"""The worklist editor end to end: Trovlane_demo runs tests/modules/Trovlane/run.txt headless, and the files it
wrote are read here by readers of their own: the binary worklists by worklist_reader.py and the core's reader,
the CSV by Python's csv module, the print by pdfinfo and pdfimages."""
import csv
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ.get("WORKLIST_READER_DIR", os.path.join(os.path.dirname(__file__), "..", "tools")))
import worklist_reader  # noqa: E402

DEMO = os.environ.get("TROVLANE_DEMO")
TOOL = os.environ.get("TROVLANE_FILE")
CORE_TOOL = os.environ.get("QUORLA_WORKLIST")
SCRIPT = os.environ.get("TROVLANE_SCRIPT",
                        os.path.join(os.path.dirname(__file__), "..", "modules", "Trovlane", "run.txt"))

FERROWIN_HEADER = ("Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Replicates, "
                   "Autosave FCS 2.0 files,, General settings, ")


@unittest.skipUnless(DEMO and TOOL, "TROVLANE_DEMO and TROVLANE_FILE name the programs")
class TrovlaneRunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "root")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC",
                   ZARVO_DEFAULT_PRINTER_PDF=os.path.join(cls.root, "Samples", "w.pdf"))
        env.pop("ZARVO_ROOT", None)
        cls.done = subprocess.run([DEMO, "--root", cls.root, "--script", SCRIPT], capture_output=True, text=True,
                                  env=env, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, name):
        # The dialogs' relative answers are the samples folder's.
        return os.path.join(self.root, "Samples", name)

    def dump(self, name):
        out = subprocess.run([TOOL, "dump", self.path(name)], capture_output=True, text=True, check=True)
        return json.loads(out.stdout)

    def test_the_script_ends_well_with_its_dialogs(self):
        self.assertEqual(self.done.returncode, 0, self.done.stdout + self.done.stderr)
        lines = self.done.stdout.splitlines()
        self.assertIn("window Trovlane 3.0", lines)
        # Cancel keeps the window open (the check after it ran), No closes it.
        cancel = lines.index("dialog Save Alert | Do you want to save the changes you made to the Worklist? -> Cancel")
        self.assertEqual(lines[cancel + 1], "> check BtnSaveWorklist Save Worklist File")
        self.assertEqual(lines[-1], "program ended (0)")

    def test_the_saved_worklist_holds_what_was_typed(self):
        w = worklist_reader.read_worklist(self.path("w.zwl"))
        self.assertEqual(w["assayCode"], 0)
        self.assertEqual(w["docVersion"], 4)
        marked = {(r["row"], r["number"]) for r in w["wells"] + w["tubes"] if r["acquire"]}
        self.assertEqual(marked, {(1, 1), (1, 2), (1, 3), (0, 2)})
        by = {(r["row"], r["number"]): r for r in w["wells"] + w["tubes"]}
        self.assertEqual([by[(1, c)]["sampleID"] for c in (1, 2, 3)], ["a,b", 'x"y', "=1"])
        self.assertEqual(by[(0, 2)]["sampleID"], "T02")
        for key in marked:
            self.assertEqual(by[key]["events"], 100, key)
        self.assertEqual(by[(1, 1)]["replicates"], 3)
        self.assertEqual(by[(1, 2)]["replicates"], 1)
        self.assertEqual(by[(1, 1)]["dilution"], 40.0)
        self.assertEqual(by[(1, 2)]["dilution"], 20.0)
        self.assertEqual(by[(2, 1)]["events"], 1000)

    @unittest.skipUnless(CORE_TOOL, "QUORLA_WORKLIST names the core reader's tool")
    def test_the_core_reader_accepts_both_worklists(self):
        for name in ("w.zwl", "w2.zwl"):
            out = subprocess.run([CORE_TOOL, "dump", self.path(name)], capture_output=True, text=True)
            self.assertEqual(out.returncode, 0, name + out.stderr)
            self.assertIn("a,b", out.stdout)

    def test_the_csv_reads_as_the_spreadsheet_reads_it(self):
        with open(self.path("w.csv"), "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""))
        data.decode("latin-1")
        self.assertEqual(data.split(b"\r\n")[0].decode("latin-1"), FERROWIN_HEADER)
        with open(self.path("w.csv"), newline="", encoding="latin-1") as f:
            rows = list(csv.reader(f, skipinitialspace=True))
        self.assertEqual(len(rows), 107)
        wells = [r[1] for r in rows[1:]]
        self.assertEqual(wells[:2], ["A1", "A2"])
        self.assertEqual(wells[95], "H12")
        self.assertEqual(wells[96:], ["T%d" % n for n in range(1, 11)])
        settings = [(i + 1, r[8], r[9]) for i, r in enumerate(rows) if len(r) > 8 and r[8]]
        self.assertEqual([line for line, _, _ in settings[1:]], list(range(2, 11)))
        self.assertEqual(settings[1][1:], ("Assay Type", "Zarvo Ferrowin"))
        self.assertEqual(settings[3][1:], ("Do Quick Clean", "once at the end of plate."))
        self.assertEqual(settings[9][1:], ("Quellmar", "No"))
        self.assertEqual(rows[1][:7], ["a,b", "A1", "10", "40", "100", "3", "No"])
        self.assertEqual(rows[2][:2], ["x'y", "A2"])
        self.assertEqual(rows[3][:2], ["'=1", "A3"])
        self.assertEqual(rows[98][:5], ["T02", "T2", "10", "20", "100"])
        self.assertEqual(rows[4][0], "")

    def test_the_imported_worklist_differs_only_in_the_quote_and_the_quick_clean(self):
        before, after = self.dump("w.zwl"), self.dump("w2.zwl")
        self.assertEqual(before["QuickCleanFrequency"], 0)
        self.assertEqual(after["QuickCleanFrequency"], 96)
        self.assertEqual(before["Wells"][1]["SampleID"], 'x"y')
        self.assertEqual(after["Wells"][1]["SampleID"], "x'y")
        after["QuickCleanFrequency"] = 0
        after["Wells"][1]["SampleID"] = 'x"y'
        self.assertEqual(before, after)

    @unittest.skipUnless(shutil.which("pdfinfo") and shutil.which("pdfimages"), "poppler's tools")
    def test_the_print_is_one_page_with_the_window_on_it(self):
        info = subprocess.run(["pdfinfo", self.path("w.pdf")], capture_output=True, text=True, check=True).stdout
        self.assertIn("Pages:           1", info)
        images = subprocess.run(["pdfimages", "-list", self.path("w.pdf")], capture_output=True, text=True,
                                check=True).stdout.splitlines()[2:]
        self.assertEqual(len(images), 1)
        width, height = int(images[0].split()[3]), int(images[0].split()[4])
        with open(os.path.join(self.root, "screenshots", "window.png"), "rb") as f:
            png = f.read(24)
        self.assertEqual((width, height), struct.unpack(">II", png[16:24]))

    def test_a_print_that_cannot_be_made_says_so(self):
        # The printer's file lies in a folder that does not exist: nothing is printed, and the user is told.
        script = os.path.join(self.tmp.name, "print.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("start\nanswer could not be printed -> OK\nclick Button1\nclose\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C", TZ="UTC",
                   ZARVO_DEFAULT_PRINTER_PDF=os.path.join(self.tmp.name, "no", "such", "w.pdf"))
        env.pop("ZARVO_ROOT", None)
        done = subprocess.run([DEMO, "--root", os.path.join(self.tmp.name, "print-root"), "--script", script],
                              capture_output=True, text=True, env=env, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        told = [line for line in done.stdout.splitlines() if line.startswith("dialog ")]
        self.assertEqual(len(told), 1, done.stdout)
        self.assertIn("The worklist could not be printed", told[0])
        self.assertFalse(os.path.exists(os.path.join(self.tmp.name, "no")))


if __name__ == "__main__":
    unittest.main()
