#!/usr/bin/env python3
"""The counts of the module programs at a tenth of the warning limit (500 particles/µL), at half of it and at
the limit: one sample on the simulated instrument playing a recording of generated cells at that rate. The
sample's events are held against the generated cells in the frames it read (found by its events' times):
the count within the sampling spread (3.5 binomial sigmas over the cells) of the share the detection's
crossings of those cells make, and at the limit the Poisson expectation of the program's merge window in
docs/simulators.md within that spread of it. The plate programs that run worklists (one sample of a
one-well worklist) count within 5 % of the cells at the limit, and the quantitation program's at its worklists' own limit within the Poisson
loss; the blue programs, whose instrument samples at 20 kHz, at the concentration that docs/simulators.md
gives for it. At the limit every program's quadrant, marker or gated counts and shares hold the
coincidence-merged truth.

Environment: ZARVO_SOLVANEPRO_DEMO, ZARVO_DREVANE_DEMO, ZARVO_SOLVANEPLUS_DEMO, ZARVO_KELVARA_DEMO, ZARVO_MARLO_DEMO,
ZARVO_FYNLORE_DEMO (the programs' runners) and ZARVO_RAWGEN (the recording generator).
"""

import collections
import csv
import math
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import acquired_truth  # noqa: E402
import count_truth  # noqa: E402
import fcs_reader  # noqa: E402
import merged_truth  # noqa: E402
from test_concentration_warnings import (BLUE_PROGRAMS, BLUE_RATE, BLUE_SCRIPT, OWN_LIMITS,  # noqa: E402
                                         PLATE_PROGRAMS, SCRIPT, make_recording, program_root, run_sample)

RATE = 40000  # frames a second at the DSP firmware 700
# SolvanePro's demo settings put its cells at some 57 % of the forward-scatter scale over a threshold at 1 %:
# a pulse stays above the threshold longer and two merge over a wider window than on the others' settings
# (docs/simulators.md): its merge window and the concentration up to which it is held within 5 %.
# The five-parameter program's settings put its cells lower on the scale: two merge over some 122 us, as the
# detection's crossings of its cells show at the limit.
OWN_WINDOWS = {"SolvanePro": (188e-6, 400.0), "SolvanePlus": (122e-6, 500.0)}
# The quantitation program's worklists warn only at their own limit (2,500 particles/uL), where a fifth of its
# cells merge over some 147 us (its shares' test finds the same).
OWN_LIMIT_WINDOWS = {"Kelvara": 147e-6}
# The blue programs' brighter cells merge over some 270 us, not the harness cells' 247: within 5 % up to
# 320 particles/uL.
BLUE_WINDOWS = {"Marlo": (270e-6, 320.0), "Fynlore": (270e-6, 320.0)}


def played_sample(session, truth, raw, channels, frames_per_second):
    """A session's one data set and where it stands in the recording: (its parameter names, its events, the
    frames of its TIME unit, the recording frame it began at, the frames it read, the recording's frames). The
    plate builds keep the time in readings of $TIMESTEP, the blue builds in seconds."""
    with open(session, "rb") as handle:
        ds = fcs_reader.read_fcs(handle.read(), with_values=True)["datasets"][0]
    kw = ds["keywords"]
    names = [kw["$P%dN" % (p + 1)] for p in range(ds["par"])]
    events = ds["values"]
    step = float(kw["$TIMESTEP"]) * frames_per_second if frames_per_second == RATE else frames_per_second
    frames = acquired_truth.recording_frames(raw, int(channels))
    start = acquired_truth.sample_start(acquired_truth.truth_cells(truth), frames,
                                        [v[names.index("TIME")] * step for v in events])
    read = int(kw["ZRV$TOTALNUMREADINGS"]) * (step if frames_per_second == RATE else 1)
    return names, events, step, start, read, frames


def sample_cells(session, truth, raw, channels, frames_per_second):
    """(events, generated cells in the frames the sample read) of a session's one data set."""
    _, events, _, start, read, frames = played_sample(session, truth, raw, channels, frames_per_second)
    if read >= frames:
        raise AssertionError("the sample read the recording more than once")
    # A sample that reaches the recording's end reads on from its start: other cells, none twice.
    inside = sum(1 for c, _ in acquired_truth.truth_cells(truth)
                 if start <= c < start + read or c < start + read - frames)
    return len(events), inside


