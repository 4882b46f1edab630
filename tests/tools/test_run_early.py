"""The early test build run by the harness on the simulated instrument: a baseline phase before the run,
the add-peak call-back on every acquisition tick, and the baselines its protocol computed from a flat
recording (levels 200, 210, 220, 230 on PM3, PM2, PM1 and FSC); and on the simulated early plate
instrument."""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

import numpy as np

import fcs_reader

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "generations"))
import early_fcs20_check  # noqa: E402


def harness(folder, *arguments):
    # A machine folder and library lock of its own, so runs beside other harness tests do not meet.
    env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
               ZARVO_IPC_NAMESPACE="earlyrun%d_%d_" % (os.getpid(), abs(hash(arguments))))
    return subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ["ZARVO_EARLY_LIB"], *arguments],
                          env=env, capture_output=True, text=True, timeout=120)


class EarlyRun(unittest.TestCase):
    def run_harness(self, *extra):
        with tempfile.TemporaryDirectory() as folder:
            flat = os.path.join(folder, "flat.raw")
            np.tile(np.array([200, 210, 220, 230], dtype="<i2"), 40000).tofile(flat)
            done = harness(folder, "--sim", "playback", "--recording", flat, "--start", "Baseline Protocol", *extra)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def test_the_early_plate_instrument(self):
        """The simulated early plate instrument: its generated cells on four 12-bit channels at 20 kHz, whose
        baselines (150 to 250 counts) the protocol computes; a read fault on the way does not stop the run."""
        with tempfile.TemporaryDirectory() as folder:
            done = harness(folder, "--sim", "early-plate", "--start", "Baseline Protocol", "--add-peak",
                           "--compute-baseline", "--read-fault-at", "step 1 Collect")
        out = done.stdout
        self.assertEqual(done.returncode, 0, out + done.stderr)
        self.assertIn("instrument Zarvo Tivan-96", out)
        self.assertIn("instrument read fault", out)
        baselines = re.search(r"ComputeBaseline -> 0: FSC=(\d+), PM1=(\d+), PM2=(\d+)", out)
        self.assertIsNotNone(baselines, out)
        self.assertTrue(all(150 <= int(b) <= 250 for b in baselines.groups()), out)
        ticks = re.findall(r"call-back AddPeak readings (\d+) events (\d+) flow rate (-?\d+) raw-data rate (\d+)",
                           out)
        self.assertTrue(ticks, out)
        self.assertTrue(all(rate == "20000" for _, _, _, rate in ticks), out)
        self.assertGreater(sum(int(readings) for readings, _, _, _ in ticks), 0, out)

    def test_a_short_collection_at_a_fast_scale_still_measures_the_baselines(self):
        """The "Baseline Protocol" collects for one instrument second, 20 real ms at a scale of 50: its
        collection step waits for the first whole block, so the baselines are measured, not left at 0."""
        with tempfile.TemporaryDirectory() as folder:
            done = harness(folder, "--sim", "early-plate", "--start", "Baseline Protocol", "--compute-baseline",
                           "--time-scale", "50")
        out = done.stdout
        self.assertEqual(done.returncode, 0, out + done.stderr)
        baselines = re.search(r"ComputeBaseline -> 0: FSC=(\d+), PM1=(\d+), PM2=(\d+)", out)
        self.assertIsNotNone(baselines, out)
        self.assertTrue(all(150 <= int(b) <= 250 for b in baselines.groups()), out)

    def test_baselines_after_a_baseline_phase(self):
        out = self.run_harness("--baseline-phase", "--compute-baseline", "--add-peak")
        self.assertIn("SetBaselinePhase start -> 0", out)
        self.assertIn("SetBaselinePhase stop -> 0", out)
        self.assertLess(out.index("SetBaselinePhase stop"), out.index('started "Baseline Protocol"'))
        self.assertIn("ComputeBaseline -> 0: FSC=230, PM1=220, PM2=210", out)
        ticks = re.findall(r"call-back AddPeak readings (\d+) events (\d+) flow rate (-?\d+) raw-data rate (\d+)",
                           out)
        # A second's step at 100 ms ticks, each with the rate the protocol set.
        self.assertGreaterEqual(len(ticks), 4, out)
        self.assertTrue(all(rate == "20000" for _, _, _, rate in ticks), out)
        self.assertGreater(max(int(readings) for readings, _, _, _ in ticks), 0, out)

    def test_no_add_peak_lines_without_the_call_back(self):
        out = self.run_harness("--compute-baseline")
        self.assertNotIn("AddPeak", out)
        self.assertIn("FSC=230, PM1=220, PM2=210", out)



