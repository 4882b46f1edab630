#!/usr/bin/env python3
"""The end-of-sample concentration check as the operator meets it, in the plate programs that run
worklists: one sample of a one-well worklist on the simulated plate at a chosen cell rate. At twice the
warning limit (500 particles/µL) the window's warning count shows it while the run goes on, and the data
set's log holds "More than 500 particles/µL. Sample is too concentrated..."; at a tenth of the minimum
(10 particles/µL) the log holds "Less than 10 particles/µL. Sample is too dilute..."; at half the limit
neither is logged and the row counts no warning.

The plate's sample flows at 0.59 µL/s, so 500 particles/µL arrive at 295 cells a second.

Environment: ZARVO_SOLVANEPRO_DEMO, ZARVO_DREVANE_DEMO, ZARVO_SOLVANEPLUS_DEMO (the programs' runners).
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import fcs_reader  # noqa: E402

FLOW = 0.59  # µL a second
LIMIT, MINIMUM = 500, 10  # particles per µL
TOO_CONCENTRATED = "More than 500 particles/\xb5L. Sample is too concentrated."
TOO_DILUTE = "Less than 10 particles/\xb5L. Sample is too dilute."

# Each program: its runner's variable, the instrument's channels and cells, its data set's extension.
PROGRAMS = [("SolvanePro", "ZARVO_SOLVANEPRO_DEMO", "8", "expression", "PRO"),
            ("Drevane", "ZARVO_DREVANE_DEMO", "6", "apoptosis", "DVN"),
            ("SolvanePlus", "ZARVO_SOLVANEPLUS_DEMO", "5", "quadrants", "SP5")]

SCRIPT = """answer Load Samples -> OK
answer New Data Set Dialog -> conc
answer Select one of the following choices -> Adjust Settings
answer Click a well or tube to use for Adjust Settings -> A01
answer Event Log -> Close
start
worklist A01 events {events}
click BtStart
wait LAutoTitle text "Adjust Settings..." 120
wait GBAdjust visible true 20
click ActionNext
wait BtPauseResume text Resume 120
click BtPauseResume
{seen}wait LAutoTitle text "Worklist Complete" 900
close
"""


def sample_log(path):
    """The data set's log (between ZRV$BEGINLOG and ZRV$ENDLOG) and its keywords."""
    with open(path, "rb") as handle:
        data = handle.read()
    dataset = fcs_reader.read_fcs(data)["datasets"][0]
    kw = dataset["keywords"]
    begin, end = int(kw["ZRV$BEGINLOG"]), int(kw["ZRV$ENDLOG"])
    return data[begin:end + 1].decode("latin-1"), kw


class ConcentrationWarnings(unittest.TestCase):
    def run_sample(self, program, variable, channels, populations, cells_per_second, events, seen):
        demo = os.environ.get(variable)
        if not demo:
            self.skipTest(variable + " not set")
        root = tempfile.mkdtemp(prefix="concentration_")
        self.addCleanup(shutil.rmtree, root, True)
        script = os.path.join(root, "run.txt")
        with open(script, "w", encoding="utf-8") as handle:
            handle.write(SCRIPT.format(events=events, seen=seen))
        env = dict(os.environ, ZARVO_SIM_PLATE="plate", ZARVO_SIM_CHANNELS=channels, ZARVO_SIM_DSP_FW="700",
                   ZARVO_SIM_POPULATIONS=populations, ZARVO_SIM_EVENT_RATE=str(cells_per_second),
                   ZARVO_IPC_NAMESPACE="conc%d_" % os.getpid(), QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
        run = subprocess.run([demo, "--prepare", "--root", root, "--script", script, "--time-scale", "200",
                              "--timeout", "500"], env=env, capture_output=True, text=True, errors="replace",
                             timeout=560)
        self.assertEqual(run.returncode, 0, run.stdout[-3000:] + run.stderr[-2000:])
        files = glob.glob(os.path.join(root, "Samples", "conc.*.FCS"))
        self.assertEqual(len(files), 1, os.listdir(os.path.join(root, "Samples")))
        return sample_log(files[0])

    def test_each_program_tells_a_sample_too_concentrated_or_too_dilute(self):
        cases = [("twice the limit", 2 * LIMIT, 2000, TOO_CONCENTRATED, True),
                 ("half the limit", LIMIT / 2, 2000, None, False),
                 ("a tenth of the minimum", MINIMUM / 10, 100, TOO_DILUTE, False)]
        for program, variable, channels, populations, _ in PROGRAMS:
            for what, concentration, events, told, counted in cases:
                with self.subTest(program=program, concentration=what):
                    # The window's count of errors and warnings shows the warning before the run ends.
                    seen = 'wait StatusBarPanel3 text "Errors & Warnings: 1" 300\n' if counted else ""
                    log, kw = self.run_sample(program, variable, channels, populations,
                                              round(concentration * FLOW, 3), events, seen)
                    warnings = [line for line in log.splitlines() if "WARNING" in line and "particles/" in line]
                    if told:
                        self.assertEqual(len(warnings), 1, log[-2000:])
                        self.assertIn(told, warnings[0])
                    else:
                        self.assertEqual(warnings, [], log[-2000:])
                        self.assertEqual(kw["ZRV$ERRORCOUNT"], "0")


if __name__ == "__main__":
    unittest.main()
