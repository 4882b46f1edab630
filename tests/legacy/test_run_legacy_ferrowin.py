#!/usr/bin/env python3
"""The legacy viability-count engines through the harness: the adjustment on the stained sample, then two
samples into a session and a result CSV on the playback instrument, with and without the automatic analysis
(the clustering library beside the legacy library); legacy_result_check.py recomputes the marker columns
and, with cluster_reference.py, the analysis's columns from the session's events, regions and gates. On the
plate instruments a two-well worklist runs through the sequencer.

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_RAWGEN the recording generator;
without them the tests are skipped (the plate runs also need ZARVO_WORKLIST_WRITER). The checker needs numpy.
"""

import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import fcs_reader  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
WRITER = os.environ.get("ZARVO_WORKLIST_WRITER")
CHECK = os.path.join(HERE, "..", "tools", "legacy_result_check.py")
# The generator's log peaks: forward scatter 2.5 for cells and 0.8 for debris; PM1 1.0, 2.0 and 3.0 for live,
# apoptotic and dead cells.
REGIONS = ["Nucleated Cells=1.6@0", "Non Viability=1.5@0", "Apoptotic=2.5@0"]


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyFerrowinTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "v.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "viability", "--out", cls.raw],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_harness(self, *arguments):
        folder = tempfile.mkdtemp(dir=self.root.name)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="runlegacyferrowin_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        arguments = [a.replace("@FOLDER@", folder) for a in arguments]
        run = subprocess.run([RUN, "--lib", LIB, *arguments, "--session", os.path.join(folder, "f.fcs"),
                              "--csv", os.path.join(folder, "f.csv")],
                             capture_output=True, text=True, timeout=300, env=env, cwd=folder)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return folder, run.stdout.splitlines()

    def run_samples(self, factory, *options):
        return self.run_harness("--sim", "playback", "--recording", self.raw, "--factory", factory, "--adjust",
                                "--samples", "2", "--time-scale", "200", "--events", "1500",
                                *[a for r in REGIONS for a in ("--region", r)], *options)

    def check_result(self, folder):
        check = subprocess.run([sys.executable, CHECK, os.path.join(folder, "f.fcs"), os.path.join(folder, "f.csv")],
                               capture_output=True, text=True, timeout=600)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def rows(self, folder):
        with open(os.path.join(folder, "f.csv"), "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")[:-1]
        return list(csv.reader(io.StringIO("\n".join(lines[7:])), skipinitialspace=True))

    def keywords(self, folder):
        with open(os.path.join(folder, "f.fcs"), "rb") as handle:
            return [ds["keywords"] for ds in fcs_reader.read_fcs(handle.read())["datasets"]]

    def test_the_clustering_engine_writes_85_columns_the_checks_agree_with(self):
        folder, lines = self.run_samples("CreateZarvoFerrowinClusteringAssayEngineTivan", "--cluster",
                                         "--lot", "LOT,9", "--expiry", "2027-06")
        self.assertIn("adjustment ended", lines)
        self.assertEqual(len([l for l in lines if l.startswith("sample ") and " clustering 0 status 1" in l]), 2,
                         lines)
        rows = self.rows(folder)
        self.assertEqual([len(r) for r in rows], [86, 86])  # 85 cells and the empty one after the last comma
        for row in rows:
            self.assertNotEqual(row[73], "--")
            self.assertEqual(row[62:64], ["LOT;9", "2027-06"])
        keywords = self.keywords(folder)
        self.assertEqual([k["ZRV$ASSAYTYPE"] for k in keywords], ["FERROWINRCS"] * 2)
        self.assertEqual([k["ZRV$LOTNUMBER"] for k in keywords], ["LOT,9"] * 2)
        self.check_result(folder)

    def test_an_analysis_stopped_by_its_progress_call_back_writes_the_placeholders(self):
        folder, lines = self.run_samples("CreateZarvoFerrowinClusteringAssayEngineTivan", "--cluster",
                                         "--cancel-at", "1")
        self.assertEqual(len([l for l in lines if l.startswith("sample ") and " clustering 0 status 0" in l]), 1,
                         lines)
        rows = self.rows(folder)
        self.assertEqual(rows[0][73:79], ["--"] * 6)
        self.assertNotEqual(rows[1][73], "--", "only the first call answers stop")
        self.check_result(folder)

    def test_the_plain_engine_writes_73_columns_and_dashes_without_discrimination(self):
        for off in (False, True):
            with self.subTest(off=off):
                options = ()
                if off:
                    script = os.path.join(self.root.name, "off.calls")
                    with open(script, "w") as f:
                        f.write("ZarvoAssayEngine_SetRegionState Apoptotic false\n")
                    options = ("--script", script)
                folder, _ = self.run_samples("CreateZarvoFerrowinAssayEngineTivan", *options)
                rows = self.rows(folder)
                self.assertEqual([len(r) for r in rows], [74, 74])
                for row in rows:
                    self.assertEqual(row[6] == "-", off)
                    self.assertEqual(row[53:55] == ["-", "-"], off)
                self.assertEqual([k["ZRV$ASSAYTYPE"] for k in self.keywords(folder)], ["FERROWIN"] * 2)
                self.check_result(folder)

    def test_without_the_library_the_factory_logs_an_error_and_the_engine_refuses(self):
        # A copy of the legacy library in a folder without the clustering library.
        folder = tempfile.mkdtemp(dir=self.root.name)
        lone = os.path.join(folder, os.path.basename(LIB))
        with open(LIB, "rb") as src, open(lone, "wb") as dst:
            dst.write(src.read())
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="runlegacyferrowin_%d_lone_" % os.getpid())
        run = subprocess.run([RUN, "--lib", lone, "--sim", "playback", "--recording", self.raw, "--factory",
                              "CreateZarvoFerrowinClusteringAssayEngineTivan", "--samples", "1", "--cluster",
                              "--session", os.path.join(folder, "f.fcs"), "--time-scale", "200"],
                             capture_output=True, text=True, timeout=120, env=env, cwd=folder)
        os.remove(lone)
        self.assertIn("engine log: ", run.stdout)
        self.assertIn("could not be initialized", run.stdout)
        self.assertNotEqual(run.returncode, 0)
        self.assertGreater(run.returncode, 0, "no crash")

    @unittest.skipUnless(WRITER, "ZARVO_WORKLIST_WRITER")
    def test_the_plate_engines_run_a_two_well_worklist_through_the_sequencer(self):
        worklist = os.path.join(self.root.name, "w.zwl")
        subprocess.run([WRITER, worklist, "5", "0", "Ferrowin", "run", "2"], check=True, timeout=60)
        for sim, factory, kind in (("early-plate", "CreateZarvoFerrowinAssayEngineKemwa", "FERROWIN"),
                                   ("plate", "CreateZarvoFerrowinClusteringAssayEngineTivan96", "FERROWINRCS")):
            with self.subTest(factory=factory):
                folder, lines = self.run_harness("--sim", sim, "--factory", factory, "--worklist", worklist,
                                                 "--start", "Zarvo Sequencer", "--select", "2,5",
                                                 "--time-scale", "500")
                self.assertIn("protocol Zarvo Sequencer ended, status 0", lines)
                self.assertEqual(len([l for l in lines if l.startswith("sample ") and l.endswith("row 0")]), 2, lines)
                statuses = [l for l in lines if l.startswith("worklist log 4 *** STATUS: ")]
                self.assertEqual(statuses.count("worklist log 4 *** STATUS: Current Sample Acquired"), 2)
                self.assertEqual([k["ZRV$ASSAYTYPE"] for k in self.keywords(folder)], [kind] * 2)


if __name__ == "__main__":
    unittest.main()
