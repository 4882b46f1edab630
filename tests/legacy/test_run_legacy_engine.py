#!/usr/bin/env python3
"""A legacy engine through the harness: the test build's engine on the playback and plate instruments acquires an
annexin recording with its "Sampling Protocol" (the operator prompt answered) up to its termination count, and its
gating agrees with legacy_gating_ref.py over the events it wrote, count by count and event by event.

ZARVO_RUN names the harness, ZARVO_TEST_LEGACY_LIB the test build and ZARVO_RAWGEN the recording generator;
without them the tests are skipped. Standard library plus the reference's numpy.
"""

import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_TEST_LEGACY_LIB")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
REF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "legacy_gating_ref.py")
# The test engine's region positions, as the reference takes them.
REGIONS = ["R0=3.4,0.5,3.6,3.0", "Annexin V - PE=1.6@10", "R2=1.5@-12"]
STEPS = ["step 1 MSG::Load the sample tube, then click OK.##TITLE::Sampling", "step 2 Starting Capillary Run...",
         "step 3 Acquiring...", "step 4 Waste..."]


@unittest.skipUnless(RUN and LIB and RAWGEN, "ZARVO_RUN, ZARVO_TEST_LEGACY_LIB, ZARVO_RAWGEN")
class RunLegacyEngineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.root.name, "r.raw")
        subprocess.run([RAWGEN, "--early", "--headerless", "--populations", "annexin", "--out", cls.raw], check=True,
                       capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.root.cleanup()

    def run_engine(self, namespace, *options):
        # Of this process: the claim is one per namespace.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_IPC_NAMESPACE="%s%d_" % (namespace, os.getpid()))
        return subprocess.run([RUN, "--lib", LIB, "--sim", "playback", "--recording", self.raw, "--factory",
                               "CreateZarvoTestLegacyAssayEngine", "--time-scale", "200", *options],
                              capture_output=True, text=True, timeout=120, env=env)

    def test_the_sampling_protocol_acquires_the_termination_count_and_gates_as_the_reference(self):
        csv = os.path.join(self.root.name, "e.csv")
        run = self.run_engine("runlegacyengine_", "--events", "1000", "--start", "Sampling Protocol",
                              "--events-csv", csv)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        self.assertEqual([line for line in lines if line.startswith("step ")], STEPS)
        self.assertIn("prompt answered", lines)
        self.assertIn("protocol Sampling Protocol ended, status 0", lines)
        status = [re.fullmatch(r"events (\d+) status 0x([0-9a-f]+)", line) for line in lines]
        status = [m for m in status if m]
        self.assertEqual(len(status), 1, run.stdout)
        self.assertEqual(int(status[0].group(1)), 1000)
        self.assertEqual(int(status[0].group(2), 16) & 0x20, 0, "detection still on")
        gates = [line for line in lines if line.startswith("gate ")]
        self.assertEqual(len(gates), 13, run.stdout)
        region_args = [arg for setting in REGIONS for arg in ("--region", setting)]
        ref = subprocess.run([sys.executable, REF, csv, "--masks"] + region_args, check=True, capture_output=True,
                             text=True, timeout=120).stdout.splitlines()
        self.assertEqual(gates, [line for line in ref if line.startswith("gate ")])
        # Every gate splits the events, so the comparison says something.
        for line in gates:
            self.assertNotRegex(line, r": (0|1000)$")
        with open(csv) as rows:
            next(rows)
            masks = [" ".join([r.split(",")[0]] + r.strip().split(",")[-2:]) for r in rows]
        self.assertEqual(len(masks), 1000)
        self.assertEqual(masks, [line for line in ref if not line.startswith(("region ", "gate "))])

    def run_plate(self, kind, *options):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="runlegacyplate_%s%d_" % (kind, os.getpid()))
        return subprocess.run([RUN, "--lib", LIB, "--sim", kind, "--recording", self.raw, "--factory",
                               "CreateZarvoTestLegacyAssayEngine", "--start", "Sampling Protocol", "--time-scale",
                               "100", *options], capture_output=True, text=True, timeout=120, env=env)

    def test_the_plate_instrument_streams_the_recording_over_usb(self):
        # The recording through the simulated plate's USB stream at the instrument's own settings.
        for kind in ("plate", "early-plate"):
            with self.subTest(kind=kind):
                csv = os.path.join(self.root.name, "plate-%s.csv" % kind)
                run = self.run_plate(kind, "--events", "1000", "--events-csv", csv)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                lines = run.stdout.splitlines()
                self.assertIn("firmware V 4.2 (0)", lines)
                self.assertEqual([line for line in lines if line.startswith("step ")], STEPS)
                self.assertIn("events 1000 status 0x0c", lines)
                # The samples came through whole: the gating agrees with the reference over the events.
                region_args = [arg for setting in REGIONS for arg in ("--region", setting)]
                ref = subprocess.run([sys.executable, REF, csv, "--masks"] + region_args, check=True,
                                     capture_output=True, text=True, timeout=120).stdout.splitlines()
                gates = [line for line in lines if line.startswith("gate ")]
                self.assertEqual(len(gates), 13, run.stdout)
                self.assertEqual(gates, [line for line in ref if line.startswith("gate ")])
                for line in gates:
                    self.assertNotRegex(line, r": (0|1000)$")

    def test_a_plate_run_without_a_recording_measures_its_baselines_every_time(self):
        # The generator's cells cost the simulated instrument no time: the two-second baseline step gets its
        # block of raw data on every run, at a time scale where making them takes seconds of instrument time.
        for kind in ("plate", "early-plate"):
            for attempt in range(3):
                with self.subTest(kind=kind, attempt=attempt):
                    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                               ZARVO_IPC_NAMESPACE="runlegacyplate_%s%d_" % (kind, os.getpid()))
                    run = subprocess.run([RUN, "--lib", LIB, "--sim", kind, "--factory",
                                          "CreateZarvoTestLegacyAssayEngine", "--start", "Sampling Protocol",
                                          "--events", "300", "--time-scale", "100"],
                                         capture_output=True, text=True, timeout=120, env=env)
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    lines = run.stdout.splitlines()
                    self.assertIn("baseline frames 12500", lines)
                    self.assertIn("events 300 status 0x01", lines)

    def run_tray(self, *options):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_IPC_NAMESPACE="runlegacytray%d_" % os.getpid())
        log = os.path.join(self.root.name, "t.txt")
        run = subprocess.run([RUN, "--lib", LIB, "--sim", "early-plate", "--tray-log", log, "--time-scale", "100",
                              *options], capture_output=True, text=True, timeout=120, env=env)
        with open(log, "rb") as wire:
            return run, wire.read()

    def test_tray_operations_go_on_the_wire_in_order_each_once_the_loader_is_ready(self):
        run, wire = self.run_tray("--tray", "eject,home,load:A01,mix:A02:1:9,mix:A01:1:9")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        # The firmware and location reads of the start, then the operations; a mix in the loaded well goes
        # while sampling ("@$MS").
        self.assertEqual(wire, b"@$FWF4\r\n@$RLB6\r\n@$EJ98\r\n@$HI78\r\n@$LWA0199\r\n@$MWA02197D\r\n"
                               b"@$MS1922\r\n")
        lines = run.stdout.splitlines()
        self.assertEqual([line for line in lines if line.startswith("tray ")],
                         ["tray eject => 0", "tray home => 0", "tray load:A01 => 0", "tray mix:A02:1:9 => 0",
                          "tray mix:A01:1:9 => 0", "tray position 0 row 1 column 1 height U"])

    def test_a_tray_error_is_recovered_by_a_home_ahead_of_the_command_sent_again(self):
        # The first command (the firmware query) answered "EE" with "CNU": after the hold-off the home goes
        # first, then the query again.
        run, wire = self.run_tray("--tray-error", "CNU:1", "--tray", "unload")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(wire.split(b"\r\n")[:4], [b"@$FWF4", b"@$HI78", b"@$FWF4", b"@$RLB6"])
        self.assertIn("tray position 0 row 0 column 0 height D", run.stdout.splitlines())

    def test_script_calls_reach_the_plate_and_a_repeated_high_voltage_is_sent_once(self):
        script = os.path.join(self.root.name, "s.txt")
        with open(script, "w") as calls:
            calls.write("ZarvoRunDriverDriverTivan_SetPMHighVoltage 0 5000\n" * 2)
            calls.write("after\nZarvoTivan96_SetCompensationPM1 100.5\nZarvoTivan96_SetCompensationPM3 100\n")
        log = os.path.join(self.root.name, "d.txt")
        run = self.run_plate("plate", "--events", "1000", "--device-log", log, "--script", script)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual([line for line in run.stdout.splitlines() if line.startswith("call ")],
                         ["call ZarvoRunDriverDriverTivan_SetPMHighVoltage 0 5000 => = 0"] * 2 +
                         ["call ZarvoTivan96_SetCompensationPM1 100.5 => = -1",
                          "call ZarvoTivan96_SetCompensationPM3 100 => = 0"])
        with open(log) as device:
            codes = [line for line in device.read().splitlines() if line.startswith("code 8 ")]
        self.assertEqual(codes, ["code 8 channel 1 value 1023"])

    def test_a_protocol_the_engine_lacks_fails_and_the_engine_is_still_released(self):
        run = self.run_engine("runlegacyengine_missing_", "--start", "No Such Protocol")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        self.assertIn("protocol No Such Protocol: not found", lines)
        self.assertIn("events 0 status 0x01", lines)
        self.assertEqual(lines[-1], "released")


