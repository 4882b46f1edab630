#!/usr/bin/env python3
"""Runs the protein-expression build with the harness zarvo_run on the simulated instruments: the
clean-and-rinse chain's tubes, the plate firmware rule, and the small-tube protocols with the
control-sample prompt.

ZARVO_RUN names the harness and ZARVO_SOLVANEPRO_LIB the build; without them the tests are skipped.
Standard library only.
"""

import concurrent.futures
import itertools
import os
import re
import subprocess
import tempfile
import unittest

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_SOLVANEPRO_LIB")
RUN_NUMBERS = itertools.count()


def run(*args):
    with tempfile.TemporaryDirectory() as root:
        tray = os.path.join(root, "tray.txt")
        env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                   ZARVO_IPC_NAMESPACE="prorun%d_%d_" % (os.getpid(), next(RUN_NUMBERS)))
        result = subprocess.run([RUN, "--lib", LIB, "--time-scale", "200", "--tray-log", tray] + list(args),
                                env=env, capture_output=True, text=True, timeout=280)
        try:
            with open(tray) as handle:
                commands = handle.read().splitlines()
        except OSError:
            commands = []
        return result, result.stdout.splitlines(), commands


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_SOLVANEPRO_LIB name the harness and the build")
class SolvaneProRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        runs = {
            "rinse": ["--sim", "plate", "--channels", "8", "--start", "MaybeClean Protocol"],
            "old": ["--sim", "plate", "--channels", "8", "--dsp-fw", "687", "--start", "Sampling Protocol"],
            "new": ["--sim", "plate", "--channels", "8", "--dsp-fw", "700", "--start", "Sampling Protocol"],
            "tube": ["--sim", "small-tube", "--channels", "8", "--start", "Adjust Settings Protocol",
                     "--start", "Sampling Protocol"],
        }
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = {name: pool.submit(run, *args) for name, args in runs.items()}
            cls.runs = {name: future.result() for name, future in futures.items()}

    def test_clean_and_rinse_loads_its_five_tubes_in_order(self):
        result, lines, tray = self.runs["rinse"]
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        loads = [command for command in tray if command.startswith("@$LW")]
        self.assertEqual(loads, ["@$LWT14", "@$LWT10", "@$LWT11", "@$LWT10", "@$LWT14"])
        messages = [line.split(" 4 ", 1)[1] for line in lines if line.startswith("call-back LogWorklistMessage 4 ")]
        self.assertEqual(messages[0], "*** STATUS: Clean Protocol started.")
        self.assertEqual(messages[-1], "*** STATUS: Quick Clean Protocol complete.")
        self.assertEqual(messages.count("*** STATUS: BackFlush Protocol complete."), 1)
        self.assertIn("protocol ended: status 0", "\n".join(lines))

    def test_plate_firmware_below_688_samples_at_20000_hz_and_cannot_acquire(self):
        for name, can, rates in (("old", "0", ["40000", "20000"]), ("new", "1", ["40000"])):
            with self.subTest(name):
                result, lines, _ = self.runs[name]
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("can acquire " + can, lines)
                self.assertEqual([line.split()[-1] for line in lines if line.startswith("raw data rate ")], rates)
                steps = [line for line in lines if re.match(r"^step \d+ ", line)]
                self.assertEqual(steps[6], "step 7 Acquiring...")
                self.assertEqual(steps[-1], "step 11 End of Waste Cycle")

    def test_small_tube_adjusts_settings_after_the_control_sample_prompt_then_samples(self):
        result, lines, tray = self.runs["tube"]
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(tray, [])
        prompt = lines.index("call-back DisplayDialog MSG::Load Control Sample to set the Thresholds. "
                             "##TITLE::Ready for Control Sample ")
        starts = [i for i, line in enumerate(lines) if line.startswith("started ")]
        self.assertEqual([lines[i] for i in starts], ['started "Adjust Settings Protocol"', 'started "Sampling Protocol"'])
        self.assertLess(starts[0], prompt)
        adjust = [line for line in lines[starts[0]:starts[1]] if re.match(r"^step \d+ ", line)]
        sample = [line for line in lines[starts[1]:] if re.match(r"^step \d+ ", line)]
        self.assertEqual(adjust[7], "step 8 Adjust Settings...")
        self.assertEqual(adjust[-1], "step 16 End of Waste Cycle")
        self.assertEqual(sample[0], "step 1 Start of Experiment")
        self.assertEqual(sample[-1], "step 11 End of Waste Cycle")
        self.assertEqual(sum(line.startswith("protocol ended: status 0") for line in lines), 2)


if __name__ == "__main__":
    unittest.main()
