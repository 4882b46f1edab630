#!/usr/bin/env python3
"""The end-of-sample concentration check as the operator meets it, in every module program: one sample of a
one-well worklist on the simulated plate at a chosen cell rate in the programs that run worklists, one
sample of a recording generated at that rate on the blue instrument in Marlo and Fynlore. At twice the
warning limit (500 particles/µL; Kelvara's worklists 2,500) the data set's log holds "More than 500
particles/µL. Sample is too concentrated..."; at a tenth of the minimum (10 particles/µL) "Less than 10
particles/µL. Sample is too dilute..." (and the time-out's warning when the sample ran out of time); at half
the limit neither. The window's count of errors and warnings shows each warning of the sample's log.

The plate's and the blue instrument's samples flow at 0.59 µL/s, so 500 particles/µL arrive at 295 cells a
second.

Environment: ZARVO_SOLVANEPRO_DEMO, ZARVO_DREVANE_DEMO, ZARVO_SOLVANEPLUS_DEMO, ZARVO_KELVARA_DEMO,
ZARVO_MARLO_DEMO, ZARVO_FYNLORE_DEMO (the programs' runners) and ZARVO_RAWGEN (the recording generator).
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
import module_run  # noqa: E402

FLOW = 0.59  # µL a second
LIMIT, MINIMUM = 500, 10  # particles per µL
TOO_CONCENTRATED = "More than %d particles/\xb5L. Sample is too concentrated."
TOO_DILUTE = "Less than 10 particles/\xb5L. Sample is too dilute."

# Each program: its runner's variable, the instrument's channels and cells, its data set's extension.
PROGRAMS = [("SolvanePro", "ZARVO_SOLVANEPRO_DEMO", "8", "expression", "PRO"),
            ("Drevane", "ZARVO_DREVANE_DEMO", "6", "apoptosis", "DVN"),
            ("SolvanePlus", "ZARVO_SOLVANEPLUS_DEMO", "5", "quadrants", "SP5")]
# The quantitation program runs its worklists on the same window.
PLATE_PROGRAMS = PROGRAMS + [("Kelvara", "ZARVO_KELVARA_DEMO", "6", "blood", "KLV")]
# Its worklists warn above 2,500 particles/µL unless the operator sets another limit.
OWN_LIMITS = {"Kelvara": 2500}

SCRIPT = """answer Load Samples -> OK
answer New Data Set Dialog -> conc
answer Select one of the following choices -> Adjust Settings
answer Click a well or tube to use for Adjust Settings -> A01
answer Event Log -> Close
{seen}start
worklist A01 events {events}
click BtStart
wait LAutoTitle text "Adjust Settings..." 120
wait GBAdjust visible true 20
click ActionNext
wait BtPauseResume text Resume 120
click BtPauseResume
wait LAutoTitle text "Worklist Complete" 900
close
"""

# The blue programs: runner variable, channels, cells, and what the script does while adjusting (Fynlore's
# sample counts its gate's events unless "Enable Gating" is cleared).
BLUE_PROGRAMS = [("Marlo", "ZARVO_MARLO_DEMO", "3", "fragmentation", ""),
                 ("Fynlore", "ZARVO_FYNLORE_DEMO", "5", "cytotoxicity", "click cbGated\n")]
BLUE_SCRIPT = """start
loader up
answer New Data Set Dialog -> cnt
click ActionNewSession
wait LAutoTitle text "Ready for Adjust Settings" 30
answer Load Control Sample -> OK
click BtSetThresHold
wait LAutoTitle text "Adjust Settings..." 120
wait GBAdjust visible true 30
{adjusting}click BtStopAdjust
wait LAutoTitle text "Ready for next sample" 120
set LPeakNb {events}
click BtViability
wait LAutoTitle text "Current Sample Acquired" 300
{seen}click BtViability
wait LAutoTitle text "Ready for Next Sample" 30
close
"""
BLUE_RATE = 20000  # frames a second
RAWGEN = os.environ.get("ZARVO_RAWGEN")

# Twice the limit, half of it and a tenth of the minimum: the share of the program's limit, the sample's
# events and the warning logged.
CASES = [("twice the limit", 2.0, 2000, TOO_CONCENTRATED),
         ("half the limit", 0.5, 2000, None),
         ("a tenth of the minimum", MINIMUM / 10 / LIMIT, 100, TOO_DILUTE)]
# The window's count of errors and warnings, printed by the script.
DUMP = "dump StatusBarPanel3\n"


def check_warnings(test, log, kw, told, shown, counts_kept=True):
    """The data set's log holds the warning told, or none, and the window counted every warning and error
    of the sample's log; the plate builds keep that count in the data set too."""
    warnings = [line for line in log.splitlines() if "WARNING" in line and "particles/" in line]
    if told:
        test.assertEqual(len(warnings), 1, log[-2000:])
        test.assertIn(told, warnings[0])
    else:
        test.assertEqual(warnings, [], log[-2000:])
    # A dilute sample may also time out, which is a warning of its own.
    count = sum(1 for line in log.splitlines() if " WARNING : " in line or " ERROR : " in line)
    test.assertEqual(count > 0, bool(told), log[-2000:])
    # The plate programs show the event log, and the count with it, at the worklist's end only when the
    # worklist had errors or warnings.
    if shown is not None or count:
        test.assertEqual(shown, "Errors & Warnings: %d" % count if count else "No Errors or Warnings")
    if counts_kept:
        test.assertEqual(kw["ZRV$ERRORCOUNT"], str(count))


