#!/usr/bin/env python3
"""Runs the protein-expression build with the harness zarvo_run on the simulated instruments: the
clean-and-rinse chain's tubes, the plate firmware rule, and the small-tube protocols with the
control-sample prompt.

ZARVO_RUN names the harness and ZARVO_SOLVANEPRO_LIB the build; without them the tests are skipped.
Standard library only.
"""

import concurrent.futures
import csv
import itertools
import os
import re
import statistics
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import acquired_truth  # noqa: E402
import fcs_reader  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_SOLVANEPRO_LIB")
RUN_NUMBERS = itertools.count()
RAWGEN = os.environ.get("ZARVO_RAWGEN")
# Configuration 7's layout, and the channel pairs (linear, logarithmic) the repository writes for it.
LAYOUT_7 = ["FSC-HLin", "SSC-HLin", "GRN-HLog", "YEL-HLog", "RED-HLog", "NIR-HLog", "RED2-HLog", "NIR2-HLog",
            "FSC-HLog", "SSC-HLog", "GRN-HLin", "YEL-HLin", "RED-HLin", "NIR-HLin", "RED2-HLin", "NIR2-HLin", "TIME"]
PAIRS_7 = {0: "15,7", 1: "14,6", 2: "13,5", 3: "10,2", 4: "12,4", 5: "11,3", 6: "1,9", 7: "0,8"}
PULSES = 4800
TIMED_OUT = "WARNING : The run timed out before enough events were acquired."
EVENTS = 1200
# The recording's populations, dimmest green first, and its frame layout (channels in the instrument's order).
POPULATIONS = ["NonExpressing", "LowExpressing", "HighExpressing"]
CHANNELS_8 = ["NIR2", "RED2", "NIR", "GRN", "RED", "YEL", "SSC", "FSC"]
RAW_HEADER = 256
# Forward scatter on the simulated plate: the photodiode's gain as the build sets it (65535 / divider 8191),
# then the detection's linear scale 10000 for 16-bit samples (x 9998 / 30567).
FSC_SCALE = 65535 / 8191 * 9998 / 30567


