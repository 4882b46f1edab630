#!/usr/bin/env python3
"""A legacy engine recording samples through the harness: --samples N --session F.fcs --csv F.csv --raw-files
give N FCS 3.0 data sets along "$NEXTDATA" with the session's log block, one result row each and one raw part
file per sample; a process killed at any step of writing a data set leaves a file whose chain holds every
data set written before, and the next run in that folder writes the result row the last one lacks.

ZARVO_RUN, ZARVO_TEST_LEGACY_LIB and ZARVO_RAWGEN as for test_run_legacy_engine.py; the file reader is
tests/tools/fcs_reader.py. Standard library only.
"""

import csv
import glob
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import fcs_reader  # noqa: E402

REF = os.path.join(HERE, "..", "tools", "legacy_gating_ref.py")
# The test engine's region positions, as the reference takes them.
REGIONS = ["R0=3.4,0.5,3.6,3.0", "Annexin V - PE=1.6@10", "R2=1.5@-12"]
RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_TEST_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
STEPS = ["legacy-dataset-begun", "legacy-dataset-events", "legacy-dataset-complete", "legacy-dataset-linked",
         "legacy-close-dataset", "legacy-close-written", "legacy-close-renamed"]


def read(path):
    with open(path, "rb") as handle:
        return fcs_reader.read_fcs(handle.read(), with_values=True)


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_TEST_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacySessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "r.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--out", cls.raw], check=True,
                       capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_samples(self, folder, samples, *options, kill=None, sim=None):
        # A killed run cannot remove its working file: it goes to the test's own temporary folder.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TMPDIR=self.root.name,
                   ZARVO_IPC_NAMESPACE="runlegacysession_%d_%s_" % (os.getpid(), os.path.basename(folder)))
        if kill:
            env["ZARVO_KILL_AT"] = kill
        instrument = ["--sim", sim] if sim else ["--sim", "playback", "--recording", self.raw]
        return subprocess.run([RUN, "--lib", LIB, *instrument, "--factory",
                               "CreateZarvoTestLegacyAssayEngine", "--time-scale", "200", "--events", "2000",
                               "--samples", str(samples), "--session", os.path.join(folder, "s.fcs"), *options],
                              capture_output=True, text=True, timeout=200, env=env)

    def test_three_samples_give_three_data_sets_rows_and_raw_parts(self):
        folder = tempfile.mkdtemp(dir=self.root.name)
        events = os.path.join(folder, "e.csv")
        run = self.run_samples(folder, 3, "--csv", os.path.join(folder, "s.csv"), "--raw-files",
                               "--events-csv", events)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        result = read(os.path.join(folder, "s.fcs"))
        self.assertTrue(result["valid"], result["errors"])
        datasets = result["datasets"]
        self.assertEqual(len(datasets), 3)
        for n, ds in enumerate(datasets, 1):
            self.assertEqual(ds["header"]["version"].strip(), "FCS3.0")
            self.assertEqual((ds["par"], ds["tot"]), (10, 2000))
            self.assertEqual(ds["data_length"], 2000 * 10 * 4)
            self.assertEqual(ds["keywords"]["ZRV$SAMPLEID"], "Sample %d" % n)
            self.assertEqual(ds["keywords"]["$SMNO"], str(n))
            self.assertEqual(ds["keywords"]["$DATATYPE"], "F")
        # The log block: its offsets in the first 104 bytes, the log behind the last data set.
        with open(os.path.join(folder, "s.fcs"), "rb") as handle:
            raw = handle.read()
        begin, end = int(raw[72:82]), int(raw[94:104])
        self.assertEqual(end, len(raw))
        self.assertIn(b"STATUS : Session Closed", raw[begin:end])
        # The last sample's events are the data set's values.
        with open(events, newline="") as handle:
            rows = list(csv.DictReader(handle))
        self.assertEqual(len(rows), 2000)
        values = datasets[2]["values"]
        for i in (0, 999, 1999):
            self.assertAlmostEqual(values[i][0], float(rows[i]["FSCMax"]), places=3)
            self.assertAlmostEqual(values[i][9], float(rows[i]["PM2LogMax"]), places=5)
        # One part per sample, none empty, no empty fourth.
        for n in (1, 2, 3):
            self.assertGreater(os.path.getsize(os.path.join(folder, "s_%d.RAW" % n)), 0)
        self.assertFalse(os.path.exists(os.path.join(folder, "s_4.RAW")))
        with open(os.path.join(folder, "s.csv"), "rb") as handle:
            lines = handle.read().split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual([line.split(b",")[1] for line in lines[1:-1]], [b"Sample 1", b"Sample 2", b"Sample 3"])

    def test_the_second_data_set_reopened_gives_its_events_bits_and_an_fcs20_export(self):
        folder = tempfile.mkdtemp(dir=self.root.name)
        events = os.path.join(folder, "e2.csv")
        run = self.run_samples(folder, 3, "--read-dataset", "1", "--export-fcs20", os.path.join(folder, "x.fcs"),
                               "--events-csv", events)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        for line in ("session reopen 0", "dataset 1 read 0", "dataset 1 fcs 2.0 export 0", "session reopened close 0"):
            self.assertIn(line, lines)
        stored = read(os.path.join(folder, "s.fcs"))["datasets"][1]
        self.assertEqual(stored["keywords"]["ZRV$SAMPLEID"], "Sample 2")
        with open(events, newline="") as handle:
            rows = list(csv.DictReader(handle))
        self.assertEqual(len(rows), 2000)
        # The engine holds the data set's events, value for value.
        names = [name for name in rows[0] if name not in ("index", "regions", "gates")]
        for row, values in zip(rows, stored["values"]):
            self.assertEqual([float(row[n]) for n in names], [float("%.9g" % v) for v in values])
        # Its region and gate bits are those the reference gives the events at the regions the data set keeps.
        region_args = [arg for setting in REGIONS for arg in ("--region", setting)]
        ref = subprocess.run([sys.executable, REF, events, "--masks"] + region_args, check=True, capture_output=True,
                             text=True, timeout=120).stdout.splitlines()
        masks = [" ".join((r["index"], r["regions"], r["gates"])) for r in rows]
        self.assertEqual(masks, [line for line in ref if not line.startswith(("region ", "gate "))])
        self.assertGreater(len({r["gates"] for r in rows}), 3)
        # The FCS 2.0 export holds integers: the logarithmic parameters x 255.75, the linear peaks x 0.25.
        exported = glob.glob(os.path.join(folder, "x_*.FCS"))
        self.assertEqual([os.path.basename(p) for p in exported], ["x_0002.FCS"])
        with open(exported[0], "rb") as handle:
            fcs20 = fcs_reader.read_fcs(handle.read(), with_values=True)
        self.assertTrue(fcs20["valid"], fcs20["errors"])
        ds = fcs20["datasets"][0]
        self.assertEqual(ds["header"]["version"].strip(), "FCS2.0")
        self.assertEqual((ds["datatype"], ds["par"], ds["tot"]), ("I", 10, 2000))
        factors = {0: 0.25, 2: 0.25, 4: 0.25, 7: 255.75, 8: 255.75, 9: 255.75}
        for got, values in zip(ds["values"], stored["values"]):
            for column, factor in factors.items():
                self.assertEqual(got[column], min(65535, math.trunc(values[column] * factor)), column)

    def test_the_single_tubes_settings_go_into_its_data_sets(self):
        folder = tempfile.mkdtemp(dir=self.root.name)
        script = os.path.join(folder, "calls.txt")
        with open(script, "w") as calls:
            calls.write("ZarvoRunDriverDriverTivan_SetPMHighVoltage 0 610\n"
                        "ZarvoRunDriverDriverTivan_SetPMHighVoltage 1 720\n"
                        "ZarvoRunDriverDriverTivan_GetPDGain 1\n")
        run = self.run_samples(folder, 1, "--script", script, sim="single-tube")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        gain = re.search(r"^call ZarvoRunDriverDriverTivan_GetPDGain 1 => = 0; gain=(\d+)$", run.stdout, re.M)
        self.assertTrue(gain, run.stdout)
        rate = re.search(r"^raw data rate (\d+)$", run.stdout, re.M)
        keywords = read(os.path.join(folder, "s.fcs"))["datasets"][0]["keywords"]
        expected = {"$P1G": gain.group(1), "$P2G": "1.0", "$P3G": "1.0", "$P13G": "1.0", "$P4V": "610",
                    "$P7V": "720", "$P8V": "0", "$P13V": "0", "$CYTSN": "ZRV0100000",
                    "$TIMESTEP": "%f" % (1.0 / int(rate.group(1)))}
        self.assertEqual({k: keywords.get(k) for k in expected}, expected)

    def test_a_kill_at_any_write_step_keeps_every_data_set_written_before(self):
        for step in STEPS:
            for kill in (step + ":2",) if not step.startswith("legacy-close") else (step,):
                with self.subTest(kill=kill):
                    folder = tempfile.mkdtemp(dir=self.root.name)
                    run = self.run_samples(folder, 3, kill=kill)
                    self.assertEqual(run.returncode, -9, run.stdout + run.stderr)
                    path = os.path.join(folder, "s.fcs")
                    result = read(path)
                    self.assertTrue(result["valid"], result["errors"])
                    expected = 3 if step.startswith("legacy-close") else (2 if step == "legacy-dataset-linked" else 1)
                    self.assertEqual(len(result["datasets"]), expected)
                    for ds in result["datasets"]:
                        self.assertTrue(ds["data_length_ok"])
                    # The session changed no data set: it made no working file to leave behind.
                    self.assertEqual(glob.glob(os.path.join(self.root.name, "FCSTemp_*")), [])

    def test_a_run_killed_as_its_first_data_set_began_stands_in_no_later_runs_way(self):
        """The killed run leaves only the data set it began (no event) and an empty CSV; the next run of that
        name starts the file anew and records its samples. A file that holds anything more, or not the bytes
        this writer begins a data set with for that name, is never started anew."""
        folder = tempfile.mkdtemp(dir=self.root.name)
        csv_path = os.path.join(folder, "s.csv")
        path = os.path.join(folder, "s.fcs")
        killed = self.run_samples(folder, 3, "--csv", csv_path, kill="legacy-dataset-begun:1")
        self.assertEqual(killed.returncode, -9, killed.stdout + killed.stderr)
        with open(path, "rb") as handle:
            begun = handle.read()
        self.assertNotIn(b"$PAR", begun)
        self.assertNotIn(b"$TOT", begun)
        run = self.run_samples(folder, 3, "--csv", csv_path)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("session open 0", run.stdout.splitlines())
        result = read(path)
        self.assertTrue(result["valid"], result["errors"])
        self.assertEqual(len(result["datasets"]), 3)
        with open(csv_path, newline="") as handle:
            self.assertEqual([r["Sample ID"] for r in csv.DictReader(handle)], ["Sample %d" % n for n in (1, 2, 3)])
        # The same beginning under another file's name, or with a byte more, is somebody's file: refused, kept.
        for name, content in (("t.fcs", begun), ("s.fcs", begun + b"x")):
            with self.subTest(name=name):
                other = tempfile.mkdtemp(dir=self.root.name)
                target = os.path.join(other, "s.fcs")
                with open(target, "wb") as handle:
                    handle.write(content if name == "s.fcs" else begun.replace(b"s.fcs", b"t.fcs"))
                with open(target, "rb") as handle:
                    before = handle.read()
                refused = self.run_samples(other, 1)
                self.assertIn("session open -1", refused.stdout.splitlines(), refused.stdout)
                with open(target, "rb") as handle:
                    self.assertEqual(handle.read(), before)

    def test_a_run_killed_between_a_data_set_and_its_row_is_finished_by_the_next(self):
        folder = tempfile.mkdtemp(dir=self.root.name)
        csv_path = os.path.join(folder, "s.csv")
        killed = self.run_samples(folder, 3, "--csv", csv_path, kill="legacy-dataset-linked:3")
        self.assertEqual(killed.returncode, -9, killed.stdout + killed.stderr)
        self.assertEqual(len(read(os.path.join(folder, "s.fcs"))["datasets"]), 3)
        with open(csv_path, newline="") as handle:
            self.assertEqual([r["Sample ID"] for r in csv.DictReader(handle)], ["Sample 1", "Sample 2"])
        self.assertEqual(glob.glob(os.path.join(self.root.name, "FCSTemp_*")), [])
        # The next run in that folder first writes the row data set 3 lacks, then records its own samples.
        run = self.run_samples(folder, 3, "--csv", csv_path)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("data set 3 had no result row: read 0 row 0", run.stdout.splitlines())
        self.assertEqual(len(read(os.path.join(folder, "s.fcs"))["datasets"]), 6)
        with open(csv_path, newline="") as handle:
            rows = list(csv.DictReader(handle))
        self.assertEqual([r["Sample ID"] for r in rows], ["Sample %d" % n for n in (1, 2, 3, 1, 2, 3)])
        # The written row is data set 3's own: its gate counts are those the reference gives its stored events
        # at the regions the engine uses. (Its sample acquired again would not do: where a playback starts
        # depends on the host's pace.)
        stored = read(os.path.join(folder, "s.fcs"))["datasets"][2]
        names = [stored["keywords"]["$P%dN" % n] for n in range(1, stored["par"] + 1)]
        # The reference's names of the three logarithmic peaks the regions use.
        columns = {"FSCLogMax": "FS-PL", "PM1LogMax": "FL1-PL", "PM2LogMax": "FL2-PL"}
        at = [names.index(name) for name in columns.values()]
        events = os.path.join(folder, "ds3.csv")
        with open(events, "w", newline="") as handle:
            writer = csv.writer(handle)
            writer.writerow(["index"] + list(columns))
            writer.writerows([i] + ["%.9g" % values[n] for n in at] for i, values in enumerate(stored["values"]))
        region_args = [arg for setting in REGIONS for arg in ("--region", setting)]
        ref = subprocess.run([sys.executable, REF, events] + region_args, check=True, capture_output=True,
                             text=True, timeout=120).stdout
        gates = dict(re.findall(r'^gate G\d+ "([^"]+)": (\d+)$', ref, re.M))
        self.assertEqual(len(gates), 13, ref)
        shared = [n for n in gates if n in rows[2]]
        self.assertEqual({n: rows[2][n] for n in shared}, {n: gates[n] for n in shared})
        self.assertGreaterEqual(len(shared), 6, rows[2])


if __name__ == "__main__":
    unittest.main()
