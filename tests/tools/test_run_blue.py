"""The blue-laser test build run by the harness as its module programs drive a build: three samples of a
generated recording on the plate instrument as a blue-laser instrument of five, four and three channels, and
played back on the blue detached driver. The session file is read with fcs_reader.py: the chain of three data
sets, each HEADER, TEXT and DATA consistent, the blue layout's keyword order and forms, the log block in
front of the first TEXT naming the log behind the last data set; the events against the generator's truth.
Also the engine's regions, gates and compensation set from the command line, and a full disk answered with
"Retry" or "Close File"."""
import bisect
import csv
import os
import re
import statistics
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

RATE = 20000
PULSES = 500
# Cells far enough apart that few coincide: the counts are compared within 2 %.
EVENT_RATE = 20
# Instrument time runs this much faster; the host keeps pace with it on a busy machine.
TIME_SCALE = "100"
PREFIX = ["$BEGINANALYSIS", "$ENDANALYSIS", "$BEGINSTEXT", "$ENDSTEXT", "$NEXTDATA", "$SYS", "ZRV$DataSetName",
          "$FIL"]


def parameter_block(n):
    keys = ["$BYTEORD", "$DATATYPE", "$MODE", "$PAR"]
    keys += ["$P%dB" % i for i in range(1, n + 1)] + ["$P%dR" % i for i in range(1, n + 1)]
    keys += ["$P%dS" % i for i in range(1, n + 1)]
    for i in range(1, n + 1):
        keys += ["$P%dN" % i, "$P%dE" % i]
    return keys + ["$DATE", "$ETIM", "$TOT", "$BEGINDATA", "$ENDDATA"]