def run(*args, files=()):
    """The harness's result, its lines, its tray commands and the bytes of the files it was to write."""
    with tempfile.TemporaryDirectory() as root:
        args = [a.replace("{root}", root) for a in args]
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
        written = {}
        for name in files:
            try:
                with open(os.path.join(root, name), "rb") as handle:
                    written[name] = handle.read()
            except OSError:
                written[name] = b""
        if files:
            return result, result.stdout.splitlines(), commands, written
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
        cls.tmp = tempfile.TemporaryDirectory()
        recording = os.path.join(cls.tmp.name, "cells.RAW")
        acquisitions = {}
        if RAWGEN:
            # Protein-expression cells, few enough a second that hardly two share a pulse; the recording
            # holds more than the three wells read, so that no cell is counted twice.
            subprocess.run([RAWGEN, "--out", recording, "--truth", cls.truth_path(), "--channels", "8",
                            "--pulses", str(PULSES), "--event-rate", "50", "--populations", "expression"],
                           check=True, capture_output=True, timeout=120)
            wells = ["--sim", "plate", "--channels", "8", "--dsp-fw", "700", "--recording", recording,
                     "--wells", "A1,A2,A3", "--events", str(EVENTS), "--session", "{root}/p.fcs", "--csv",
                     "{root}/p.csv"]
            acquisitions = {"wells": wells, "area": wells + ["--aw-channel", "7"]}
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            futures = {name: pool.submit(run, *args) for name, args in runs.items()}
            futures.update({name: pool.submit(run, *args, files=("p.fcs", "p.csv"))
                            for name, args in acquisitions.items()})
            cls.runs = {name: future.result() for name, future in futures.items()}

    @classmethod
    def truth_path(cls):
        return os.path.join(cls.tmp.name, "cells.csv")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def datasets(self, name):
        result, lines, _, files = self.runs[name]
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        read = fcs_reader.read_fcs(files["p.fcs"])
        self.assertEqual(read["errors"], [])
        return read["datasets"], files, lines

    def test_the_harness_tells_a_sample_too_concentrated_or_too_dilute(self):
        # The plate's sample flows at 0.59 uL/s: 500 particles/uL arrive at 295 cells a second. Twice the
        # limit, half of it, a tenth of the minimum of 10.
        cases = [(590, 2000, "More than 500 particles/\u00b5L. Sample is too concentrated."),
                 (147.5, 2000, None),
                 (0.59, 100, "Less than 10 particles/\u00b5L. Sample is too dilute.")]
        for rate, events, told in cases:
            with self.subTest(rate=rate):
                result, lines, _ = run("--sim", "plate", "--channels", "8", "--dsp-fw", "700", "--populations",
                                       "expression", "--event-rate", str(rate), "--wells", "A1", "--events",
                                       str(events), "--session", "{root}/c.fcs")
                self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
                concentration = [l for l in lines if l.startswith("concentration of sample 1: ")]
                self.assertEqual(len(concentration), 1, lines[-20:])
                warnings = [l for l in lines if l.startswith("warning for sample 1: ")]
                self.assertEqual(warnings, ["warning for sample 1: " + told + (
                    " Please dilute or accuracy may be compromised." if "concentrated" in told
                    else " Accuracy may be compromised.")] if told else [], concentration)

    @unittest.skipUnless(RAWGEN, "ZARVO_RAWGEN names the recording generator")
    def test_wells_are_acquired_into_a_session_of_configuration_7(self):
        for name, layout in (("wells", LAYOUT_7), ("area", LAYOUT_7 + ["FSC-A", "FSC-ALog", "FSC-W"])):
            with self.subTest(name):
                datasets, files, lines = self.datasets(name)
                timed_out = any(line.startswith("logged ") and TIMED_OUT in line for line in lines)
                self.assertEqual(len(datasets), 3)
                for number, dataset in enumerate(datasets, 1):
                    kw = dataset["keywords"]
                    self.assertEqual(kw["$PAR"], str(len(layout)))
                    self.assertEqual([kw["$P%dN" % (p + 1)] for p in range(len(layout))], layout)
                    self.assertEqual(kw["ZRV$ASSAYTYPE"], "SOLVANEPRO80")
                    self.assertEqual(kw["ZRV$INSTRUMENTTYPE"], "7")
                    # The host's file version follows.
                    self.assertRegex(kw["$CYT"], r"^Zarvo Tivan\(tm\), Fennoxar \d+(\.\d+){1,3}$")
                    self.assertRegex(kw["ZRV$FLOWRATECAL"], r"^\d+\.\d{6}$")
                    self.assertRegex(kw["ZRV$ERRORCOUNT"], r"^-?\d+$")
                    self.assertEqual({c: kw.get("ZRV$CHAN%dTOPARAM" % c) for c in range(8)}, PAIRS_7)
                    for c in range(8):
                        self.assertRegex(kw["ZRV$CHANNEL%dBASELINE" % c], r"^-?\d+$")
                    for p, short in enumerate(layout, 1):
                        logarithmic = short.endswith("Log")
                        self.assertEqual(kw["$P%dE" % p], "4.0,1.0" if logarithmic else "0.0,0.0", short)
                    # A loaded machine can leave the simulated stream behind the scaled clock, so that a
                    # well times out first; the harness then logs it and the well keeps what it got.
                    if timed_out:
                        self.assertGreater(int(kw["$TOT"]), EVENTS // 2)
                        self.assertLessEqual(int(kw["$TOT"]), EVENTS)
                    else:
                        self.assertEqual(kw["$TOT"], str(EVENTS))
                    self.assertEqual(kw["ZRV$SAMPLEID"], "Well A%d" % number)
                self.assertIn("settings adjusted: next step 0", lines)

    @unittest.skipUnless(RAWGEN, "ZARVO_RAWGEN names the recording generator")
    def test_the_result_csv_counts_all_events_of_each_well(self):
        datasets, files, _ = self.datasets("wells")
        with tempfile.NamedTemporaryFile(suffix=".csv", delete=False) as handle:
            handle.write(files["p.csv"])
        try:
            check = subprocess.run([sys.executable, os.path.join(HERE, "csv_result_check.py"), handle.name, "3"],
                                   capture_output=True, text=True)
        finally:
            os.unlink(handle.name)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        rows = [line.split(",") for line in files["p.csv"].decode("latin-1").split("\r\n")
                if line.startswith(" ") and line[1:2].isdigit()]
        self.assertEqual(len(rows), 3)
        for number, row in enumerate(rows, 1):
            self.assertEqual([cell.strip() for cell in row[:5]],
                             [str(number), "Well A%d" % number, datasets[number - 1]["keywords"]["$TOT"], str(EVENTS),
                              "All Events"])

    @unittest.skipUnless(RAWGEN, "ZARVO_RAWGEN names the recording generator")
    def test_every_cell_of_the_rows_is_recomputed_from_the_session(self):
        for name in ("wells", "area"):
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                _, files, _ = self.datasets(name)
                for file in ("p.fcs", "p.csv"):
                    with open(os.path.join(folder, file), "wb") as handle:
                        handle.write(files[file])
                check = subprocess.run([sys.executable, os.path.join(HERE, "base_result_check.py"),
                                        os.path.join(folder, "p.fcs"), os.path.join(folder, "p.csv")],
                                       capture_output=True, text=True, timeout=120)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertRegex(check.stdout, r"^(\d+) passed, 0 failed")
                self.assertGreaterEqual(int(check.stdout.split()[0]), 3 * 60)

    @unittest.skipUnless(RAWGEN, "ZARVO_RAWGEN names the recording generator")
    def test_each_well_counts_the_generated_cells_and_their_forward_scatter(self):
        with open(self.truth_path()) as handle:
            truth = list(csv.DictReader(handle))
        frames = (os.path.getsize(os.path.join(self.tmp.name, "cells.RAW")) - RAW_HEADER) // (2 * len(CHANNELS_8))
        cells = acquired_truth.truth_cells(self.truth_path())
        fsc = "h%d" % CHANNELS_8.index("FSC")
        shares = {p: sum(1 for row in truth if row["population"] == p) / len(truth) for p in POPULATIONS}
        medians = {p: statistics.median(float(row[fsc]) for row in truth if row["population"] == p)
                   for p in POPULATIONS}
        datasets, _, _ = self.datasets("wells")
        read = fcs_reader.read_fcs(self.runs["wells"][3]["p.fcs"], with_values=True)["datasets"]
        for number, dataset in enumerate(read, 1):
            with self.subTest(well=number):
                kw = dataset["keywords"]
                names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
                events = dataset["values"]
                # The cells of the stretch of the looped recording the well read, found by its events' times
                # (in readings, one a frame); a stretch past the end reads on from the start.
                times = [values[names.index("TIME")] for values in events]
                start = acquired_truth.sample_start(cells, frames, times)
                readings = int(kw["ZRV$TOTALNUMREADINGS"])
                self.assertLess(readings, frames, "the well read the recording more than once")
                generated = sum(1 for c, _ in cells if start <= c < start + readings or c < start + readings - frames)
                self.assertLess(abs(len(events) - generated), 0.02 * generated, (len(events), generated))
                # Populations lie a decade apart in green: the dimmest events by each population's share.
                green = names.index("GRN-HLin")
                ordered = sorted(events, key=lambda values: values[green])
                start = 0
                for population in POPULATIONS:
                    count = round(shares[population] * len(ordered))
                    group = ordered[start:start + count]
                    start += count
                    measured = statistics.median(values[names.index("FSC-HLin")] for values in group)
                    expected = medians[population] * FSC_SCALE
                    self.assertLess(abs(measured - expected), 0.05 * expected, (population, measured, expected))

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
