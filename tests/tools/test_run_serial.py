"""The membrane-marker apoptosis and DNA-content builds run by the harness on the simulated blue-laser
instrument: the adjust-settings protocol (thresholds from its baseline), then samples playing the
generator's annexin/7-AAD or DNA-content cells, their regions and gates set as a host sets them; the
session and the result CSV are checked by blue_tramo_check.py and blue_orbanel_check.py against the events
and the generator's truth."""
import collections
import os
import re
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


class SerialCheckRun(unittest.TestCase):
    """Each build opens, through its exports as a host does, sessions written on the simulated instrument:
    its own, one whose "$CYTSN" names another instrument and one of another assay, on the plate simulator
    and on the detached driver that plays recordings back."""

    BUILDS = [("ZARVO_TRAMO_LIB", "annexin", 3), ("ZARVO_ORBANEL_LIB", "dna", 5),
              ("ZARVO_SYBRATH_BLUE_LIB", "sybrath", 4)]

    def harness(self, folder, lib, *arguments):
        env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="serialcheck%d_%d_" % (os.getpid(), abs(hash(arguments)) % 100000))
        done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", lib, *arguments], env=env, capture_output=True,
                              text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def written(self, folder, variable, populations, channels):
        raw = os.path.join(folder, populations + ".raw")
        subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", raw, "--truth", raw + ".csv", "--channels",
                        str(channels), "--rate", "20000", "--pulses", "200", "--event-rate", "50",
                        "--populations", populations], check=True, timeout=120)
        session = os.path.join(folder, populations + ".fcs")
        self.harness(folder, os.environ[variable], "--sim", "blue", "--channels", str(channels), "--recording", raw,
                     "--time-scale", "20", "--adjust", "--samples", "1", "--session", session)
        with open(session, "rb") as f:
            data = f.read()
        # The same session from another instrument: one character of the serial number changed in place.
        at = data.index(b"$CYTSN/") + len(b"$CYTSN/")
        end = data.index(b"/", at)
        self.assertGreater(end, at, "the simulated instrument names no serial number")
        serial = data[at:end]
        changed = serial[:-1] + (b"X" if serial[-1:] != b"X" else b"Y")
        with open(session + ".other", "wb") as f:
            f.write(data.replace(b"$CYTSN/" + serial + b"/", b"$CYTSN/" + changed + b"/"))
        return raw, session, session + ".other"

    def opened(self, out):
        return [int(v) for v in re.findall(r"call ZarvoAssayEngine_OpenFCSSession \S+ 1 \S+ \S+ => = (-?\d+)", out)]

    def test_another_assay_first_then_the_serial_number_on_the_plate_simulator_only(self):
        with tempfile.TemporaryDirectory() as folder:
            sessions = [self.written(folder, *build) for build in self.BUILDS]
            for k, (variable, _, channels) in enumerate(self.BUILDS):
                raw, own, other = sessions[k]
                foreign = sessions[(k + 1) % len(sessions)][1]
                script = os.path.join(folder, "open%d.txt" % k)
                # Mode 1 reads; the last word asks for the serial check.
                with open(script, "w") as f:
                    for path, check in ((own, 1), (other, 1), (other, 0), (foreign, 1), (foreign, 0)):
                        f.write("ZarvoAssayEngine_OpenFCSSession %s 1 0 %d\n" % (path, check))
                for sim, expected in (("blue", [True, False, True, False, False]),
                                      ("playback", [True, True, True, False, False])):
                    with self.subTest(build=variable, sim=sim):
                        out = self.harness(folder, os.environ[variable], "--sim", sim, "--channels", str(channels),
                                           "--recording", raw, "--script", script)
                        handles = self.opened(out)
                        self.assertEqual(len(handles), 5, out)
                        self.assertEqual([h > 0 for h in handles], expected, out)
                        self.assertTrue(all(h > 0 or h == -1 for h in handles), out)


class CapillarySpeedRun(unittest.TestCase):
    """The DNA-content build changes the capillary speed of a protocol while it runs: the host sets the
    engine's speed and asks the protocol to take it, at step 5 of adjust settings (the steady flow) and of
    sampling (its acquisition just complete, the capillary still running)."""

    def test_the_running_adjust_protocol_restarts_the_capillary_and_sampling_leaves_it(self):
        with tempfile.TemporaryDirectory() as folder:
            raw = os.path.join(folder, "dna.raw")
            subprocess.run([os.environ["ZARVO_RAWGEN"], "--out", raw, "--truth", raw + ".csv", "--channels", "5",
                            "--rate", "20000", "--pulses", "200", "--event-rate", "50", "--populations", "dna"],
                           check=True, timeout=120)
            script, log = os.path.join(folder, "speed.txt"), os.path.join(folder, "device.txt")
            with open(script, "w") as f:
                f.write("step 5\nZarvoAssayEngine_SetCapillaryRunSpeed 3\nZarvoAssayEngine_UpdateCapillaryRunSpeed\n")
            env = dict(os.environ, ZARVO_ROOT=folder, QT_QPA_PLATFORM="offscreen",
                       ZARVO_IPC_NAMESPACE="capspeed%d_" % os.getpid())
            done = subprocess.run([os.environ["ZARVO_RUN"], "--lib", os.environ["ZARVO_ORBANEL_LIB"], "--sim", "blue",
                                   "--channels", "5", "--recording", raw, "--time-scale", "20", "--speed", "1",
                                   "--adjust", "--samples", "1", "--session", os.path.join(folder, "o.fcs"),
                                   "--script", script, "--device-log", log],
                                  env=env, capture_output=True, text=True, timeout=240)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            lines = done.stdout.splitlines()
            calls = [i for i, line in enumerate(lines) if line.startswith("call ZarvoAssayEngine_UpdateCapillaryRunSpeed")]
            self.assertEqual(len(calls), 2, done.stdout)
            for i in calls:
                self.assertTrue(lines[i].endswith("=> = 0"), lines[i])

            def strokes(begin, end):
                return [int(m.group(1)) for line in lines[begin:end]
                        for m in [re.search(r"^device pump stroke \w+ divider (\d+)", line)] if m]

            def next_step(i):
                return next(k for k in range(i + 1, len(lines)) if lines[k].startswith("step "))

            adjust, sampling = calls
            before = strokes(0, adjust)
            self.assertTrue(before, done.stdout)
            # The new speed reaches the pump at once: a stroke with another divider before the next step.
            restarted = strokes(adjust, next_step(adjust))
            self.assertTrue(restarted, "\n".join(lines[adjust - 3:next_step(adjust) + 1]))
            self.assertNotEqual(restarted[-1], before[-1])
            # The sampling protocol keeps the stroke it has until its own next step stops the capillary.
            self.assertEqual(strokes(sampling, next_step(sampling)), [],
                             "\n".join(lines[sampling - 3:next_step(sampling) + 1]))
            with open(log) as f:
                device = [int(m.group(1)) for m in re.finditer(r"^pump stroke \w+ divider (\d+)", f.read(), re.M)]
            self.assertIn(restarted[-1], device)
            self.assertEqual(device[:len(before)], before)


# G0/G1, S, G2/M and all cells on FL2-P.
ORBANEL_MARKERS = [("780", "1100"), ("1100", "1720"), ("1720", "2250"), ("600", "2400")]

if __name__ == "__main__":
    unittest.main()
