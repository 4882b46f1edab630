"""The membrane-marker apoptosis and DNA-content builds run by the harness on the simulated blue-laser
instrument: the adjust-settings protocol (thresholds from its baseline), then samples playing the
generator's annexin/7-AAD or DNA-content cells, their regions and gates set as a host sets them; the
session and the result CSV are checked by blue_tramo_check.py and blue_orbanel_check.py against the events
and the generator's truth."""
import collections
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def truth_counts(path):
    with open(path) as f:
        next(f)
        return collections.Counter(line.split(",")[1] for line in f if line.strip())


class SerialRun(unittest.TestCase):
    def harness(self, folder, lib, *arguments):
        # A machine folder and library lock of its own, so runs beside other harness tests do not meet.
        env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="serialrun%d_%d_" % (os.getpid(), abs(hash(arguments))))
        done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", lib, "--sim", "blue", *arguments],
                              env=env, capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def recording(self, folder, populations, channels):
        raw, truth = os.path.join(folder, populations + ".raw"), os.path.join(folder, populations + ".csv")
        # Few enough cells a second that coincidences stay well below 3 %.
        subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", raw, "--truth", truth, "--channels", str(channels),
                        "--rate", "20000", "--pulses", "3000", "--event-rate", "50", "--populations",
                        populations], check=True, timeout=120)
        return raw, truth_counts(truth)

    def check(self, script, *arguments):
        done = subprocess.run([sys.executable, os.path.join(HERE, script), *arguments], capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("2 passed, 0 failed", done.stdout)

    def tramo(self, twins, nonexcess, annexin, aad):
        with tempfile.TemporaryDirectory() as folder:
            raw, truth = self.recording(folder, "annexin", 3)
            session, csv = os.path.join(folder, "t.fcs"), os.path.join(folder, "t.csv")
            rect = "2.6,0,3.6,4"
            gates = ["--gate", "Non Excess Debris=%s" % ("on" if nonexcess else "off")]
            for g in range(1, 13):
                gates += ["--gate", "%d=%s" % (g, "on" if (g % 2 == 0) == twins else "off")]
            out = self.harness(folder, os.environ["ZARVO_TRAMO_LIB"], "--channels", "3", "--recording", raw,
                               "--time-scale", "20", "--adjust", "--samples", "2",
                               "--region", "Annexin V - PE=%s@%s" % annexin, "--region", "7 - AAD=%s@%s" % aad,
                               "--region", "Non Excess Debris=" + rect, *gates, "--session", session, "--csv", csv)
            self.assertIn("engine CreateZarvoTramoAssayEngine result 0", out)
            quadrants = [truth["NuclearDebris"], truth["LateApoptotic"], truth["Live"], truth["EarlyApoptotic"]]
            self.check("blue_tramo_check.py", session, csv, "--annexin", "%s,%s" % annexin, "--aad", "%s,%s" % aad,
                       "--rect", rect, "--quadrants", "twin" if twins else "plain", "--nonexcess",
                       "on" if nonexcess else "off", "--truth", ",".join(map(str, quadrants)), "--debris",
                       str(truth["ExcessDebris"]))

    def test_tramo_plain_quadrants_markers_at_angle_0(self):
        self.tramo(False, True, ("2.7", "0"), ("2.7", "0"))

    def test_tramo_twins_outside_excess_debris_rotated_markers(self):
        self.tramo(True, True, ("2.7", "6"), ("2.75", "-5"))

    def test_tramo_without_the_non_excess_debris_gate(self):
        self.tramo(False, False, ("2.7", "0"), ("2.7", "4"))

    def orbanel(self, states):
        with tempfile.TemporaryDirectory() as folder:
            raw, truth = self.recording(folder, "dna", 5)
            session, csv = os.path.join(folder, "o.fcs"), os.path.join(folder, "o.csv")
            rect = "2.6,300,3.6,4000"
            markers = ORBANEL_MARKERS
            regions = []
            for k, (low, high) in enumerate(markers):
                regions += ["--region", "PM2 R%d=%s,%s" % (k + 2, low, high)]
            gates = []
            for g, on in enumerate(states):
                gates += ["--gate", "%d=%s" % (g, "on" if on == "1" else "off")]
            out = self.harness(folder, os.environ["ZARVO_ORBANEL_LIB"], "--channels", "5", "--recording", raw,
                               "--time-scale", "20", "--adjust", "--samples", "2", "--region",
                               "Events of Interest=" + rect, *regions, *gates, "--session", session, "--csv", csv)
            self.assertIn("engine CreateZarvoOrbanelAssayEngineBlue result 0", out)
            cells = [truth["G0/G1"], truth["S"], truth["G2/M"], truth["G0/G1"] + truth["S"] + truth["G2/M"]]
            self.check("blue_orbanel_check.py", session, csv, "--rect", rect, "--markers",
                       "/".join("%s,%s" % m for m in markers), "--states", states, "--truth",
                       ",".join(map(str, cells)))

    def test_orbanel_gated_markers(self):
        self.orbanel("111111111")

    def test_orbanel_marker_1_off_gives_the_ungated_markers(self):
        self.orbanel("101111111")

    def test_orbanel_an_inactive_ungated_marker_is_worked_out_on_the_spot(self):
        self.orbanel("111110111")


# G0/G1, S, G2/M and all cells on FL2-P.
ORBANEL_MARKERS = [("780", "1100"), ("1100", "1720"), ("1720", "2250"), ("600", "2400")]

if __name__ == "__main__":
    unittest.main()