def shares_sample(program, session, raw, truth, frames_per_second, device_log):
    """A shares test's sample: (parameter names, events, frames of a TIME unit, the merged truth's cells of the
    frames it read, the program's result table beside the session with its lines, the truth's scale: the data
    set's keywords, the instrument's detector factors from its DEVICE_LOG, its 16-bit converter)."""
    names, events, step, start, read, frames = played_sample(session, truth, raw, program.channels,
                                                             frames_per_second)
    with open(session[:-len("FCS")] + "CSV", encoding="latin-1", newline="") as handle:
        lines = [line.rstrip("\r") for line in handle.read().split("\n")]
    with open(session, "rb") as handle:
        keywords = fcs_reader.read_fcs(handle.read())["datasets"][0]["keywords"]
    with open(device_log, encoding="utf-8") as handle:
        factors = merged_truth.detector_factors(handle.read())
    return (names, events, step, merged_truth.sample_cells(truth, start, read, frames),
            (program.reader(lines), lines), (keywords, factors, 16))


def crossing_share(session, truth, raw, channels, frames_per_second, device_log, threshold, tau):
    """(events, generated cells in the frames the sample read, the share of those cells that the detection's
    crossings make events of): the cells merged as the detection finds its events (merged_truth.crossings)
    over the THRESHOLD (event parameter, value) taken to the truth's heights by the instrument's and the
    engine's scale, with the baseline's lift from the lone cells (TAU, the merge window, says which are
    lone). The expectation of the count, independent of the program's own."""
    names, events, step, start, read, frames = played_sample(session, truth, raw, channels, frames_per_second)
    if read >= frames:
        raise AssertionError("the sample read the recording more than once")
    cells = merged_truth.sample_cells(truth, start, read, frames)
    with open(session, "rb") as handle:
        keywords = fcs_reader.read_fcs(handle.read())["datasets"][0]["keywords"]
    with open(device_log, encoding="utf-8") as handle:
        factors = merged_truth.detector_factors(handle.read())
    master, level = threshold
    value, hm = names.index(master), len(cells[0][2]) - 1
    slope = merged_truth.value_slopes(keywords, names, [(value, hm)], factors, 16)[0] * (1 - merged_truth.READS_LOW)
    lift = merged_truth.Lift(events, cells, 2 * tau * frames_per_second,
                             lambda v: v[names.index("TIME")] * step, value, hm, slope).median
    return len(events), len(cells), len(merged_truth.crossings(cells, hm, (level - lift) / slope)) / len(cells)