def pulse_recording(path):
    """Levels 200, 210, 220, 230 on PM3, PM2, PM1 and FSC with 60 pulses on all four, two seconds at 20 kHz."""
    frames = 40000
    samples = np.tile(np.array([200.0, 210.0, 220.0, 230.0]), (frames, 1))
    t = np.arange(frames)
    for c in range(60):
        shape = np.exp(-0.5 * ((t - (300 + 650 * c)) / 3.0) ** 2)
        samples += np.outer(shape, np.array([300.0, 600.0, 1200.0, 1500.0]) * (1 + 0.1 * (c % 5)))
    np.round(samples).astype("<i2").tofile(path)


# The fixed TEXT start and the engine's keywords, in the early order.
FIXED_START = ["$BEGINANALYSIS", "$ENDANALYSIS", "$BEGINSTEXT", "$ENDSTEXT", "$NEXTDATA", "$SYS", "ZRV$DataSetName",
               "$FIL"]
ENGINE_KEYS = ["ZRV$DILUTIONFACTOR", "ZRV$ORIGINALVOLUME", "ZRV$TOTALNUMREADINGS", "ZRV$PUMPSAMPLESPEED",
               "ZRV$FLOWRATECAL", "$CYT", "$TR", "ZRV$SAMPLEID", "$SMNO", "ZRV$TERMINATIONCOUNT", "ZRV$ACCESSRIGHTS",
               "ZRV$ANALYSISDATE", "ZRV$ANALYSISTIME", "ZRV$USERNAME", "ZRV$FULLUSERNAME", "ZRV$INSTRUMENTTYPE"] + \
              ["ZRV$Channel%dFineGain" % c for c in range(4)]
INSTRUMENT_KEYS = ["$P%dG" % n for n in range(1, 14)] + ["$P%dV" % n for n in range(1, 14)] + \
                  ["$CYTSN", "$TIMESTEP", "$BTIM"]
SAMPLE_ID = "x/$TOT/5/P1S/y"
REGIONS = [("Cells/Debris", "RECTREGION"), ("M1/M2", "HISTMARKER"), ("Nucleated Cells", "DOTMARKER")]


def region_keys():
    keys = ["ZRV$NREGIONS"] + ["ZRV$R%dACT" % n for n in range(1, 4)]
    for n in range(1, 4):
        keys += ["ZRV$R%dS" % n, "ZRV$R%dCOL" % n, "ZRV$R%dTYP" % n, "$R%dI" % n, "ZRV$R%dDEF" % n]
    return keys


def event_keys(n):
    keys = ["$BYTEORD", "$DATATYPE", "$MODE", "$PAR"]
    for letter in "BRS":
        keys += ["$P%d%s" % (p, letter) for p in range(1, n + 1)]
    for p in range(1, n + 1):
        keys += ["$P%dN" % p, "$P%dE" % p]
    return keys + ["$DATE", "$ETIM", "$TOT", "$BEGINDATA", "$ENDDATA"]


def block_at(order, keys):
    """True when keys stand in order one after the other somewhere in order."""
    return any(order[i:i + len(keys)] == keys for i in range(len(order) - len(keys) + 1))