class BlueRun(unittest.TestCase):
    def run_blue(self, sim, channels, time_scale=TIME_SCALE):
        folder = tempfile.mkdtemp(prefix="bluerun")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        recording = os.path.join(folder, "r.raw")
        truth = os.path.join(folder, "r.csv")
        subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", recording, "--truth", truth, "--channels",
                        str(channels), "--rate", str(RATE), "--pulses", str(PULSES), "--event-rate", str(EVENT_RATE)],
                       check=True, timeout=120)
        session = os.path.join(folder, "b.fcs")
        self.session = session
        result = os.path.join(folder, "b.csv")
        env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="bluerun%d_%s%d_%s_" % (os.getpid(), sim, channels, time_scale))
        done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ["ZARVO_TEST_BLUE_LIB"], "--sim", sim,
                               "--channels", str(channels), "--recording", recording, "--time-scale", time_scale,
                               "--samples", "3", "--session", session, "--csv", result],
                              env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(session, "rb") as f:
            raw = f.read()
        with open(truth, newline="") as f:
            pulses = list(csv.DictReader(f))
        frames = int(re.search(r"recording of (\d+) frames", done.stdout).group(1))
        readings = [int(r) for r in re.findall(r"sample \d+ events \d+ readings (\d+) append 0", done.stdout)]
        self.assertEqual(len(readings), 3, done.stdout)
        # The test build writes no result row: a result file without a row leaves no file behind.
        self.assertFalse(os.path.exists(result))
        return raw, pulses, frames, readings, done.stdout

    def check_layout(self, raw):
        fcs = fcs_reader.read_fcs(raw, with_values=True)
        self.assertEqual(fcs["errors"], [])
        datasets = fcs["datasets"]
        self.assertEqual(len(datasets), 3)
        for k, ds in enumerate(datasets):
            kw, order, head = ds["keywords"], ds["keyword_order"], ds["header"]
            self.assertEqual(ds["problems"], [])
            self.assertEqual(head["version"], "FCS3.0")
            self.assertEqual(head["text_start"], 58)
            self.assertEqual(raw[ds["offset"] + 42:ds["offset"] + 58], b"       0       0")
            # DATA right behind TEXT, as long as $TOT x $PAR floats, the HEADER and TEXT agreeing.
            self.assertTrue(ds["data_length_ok"])
            self.assertEqual(head["data_start"], head["text_end"] + 1)
            self.assertEqual(int(kw["$BEGINDATA"]), head["data_start"])
            self.assertEqual(int(kw["$ENDDATA"]), head["data_end"])
            self.assertEqual(head["data_end"] - head["data_start"] + 1, 4 * ds["tot"] * ds["par"])
            # The chain: each $NEXTDATA the distance to the next HEADER, the last 0.
            following = datasets[k + 1]["offset"] - ds["offset"] if k + 1 < len(datasets) else 0
            self.assertEqual(kw["$NEXTDATA"], "%10d" % following)
            # The fixed prefix (after the log block of the first), the parameter block last.
            prefix = order[2:10] if k == 0 else order[:8]
            self.assertEqual(prefix, PREFIX)
            n = ds["par"]
            self.assertEqual(order[-len(parameter_block(n)):], parameter_block(n))
            self.assertEqual((kw["$BEGINANALYSIS"], kw["$ENDANALYSIS"]), ("0", "0"))
            self.assertEqual((kw["$BYTEORD"], kw["$DATATYPE"], kw["$MODE"]), ("1,2,3,4", "F", "L"))
            for i in range(1, n + 1):
                self.assertEqual((kw["$P%dB" % i], kw["$P%dR" % i]), ("32", "4096"))
                self.assertIn(kw["$P%dE" % i], ("0.0,0.0", "4.0,1.0"))
            self.assertRegex(kw["$DATE"], r"^\d\d-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-\d{4} $")
            self.assertRegex(kw["$ETIM"], r"^\d\d:\d\d:\d\d $")
            self.assertRegex(raw[ds["offset"]:ds["offset"] + head["text_end"] + 1].decode("latin-1"),
                             r"/\$BEGINDATA/[ \d]{9}/\$ENDDATA/[ \d]{9}/$")
            self.assertEqual(kw["$FIL"], kw["ZRV$DATASETNAME"])
            # The real path of the session, behind the blank that shields a value beginning with "/".
            self.assertEqual(kw["$FIL"], self.session)
        # The log block: at 72 and 94 the log's first byte and the byte after it, behind the last data set.
        self.assertEqual(raw[58:72], b"/ZRV$BEGINLOG/")
        self.assertEqual(raw[82:94], b"/ZRV$ENDLOG/")
        begin, end = int(raw[72:82]), int(raw[94:104])
        self.assertEqual(begin, fcs["chain_end"])
        self.assertEqual(end, len(raw))
        log = raw[begin:end].decode("latin-1")
        self.assertIn("Session Closed", log)
        self.assertIn("Data File Closed", log)
        return datasets

    @staticmethod
    def events(dataset):
        names = [dataset["keywords"]["$P%dN" % i] for i in range(1, dataset["par"] + 1)]
        return [dict(zip(names, values)) for values in dataset["values"]]

    def check_medians(self, dataset, pulses, master):
        """Each population's FS-P median within 5 % of its pulses' forward-scatter heights (the test build
        gives a 16-bit sample in eighths); events matched to pulses by their time."""
        centres = sorted((float(p["centre_frame"]), p) for p in pulses)
        by_population = {}
        for event in self.events(dataset):
            frame = event["TIME"] * RATE
            nearest = min(centres, key=lambda c: abs(c[0] - frame))
            if abs(nearest[0] - frame) <= 3:
                by_population.setdefault(nearest[1]["population"], []).append(event["FS-P"])
        for population in {p["population"] for p in pulses}:
            heights = [float(p["h%d" % master]) / 8 for p in pulses if p["population"] == population]
            found = by_population.get(population, [])
            self.assertGreater(len(found), 0.9 * len(heights), population)
            self.assertAlmostEqual(statistics.median(found) / statistics.median(heights), 1.0, delta=0.05,
                                   msg=population)

    def check_blue(self, channels, time_scale=TIME_SCALE):
        raw, pulses, frames, readings, out = self.run_blue("blue", channels, time_scale)
        datasets = self.check_layout(raw)
        # Every sample plays the whole recording once.
        for ds in datasets:
            self.assertAlmostEqual(ds["tot"] / len(pulses), 1.0, delta=0.02)
            self.check_medians(ds, pulses, (4 if channels == 3 else channels) - 1)
        self.assertEqual(len(re.findall(r"recording played: readings \d+, next step 0", out)), 3, out)
        self.assertRegex(out, r"session .* data sets 3 closed: 0")

    def test_five_channels(self):
        self.check_blue(5)

    def test_four_channels(self):
        self.check_blue(4)

    def test_three_channels(self):
        self.check_blue(3)

    def test_five_channels_at_five_hundred_times_the_instruments_pace(self):
        # Each of the host's data ticks then stands for many of the instrument's read periods.
        self.check_blue(5, "500")

    @staticmethod
    def loop_position(events, centres, frames):
        """Where in the looped recording a played sample began: the shift that lays most event times on
        pulse centres."""
        times = [e["TIME"] * RATE for e in events]

        def near(frame):
            i = bisect.bisect_left(centres, frame)
            return any(abs(centres[j] - frame) <= 3 for j in (i - 1, i) if 0 <= j < len(centres))

        best, shift = -1, 0.0
        for centre in centres:
            candidate = centre - times[0]
            hits = sum(1 for t in times[:50] if near((t + candidate) % frames))
            if hits > best:
                best, shift = hits, candidate
        return shift % frames

    def test_playback(self):
        # Playback goes on through the looped recording from sample to sample (the baseline's raw data
        # read between them): a sample holds the cells of the frames it read, from where it began.
        # Three channels play in frames of four, as the blue detection reads them.
        for channels in (5, 3):
            with self.subTest(channels=channels):
                self.check_playback(channels)

    def check_playback(self, channels):
        raw, pulses, frames, readings, out = self.run_blue("playback", channels)
        datasets = self.check_layout(raw)
        centres = sorted(float(p["centre_frame"]) for p in pulses)
        master = (4 if channels == 3 else channels) - 1
        for ds, read in zip(datasets, readings):
            self.assertGreaterEqual(read, frames)
            events = self.events(ds)
            start = self.loop_position(events, centres, frames)
            expected = sum(1 for c in centres for k in range(read // frames + 2)
                           if start <= c + k * frames < start + read)
            self.assertAlmostEqual(ds["tot"] / expected, 1.0, delta=0.02)
            # The simulated instrument's forward-scatter signal follows the photodiode's gain, the stored
            # settings' 2, over its power-on gain of 2 ^ (1 / 16).
            values = [e["FS-P"] for e in events]
            heights = [2 * 2 ** (-1 / 16) * float(p["h%d" % master]) / 8 for p in pulses]
            self.assertAlmostEqual(statistics.median(values) / statistics.median(heights), 1.0, delta=0.05)

    def harness(self, folder, *extra):
        env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="bluerun%d_%d_" % (os.getpid(), len(extra)))
        return subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ["ZARVO_TEST_BLUE_LIB"], "--sim", "blue",
                               "--channels", "5", *extra], env=env, capture_output=True, text=True, timeout=300)

    def test_regions_gates_and_compensation_set_by_name_and_number(self):
        with tempfile.TemporaryDirectory() as folder:
            script = os.path.join(folder, "set.txt")
            with open(script, "w") as f:
                f.write("dotplot 1 FS-P FL1-P\nrect 1 Box 10 10 1000 1000\nregion 1 Box\ngate InBox R1\n"
                        "after\nZarvoRegion_GetRect Box\nZarvo13_GetGateState InBox\n"
                        "ZarvoAssayEngine_GetColorCorrectionMatrixElement 0 1\n"
                        "ZarvoAssayEngine_GetColorCorrectionMatrixElement 2 0\n"
                        "ZarvoAssayEngine_GetColorCorrectionMatrixElement 3 3\n")
            for region, gate in (("Box", "InBox"), ("R0", "0")):
                done = self.harness(folder, "--script", script, "--region", region + "=100,200,3000,4000",
                                    "--gate", gate + "=off", "--compensation", "1,0.1,0,0;0,1,0,0;0,0,1,0;0,0,0,2",
                                    "--compensation", "2,0=0.25")
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                out = done.stdout
                self.assertIn('region "Box" 100,200,3000,4000: 0', out)
                self.assertIn('gate "InBox" off: 0', out)
                self.assertIn("call ZarvoRegion_GetRect Box => = 0; x1=100; x2=3000; y1=200; y2=4000", out)
                self.assertIn("call Zarvo13_GetGateState InBox => = false", out)
                self.assertRegex(out, r"GetColorCorrectionMatrixElement 0 1 => = 0\.1\d*\n")
                self.assertIn("GetColorCorrectionMatrixElement 2 0 => = 0.25\n", out)
                self.assertIn("GetColorCorrectionMatrixElement 3 3 => = 2\n", out)
            # A region the engine has not, or values of no region, end the run before it starts.
            for option in ("R7=1,2", "Box=1,2,3", "Box=a@b"):
                done = self.harness(folder, "--script", script, "--region", option)
                self.assertEqual(done.returncode, 1, option)
                self.assertIn("--region", done.stderr)

    def test_a_full_disk_answered_with_retry_or_close_file(self):
        # The disk of the session holds 1,000 bytes: the first data set cannot be written. "Retry", after the
        # operator freed the disk, writes it whole; "Close File" leaves none of it, and the close, on the same
        # full disk, asks again and closes without the log, which fails the run.
        for answer in ("retry", "close"):
            with tempfile.TemporaryDirectory() as folder:
                recording = os.path.join(folder, "r.raw")
                subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", recording, "--channels", "5", "--rate",
                                str(RATE), "--pulses", "100", "--event-rate", str(EVENT_RATE)], check=True, timeout=120)
                session = os.path.join(folder, "s", "f.fcs")
                os.mkdir(os.path.dirname(session))
                done = self.harness(folder, "--recording", recording, "--time-scale", "500", "--samples", "1",
                                    "--session", session, "--disk-bytes", "1000", "--file-error", answer)
                self.assertEqual(done.returncode, 0 if answer == "retry" else 1, done.stdout + done.stderr)
                self.assertIn("call-back DisplayFileWriteError ERROR:: FCS dataset could not be written to the file "
                              "due to insufficient disk space.", done.stdout)
                if answer == "retry":
                    self.assertRegex(done.stdout, r"sample 1 events \d+ readings \d+ append 0 ")
                    with open(session, "rb") as f:
                        fcs = fcs_reader.read_fcs(f.read())
                    self.assertEqual(fcs["errors"], [])
                    self.assertEqual(len(fcs["datasets"]), 1)
                    self.assertTrue(fcs["datasets"][0]["data_length_ok"])
                else:
                    self.assertRegex(done.stdout, r"sample 1 events \d+ readings \d+ append 11 ")
                    self.assertIn("call-back DisplayFileWriteError Only 0 MB of free disk space left.", done.stdout)
                    self.assertRegex(done.stdout, r"data sets 0 closed: 11\n")
                    self.assertIn("the session was not closed (11)", done.stderr)
                    self.assertTrue(not os.path.exists(session) or os.path.getsize(session) == 0)

    def test_the_close_asks_for_free_space_on_the_harness_disk(self):
        # The data set fits on a disk of 3,000,000 bytes, the close wants 5 MB: the platform's check, which the
        # harness's disk answers, makes the close ask. "Retry" after the disk was freed closes with the log;
        # "Close File" closes without it (11), which fails the run.
        for answer, closed in (("retry", "0"), ("close", "11")):
            with tempfile.TemporaryDirectory() as folder:
                recording = os.path.join(folder, "r.raw")
                subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", recording, "--channels", "5", "--rate",
                                str(RATE), "--pulses", "100", "--event-rate", str(EVENT_RATE)], check=True, timeout=120)
                session = os.path.join(folder, "s", "f.fcs")
                os.mkdir(os.path.dirname(session))
                done = self.harness(folder, "--recording", recording, "--time-scale", "500", "--samples", "1",
                                    "--session", session, "--disk-bytes", "3000000", "--file-error", answer)
                self.assertEqual(done.returncode, 0 if closed == "0" else 1, done.stdout + done.stderr)
                self.assertRegex(done.stdout, r"sample 1 events \d+ readings \d+ append 0 ")
                self.assertRegex(done.stdout, r"call-back DisplayFileWriteError Only [0-2] MB of free disk space left\. "
                                              r"System requires minimum of 5 MB free space")
                self.assertRegex(done.stdout, r"session .* data sets 1 closed: %s\n" % closed)


if __name__ == "__main__":
    unittest.main()