class ProgramCounts(unittest.TestCase):
    def sample(self, program, variable, channels, populations, cells_per_second, events):
        """(events, generated cells in the frames the sample read, the detection's crossings' share of them)
        of one sample of the program."""
        demo, root = program_root(self, variable, "counts_", recording=True)
        # More cells than the sample's: the adjustment plays the recording before the sample does.
        raw, truth = make_recording(root, channels, populations, max(3 * events, events + 6000), cells_per_second)
        log = os.path.join(root, "device.log")
        env = dict(ZARVO_SIM_PLATE="plate", ZARVO_SIM_CHANNELS=channels, ZARVO_SIM_DSP_FW="700",
                   ZARVO_SIM_RECORDING=raw, ZARVO_SIM_DEVICE_LOG=log)
        path, _ = run_sample(self, demo, root, SCRIPT.format(events=events, seen=""), env, "conc", 200)
        tau = OWN_WINDOWS.get(program, (count_truth.INSTRUMENTS["plate"]["tau"],))[0]
        return crossing_share(path, truth, raw, channels, RATE, log, PLATE_THRESHOLD, tau)

    def test_each_program_counts_the_cells_up_to_the_limit(self):
        """Each sample's count within its sampling spread (binomial over its cells, 3.5 sigmas) of the share of
        its cells the detection's crossings make events of, so that a pulse read as two events (2 % more of
        them) fails at every concentration; the Poisson share of the merge window docs/simulators.md gives (a
        program's own where its demo settings give it one) within the same spread of that, at the limit and
        where the program warns; up to the concentration given for it, 95 % of the cells or more."""
        for program, variable, channels, populations, _ in PLATE_PROGRAMS:
            tau, rated = OWN_WINDOWS.get(program, (count_truth.INSTRUMENTS["plate"]["tau"], count_truth.LIMIT))
            # At the limit the count stands half a point above 95 %: 20,000 events hold the sampling spread
            # (0.15 points; the sample begins wherever the adjustment left the recording) inside that.
            cases = [(0.1 * count_truth.LIMIT, 1000), (0.5 * count_truth.LIMIT, 2000), (count_truth.LIMIT, 20000)]
            if rated != count_truth.LIMIT:
                cases.append((rated, 20000))
            own = OWN_LIMITS.get(program)
            if own:
                cases.append((own, 20000))
            for concentration, events in cases:
                with self.subTest(program=program, concentration=concentration):
                    rate = concentration * count_truth.FLOW
                    counted, cells, crossed = self.sample(program, variable, channels, populations, rate, events)
                    window = OWN_LIMIT_WINDOWS[program] if concentration == own else tau
                    ratio, poisson = counted / cells, math.exp(-rate * window)
                    spread = math.sqrt(crossed * (1 - crossed) / cells)
                    what = "%d events of %d cells, crossings %.4f, Poisson %.4f" % (counted, cells, crossed, poisson)
                    self.assertAlmostEqual(ratio, crossed, delta=3.5 * spread, msg=what)
                    if concentration >= count_truth.LIMIT:
                        self.assertAlmostEqual(poisson, crossed, delta=3.5 * spread, msg=what)
                    if concentration <= rated:
                        self.assertGreaterEqual(ratio, 0.95)


def plot_columns(lines, group, columns):
    """The result table's first row: (Count, %Total) of each of the column groups GROUP names."""
    row = count_truth.result_row(lines)
    return {key: (int(row[(group % name, "Count")]), float(row[(group % name, "%Total")])) for key, name in columns}


QUADRANTS = ("LL", "LR", "UL", "UR")


def solvaneplus_table(lines):
    """The five-parameter program's plot 2 quadrants: its own columns, count, %Gated and %Total."""
    headings = lines[5].split(",")
    row = [c.strip() for c in lines[7].split(",")]
    table = {}
    for q, name in enumerate(("LowerLeft", "LowerRight", "UpperLeft", "UpperRight")):
        at = headings.index("Quad Stat - %s Region (Plot 2)" % name)
        table[q] = (int(row[at]), float(row[at + 2]))
    return table


def solvanepro_table(lines):
    """The eight-parameter program's quadrant marker P2.M1, the count and %Total the template asked of it."""
    return plot_columns(lines, "P2.M1 - %s (Plot2)", enumerate(QUADRANTS))


def drevane_table(lines):
    """The apoptosis program's quadrants, its cell counts and their percent of the total population."""
    at = next(i for i, line in enumerate(lines) if line.startswith(" Sample Number"))
    headings = [c.strip() for c in lines[at].split(",")]
    row = [c.strip() for c in lines[at + 1].split(",")]
    percent = headings.index("Cell Count Total") + 1
    table = {}
    for q, signs in enumerate(("(-) 7-AAD(-)", "(+) 7-AAD(-)", "(-) 7-AAD(+)", "(+) 7-AAD(+)")):
        table[q] = (int(row[headings.index("SR-peptide OR FAM-peptide" + signs)]), float(row[percent + q]))
    return table


def drevane_values(lines):
    """The apoptosis program's mean and median fluorescence of each quadrant of some size (200 events or
    more), on SR-peptide (yellow, the first axis) and 7-AAD (red, the second), of the total population."""
    row = count_truth.result_row(lines)
    counts = drevane_table(lines)
    values = {}
    for q, signs in enumerate(("(-) 7-AAD(-)", "(+) 7-AAD(-)", "(-) 7-AAD(+)", "(+) 7-AAD(+)")):
        if counts[q][0] < 200:
            continue
        for axis, signal in enumerate(("SR-peptide OR FAM-peptide", "7-AAD")):
            for what in ("Mean", "Median"):
                heading = "%s Fluorescence for %s Signal (Total Population)" % (what, signal)
                values[(q, axis, what.lower())] = float(row[(heading, "SR-peptide OR FAM-peptide" + signs)])
    return values