class EarlyDataSets(unittest.TestCase):
    """Two baseline runs of the early test build, each appended to a session as a data set: the early
    keyword orders read by the independent reader, the chain, the log, the read-back through the build, the
    FCS 2.0 export of data set 1 against an independent conversion, and a full disk failing a third append
    while the session stays."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="earlysets")
        cls.recording = os.path.join(cls.folder, "pulses.raw")
        pulse_recording(cls.recording)
        cls.session = os.path.join(cls.folder, "early.fcs")
        cls.export = os.path.join(cls.folder, "sample.fcs")
        script = os.path.join(cls.folder, "calls.txt")
        reads = "".join("Zarvo13_GetParamValue %d %d\n" % (e, p) for e in (0, 1) for p in range(7))
        with open(script, "w") as out:
            out.write('ZarvoAssayEngine_SetSampleID "%s"\nZarvoAssayEngine_SetSampleCounter 1\nafter\n'
                      "ZarvoAssayEngine_ExportFCS20 0 %s\nZarvoAssayEngine_SaveLastDatasetToFCS20 %s -1\n"
                      "ZarvoAssayEngine_SetSampleID other\nZarvoAssayEngine_ReadFCSDataset 0\n"
                      "ZarvoAssayEngine_GetSampleID\nZarvo13_GetNumEvents\nZarvoAssayEngine_GetGlobalRegionCount\n"
                      "ZarvoAssayEngine_GetGlobalRegionName 0\nZarvoAssayEngine_GetGlobalRegionName 1\n"
                      "ZarvoAssayEngine_GetGlobalRegionName 2\n%s" % (SAMPLE_ID, cls.export, cls.export, reads))
        cls.done = harness(cls.folder, "--sim", "playback", "--recording", cls.recording, "--start",
                           "Baseline Protocol", "--runs", "2", "--baseline-phase", "--compute-baseline",
                           "--add-peak", "--session", cls.session, "--session-mode", "3", "--script", script,
                           "--host-version", "3.2.0.7")
        with open(cls.session, "rb") as handle:
            cls.raw = handle.read()
        cls.file = fcs_reader.read_fcs(cls.raw, True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def call(self, text):
        found = re.search(r"^call %s => (.*)$" % re.escape(text), self.done.stdout, re.M)
        self.assertIsNotNone(found, self.done.stdout)
        return found.group(1)

    def test_the_runs_and_their_baselines(self):
        out = self.done.stdout
        self.assertEqual(self.done.returncode, 0, out + self.done.stderr)
        self.assertIn("ComputeBaseline -> 0: FSC=230, PM1=220, PM2=210", out)
        self.assertGreaterEqual(out.count("call-back AddPeak readings"), 8, out)
        appended = re.findall(r"^sample (\d) events (\d+) append (-?\d+)$", out, re.M)
        self.assertEqual([(s, a) for s, _, a in appended], [("1", "0"), ("2", "0")], out)
        self.assertTrue(all(int(events) > 0 for _, events, _ in appended), out)

    def test_both_data_sets_in_the_early_orders(self):
        self.assertTrue(self.file["valid"], self.file["errors"])
        datasets = self.file["datasets"]
        self.assertEqual(len(datasets), 2)
        for n, d in enumerate(datasets):
            order, keys = d["keyword_order"], d["keywords"]
            # The close puts the log's offsets in front of the first data set's fixed start.
            if n == 0:
                self.assertEqual(order[:2], ["ZRV$BEGINLOG", "ZRV$ENDLOG"])
                order = order[2:]
            self.assertEqual(order[:len(FIXED_START)], FIXED_START)
            self.assertEqual(keys["$FIL"].strip(), self.session)
            self.assertEqual(keys["ZRV$DATASETNAME"].strip(), self.session)
            self.assertEqual(order[len(FIXED_START):len(FIXED_START) + len(ENGINE_KEYS)], ENGINE_KEYS)
            for block in (INSTRUMENT_KEYS, region_keys(), event_keys(d["par"])):
                self.assertTrue(block_at(order, block), block)
            positions = [order.index(block[0]) for block in (ENGINE_KEYS, INSTRUMENT_KEYS, region_keys(),
                                                              ["ZRV$NGATES"], event_keys(d["par"]))]
            self.assertEqual(positions, sorted(positions))
            self.assertEqual(keys["ZRV$SAMPLEID"], SAMPLE_ID)
            self.assertEqual(keys["$CYT"], "Zarvo Tivan(tm), Fennoxar 3.2.0.7")
            self.assertEqual([(keys["ZRV$R%dS" % n], keys["ZRV$R%dTYP" % n]) for n in (1, 2, 3)], REGIONS)
            self.assertEqual(keys["ZRV$R3DEF"], "0.5000000000,30.0000000000")
            self.assertTrue(d["data_length_ok"])
            self.assertEqual(len(d["values"]), d["tot"])
        # The first data set's $NEXTDATA is the distance to the second.
        self.assertEqual(int(datasets[0]["keywords"]["$NEXTDATA"]), datasets[1]["offset"] - datasets[0]["offset"])
        self.assertEqual(datasets[1]["keywords"]["$NEXTDATA"].strip(), "0")

    def test_the_log_behind_the_data_sets(self):
        first = self.file["datasets"][0]["keywords"]
        begin, end = int(first["ZRV$BEGINLOG"]), int(first["ZRV$ENDLOG"])
        self.assertEqual((begin, end), (self.file["chain_end"], len(self.raw)))
        log = self.raw[begin:end].decode("latin-1")
        lines = [line.split("  ", 1)[-1].strip() for line in log.split("\r\n") if line.strip()]
        wanted = ["ACTION : Data File Created: " + self.session, "ACTION : Data File Closed: " + self.session,
                  "STATUS : Session Closed"]
        self.assertEqual([line for line in lines if line in wanted], wanted, log)

    def test_the_build_reads_the_first_data_set_back(self):
        first = self.file["datasets"][0]
        self.assertEqual(self.call("ZarvoAssayEngine_ReadFCSDataset 0"), "= 0")
        self.assertEqual(self.call("ZarvoAssayEngine_GetSampleID"), '= 0; buffer="%s"' % SAMPLE_ID)
        self.assertEqual(self.call("Zarvo13_GetNumEvents"), "= %d" % first["tot"])
        self.assertEqual(self.call("ZarvoAssayEngine_GetGlobalRegionCount"), "= 3")
        for n, (name, _) in enumerate(REGIONS):
            self.assertEqual(self.call("ZarvoAssayEngine_GetGlobalRegionName %d" % n), '= 0; buffer="%s"' % name)
        for e in (0, 1):
            for p in range(7):
                value = float(self.call("Zarvo13_GetParamValue %d %d" % (e, p))[2:])
                self.assertEqual(np.float32(value), np.float32(first["values"][e][p]), (e, p))

    def test_the_fcs20_export_of_data_set_1(self):
        path = os.path.join(self.folder, "sample_0001.FCS")
        self.assertEqual(self.call("ZarvoAssayEngine_ExportFCS20 0 " + self.export), "= 0")
        self.assertEqual(os.stat(path).st_mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH), 0)
        with open(path, "rb") as handle:
            exported = fcs_reader.read_fcs(handle.read(), True)
        self.assertTrue(exported["valid"], exported["errors"])
        self.assertEqual(early_fcs20_check.differences(self.file["datasets"][0], exported["datasets"][0]), [])
        # Sample 1 again: the file is there, nothing is written.
        self.assertEqual(self.call("ZarvoAssayEngine_SaveLastDatasetToFCS20 %s -1" % self.export), "= 1")

    def test_a_full_disk_fails_the_append_and_the_session_stays(self):
        copy = os.path.join(self.folder, "full.fcs")
        shutil.copyfile(self.session, copy)
        done = harness(self.folder, "--sim", "playback", "--recording", self.recording, "--start",
                       "Baseline Protocol", "--session", copy, "--session-mode", "3", "--disk-bytes",
                       str(len(self.raw) + 2500))
        out = done.stdout
        appended = re.findall(r"^sample 1 events \d+ append (-?\d+)$", out, re.M)
        self.assertEqual(len(appended), 1, out)
        self.assertNotEqual(appended[0], "0", out)
        self.assertIn("session %s data sets 2" % copy, out)
        # The close cannot write the full disk either: the file is as it was, the working copy is kept.
        with open(copy, "rb") as handle:
            self.assertEqual(handle.read(), self.raw)
        self.assertIn("Data is saved in the following local file", out)


if __name__ == "__main__":
    unittest.main()
