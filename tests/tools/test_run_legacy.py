#!/usr/bin/env python3
"""The harness on the legacy library: the loader finds every name of the legacy table, the claim is taken
and given back, and one process at a time holds it (a second legacy run is refused, a current build's
driver factory fails).

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_CURRENT_LIB a current build;
without them the tests are skipped. Standard library only.
"""

import os
import re
import subprocess
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
CURRENT = os.environ.get("ZARVO_CURRENT_LIB")


def environment(namespace):
    # The process id keeps the claims of builds tested at the same time on one machine apart.
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_IPC_NAMESPACE="%s%d_" % (namespace, os.getpid()))


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN, ZARVO_LEGACY_LIB")
class RunLegacyTest(unittest.TestCase):
    def test_claim_only_resolves_every_function_claims_and_releases(self):
        run = subprocess.run([RUN, "--lib", LIB, "--claim-only"], capture_output=True, text=True, timeout=60,
                             env=environment("runlegacy_once_"))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        self.assertRegex(lines[0], r"^legacy library: [1-9]\d* functions, 0 missing$")
        self.assertEqual(lines[1:], ["claimed", "released"])

    def test_a_held_claim_refuses_a_second_run_and_a_current_build(self):
        env = environment("runlegacy_held_")
        holder = subprocess.Popen([RUN, "--lib", LIB, "--claim-only", "--hold-ms", "10000"], stdout=subprocess.PIPE,
                                  text=True, env=env)
        try:
            self.assertRegex(holder.stdout.readline(), r"0 missing")
            self.assertEqual(holder.stdout.readline().strip(), "claimed")
            second = subprocess.run([RUN, "--lib", LIB, "--claim-only"], capture_output=True, text=True,
                                    timeout=60, env=env)
            self.assertEqual(second.returncode, 1)
            self.assertIn("claim refused", second.stdout)
            if CURRENT:
                current = subprocess.run([RUN, "--lib", CURRENT, "--sim", "playback"], capture_output=True,
                                         text=True, timeout=60, env=env)
                self.assertNotEqual(current.returncode, 0)
                self.assertIn("the build made no instrument driver", current.stdout + current.stderr)
        finally:
            rest = holder.communicate(timeout=60)[0]
        self.assertEqual(holder.returncode, 0)
        self.assertIn("released", rest)

    def test_a_line_it_cannot_run_is_exit_2_and_help_is_exit_0(self):
        # Both the legacy road and a current build's: the stray word of a pasted "..." is no silent extra.
        for lib in filter(None, (LIB, CURRENT)):
            for arguments, status, said in ((["--sim", "playback", "..."], 2, 'unknown argument "..."'),
                                            (["--no-such-option"], 2, "no-such-option"),
                                            (["--help"], 0, "--lib")):
                with self.subTest(lib=os.path.basename(lib), arguments=arguments):
                    run = subprocess.run([RUN, "--lib", lib, *arguments], capture_output=True, text=True, timeout=60,
                                         env=environment("runlegacy_usage_"))
                    self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                    self.assertIn(said, run.stderr if status else run.stdout)
                    if status:
                        self.assertNotIn("claimed", run.stdout)

    def test_a_factory_not_exported_fails_after_the_claim(self):
        run = subprocess.run([RUN, "--lib", LIB, "--factory", "CreateNothing"], capture_output=True, text=True,
                             timeout=60, env=environment("runlegacy_factory_"))
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[1:], ["claimed", "factory CreateNothing: not exported",
                                                       "released"])


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN, ZARVO_LEGACY_LIB")
class RunLegacyInstrumentTest(unittest.TestCase):
    """The instruments a legacy run plugs in: the plate kinds in the legacy firmware form, with their tray's
    fault switches from the command line."""

    def run_legacy(self, namespace, *arguments):
        return subprocess.run([RUN, "--lib", LIB, "--claim-only", *arguments], capture_output=True, text=True,
                              timeout=60, env=environment(namespace))

    def device_log(self, namespace, *arguments):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "device.log")
            run = self.run_legacy(namespace, "--device-log", path, *arguments)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertEqual(run.stdout.splitlines()[1:], ["claimed", "released"])
            with open(path) as log:
                return log.read().splitlines()

    def test_the_plate_kinds_are_plugged_in_the_legacy_firmware_form(self):
        cases = [
            ("plate", []),
            ("early-plate", []),
            ("plate", ["--tray-location", "X-1D", "--tray-fault", "late-final-reply:2", "--tray-fault",
                       "Bytes before @", "--tray-fault", "split line:-1", "--tray-error", "MIX:3"]),
            ("early-plate", ["--tray-fault", "WM quirk", "--tray-fault", "lower-case CRC", "--tray-error", "TRN"]),
        ]
        for kind, extra in cases:
            with self.subTest(kind=kind, extra=extra):
                self.assertEqual(self.device_log("runlegacy_form_", "--sim", kind, *extra), ["legacy firmware form"])

    def test_a_headerless_recording_is_played_by_the_legacy_plate(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "early.raw")
            # Four 12-bit channels without a header: a thousand frames of one flat level.
            with open(path, "wb") as raw:
                raw.write((100).to_bytes(2, "little") * 4 * 1000)
            self.assertEqual(self.device_log("runlegacy_rec_", "--sim", "plate", "--recording", path),
                             ["legacy firmware form"])

    def test_playback_and_single_tube_plug_no_plate(self):
        for kind in ("playback", "single-tube"):
            with self.subTest(kind=kind):
                self.assertEqual(self.device_log("runlegacy_none_", "--sim", kind), [])

    def test_wrong_instrument_options_fail_before_the_claim(self):
        cases = [
            (["--sim", "blue"], "--sim is one of playback, single-tube, plate, early-plate"),
            (["--sim", "small-tube"], "--sim is one of"),
            (["--sim", "plate", "--tray-fault", "no such fault"], "no tray fault no such fault"),
            (["--sim", "plate", "--tray-fault", "split line:x"], "no tray fault split line:x"),
            (["--sim", "plate", "--tray-error", "E05"], "no tray error E05"),
            (["--sim", "plate", "--time-scale", "0"], "--time-scale needs a number above 0"),
            (["--sim", "plate", "--channels", "six"], "--channels needs a number"),
        ]
        for arguments, text in cases:
            with self.subTest(arguments=arguments):
                run = self.run_legacy("runlegacy_bad_", *arguments)
                self.assertEqual(run.returncode, 1)
                self.assertIn(text, run.stderr)
                self.assertNotIn("claimed", run.stdout)


if __name__ == "__main__":
    unittest.main()