def dumped(output, name):
    """The text that the script's "dump NAME" printed; None when the script never came to it."""
    lines = output.splitlines()
    if "> dump " + name not in lines:
        return None
    return lines[lines.index("> dump " + name) + 1].strip()


def sample_log(path):
    """The data set's log (between ZRV$BEGINLOG and ZRV$ENDLOG) and its keywords."""
    with open(path, "rb") as handle:
        data = handle.read()
    dataset = fcs_reader.read_fcs(data)["datasets"][0]
    kw = dataset["keywords"]
    begin, end = int(kw["ZRV$BEGINLOG"]), int(kw["ZRV$ENDLOG"])
    return data[begin:end + 1].decode("latin-1"), kw


def program_root(test, variable, prefix, recording=False):
    """The program's runner and a fresh root for one sample; the test is skipped without them."""
    demo = os.environ.get(variable)
    if not demo or (recording and not RAWGEN):
        test.skipTest(variable + (" or ZARVO_RAWGEN" if recording else "") + " not set")
    root = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, root, True)
    return demo, root


def make_recording(root, channels, populations, pulses, cells_per_second, blue=False, seed=1):
    """A recording of generated cells at this rate (the blue instrument's at its 20 kHz) and its truth."""
    raw, truth = os.path.join(root, "cells.raw"), os.path.join(root, "cells.csv")
    subprocess.run([RAWGEN, "--out", raw, "--truth", truth, "--channels", channels,
                    *(["--rate", str(BLUE_RATE)] if blue else []), "--populations", populations, "--pulses",
                    str(pulses), "--event-rate", "%g" % cells_per_second, "--seed", str(seed)], check=True,
                   capture_output=True, timeout=120)
    return raw, truth


def run_sample(test, demo, root, script, env, dataset, time_scale):
    """Runs the script on the simulated instrument ENV names; the one data file DATASET.*.FCS it wrote and
    the runner's output."""
    path = os.path.join(root, "run.txt")
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(script)
    env = dict(env, ZARVO_IPC_NAMESPACE="%s%d_" % (dataset, os.getpid()))
    run = module_run.run_script(demo, path, root, env=env, time_scale=str(time_scale), fresh=False)
    test.assertEqual(run.returncode, 0, run.stdout[-3000:] + run.stderr[-2000:])
    files = glob.glob(os.path.join(root, "Samples", dataset + ".*.FCS"))
    test.assertEqual(len(files), 1, os.listdir(os.path.join(root, "Samples")))
    return files[0], run.stdout


class ConcentrationWarnings(unittest.TestCase):
    def run_sample(self, variable, channels, populations, cells_per_second, events, seen):
        demo, root = program_root(self, variable, "concentration_")
        env = dict(ZARVO_SIM_PLATE="plate", ZARVO_SIM_CHANNELS=channels, ZARVO_SIM_DSP_FW="700",
                   ZARVO_SIM_POPULATIONS=populations, ZARVO_SIM_EVENT_RATE=str(cells_per_second))
        path, out = run_sample(self, demo, root, SCRIPT.format(events=events, seen=seen), env, "conc", 200)
        return sample_log(path) + (dumped(out, "StatusBarPanel3"),)

    def test_each_program_tells_a_sample_too_concentrated_or_too_dilute(self):
        for program, variable, channels, populations, _ in PLATE_PROGRAMS:
            limit = OWN_LIMITS.get(program, LIMIT)
            for what, share, events, told in CASES:
                with self.subTest(program=program, concentration=what):
                    # The window's count of errors and warnings when the worklist ends (in the event log it
                    # shows then, before the run clears the count).
                    log, kw, shown = self.run_sample(variable, channels, populations,
                                                     round(share * limit * FLOW, 3), events,
                                                     "within Event Log :: " + DUMP)
                    self.assertEqual(kw["ZRV$HIGHCONCTRIGGER"], str(limit))
                    check_warnings(self, log, kw, told and told.replace("%d", str(limit)), shown)


class BlueConcentrationWarnings(unittest.TestCase):
    def run_sample(self, variable, channels, populations, adjusting, cells_per_second, events, seen):
        demo, root = program_root(self, variable, "blueconc_", recording=True)
        # The blue instrument plays its recording from the start for each acquisition: the adjustment's and
        # the sample's cells.
        raw, _ = make_recording(root, channels, populations, 2 * events, cells_per_second, blue=True)
        env = dict(ZARVO_SIM_PLATE="blue", ZARVO_SIM_CHANNELS=channels, ZARVO_SIM_RECORDING=raw)
        path, out = run_sample(self, demo, root, BLUE_SCRIPT.format(adjusting=adjusting, events=events, seen=seen),
                               env, "cnt", 100)
        return sample_log(path) + (dumped(out, "StatusBarPanel3"),)

    def test_each_blue_program_tells_a_sample_too_concentrated_or_too_dilute(self):
        for program, variable, channels, populations, adjusting in BLUE_PROGRAMS:
            for what, share, events, told in CASES:
                with self.subTest(program=program, concentration=what):
                    log, kw, shown = self.run_sample(variable, channels, populations, adjusting,
                                                     round(share * LIMIT * FLOW, 3), events, DUMP)
                    check_warnings(self, log, kw, told and told.replace("%d", str(LIMIT)), shown, counts_kept=False)


if __name__ == "__main__":
    unittest.main()
