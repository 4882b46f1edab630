#!/usr/bin/env python3
"""Calls by script on each Zarvo25 build's instruments, through the harness: the single tube over the
simulated card (its firmware, its two photomultipliers), the plate over the simulated USB instrument (the
high voltage sent once per change, code 142 for 700 V on channel 2; the firmware version read in 2004 only;
the photodiode gain, the settings of a sample's data set) and the early plate loader on the wire (only
"@$RL" at initialising, never "@$FW").

ZARVO_RUN, ZARVO_LEGACY25_LIB and ZARVO_LEGACY25_2003_LIB name the harness and the builds; without them the
tests are skipped.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
BUILDS = {"2004": os.environ.get("ZARVO_LEGACY25_LIB"), "2003": os.environ.get("ZARVO_LEGACY25_2003_LIB")}
HERE = os.path.dirname(os.path.abspath(__file__))


@unittest.skipUnless(RUN and all(BUILDS.values()), "ZARVO_RUN and the Zarvo25 builds")
class RunLegacy25CallsTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.root.cleanup()

    def run_build(self, form, name, *options, script=None, log=None):
        """The harness's printed lines and, with log an option such as "--device-log", what it wrote there."""
        folder = tempfile.mkdtemp(dir=self.root.name)
        args = [RUN, "--lib", BUILDS[form], *options]
        if log is not None:
            args += [log, os.path.join(folder, "log.txt")]
        if script is not None:
            path = os.path.join(folder, "calls.txt")
            with open(path, "w") as f:
                f.write(script)
            args += ["--script", path]
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder,
                   ZARVO_IPC_NAMESPACE="r25c%s%s%d_" % (name, form, os.getpid()))
        run = subprocess.run(args, capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        written = b""
        if log is not None:
            with open(os.path.join(folder, "log.txt"), "rb") as f:
                written = f.read()
        return run.stdout.splitlines(), written

    @staticmethod
    def calls(lines):
        return [line for line in lines if line.startswith("call ")]

    def test_the_single_tube_tells_its_firmware_and_drives_two_photomultipliers(self):
        script = ("ZarvoInstrumentDriverTivan_GetFirmwareVersion\n"
                  "ZarvoRunDriverDriverTivan_SetPMHighVoltage 0 500\n"
                  "ZarvoRunDriverDriverTivan_GetPMHighVoltage 0\n"
                  "ZarvoRunDriverDriverTivan_SetPMHighVoltage 1 720\n"
                  "ZarvoRunDriverDriverTivan_SetPMHighVoltage 2 500\n")
        for form in BUILDS:
            with self.subTest(form=form):
                lines, _ = self.run_build(form, "tube", "--sim", "single-tube", "--factory",
                                          "CreateZarvoOrbanelAssayEngineTivan", script=script)
                self.assertIn("driver Zarvo Tivan connect 0 initialize 0", lines)
                calls = self.calls(lines)
                self.assertEqual(len(calls), 5, lines)
                self.assertRegex(calls[0], r"^call ZarvoInstrumentDriverTivan_GetFirmwareVersion => = 0; .*V \d+\.\d+")
                self.assertEqual(calls[1:], ["call ZarvoRunDriverDriverTivan_SetPMHighVoltage 0 500 => = 0",
                                             "call ZarvoRunDriverDriverTivan_GetPMHighVoltage 0 => = 0; value=500",
                                             "call ZarvoRunDriverDriverTivan_SetPMHighVoltage 1 720 => = 0",
                                             "call ZarvoRunDriverDriverTivan_SetPMHighVoltage 2 500 => = 1"])

    def test_the_plate_sends_a_changed_voltage_once_and_reads_its_firmware_in_2004_only(self):
        script = ("ZarvoRunDriverDriverTivan_SetPMHighVoltage 1 700\n" * 2 +
                  "ZarvoRunDriverDriverTivan_SetPMHighVoltage 2 700\n"
                  "ZarvoRunDriverDriverTivan_GetPDGain 0\n")
        for form in BUILDS:
            with self.subTest(form=form):
                lines, log = self.run_build(form, "plate", "--sim", "plate", "--factory",
                                            "CreateZarvoOrbanelAssayEngineTivan96", script=script,
                                            log="--device-log")
                self.assertIn("driver Tivan96 connect 0 initialize 0", lines)
                firmware = [line for line in lines if line.startswith("firmware ")]
                self.assertEqual(len(firmware), 1, lines)
                if form == "2004":
                    self.assertRegex(firmware[0], r"^firmware V \d+\.\d+ \(0\)$")
                else:
                    self.assertEqual(firmware[0], "firmware  (1)")
                calls = self.calls(lines)
                self.assertEqual(calls[:3], ["call ZarvoRunDriverDriverTivan_SetPMHighVoltage 1 700 => = 0"] * 2 +
                                            ["call ZarvoRunDriverDriverTivan_SetPMHighVoltage 2 700 => = 1"])
                self.assertRegex(calls[3], r"^call ZarvoRunDriverDriverTivan_GetPDGain 0 => = 0; gain=[1-8]$")
                sent = [line for line in log.decode().splitlines() if line.startswith("code 8 channel 2 ")]
                self.assertEqual(sent, ["code 8 channel 2 value 142"])

    def test_a_plate_sample_carries_the_two_photomultipliers_settings(self):
        """The data set of a plate sample, as fcs_reader.py reads it: the voltages set by script at "$P4V" and
        "$P7V", 0 for the other "$PnV", "$P2G" by build, the instrument's serial number, "$TIMESTEP" in "%f"."""
        script = "ZarvoRunDriverDriverTivan_SetPMHighVoltage 0 600\nZarvoRunDriverDriverTivan_SetPMHighVoltage 1 800\n"
        for form in BUILDS:
            with self.subTest(form=form):
                folder = tempfile.mkdtemp(dir=self.root.name)
                session = os.path.join(folder, "p.fcs")
                # Adjusted first (on the tube the tray selection gives): a sampling refuses to start before.
                self.run_build(form, "sample", "--sim", "plate", "--factory", "CreateZarvoOrbanelAssayEngineTivan96",
                               "--select", "2,5", "--adjust", "--samples", "1", "--session", session, "--csv", os.path.join(folder, "p.csv"),
                               "--events", "100", "--time-scale", "200", script=script)
                read = subprocess.run([sys.executable, os.path.join(HERE, "fcs_reader.py"), session, "--json"],
                                      check=True, capture_output=True, text=True, timeout=60)
                result = json.loads(read.stdout)
                self.assertTrue(result["valid"], result.get("errors"))
                keywords = result["datasets"][0]["keywords"]
                self.assertEqual(keywords["$P2G"], "1.0" if form == "2003" else "0")
                for p in range(3, 14):
                    self.assertEqual(keywords["$P%dG" % p], "1.0")
                self.assertEqual((keywords["$P4V"], keywords["$P7V"]), ("600", "800"))
                for p in (1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13):
                    self.assertEqual(keywords["$P%dV" % p], "0")
                self.assertRegex(keywords["$CYTSN"], r"^ZRV\d+$")
                self.assertRegex(keywords["$TIMESTEP"], r"^\d+\.\d{6}$")

    def test_the_early_plate_loader_asks_only_for_the_location(self):
        for form in BUILDS:
            with self.subTest(form=form):
                lines, log = self.run_build(form, "tray", "--sim", "early-plate", "--factory",
                                            "CreateZarvoOrbanelAssayEngineTivan96", "--hold-ms", "3000",
                                            "--time-scale", "50", log="--tray-log")
                wire = [line for line in log.split(b"\r\n") if line]
                self.assertTrue(wire, lines)
                self.assertTrue(wire[0].startswith(b"@$RL"), wire)
                self.assertFalse([line for line in wire if line.startswith(b"@$FW")], wire)


if __name__ == "__main__":
    unittest.main()
