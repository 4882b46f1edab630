"""The cytotoxicity and DNA-fragmentation builds run by the harness: generated effector and target cells
(live and dead) on the simulated blue-laser instrument of three and five channels, their markers level and
rotated, gated by either forward-scatter rectangle; and fragmenting cells played back on the detached
driver in demo mode, after the adjust-settings protocol. blue_cyto_check.py and blue_marlo_check.py
recompute the rows from the session's events and hold the counts against the generator's truth. A
five-channel data set read on three channels follows its label until the build's reset; the DNA-fragmentation
build's tube protocols run on the single-tube instrument with the pump-reset child."""
import collections
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 20000


def truth_counts(path):
    with open(path) as f:
        next(f)
        return collections.Counter(line.split(",")[1] for line in f if line.strip())


class CytoRun(unittest.TestCase):
    def harness(self, folder, lib, sim, *arguments):
        # A machine folder and library lock of its own, so runs beside other harness tests do not meet.
        env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="cytorun%d_%d_" % (os.getpid(), abs(hash(arguments))))
        done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", lib, "--sim", sim, *arguments],
                              env=env, capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def recording(self, folder, populations, channels):
        raw, truth = os.path.join(folder, populations + ".raw"), os.path.join(folder, populations + ".csv")
        # Few enough cells a second that coincidences stay well below 3 %.
        subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", raw, "--truth", truth, "--channels", str(channels),
                        "--rate", str(RATE), "--pulses", "3000", "--event-rate", "50", "--populations",
                        populations], check=True, timeout=120)
        return raw, truth_counts(truth)

    def check(self, script, *arguments):
        done = subprocess.run([sys.executable, os.path.join(HERE, script), *arguments], capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("2 passed, 0 failed", done.stdout)

    def fynlore(self, channels, angle, gating):
        with tempfile.TemporaryDirectory() as folder:
            raw, truth = self.recording(folder, "cytotoxicity", channels)
            session, csv = os.path.join(folder, "f.fcs"), os.path.join(folder, "f.csv")
            # The label's PMT runs at 500 V on five channels, 400 V on three: its line sits higher there.
            rect, marker, label = "2.6,0,3.6,4", ("2.0", angle), ("2.0" if channels == 3 else "2.7", angle)
            # The counting gates always; the rectangle's gates of PM1 or PM2 as asked.
            gates = []
            for g in range(19):
                on = 1 <= g <= 9 and g % 2 == 1
                on = on or (gating == "pm1" and (g == 0 or (2 <= g <= 10 and g % 2 == 0)))
                on = on or (gating == "pm2" and g >= 13)
                gates += ["--gate", "%d=%s" % (g, "on" if on else "off")]
            out = self.harness(folder, os.environ["ZARVO_FYNLORE_LIB"], "blue", "--channels", str(channels),
                               "--recording", raw, "--time-scale", "20", "--adjust", "--samples", "2",
                               "--region", "Orange PM1=%s@%s" % label, "--region", "Red PM2=%s@%s" % marker,
                               "--region", "FSCvsPM1 Orange=" + rect, "--region", "FSCvsPM2 Red=" + rect, *gates,
                               "--session", session, "--csv", csv)
            self.assertIn("engine CreateZarvoFynloreTivanAssayEngine result 0", out)
            quadrants = [truth["LiveEffector"] + truth["Debris"], truth["LiveTarget"], truth["DeadTarget"],
                         truth["DeadEffector"]]
            self.check("blue_cyto_check.py", session, csv, "--label", "PM1" if channels == 3 else "PM3",
                       "--marker1", "%s,%s" % label, "--marker2", "%s,%s" % marker, "--rect0", rect, "--rect3",
                       rect, "--gating", gating, "--truth", ",".join(map(str, quadrants)), "--debris",
                       str(truth["Debris"]))

    def test_fynlore_three_channels_level_markers_gated_on_pm1(self):
        self.fynlore(3, "0", "pm1")

    def test_fynlore_three_channels_markers_at_10_degrees(self):
        self.fynlore(3, "10", "pm1")

    def test_fynlore_five_channels_label_on_pm3(self):
        self.fynlore(5, "0", "pm1")

    def test_fynlore_only_the_pm2_rectangle_on(self):
        self.fynlore(3, "0", "pm2")

    def test_sampling_before_adjust_settings_is_refused_and_the_operator_told(self):
        # Without the adjust-settings protocol the baselines are unmeasured: the sample is not taken, the
        # warning is logged (the engine's own test reads the log) and shown in the host's message box, and the
        # session and result file stay empty.
        text = "The settings have not been adjusted. Please run Adjust Settings before acquiring a sample."
        for lib in ("ZARVO_FYNLORE_LIB", "ZARVO_MARLO_LIB"):
            with tempfile.TemporaryDirectory() as folder:
                raw, _ = self.recording(folder, "cytotoxicity", 3)
                session, csv = os.path.join(folder, "f.fcs"), os.path.join(folder, "f.csv")
                env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                           ZARVO_IPC_NAMESPACE="cytorefused%d_%s_" % (os.getpid(), lib))
                done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ[lib], "--sim", "blue",
                                       "--channels", "3", "--recording", raw, "--time-scale", "20", "--samples",
                                       "1", "--session", session, "--csv", csv],
                                      env=env, capture_output=True, text=True, timeout=240)
                out = done.stdout
                self.assertEqual(done.returncode, 2, out + done.stderr)
                self.assertIn("call-back MessageBox " + text + "\n", out)
                self.assertIn('"Sampling Protocol" did not start (1)', out)
                self.assertNotIn("started \"Sampling Protocol\"", out)
                self.assertNotRegex(out, r"sample 1 events")
                self.assertRegex(out, r"session .*f\.fcs data sets 0 closed: 0\n")
                # A session and a result file closed without data sets or rows leave no file.
                self.assertFalse(os.path.exists(session))
                self.assertFalse(os.path.exists(csv))

    def test_fynlore_five_channel_data_set_read_on_three_channels_until_the_reset(self):
        with tempfile.TemporaryDirectory() as folder:
            raw, _ = self.recording(folder, "cytotoxicity", 5)
            session = os.path.join(folder, "five.fcs")
            self.harness(folder, os.environ["ZARVO_FYNLORE_LIB"], "blue", "--channels", "5", "--recording", raw,
                         "--time-scale", "20", "--adjust", "--samples", "1", "--session", session)
            reader = os.path.join(folder, "reader")
            os.mkdir(reader)
            script = os.path.join(reader, "read.calls")
            with open(script, "w") as handle:
                handle.write("after\nZarvoAssayEngine_ReadFCSDataset 0\nZarvoAssayEngine_GetInstrumentType\n"
                             "ZarvoFynloreAssayEngine_GetInstrumentType\nZarvo13_FindParameterNum FL3-PL\n"
                             "ZarvoFynloreAssayEngine_ResetAssayParams\nZarvoAssayEngine_GetInstrumentType\n"
                             "Zarvo13_FindParameterNum FL1-PL\nZarvo13_FindParameterNum FL3-PL\n"
                             "ZarvoFynloreAssayEngine_ResetAssayParams\n")
            out = self.harness(reader, os.environ["ZARVO_FYNLORE_LIB"], "blue", "--channels", "3", "--session",
                               session, "--session-mode", "1", "--script", script)
            calls = [line for line in out.splitlines() if line.startswith("call ")]
            self.assertEqual(calls, ["call ZarvoAssayEngine_ReadFCSDataset 0 => = 0",
                                     "call ZarvoAssayEngine_GetInstrumentType => = 4",
                                     "call ZarvoFynloreAssayEngine_GetInstrumentType => = 1",
                                     "call Zarvo13_FindParameterNum FL3-PL => = 8",
                                     "call ZarvoFynloreAssayEngine_ResetAssayParams => ",
                                     "call ZarvoAssayEngine_GetInstrumentType => = 1",
                                     "call Zarvo13_FindParameterNum FL1-PL => = 8",
                                     "call Zarvo13_FindParameterNum FL3-PL => = -1",
                                     "call ZarvoFynloreAssayEngine_ResetAssayParams => "], out[-3000:])
            # The read follows the data set's type, the first reset the instrument's; the second has nothing to do.
            self.assertEqual(re.findall(r"call-back DisplayUpdate (\d+)", out), ["4", "1"], out[-3000:])

    def marlo(self, gated, on):
        with tempfile.TemporaryDirectory() as folder:
            raw, truth = self.recording(folder, "fragmentation", 3)
            session, csv = os.path.join(folder, "m.fcs"), os.path.join(folder, "m.csv")
            rect = "500,0,4000,4"
            regions = []
            for k, (low, high) in enumerate(MARLO_MARKERS):
                regions += ["--region", "PM1 histogram M%d=%s,%s" % (k + 1, low, high)]
            # Marker gates (plain or inside the events of interest), switched on and off as asked.
            gates = ["--gate", "Events of Interest=%s" % ("on" if gated else "off")]
            for k in range(3):
                gates += ["--gate", "%d=%s" % (1 + k, "on" if on[k] and not gated else "off"),
                          "--gate", "%d=%s" % (4 + k, "on" if on[k] and gated else "off")]
            out = self.harness(folder, os.environ["ZARVO_MARLO_LIB"], "playback", "--channels", "3", "--recording",
                               raw, "--time-scale", "20", "--adjust", "--samples", "2", "--region",
                               "Events of Interest=" + rect, *regions, *gates, "--session", session, "--csv", csv)
            self.assertIn("engine CreateZarvoMarloAssayEngine result 0", out)
            readings = [int(r) for r in re.findall(r"sample \d+ events \d+ readings (\d+)", out)]
            self.assertEqual(len(readings), 2, out)
            # Each sample reads the whole recording and stops within a block or two of its end.
            frames = int(re.search(r"recording of (\d+) frames", out).group(1))
            for r in readings:
                self.assertTrue(frames <= r <= frames + 3 * 4096, (frames, readings))
            self.check("blue_marlo_check.py", session, csv, "--markers",
                       ",".join("%s,%s" % m for m in MARLO_MARKERS), "--on", ",".join("1" if x else "0" for x in on),
                       "--gated", "1" if gated else "0", "--rect", rect, "--seconds",
                       ",".join(str(r / RATE) for r in readings),
                       "--truth", ",".join(str(truth[p]) for p in ("NonApoptotic", "Apoptotic1", "Apoptotic2")))

    def test_marlo_demo_mode_ungated(self):
        self.marlo(False, (True, True, True))

    def test_marlo_demo_mode_inside_the_events_of_interest(self):
        self.marlo(True, (True, True, True))

    def test_marlo_marker_2_off(self):
        self.marlo(False, (True, False, True))

    def test_marlo_tube_protocols_on_the_single_tube_instrument(self):
        with tempfile.TemporaryDirectory() as folder:
            raw, _ = self.recording(folder, "fragmentation", 3)
            session, csv = os.path.join(folder, "m.fcs"), os.path.join(folder, "m.csv")
            out = self.harness(folder, os.environ["ZARVO_MARLO_LIB"], "single-tube", "--channels", "3",
                               "--recording", raw, "--time-scale", "20", "--adjust", "--samples", "2", "--session",
                               session, "--csv", csv)
            lines = out.splitlines()
            # The tube prompt is step 1's text, answered as the operator would; thresholds are read at the card's
            # nearest rate to 3000 per second, events at 20000.
            # The rate the adjustment starts from is shown just before it starts.
            adjust = lines[lines.index('started "Adjust Settings Protocol"') - 1:lines.index('started "Sampling Protocol"')]
            self.assertIn("step 1 MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ",
                          adjust)
            rates = [line for line in adjust if line.startswith(("raw data rate", "step 1 ", "step 9 ", "step 14 "))]
            self.assertEqual(rates[1:], ["step 1 MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for "
                                         "Control Sample ", "raw data rate 3001", "raw data rate 20000",
                                         "step 9 Adjust Settings...", "step 14 Setting Thresholds...",
                                         "raw data rate 3001"], out)
            self.assertIn("step 17 Thresholds Set", adjust)
            # The adjustment and each sampling reset the pump through the child protocol (the syringe at home
            # at first: that reset is done), then each sampling acquires and appends its row.
            self.assertIn("step 2 Pump Reset Cycle", adjust)
            self.assertEqual(out.count("step 2 Pump Reset Cycle\n"), 3, out)
            self.assertEqual(out.count("step 3 Pump Reset Cycle (Waste)\n"), 3, out)
            self.assertEqual(len(re.findall(r"sample \d+ events \d+ readings [1-9]\d* append 0 csv 0", out)), 2, out)
            self.assertEqual(len(re.findall(r"protocol ended: status 0", out)), 3, out)


# Non-apoptotic, apoptotic 1 and apoptotic 2 on FL1-P.
# M1 the non-apoptotic cells at the start of the axis, M3 the latest apoptotic ones at its end.
MARLO_MARKERS = [("100", "300"), ("380", "1100"), ("1700", "3800")]

if __name__ == "__main__":
    unittest.main()
