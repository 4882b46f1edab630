#!/usr/bin/env python3
"""The CD3/CD4 counting engines of Zarvo30 through the harness.

On the simulated plate instrument the sequencer runs the worklist road: it asks for the worklist file
(halbrin4/mixed.zwl: tube T01 CD4 x1, well A01 CD4 x2, well A02 CD8 x1, mixer on, wash interval 12, written by
the independent writer, halbrin4/make_worklists.py), the session and the result CSV; the data sets' reagent
keywords, the rows, the worklist log and the tray commands (against the hand-written halbrin4/mixed_tray.txt)
are checked and legacy_result_check.py recomputes every cell. A wrong-assay file first and a format-1 file are
refused; a stop during A02 finishes it and unloads. On the single-tube card the adjustment shows the assay's
prompt and a sampling run whose capillary run stops ends before "Acquisition Complete".

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the library and ZARVO_RAWGEN the recording generator; without
them the tests are skipped.
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import fcs_reader  # noqa: E402
from tray_wire import packet  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")
WORKLISTS = os.path.join(HERE, "halbrin4")
COLUMNS = 73
PROMPT = "MSG::Load Sample to set the Threshold. ##TITLE::Ready for Control Sample "
# The cells (log FSC 3.9, debris 3.2) with CD3 above 2 decades; the quadrant lines between negative (20 counts)
# and positive (500) cells, the CD3 line tilted; the rectangle around the CD3+ CD4+ cluster.
REGIONS = ["Events of Interest=3.3,4.0,4.5,2.0", "CD4-PE=2.0@0", "CD3-PE=2.0@10", "CD3 CD4=2.0,4.0,4.0,2.0"]


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyHalbrin4Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "cd4.raw")
        cls.truth = os.path.join(cls.root.name, "cd4.csv")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "cd4", "--out", cls.raw, "--truth",
                        cls.truth], check=True, capture_output=True, timeout=120)
        # The worklists from the independent writer, as the committed ones were made.
        subprocess.run([sys.executable, os.path.join(WORKLISTS, "make_worklists.py"), cls.root.name], check=True,
                       timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def worklist(self, name):
        return os.path.join(self.root.name, name)

    def run_harness(self, *options, factory="CreateZarvoHalbrin4AssayEngineTivan96", sim="plate"):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="runlegacyhalbrin4_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        run = subprocess.run([RUN, "--lib", LIB, "--factory", factory, "--sim", sim, "--recording", self.raw,
                              "--time-scale", "200", *options], capture_output=True, text=True, timeout=240, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return folder, run.stdout.splitlines()

    def run_worklist(self, *options):
        folder = tempfile.mkdtemp(dir=self.root.name)
        tray = os.path.join(folder, "c.tray")
        _, lines = self.run_harness("--worklist", self.worklist("mixed.zwl"), "--auto-resume", "--session",
                                    os.path.join(folder, "c.fcs"), "--csv", os.path.join(folder, "c.csv"),
                                    "--start", "Zarvo Sequencer", "--tray-log", tray,
                                    *[a for r in REGIONS for a in ("--region", r)], *options)
        return folder, lines, tray

    def rows(self, folder):
        with open(os.path.join(folder, "c.csv"), "rb") as handle:
            raw = handle.read()
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        return raw.split(b"\r\n")

    def datasets(self, folder):
        with open(os.path.join(folder, "c.fcs"), "rb") as handle:
            session = fcs_reader.read_fcs(handle.read())
        self.assertTrue(session["valid"], session.get("errors"))
        return [ds["keywords"] for ds in session["datasets"]]

    def test_the_mixed_worklist_runs_with_each_samples_reagent(self):
        folder, lines, tray = self.run_worklist()
        keywords = self.datasets(folder)
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in keywords], ["Halbrin4"] * 4)
        self.assertEqual([k["ZRV$REAGENTTYPE"] for k in keywords], ["CD4", "CD4", "CD4", "CD8"])
        self.assertEqual([k["ZRV$LOTNUMBER"] for k in keywords], ["L4400", "L4401", "L4401", "L8802"])
        self.assertEqual([k["ZRV$EXPIRATIONDATE"] for k in keywords],
                         ["15-MAR-2027", "31-DEC-2027", "31-DEC-2027", "30-JUN-2027"])
        text = self.rows(folder)
        self.assertEqual(text[2], b"Software Name - Halbrin4")
        self.assertIn(b"WorkList,", text[6])
        rows = [line.split(b",") for line in text[7:-1]]
        self.assertEqual([len(r) for r in rows], [COLUMNS + 1] * 4)
        self.assertEqual([r[1].strip() for r in rows], [b"Control", b"P-17-Rep 001", b"P-17-Rep 002", b"P-18"])
        self.assertEqual([r[2].strip() for r in rows], [b"CD4", b"CD4", b"CD4", b"CD8"])
        self.assertEqual({r[61] for r in rows}, {os.path.abspath(self.worklist("mixed.zwl")).encode()
                                                  if rows[0][61].startswith(b"/") else self.worklist("mixed.zwl").encode()})
        self.assertEqual(lines.count("worklist log 4 *** STATUS: Adjust Settings protocol complete."), 2)
        self.assertEqual(lines.count("worklist log 4 *** STATUS: Quick Clean Protocol started."), 1)
        self.assertIn("worklist log 4 *** STATUS: Worklist Complete.", lines)
        self.assertIn('call-back ShowProtocolStatusMsg "Worklist Complete" 0 0', lines)
        with open(tray, "rb") as handle:
            wire = handle.read().decode("latin-1").split("\r\n")[:-1]
        with open(os.path.join(WORKLISTS, "mixed_tray.txt")) as f:
            expected = [packet(line) for line in f.read().splitlines() if line and not line.startswith("#")]
        # The loader's start-up reads the firmware and the location first.
        self.assertEqual(wire[:2], [packet("@$FW"), packet("@$RL")])
        self.assertEqual(wire[2:], expected)
        self.check_result(folder)
        # The cells' truth: 40 % CD3+ CD4+, 25 % CD3+ CD4- of the cells and debris.
        self.assertTrue(300 < int(rows[0][5]) < 500, rows[0][5])

    def check_result(self, folder):
        check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "c.fcs"), os.path.join(folder, "c.csv")],
                               capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_the_rows_follow_the_gates_the_host_shows(self):
        for off in (("Events of Interest",), ("Quad CD3+ CD4+", "Quad CD3+ CD4+ Dot Plot Gated"),
                    ("Rect CD3+ CD4+", "Rect CD3+ CD4+ Dot Plot Gated", "Quad CD3+ CD4-", "Quad CD3- CD4-",
                     "Quad CD3- CD4+", "Quad CD3+ CD4+")):
            with self.subTest(off=off):
                folder, _lines, _tray = self.run_worklist(*[a for g in off for a in ("--gate", g + "=off")])
                self.check_result(folder)

    def test_refused_worklists_send_the_host_for_another_file(self):
        for first, message in (("wrong.zwl", "WorkListErrMsg WRONG worklist selected.\\n\\nPlease select the "
                                             "worklist for Zarvo Halbrin4 assay."),
                               ("beta.zwl", "WorkListErrMsg Kemwa Pilot units are unable to use Beta Worklists.")):
            with self.subTest(first=first):
                folder, lines, _ = self.run_worklist("--worklist-first", self.worklist(first))
                self.assertIn("call-back " + message, lines)
                asked = [l for l in lines if l.startswith("call-back GetWorklistFileName")]
                self.assertEqual(len(asked), 2, asked)
                self.assertEqual(len(self.datasets(folder)), 4)
                self.assertIn("worklist log 4 *** STATUS: Worklist Complete.", lines)

    def test_a_stop_during_the_last_well_finishes_it_and_unloads(self):
        folder, lines, tray = self.run_worklist("--stop-at", 'SetSampleInfo 4 "P-18"')
        self.assertEqual(len(self.datasets(folder)), 4)
        self.assertIn("worklist log 4 *** STATUS: Worklist Stopped.", lines)
        self.assertNotIn("worklist log 4 *** STATUS: Quick Clean Protocol started.", lines)
        self.assertIn('call-back ShowProtocolStatusMsg "Worklist Stopped" 0 0', lines)
        with open(tray, "rb") as handle:
            wire = handle.read().decode("latin-1").split("\r\n")[:-1]
        self.assertEqual(wire[-1], packet("@$UW"))

    def test_the_single_tube_prompt_and_a_capillary_run_that_stops(self):
        script = os.path.join(self.root.name, "speed.txt")
        with open(script, "w") as f:
            # A capillary run this fast empties the syringe within the acquisition.
            f.write("ZarvoAssayEngine_SetCapillaryRunSpeed 60\n")
        _, lines = self.run_harness("--start", "Adjust Settings Protocol", "--start", "Sampling Protocol",
                                    "--events", "10000000", "--script", script,
                                    factory="CreateZarvoHalbrin4AssayEngineTivan", sim="single-tube")
        self.assertIn("step 1 " + PROMPT, lines)
        sampling = lines[lines.index("protocol Sampling Protocol start 0"):]
        self.assertIn("step 5 Acquiring...", sampling)
        self.assertNotIn("step 6 Acquisition Complete", sampling)
        self.assertIn("protocol Sampling Protocol ended, status 0", sampling)


if __name__ == "__main__":
    unittest.main()