def kelvara_values(lines):
    """The quantitation program's MFI: the mean green of plot 2's events inside plot 1's rectangle."""
    return {(True, 1, "mean"): float(count_truth.result_row(lines)[("Plot2", "X-Arithmetic Mean")])}


def kelvara_table(lines):
    """The quantitation program's plot 2, gated by plot 1's rectangle: the events inside it and their share."""
    return plot_columns(lines, "%s", [(True, "Plot2")])


def rectangle(x1, y1, x2, y2):
    """Events inside a rectangle of linear x and y, or not."""
    return lambda x, y: x1 < x < x2 and y1 < y < y2


# A program whose quadrant statistics or gated share the shares test holds: its runner's variable, channels and
# cells; the concentration at which it warns (particles/uL); what its script does while the settings are
# adjusted and at the pause before the first sample; the merge window of its demo settings there; the (x, y)
# event parameters of its classes and the truth's height channels they read; the classes in the engine's
# linear units; its result table's reader; the event parameter its demo settings trigger on and their
# threshold (the truth's height channel of forward scatter is its last).
# Optionally: the share a lone cell's reading may stand off the truth's slope (`reading`, 2 % unless given),
# the share the converter reads a parameter's pulses low (`reads_low`) and a reader of the values the table
# reports of the classes (`values`, merged_truth.hold_values).
Program = collections.namedtuple(
    "Program", "name variable channels populations limit adjusting paused tau axes classes reader threshold "
    "reading reads_low values", defaults=(None, None, None))
PLATE_THRESHOLD = ("FSC-HLin", 100.0)
BLUE_THRESHOLD = ("FS-P", 50.0)


