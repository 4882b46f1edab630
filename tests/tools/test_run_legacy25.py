#!/usr/bin/env python3
"""The harness on the two Zarvo25 builds: each loads with exactly the names its form leaves out and says
its form, and runs a sample of the DNA-content engine on playback into a session; the session's events,
read back into each build's own event list, are those fcs_reader.py finds in the file, and the data set's
FCS 2.0 export is their conversion. Two samples of the DNA-fragmentation engine carry the base keywords in
their order and the session's log; only 2004 records them.

ZARVO_RUN, ZARVO_RAWGEN, ZARVO_LEGACY25_LIB and ZARVO_LEGACY25_2003_LIB name the programs and builds;
without them the tests are skipped.
"""
import csv
import json
import os
import subprocess
import sys
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
BUILDS = {"2004": os.environ.get("ZARVO_LEGACY25_LIB"), "2003": os.environ.get("ZARVO_LEGACY25_2003_LIB")}
HERE = os.path.dirname(os.path.abspath(__file__))


def environment(namespace, root):
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=root,
                ZARVO_IPC_NAMESPACE="%s%d_" % (namespace, os.getpid()))


@unittest.skipUnless(RUN and RAWGEN and all(BUILDS.values()), "ZARVO_RUN, ZARVO_RAWGEN and the Zarvo25 builds")
class RunLegacy25Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "d.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "dna", "--out", cls.raw], check=True,
                       capture_output=True, timeout=120)
        cls.fragments = os.path.join(cls.root.name, "p4.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "fragmentation", "--out", cls.fragments],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def test_each_build_loads_in_its_form(self):
        for form, lib in BUILDS.items():
            with self.subTest(form=form):
                run = subprocess.run([RUN, "--lib", lib, "--claim-only"], capture_output=True, text=True, timeout=60,
                                     env=environment("run25_claim_%s_" % form, self.root.name))
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                lines = run.stdout.splitlines()
                self.assertRegex(lines[0], r"^legacy library: [1-9]\d* functions, 0 missing$")
                self.assertEqual(lines[1:], ["form Zarvo25 %s" % form, "claimed", "released"])

    def test_a_sample_goes_into_the_session_and_back_into_the_event_list(self):
        for form, lib in BUILDS.items():
            with self.subTest(form=form):
                folder = tempfile.mkdtemp(dir=self.root.name)
                session = os.path.join(folder, "s.fcs")
                events = os.path.join(folder, "e.csv")
                run = subprocess.run([RUN, "--lib", lib, "--sim", "playback", "--recording", self.raw, "--factory",
                                      "CreateZarvoOrbanelAssayEngineTivan", "--adjust", "--samples", "1", "--session",
                                      session, "--csv", os.path.join(folder, "s.csv"), "--time-scale", "200",
                                      "--events", "500", "--read-dataset", "0", "--events-csv", events,
                                      "--export-fcs20", os.path.join(folder, "x.fcs")],
                                     capture_output=True, text=True, timeout=300,
                                     env=environment("run25_sample_%s_" % form, folder))
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("sample 1 events 500 dataset 0 row 0", run.stdout)
                self.assertIn("dataset 0 read 0", run.stdout)
                read = subprocess.run([sys.executable, os.path.join(HERE, "fcs_reader.py"), session, "--json",
                                       "--values"], check=True, capture_output=True, text=True, timeout=60)
                dataset = json.loads(read.stdout)["datasets"][0]
                names = [dataset["keywords"]["$P%dS" % (n + 1)] for n in range(int(dataset["keywords"]["$PAR"]))]
                with open(events, newline="") as f:
                    rows = list(csv.DictReader(f))
                self.assertEqual(len(rows), 500)
                self.assertEqual(len(dataset["values"]), 500)
                for row, values in zip(rows, dataset["values"]):
                    for name, value in zip(names, values):
                        self.assertAlmostEqual(float(row[name]), value, delta=1e-6 * max(1.0, abs(value)))
                # The FCS 2.0 export is the float data set converted: names ending "L" x 1023 / 4, "P" / 4, others
                # as they are, truncated and kept inside 16 bits.
                self.assertIn("dataset 0 fcs 2.0 export 0", run.stdout)
                read = subprocess.run([sys.executable, os.path.join(HERE, "fcs_reader.py"),
                                       os.path.join(folder, "x_0001.FCS"), "--json", "--values"], check=True,
                                      capture_output=True, text=True, timeout=60)
                exported = json.loads(read.stdout)["datasets"][0]
                self.assertEqual(exported["keywords"]["$DATATYPE"], "I")
                shorts = [dataset["keywords"]["$P%dN" % (n + 1)] for n in range(len(names))]
                factors = [1023.0 / 4 if n.endswith("L") else 0.25 if n.endswith("P") else 1.0 for n in shorts]
                # Times past 16 bits count in a coarser step, the whole multiple "$TIMESTEP" says.
                divisor = round(float(exported["keywords"]["$TIMESTEP"]) / float(dataset["keywords"]["$TIMESTEP"]))
                divisors = [divisor if n.upper() == "TIME" else 1 for n in shorts]
                expected = [[min(65535, max(0, int(v * f) // d)) for v, f, d in zip(values, factors, divisors)]
                            for values in dataset["values"]]
                self.assertEqual(exported["values"], expected)
                # The detection's times rise and its heights are whole counts of at least 0 (2004) or 1 (2003).
                times = [float(r["TimeMax"]) for r in rows]
                self.assertEqual(times, sorted(times))
                floor = 1.0 if form == "2003" else 0.0
                for r in rows:
                    for name in ("FSCMax", "PM1Max", "PM2Max"):
                        self.assertGreaterEqual(float(r[name]), floor)
                        self.assertEqual(float(r[name]), int(float(r[name])))

    def test_a_session_carries_the_base_keywords_and_its_log_and_only_2004_records(self):
        """The DNA-fragmentation engine on the detached instrument: two samples into a session."""
        base = ["ZRV$DILUTIONFACTOR", "ZRV$ORIGINALVOLUME", "ZRV$TOTALNUMREADINGS", "ZRV$PUMPSAMPLESPEED",
                "ZRV$FLOWRATECAL", "$CYT", "$TR", "ZRV$SAMPLEID", "$SMNO", "ZRV$TERMINATIONCOUNT",
                "ZRV$ACCESSRIGHTS", "ZRV$ANALYSISDATE", "ZRV$ANALYSISTIME", "ZRV$USERNAME", "ZRV$FULLUSERNAME"]
        for form, lib in BUILDS.items():
            with self.subTest(form=form):
                folder = tempfile.mkdtemp(dir=self.root.name)
                session = os.path.join(folder, "s25.fcs")
                result = os.path.join(folder, "s25.csv")
                run = subprocess.run([RUN, "--lib", lib, "--sim", "playback", "--recording", self.fragments,
                                      "--factory", "CreateZarvoMarloAssayEngineTivan", "--host-version", "2.5.0.1",
                                      "--adjust", "--samples", "2", "--session", session, "--csv", result, "--time-scale",
                                      "200", "--raw-files"],
                                     capture_output=True, text=True, timeout=300,
                                     env=environment("run25_keys_%s_" % form, folder))
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                # The result file: a row for each sample behind its header block.
                with open(result, "rb") as f:
                    lines = f.read().decode("cp1252").split("\r\n")
                rows = [line.split(",")[0].strip() for line in lines if line.strip()[:1].isdigit()]
                self.assertEqual(rows, ["1", "2"])
                self.assertEqual("raw-data files: this build has no switch" in run.stdout, form == "2003")
                read = subprocess.run([sys.executable, os.path.join(HERE, "fcs_reader.py"), session, "--json"],
                                      check=True, capture_output=True, text=True, timeout=60)
                datasets = json.loads(read.stdout)["datasets"]
                self.assertEqual(len(datasets), 2)
                for n, dataset in enumerate(datasets):
                    keywords = dataset["keywords"]
                    names = list(keywords)
                    at = [names.index(k) for k in base]
                    self.assertEqual(at, list(range(at[0], at[0] + len(base))))  # in their order, nothing between
                    self.assertEqual(names[at[-1] + 1], "ZRV$ASSAYTYPE")
                    self.assertEqual(keywords["ZRV$ASSAYTYPE"], "MARLO")
                    self.assertEqual(keywords["$CYT"], "Zarvo Tivan(tm), Fennoxar 2.5.0.1")
                    self.assertRegex(keywords["$TR"], r"^FS,\d+$")
                    self.assertEqual(keywords["$SMNO"], str(n + 1))
                    self.assertNotIn("ZRV$PLATEBARCODE", keywords)
                    self.assertNotIn("ZRV$WORKLIST", keywords)
                    # The simulated instrument's settings: two photomultipliers at $P4V and $P7V, 0 for the others.
                    self.assertEqual(keywords["$P2G"], "1.0" if form == "2003" else "0")
                    for p in range(3, 14):
                        self.assertEqual(keywords["$P%dG" % p], "1.0")
                    for p in (1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13):
                        self.assertEqual(keywords["$P%dV" % p], "0")
                    self.assertRegex(keywords["$P4V"], r"^\d+$")
                    self.assertRegex(keywords["$P7V"], r"^\d+$")
                    self.assertEqual(keywords["$CYTSN"], "N/A")
                    self.assertRegex(keywords["$TIMESTEP"], r"^\d+\.\d{6}$")
                    self.assertRegex(keywords["$BTIM"], r"^\d\d:\d\d:\d\d$")
                with open(session, "rb") as f:
                    data = f.read()
                for text in (b"Data File Created: " + session.encode(), b"Data File Closed: s25.fcs",
                             b"Session Closed"):
                    self.assertIn(text, data)
                # 2004: a recording per sample; the one opened after the last sample stays empty and is deleted.
                recordings = sorted(n for n in os.listdir(folder) if n.upper().endswith(".RAW"))
                self.assertEqual(recordings, ["s25_1.RAW", "s25_2.RAW"] if form == "2004" else [])
                for name in recordings:
                    self.assertGreater(os.path.getsize(os.path.join(folder, name)), 0)


if __name__ == "__main__":
    unittest.main()