if __name__ == "__main__":
    unittest.main()


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN, ZARVO_TEST_LEGACY_LIB")
class RunLegacySingleTubeTest(unittest.TestCase):
    """The test build's engine on the single-tube instrument over the simulated card: the fluidics protocols
    run their steps (prompts answered by the harness) and the sampling protocol acquires from the card."""

    def run_protocol(self, name, *options):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_IPC_NAMESPACE="runlegacytube_%d_" % os.getpid())
        run = subprocess.run([RUN, "--lib", LIB, "--sim", "single-tube", "--factory",
                              "CreateZarvoTestLegacyAssayEngine", "--start", name, "--time-scale", "100", *options],
                             capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        self.assertIn("driver Zarvo Tivan connect 0 initialize 0", lines)
        self.assertIn("protocol %s ended, status 0" % name, lines)
        return lines

    def test_the_fluidics_protocols_run_their_steps(self):
        cases = {
            "Pump Reset Protocol": ["Pump Reset Cycle (Reset)", "Pump Reset Cycle", "Pump Reset Cycle (Waste)"],
            "Quick Clean Protocol": ["MSG::Load Sample Tube Containing Cleaning Solution. ", "Reset Pump", "Pump Reset",
                                     "Waste Cycle", "End of Waste Cycle", "Cleaning System...", "End of Cleaning",
                                     "Waste Cycle"],
            "Back Flush Protocol": ["MSG::Load Sample Tube with 20% bleach to Backflush System. "
                                    "##TITLE::Prepare to Backflush System ", "Resetting Pump", "Pump Reset",
                                    "Backflushing...", "End of Backflush", "Waste Cycle", "End of Waste Cycle"],
        }
        # The simulated syringe stands between its ends at power-on, as a real one does, so each protocol's
        # reset strokes it home first.
        strokes = {
            "Pump Reset Protocol": ["reset stroke", "waste stroke"],
            "Quick Clean Protocol": ["reset stroke", "waste stroke", "capillary stroke", "waste stroke"],
            "Back Flush Protocol": ["reset stroke", "backflush stroke", "waste stroke"],
        }
        with tempfile.TemporaryDirectory() as root:
            log = os.path.join(root, "d.txt")
            for name, steps in cases.items():
                with self.subTest(name):
                    lines = self.run_protocol(name, "--device-log", log)
                    # The harness polls: a step the protocol passes within one service tick (a reset already
                    # done) can fall between two polls on a loaded machine. Those seen come in the table's
                    # order, the first and the last among them; the step tables themselves are the unit tests'.
                    expected = ["step %d %s" % (n + 1, text) for n, text in enumerate(steps)]
                    seen = [line for line in lines if line.startswith("step ")]
                    self.assertEqual(seen, [line for line in expected if line in seen])
                    self.assertEqual((seen[0], seen[-1]), (expected[0], expected[-1]))
                    self.assertEqual("prompt answered" in lines, steps[0].startswith("MSG::"))
                    with open(log) as f:
                        self.assertEqual([l for l in f.read().splitlines() if l.endswith(" stroke")], strokes[name])

    def test_a_pump_reset_away_from_the_waste_end_strokes_the_reset_then_the_waste(self):
        # The backflush leaves the syringe away from the waste end, so the pump reset after it has a stroke
        # of its own before its waste stroke, as the backflush's own reset had from power-on.
        with tempfile.TemporaryDirectory() as root:
            log = os.path.join(root, "d.txt")
            lines = self.run_protocol("Back Flush Protocol", "--start", "Pump Reset Protocol", "--device-log", log)
            self.assertIn("protocol Pump Reset Protocol ended, status 0", lines)
            reset = lines.index("protocol Pump Reset Protocol start 0")
            self.assertEqual([l for l in lines[reset:] if l.startswith("step ")][-1], "step 3 Pump Reset Cycle (Waste)")
            with open(log) as f:
                self.assertEqual(f.read().splitlines(), ["reset stroke", "backflush stroke", "waste stroke",
                                                         "reset stroke", "waste stroke"])

    def test_the_sampling_protocol_acquires_from_the_card(self):
        with tempfile.TemporaryDirectory() as root:
            log = os.path.join(root, "d.txt")
            lines = self.run_protocol("Sampling Protocol", "--events", "3000", "--device-log", log)
            with open(log) as f:
                scans = [re.fullmatch(r"scan channels (\d+) timebase (-?\d+) interval (\d+)", l)
                         for l in f.read().splitlines()]
        # The rate the driver reports is the card's own for the timebase and interval it was given, per
        # channel: floor(10^(7 - t) / (channels x interval)).
        scans = [tuple(int(g) for g in m.groups()) for m in scans if m]
        self.assertTrue(scans)
        rates = {math.floor(10 ** (7 - t) / (c * i)) for c, t, i in scans}
        self.assertEqual(rates, {20000})
        self.assertIn("raw data rate %d" % rates.pop(), lines)
        status = [re.fullmatch(r"events (\d+) status 0x([0-9a-f]+)", line) for line in lines]
        status = [m for m in status if m]
        self.assertEqual(len(status), 1, "\n".join(lines))
        self.assertEqual(int(status[0].group(1)), 3000)
        self.assertEqual(int(status[0].group(2), 16) & 0x60, 0, "detection or collection still on")