class ProgramSharesAtTheLimit(unittest.TestCase):
    """The programs' quadrant statistics and gated shares at the limit at which they warn (500 particles/uL, 295
    cells a second; the quantitation program's worklists at 2,500, 1,475 a second), one well of 8,000 events on
    each of three seeds: every class's count, and its share in the result table, within half a point of the
    coincidence-merged truth (the sample's cells merged as the detection finds its events, those whose summed
    pulses stay over the threshold between them, each group classed by the heights its event reads); the
    sample's events within their sampling spread of the Poisson share of its cells. Coincidence moves the raw
    cells' shares by a point and a half at 500 particles/uL and by six points at 2,500, so a table read from the
    raw cells, or from events counted twice, fails.

    The five-parameter program (SolvanePlus) takes plot 2's quadrant marker at 1.5 decades on both axes while
    the settings are adjusted; the eight-parameter one (SolvanePro) a quadrant marker from plot 2's menu at the
    pause, between its cells' yellow and green populations, and its count and %Total from the CSV template; the
    apoptosis program (Drevane) reports its quadrants at 100 on yellow and red as it comes; the quantitation
    program (Kelvara) takes plot 1's rectangle around its lymphocytes and gates plot 2 with it."""

    # The merge windows at the limit, from three seeds' counts (the Poisson share of the count): SolvanePlus
    # about 122 us (117 to 133), SolvanePro 188 us (183 to 186, as its counts' test has it), Drevane 140 us
    # (127 to 154), Kelvara at 2,500 particles/uL 147 us (145 to 153; at 500 its cells merge over some 160 us).
    PROGRAMS = [
        Program("SolvanePlus", "ZARVO_SOLVANEPLUS_DEMO", "5", "quadrants", count_truth.LIMIT,
                "set cbDP2RegionOption Quadrant Stats\nmarker 2 quadrant 31.6 31.6 0 0\n", "",
                OWN_WINDOWS["SolvanePlus"][0],
                (("YLW-HLin", 2), ("GRN-HLin", 0)), merged_truth.quadrants(31.6, 31.6), solvaneplus_table,
                PLATE_THRESHOLD),
        Program("SolvanePro", "ZARVO_SOLVANEPRO_DEMO", "8", "expression", count_truth.LIMIT, "",
                "click ButtonPanelPlot2\nclick AddMarkersQuadStatMarker\nmarker 2 P2.M1 900 100 0 0\n"
                "click ButtonPanelPlot2\nclick CSVStatsTemplate\ncell gridCSVStatsTemplate 2 2\n"
                "cell gridCSVStatsTemplate 3 2\nclick BtnCSVTemplateOK\n", 188e-6,
                (("YEL-HLin", 5), ("GRN-HLin", 3)), merged_truth.quadrants(900, 100), solvanepro_table,
                PLATE_THRESHOLD),
        Program("Drevane", "ZARVO_DREVANE_DEMO", "6", "apoptosis", count_truth.LIMIT, "", "", 140e-6,
                (("YLW-HLin", 3), ("RED-HLin", 2)), merged_truth.quadrants(100, 100), drevane_table,
                PLATE_THRESHOLD, values=drevane_values),
        Program("Kelvara", "ZARVO_KELVARA_DEMO", "6", "blood", OWN_LIMITS["Kelvara"], "",
                "marker 1 P1.M1 100 350 2000 5000\nclick cbPlot1RectRegion\n", OWN_LIMIT_WINDOWS["Kelvara"],
                (("FSC-HLin", 5), ("GRN-HLin", 1)), rectangle(100, 350, 2000, 5000), kelvara_table,
                PLATE_THRESHOLD, values=kelvara_values),
    ]

    def sample(self, program, seed):
        demo, root = program_root(self, program.variable, "shares_", recording=True)
        raw, truth = make_recording(root, program.channels, program.populations, 26000,
                                    program.limit * count_truth.FLOW, seed=seed)
        log = os.path.join(root, "device.log")
        env = dict(ZARVO_SIM_PLATE="plate", ZARVO_SIM_CHANNELS=program.channels, ZARVO_SIM_DSP_FW="700",
                   ZARVO_SIM_RECORDING=raw, ZARVO_SIM_DEVICE_LOG=log)
        script = SCRIPT.format(events=8000, seen="").replace(
            "wait GBAdjust visible true 20\n", "wait GBAdjust visible true 20\n" + program.adjusting).replace(
            "click BtPauseResume\n", program.paused + "click BtPauseResume\n")
        path, _ = run_sample(self, demo, root, script, env, "conc", 200)
        return shares_sample(program, path, raw, truth, RATE, log)

    def test_every_class_holds_the_merged_truth_at_the_limit(self):
        for program in self.PROGRAMS:
            rate = program.limit * count_truth.FLOW
            poisson = math.exp(-rate * program.tau)
            for seed in (1, 2, 3):
                with self.subTest(program=program.name, seed=seed):
                    names, events, step, cells, table, instrument = self.sample(program, seed)
                    self.assertEqual(len(events), 8000)
                    merged_truth.hold_shares(self, program, events, names, step, RATE, cells, table, poisson,
                                             instrument)


class BlueProgramCounts(unittest.TestCase):
    def sample(self, program, variable, channels, populations, adjusting, cells_per_second, events, seed):
        """(events, generated cells in the frames the sample read, the detection's crossings' share of them)
        of one sample of the program."""
        demo, root = program_root(self, variable, "bluecounts_", recording=True)
        # The blue instrument plays its recording from the start for each acquisition.
        raw, truth = make_recording(root, channels, populations, 2 * events, cells_per_second, blue=True, seed=seed)
        log = os.path.join(root, "device.log")
        env = dict(ZARVO_SIM_PLATE="blue", ZARVO_SIM_CHANNELS=channels, ZARVO_SIM_RECORDING=raw,
                   ZARVO_SIM_DEVICE_LOG=log)
        path, _ = run_sample(self, demo, root, BLUE_SCRIPT.format(adjusting=adjusting, events=events, seen=""),
                             env, "cnt", 100)
        return crossing_share(path, truth, raw, channels, BLUE_RATE, log, BLUE_THRESHOLD, BLUE_WINDOWS[program][0])

    def test_each_blue_program_counts_the_cells_its_instrument_can(self):
        """Each sample's count within its sampling spread (binomial over its cells, 3.5 sigmas) of the share of
        its cells the detection's crossings make events of; the Poisson expectation of the program's own merge
        window within that spread of the crossings at the limit: its cells, brighter than the harness's
        default, stay above the threshold longer (docs/simulators.md). Up to the concentration the docs give
        the program, the expectation is 95 % or more, and four seeds' samples together hold it within their
        spread."""
        for program, variable, channels, populations, adjusting in BLUE_PROGRAMS:
            tau, rated = BLUE_WINDOWS[program]
            for concentration in (0.1 * count_truth.LIMIT, 0.5 * count_truth.LIMIT, count_truth.LIMIT, rated):
                rate = concentration * count_truth.FLOW
                poisson = math.exp(-rate * tau)
                counted = cells = 0
                for seed in (1, 8, 21, 40) if concentration == rated else (1,):
                    with self.subTest(program=program, concentration=concentration, seed=seed):
                        n, inside, crossed = self.sample(program, variable, channels, populations, adjusting, rate,
                                                         2000, seed)
                        self.assertEqual(n, 2000)
                        spread = math.sqrt(crossed * (1 - crossed) / inside)
                        what = "%d events of %d cells, crossings %.4f, Poisson %.4f" % (n, inside, crossed, poisson)
                        self.assertAlmostEqual(n / inside, crossed, delta=3.5 * spread, msg=what)
                        if concentration == count_truth.LIMIT:
                            self.assertAlmostEqual(poisson, crossed, delta=3.5 * spread, msg=what)
                        counted, cells = counted + n, cells + inside
                if concentration == rated:
                    self.assertGreaterEqual(poisson, 0.95)
                    spread = math.sqrt(poisson * (1 - poisson) / cells)
                    self.assertAlmostEqual(counted / cells, poisson, delta=3.5 * spread)


def marlo_table(lines):
    """The fragmentation program's three histogram markers on PM1: the events in each, their % of Total."""
    row = count_truth.result_row(lines)
    table = {}
    for m, name in enumerate(("Non-Apoptotic (M1)", "Apoptotic 1 (M2)", "Apoptotic 2 (M3)")):
        events = next(v for (_, heading), v in row.items() if heading == "M%d Events" % (m + 1))
        table[m] = (int(events), float(row[("% of Total", name)]))
    return table


def fynlore_table(lines):
    """The cytotoxicity program's quadrants of PM3 across and PM2 up, over the total population."""
    row = count_truth.result_row(lines)
    table = {}
    for q, name in ((0, "Live Effector Cells"), (1, "Live Target Cells"), (2, "Dead Effector Cells"),
                    (3, "Dead Target Cells")):
        table[q] = (int(row[("Total Cell Count By Region", name)]),
                    float(row[("Total Population (Percent of Total)", name)]))
    return table


def ranges(*bounds):
    """Events by the range of linear x they fall in (0 the first), None outside them all."""
    return lambda x, y: next((i for i in range(len(bounds) - 1) if bounds[i] < x < bounds[i + 1]), None)


class BlueProgramSharesAtTheLimit(unittest.TestCase):
    """The blue programs' shares at the limit (500 particles/uL, 295 cells a second on the blue instrument's
    20 kHz), one sample of 2,000 events on each of three seeds, held as the plate programs' are: every class's
    count and share within half a point of the merged truth, the events within their sampling spread of the
    Poisson share of the cells (a merge window of some 270 us).

    The fragmentation program (Marlo) takes three markers typed on PM1 between its populations (the first
    down to 1, so that the debris, whose faint PM1 reads over its height, stays in it); the cytotoxicity
    program (Fynlore) reports its quadrants at 100 on PM3 and PM2 as it comes."""

    MARKERS = ("set NbGates2 3\n" + "".join(
        "click RadioButton%d\ntype LCursX2 %d\ntype LCursY2 %d\nclick BtChangeCurs2\n" % bounds
        for bounds in ((3, 1300, 9999), (2, 330, 1300), (1, 1, 330))))
    # The blue instrument's photomultipliers read their pulses' tops 3.5 % low (docs/simulators.md); a lone
    # cell's reading within 3 % of that, so that a gain 10 % off fails.
    READS_LOW = 0.035
    READING = 0.03
    PROGRAMS = [
        Program("Marlo", "ZARVO_MARLO_DEMO", "3", "fragmentation", count_truth.LIMIT, "", MARKERS,
                BLUE_WINDOWS["Marlo"][0], (("FL1-P", 2), ("FL1-P", 2)), ranges(1, 330, 1300, 9999), marlo_table,
                BLUE_THRESHOLD, READING, {"FL1-P": READS_LOW}),
        Program("Fynlore", "ZARVO_FYNLORE_DEMO", "5", "cytotoxicity", count_truth.LIMIT, "click cbGated\n", "",
                BLUE_WINDOWS["Fynlore"][0], (("FL3-P", 0), ("FL2-P", 1)), merged_truth.quadrants(100, 100),
                fynlore_table, BLUE_THRESHOLD, READING, {"FL3-P": READS_LOW, "FL2-P": READS_LOW}),
    ]

    def sample(self, program, seed):
        demo, root = program_root(self, program.variable, "blueshares_", recording=True)
        rate = program.limit * count_truth.FLOW
        # The blue instrument plays its recording from the start for each acquisition.
        raw, truth = make_recording(root, program.channels, program.populations, 4000, rate, blue=True, seed=seed)
        log = os.path.join(root, "device.log")
        env = dict(ZARVO_SIM_PLATE="blue", ZARVO_SIM_CHANNELS=program.channels, ZARVO_SIM_RECORDING=raw,
                   ZARVO_SIM_DEVICE_LOG=log)
        script = BLUE_SCRIPT.format(adjusting=program.adjusting, events=2000, seen="").replace(
            'wait LAutoTitle text "Ready for next sample" 120\n',
            'wait LAutoTitle text "Ready for next sample" 120\n' + program.paused)
        path, _ = run_sample(self, demo, root, script, env, "cnt", 100)
        return shares_sample(program, path, raw, truth, BLUE_RATE, log)

    def test_every_class_holds_the_merged_truth_at_the_limit(self):
        for program in self.PROGRAMS:
            poisson = math.exp(-program.limit * count_truth.FLOW * program.tau)
            for seed in (1, 2, 3):
                with self.subTest(program=program.name, seed=seed):
                    names, events, step, cells, table, instrument = self.sample(program, seed)
                    self.assertEqual(len(events), 2000)
                    merged_truth.hold_shares(self, program, events, names, step, BLUE_RATE, cells, table, poisson,
                                             instrument)


class DemoRecordings(unittest.TestCase):
    """The recording each plate program prepares for its demo (--prepare): so few cells a second that under
    2 % arrive together (the Poisson loss of the plate's merge window), and enough cells for an Adjust
    Settings and a worklist of three samples of 5,000 events, so that no sample plays a cell twice."""

    def test_each_demo_recording_is_below_the_limit_and_long_enough(self):
        for program, variable, channels, _, _ in PLATE_PROGRAMS:
            with self.subTest(program=program):
                demo, root = program_root(self, variable, "demorec_")
                # A script of nothing: the program only prepares its root.
                script = os.path.join(root, "prepare.txt")
                with open(script, "w") as f:
                    f.write("# prepare only\n")
                done = subprocess.run([demo, "--prepare", "--root", root, "--script", script, "--timeout", "120"],
                                      env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True,
                                      text=True, timeout=300)
                self.assertEqual(done.returncode, 0, done.stdout[-2000:] + done.stderr[-2000:])
                samples = os.path.join(root, "Samples")
                with open(os.path.join(samples, "Demo-truth.csv"), newline="") as f:
                    cells = len(list(csv.DictReader(f)))
                seconds = acquired_truth.recording_frames(os.path.join(samples, "Demo.RAW"), int(channels)) / RATE
                rate = cells / seconds
                self.assertLess(1 - count_truth.expected("plate", rate), 0.02,
                                "%d cells in %.1f s: %.0f particles/uL" % (cells, seconds, rate / count_truth.FLOW))
                self.assertGreaterEqual(cells, 18500)


if __name__ == "__main__":
    unittest.main()
