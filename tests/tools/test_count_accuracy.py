"""The count one engine of each library generation makes at a tenth of the warning limit (500 particles/uL),
at half of it and at the limit, through the harness on a generated recording: events against the generated
cells in the frames the sample read. The loss is the Poisson expectation exp(-rate * tau) for the merge
window docs/simulators.md gives for the instrument, within the sampling spread (3.5 binomial sigmas over the
cells); the shares tests hold that window against the detection's own crossings of the cells. At the limit
the plate instruments
count within 5 % of the cells. The blue and early instruments' slower sampling keeps them from that: they
count within 5 % at the concentration docs/simulators.md gives for them, and hold the Poisson expectation
at the limit. The programs' own concentration line is the events over the volume the sample drew. The main
program's Acquire mode (quorla_acq) counts one well on the plate playing the recording the same way. At the
limit the main program's quadrant counts and percents (its statistics table, quorla_stats), the early plate
build's and the legacy library's positive events hold the coincidence-merged truth.

ZARVO_RUN, ZARVO_RAWGEN and the builds' variables name what runs; a build that is not named is skipped.
"""

import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import acquired_truth  # noqa: E402
import count_truth  # noqa: E402
import fcs_reader  # noqa: E402
import merged_truth  # noqa: E402
from test_stats_tool import COUNT, PERCENT, UNITS  # noqa: E402

RUN = os.environ.get("ZARVO_RUN")
RAWGEN = os.environ.get("ZARVO_RAWGEN")
QUORLA_ACQ = os.environ.get("QUORLA_ACQ")
QUORLA_STATS = os.environ.get("QUORLA_STATS")
# Generation, build variable, instrument, harness options of the build.
ENGINES = [
    ("2011", "ZARVO_DREVANE_LIB", "plate", []),
    ("older", "ZARVO_KELVARA_LIB", "plate", ["--dsp-fw", "700"]),
    ("blue", "ZARVO_FERROWIN_LIB", "blue", []),
    ("early", "ZARVO_BRASTEL_LIB", "early-plate", []),
    ("legacy", "ZARVO_LEGACY_LIB", "legacy", []),
]
FRACTIONS = (0.1, 0.5, 1.0)


@unittest.skipUnless(RUN and RAWGEN, "ZARVO_RUN and ZARVO_RAWGEN name the harness and the generator")
class CountAccuracy(unittest.TestCase):
    def count(self, library, instrument, extra, concentration):
        """(events / cells, cells) of one sample."""
        rate = count_truth.cell_rate(instrument, concentration)
        with tempfile.TemporaryDirectory() as folder:
            events, cells, volume, seconds, out = count_truth.measure(RUN, RAWGEN, library, instrument, rate, folder,
                                                                     extra)
        line = re.findall(r"concentration of sample \d+: ([\d.]+) particles", out)[-1]
        # The line rounds to two decimals what the volume (given to three) divides.
        self.assertAlmostEqual(float(line), events / volume, delta=0.005 + events * 0.0005 / volume ** 2)
        spec = count_truth.INSTRUMENTS[instrument]
        if spec["sample"] != "recording":
            # The volume is the flow over the time the sample read (an early well reads on past its
            # recording's end until the well's time is up).
            self.assertAlmostEqual(volume / seconds, spec["flow"], delta=0.02 * spec["flow"])
        return events / cells, cells

    def test_counts_follow_the_cells_up_to_the_limit(self):
        for generation, variable, instrument, extra in ENGINES:
            library = os.environ.get(variable)
            if not library:
                continue
            spec = count_truth.INSTRUMENTS[instrument]
            concentrations = [f * count_truth.LIMIT for f in FRACTIONS]
            if spec["five"] < count_truth.LIMIT:
                concentrations.append(spec["five"])
            for concentration in concentrations:
                with self.subTest(generation=generation, concentration=concentration):
                    ratio, cells = self.count(library, instrument, extra, concentration)
                    poisson = count_truth.expected(instrument, concentration * spec["flow"])
                    # Within the sampling spread (binomial over the cells, 3.5 sigmas): a pulse read as two
                    # events (2 % more of them) fails at every concentration.
                    spread = math.sqrt(poisson * (1 - poisson) / cells)
                    self.assertAlmostEqual(ratio, poisson, delta=3.5 * spread,
                                           msg="events/cells %.4f of %d cells, Poisson %.4f" % (ratio, cells, poisson))
                    if concentration == count_truth.LIMIT and spec["five"] >= count_truth.LIMIT:
                        self.assertGreaterEqual(ratio, 0.95)
                    if concentration == spec["five"]:
                        self.assertGreaterEqual(ratio, 0.95 - 0.005)

    def test_the_early_build_warns_of_a_sample_too_concentrated(self):
        """The early plate at twice the limit, on a recording without long plateaus (they would hold its mean
        rate far below: docs/recordings.md), counts the Poisson share and tells the operator; at half the
        limit it tells nothing."""
        library = os.environ.get("ZARVO_BRASTEL_LIB")
        if not library:
            self.skipTest("ZARVO_BRASTEL_LIB names no early build")
        told = ("warning for sample 1: More than 500 particles/\u00b5L. Sample is too concentrated. Please dilute "
                "or accuracy may be compromised.")
        for fraction in (2.0, 0.5):
            rate = count_truth.cell_rate("early-plate", fraction * count_truth.LIMIT)
            with self.subTest(concentration=fraction * count_truth.LIMIT), tempfile.TemporaryDirectory() as folder:
                events, cells, _, _, out = count_truth.measure(RUN, RAWGEN, library, "early-plate", rate, folder,
                                                               generator=["--long-pulses", "0"])
                poisson = count_truth.expected("early-plate", rate)
                self.assertAlmostEqual(events / cells, poisson, delta=0.02,
                                       msg="%d events of %d cells, Poisson %.4f" % (events, cells, poisson))
                warnings = [l for l in out.splitlines() if l.startswith("warning for sample 1: ")]
                self.assertEqual(warnings, [told] if fraction > 1 else [])

    def test_a_block_delivered_twice_or_lost_fails_the_count(self):
        """Each 64th data block of the plate delivered twice (its events repeat) or lost: the sample's readings
        no longer span the frames the instrument played it."""
        library = os.environ.get("ZARVO_DREVANE_LIB")
        if not library:
            self.skipTest("ZARVO_DREVANE_LIB names no plate build")
        rate = count_truth.cell_rate("plate", 0.5 * count_truth.LIMIT)
        for fault in ("doubled block:-1", "dropped block:-1"):
            with self.subTest(fault=fault), tempfile.TemporaryDirectory() as folder:
                with self.assertRaises(count_truth.PlayedMismatch):
                    count_truth.measure(RUN, RAWGEN, library, "plate", rate, folder, ["--device-fault", fault])


class EarlyQuadrants:
    """How the early plate build makes and classes its events, for merged_truth.hold_shares: it triggers on
    forward scatter at the data set's $TR; its quadrant result gated by the forward-scatter rectangle
    (FS-P 560 to 4095, FL3-P up to 3.6 decades), the quadrant lines at 2.95 decades of FL3-P across and
    3.35 of FL2-P up, its percents of the gated events. Its PM2 (FL2-P) reads faint cells some 40 over their
    height times its gain: the lift fitted with the truth's slope takes that up."""

    REGIONS = ["R0=560,0,4095,3.6", "R3=560,0,4095,3.4", "R1=2.95@0", "R2=3.35@0", "R4=891,4095", "R5=447,890",
               "R6=112,446"]
    tau = count_truth.INSTRUMENTS["early-plate"]["tau"]
    axes = (("FS-P", 3), ("FL3-P", 0), ("FL2-P", 1))
    flat, gated = True, "ungated"
    # The CSV's quadrant columns: 0 lower left, 1 lower right, 2 upper left, 3 upper right.
    COLUMNS = {0: "Proliferating Cells(LL)", 1: "Resting Cells(LR)", 2: "Dead Stimulated Cells(UL)",
               3: "Dead Resting Cells(UR)"}

    def __init__(self, trigger):
        self.threshold = ("FS-P", float(trigger.split(",")[1]))

    QUADRANT = staticmethod(merged_truth.quadrants(10 ** 2.95, 10 ** 3.35))

    @classmethod
    def classes(cls, fs, x, y):
        return cls.QUADRANT(x, y) if 560 <= fs <= 4095 and x <= 10 ** 3.6 else "ungated"

    @classmethod
    def table(cls, path):
        """{quadrant: (count, percent of the gated events)} of the result CSV's row."""
        with open(path, encoding="latin-1", newline="") as handle:
            row = count_truth.result_row(handle.read().splitlines())
        return {q: (int(row[("Cell Count By Region", name)]), float(row[("Percent of Population", name)]))
                for q, name in cls.COLUMNS.items()}


@unittest.skipUnless(RUN and RAWGEN and os.environ.get("ZARVO_BRASTEL_LIB"),
                     "ZARVO_RUN, ZARVO_RAWGEN and ZARVO_BRASTEL_LIB name the harness, generator and early build")
class EarlySharesAtTheLimit(unittest.TestCase):
    """The early plate build's quadrants at the limit (500 particles/uL, 295 cells a second, a recording of
    its proliferation cells without long plateaus, 3,000 cells a well) on three seeds: every quadrant's count
    and percent within half a point of the merged truth (its flat-topped pulses merged over its threshold),
    the events within their sampling spread of the Poisson share of the cells. Coincidence moves the raw
    cells' percents by up to 3.6 points there."""

    def test_every_quadrant_holds_the_merged_truth_at_the_limit(self):
        rate = count_truth.cell_rate("early-plate", count_truth.LIMIT)
        poisson = count_truth.expected("early-plate", rate)
        for seed in (1, 2, 3):
            with self.subTest(seed=seed), tempfile.TemporaryDirectory() as folder:
                out = count_truth.measure(RUN, RAWGEN, os.environ["ZARVO_BRASTEL_LIB"], "early-plate", rate,
                                          folder, [a for r in EarlyQuadrants.REGIONS for a in ("--region", r)],
                                          ["--long-pulses", "0", "--seed", str(seed)])[4]
                with open(os.path.join(folder, "s.fcs"), "rb") as f:
                    ds = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"][-1]
                kw = ds["keywords"]
                names = [kw["$P%dN" % (p + 1)] for p in range(ds["par"])]
                raw, truth = os.path.join(folder, "r.raw"), os.path.join(folder, "r.csv")
                # A well plays the whole recording; its time is in frames.
                length = acquired_truth.recording_frames(raw, 4)
                start = acquired_truth.sample_start(acquired_truth.truth_cells(truth), length,
                                                    [v[names.index("TIME")] for v in ds["values"]])
                sample = merged_truth.sample_cells(truth, start, length, length)
                # The harness shows the instrument's device log: its detector factors; the converter has 12 bits.
                merged_truth.hold_shares(self, EarlyQuadrants(kw["$TR"]), ds["values"], names, 1,
                                         count_truth.INSTRUMENTS["early-plate"]["frames"], sample,
                                         EarlyQuadrants.table(os.path.join(folder, "s.csv")), poisson,
                                         (kw, merged_truth.detector_factors(out), 12))


class LegacyPositives:
    """How the legacy library's single-pair build makes and classes its events, for merged_truth.hold_shares:
    it triggers on forward scatter at the data set's $TR; a PM1 or PM2 event is positive from 40 up (between
    the annexin cells' faint 6 and bright 150), its percent of all events; the early recording's flat-topped
    pulses; a faint PM1 reads some counts over its height, which the lift fitted with the truth's slope takes
    up."""

    # The bounds set and the two positive gates switched on (the result row's populations follow them).
    SCRIPT = ("ZarvoAssayEngine_ResetStateForAllGates false\n"
              'Zarvo13_SetGateState "PM1 Histogram Gated" true\nZarvo13_SetGateState "PM2 Histogram Gated" true\n'
              'ChangeRegion_SetUpperLowerBound "PM1 Histogram" 4095 40\n'
              'ChangeRegion_SetUpperLowerBound "PM2 Histogram" 4095 40\n')
    tau = count_truth.LEGACY_TAU
    flat, gated = True, None

    def __init__(self, trigger, marker):
        self.threshold = ("FS-P", float(trigger.split(",")[1]))
        self.marker = marker
        # PM1 is the truth's third channel, PM2 its second.
        self.axes = ((("FL1-P", 2),) if marker == "PM1" else (("FL2-P", 1),))

    @staticmethod
    def classes(value):
        return 40 <= value <= 4095

    def table(self, path):
        """{True: (count, percent)} of the marker's positive events in the result CSV's row (its headings have
        no column groups over them)."""
        with open(path, encoding="latin-1", newline="") as handle:
            row = count_truth.result_row(handle.read().splitlines())
        return {True: (int(row[("", "%s Gated Events Count" % self.marker)]),
                       float(row[("", "%%Positive%s" % self.marker)]))}


@unittest.skipUnless(RUN and RAWGEN and os.environ.get("ZARVO_LEGACY_LIB"),
                     "ZARVO_RUN, ZARVO_RAWGEN and ZARVO_LEGACY_LIB name the harness, generator and legacy library")
class LegacySharesAtTheLimit(unittest.TestCase):
    """The legacy library's single-pair build at the limit (500 particles/uL of its 0.478 uL/s, an early
    recording of annexin cells without long plateaus played at 19,240 frames a second) on three seeds, one
    sample of 3,000 events: its PM1 and PM2 positive counts and percents within half a point of the merged
    truth, the events within their sampling spread of the Poisson share of the cells. The sample's cells are
    those of the two stretches it played (the playback starts its recording again as the acquisition step
    begins, after the start step's two seconds). Coincidence moves the raw cells' percents by up to 2.6
    points there."""

    def test_the_positive_events_hold_the_merged_truth_at_the_limit(self):
        rate = count_truth.cell_rate("legacy", count_truth.LIMIT)
        poisson = count_truth.expected("legacy", rate)
        for seed in (1, 2, 3):
            with self.subTest(seed=seed), tempfile.TemporaryDirectory() as folder:
                script = os.path.join(folder, "positives.txt")
                with open(script, "w") as f:
                    f.write(LegacyPositives.SCRIPT)
                count_truth.measure(RUN, RAWGEN, os.environ["ZARVO_LEGACY_LIB"], "legacy", rate, folder,
                                    ["--script", script], ["--long-pulses", "0", "--seed", str(seed)])
                with open(os.path.join(folder, "s.fcs"), "rb") as f:
                    ds = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"][-1]
                kw = ds["keywords"]
                names = [kw["$P%dN" % (p + 1)] for p in range(ds["par"])]
                events = ds["values"]
                raw, truth = os.path.join(folder, "r.raw"), os.path.join(folder, "r.csv")
                # A headerless recording of four channels; the time in frames.
                length = os.path.getsize(raw) // 8
                times = [v[names.index("TIME")] for v in events]
                stretches = acquired_truth.played_stretches(acquired_truth.truth_cells(truth), length, times,
                                                            int(kw["ZRV$TOTALNUMREADINGS"]))
                cells = merged_truth.stretch_cells(truth, stretches, length)
                for marker in ("PM1", "PM2"):
                    positives = LegacyPositives(kw["$TR"], marker)
                    # The playback plays its recording as it is (no detector factors) on 12-bit samples.
                    merged_truth.hold_shares(self, positives, events, names, 1,
                                             count_truth.INSTRUMENTS["legacy"]["frames"], cells,
                                             positives.table(os.path.join(folder, "s.csv")), poisson,
                                             (kw, None, 12))


def quorla_well(test, root, rate, events, seed):
    """One well of EVENTS in the main program's Acquire mode on the plate playing a recording of cells at RATE:
    (its data set, the recording, its truth); the instrument's device log is ROOT/device.log."""
    raw, truth = os.path.join(root, "cells.raw"), os.path.join(root, "cells.csv")
    # Three times the sample's cells: the adjustment plays the recording before the sample does.
    subprocess.run([RAWGEN, "--out", raw, "--truth", truth, "--pulses", str(3 * events), "--event-rate",
                    "%g" % rate, "--seed", str(seed)], check=True, capture_output=True, timeout=120)
    rights = os.path.join(root, "AccessRights")
    os.makedirs(rights)
    open(os.path.join(rights, "Administrator.txt"), "w").close()
    session, report = os.path.join(root, "s.fcs"), os.path.join(root, "report.json")
    env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
               ZARVO_SIM_PLATE="plate", ZARVO_SIM_RECORDING=raw,
               ZARVO_SIM_DEVICE_LOG=os.path.join(root, "device.log"),
               ZARVO_IPC_NAMESPACE="quorlacounts%d_%d_%d_" % (os.getpid(), rate, seed))
    done = subprocess.run([QUORLA_ACQ, "--session-file", session, "--report", report, "--sample",
                           "A01:%d" % events, "--time-scale", "20", "--timeout", "150"], env=env,
                          capture_output=True, text=True, timeout=200)
    test.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-2000:])
    with open(report) as f:
        test.assertFalse([s for s in json.load(f)["samples"] if s.get("timedOut")])
    with open(session, "rb") as f:
        ds = fcs_reader.read_fcs(f.read(), with_values=True)["datasets"][0]
    test.assertEqual(len(ds["values"]), events)
    return ds, raw, truth


def quorla_start(ds, raw, truth):
    """(the data set's parameter names, the recording frame its sample began at, frames it read, the
    recording's frames); the time is in readings of 25 microseconds, recording frames at 40 kHz."""
    kw = ds["keywords"]
    names = [kw["$P%dN" % (p + 1)] for p in range(ds["par"])]
    times = [v[names.index("TIME")] for v in ds["values"]]
    frames = acquired_truth.recording_frames(raw, 14)
    start = acquired_truth.sample_start(acquired_truth.truth_cells(truth), frames, times)
    return names, start, int(kw["ZRV$TOTALNUMREADINGS"]), frames


@unittest.skipUnless(QUORLA_ACQ and RAWGEN, "QUORLA_ACQ and ZARVO_RAWGEN name the main program's acquisition")
class QuorlaCounts(unittest.TestCase):
    """The main program's Acquire mode (quorla_acq) on the plate playing the recording: one well a run."""

    def count(self, rate, events, seed):
        """(events, generated cells in the frames the sample read) of one well."""
        with tempfile.TemporaryDirectory() as root:
            ds, raw, truth = quorla_well(self, root, rate, events, seed)
            _, start, read, frames = quorla_start(ds, raw, truth)
            self.assertLess(read, frames, "the sample read the recording more than once")
            cells = acquired_truth.truth_cells(truth)
            inside = sum(1 for c, _ in cells if start <= c < start + read or c < start + read - frames)
            return len(ds["values"]), inside

    def test_the_main_program_counts_the_cells_up_to_the_limit(self):
        """Each well's count within its sampling spread of the Poisson expectation (a cell is lost with the
        chance of a neighbour inside the merge window: binomial over the cells, 3.5 sigmas), on four seeds;
        at the limit the seeds' cells together count at least 95 %, the spread of their sum well inside the
        half point the expectation stands above it."""
        for fraction, events in ((0.1, 2000), (0.5, 4000), (1.0, 4000)):
            rate = fraction * count_truth.LIMIT * count_truth.FLOW
            poisson = count_truth.expected("plate", rate)
            counted = cells = 0
            for seed in (1, 8, 21, 40):
                with self.subTest(concentration=fraction * count_truth.LIMIT, seed=seed):
                    n, inside = self.count(rate, events, seed)
                    spread = math.sqrt(poisson * (1 - poisson) / inside)
                    self.assertAlmostEqual(n / inside, poisson, delta=3.5 * spread,
                                           msg="%d events of %d cells, Poisson %.4f" % (n, inside, poisson))
                    counted, cells = counted + n, cells + inside
            if fraction == 1.0:
                self.assertGreaterEqual(counted / cells, 0.95, "%d events of %d cells" % (counted, cells))


class QuorlaQuadrants:
    """The main program's analysis of a well, for merged_truth.hold_shares: a quadrant region on green across
    (at 200, between the lymphocytes' 400 and the others' 50 to 100 on the demo gains) and yellow up (at 400,
    under the granulocytes' 800 and over the others' 130 to 190), its count and percent of every quadrant in
    the statistics table quorla_stats prints; the acquisition triggers on forward scatter at the data set's
    $TR."""

    tau = count_truth.INSTRUMENTS["plate"]["tau"]
    axes = (("GRN-HLin", 9), ("YLW-HLin", 11))
    # The program reads the file's yellow as YEL.
    REGION_AXES = ("GRN-HLin", "YEL-HLin")
    SPLIT = (200.0, 400.0)
    # The region's quadrant bits (upper left 1, upper right 2, lower left 4, lower right 8) by quadrant.
    BITS = {0: 4, 1: 8, 2: 1, 3: 2}

    def __init__(self, trigger):
        self.threshold = (trigger.split(",")[0], float(trigger.split(",")[1]))

    classes = staticmethod(merged_truth.quadrants(*SPLIT))

    @classmethod
    def method(cls):
        """The method document: one quadrant region Q1 and the count and percent of each quadrant."""
        root = ET.Element("ZarvoQuorlaMethod", version="2.0")
        method = ET.SubElement(root, "analysisMethod", {
            "class": "TAnalysisMethod", "objectName": "", "analysisName": "Quadrants", "metric": "kNone",
            "meanParamString": "", "logDisplay": "false", "requiredParams": "", "statGate": "", "controlGate": ""})
        gates = ET.SubElement(method, "gateManager", {"class": "TGateManager", "objectName": ""})
        regions = ET.SubElement(gates, "regionManager", {"class": "TRegionManager", "objectName": "regionManager"})
        ET.SubElement(regions, "region", dict(
            regionName="Q1", regionIndex="0", xsPar=cls.REGION_AXES[0], ysPar=cls.REGION_AXES[1], type="QuadStat",
            xMax="10000", yMax="10000", centerX=repr(cls.SPLIT[0] / 10000), centerY=repr(cls.SPLIT[1] / 10000),
            xAngle="0", yAngle="90", quadSelector="UR"))
        template = ET.SubElement(method, "statTemplate")
        ET.SubElement(template, "showStat", {"showItem.%d" % i: "1" for i in range(9)})
        ET.SubElement(template, "visualItem", visualOrder=",".join(str(i) for i in range(9)))
        for q, bit in cls.BITS.items():
            for metric, name in ((COUNT, "Cnt%d"), (PERCENT, "Pct%d")):
                ET.SubElement(template, "stat", {"index": "0", "statName": name % q, "metric": str(metric),
                                                 "units": UNITS[metric], "quadRegion": str(bit), "paramStr": "",
                                                 "expression": "", "regionName": "Q1"})
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE ZarvoQuorlaMethod>\n' +
                ET.tostring(root, encoding="unicode") + "\n")

    @classmethod
    def table(cls, printed):
        """{quadrant: (count, percent)} of the one run quorla_stats printed."""
        headings, row = [line.split("\t") for line in printed.splitlines()[:2]]
        # Each heading is the stat's name and its caption.
        names = [heading.split(" ")[0] for heading in headings]
        return {q: (int(row[names.index("Cnt%d" % q)]), float(row[names.index("Pct%d" % q)])) for q in cls.BITS}


@unittest.skipUnless(QUORLA_ACQ and QUORLA_STATS and RAWGEN,
                     "QUORLA_ACQ, QUORLA_STATS and ZARVO_RAWGEN name the main program's acquisition and analysis")
class QuorlaSharesAtTheLimit(unittest.TestCase):
    """The main program at the limit (500 particles/uL, 295 cells a second), one well of 4,000 events of its
    blood cells on each of three seeds, analysed with a quadrant region: every quadrant's count and percent
    in its statistics table within half a point of the merged truth, the events within their sampling spread
    of the Poisson share of the cells. Coincidence moves the raw cells' percents by up to a point and a half
    there."""

    def test_every_quadrant_holds_the_merged_truth_at_the_limit(self):
        rate = count_truth.LIMIT * count_truth.FLOW
        poisson = count_truth.expected("plate", rate)
        for seed in (1, 2, 3):
            with self.subTest(seed=seed), tempfile.TemporaryDirectory() as root:
                ds, raw, truth = quorla_well(self, root, rate, 4000, seed)
                names, start, read, frames = quorla_start(ds, raw, truth)
                cells = merged_truth.sample_cells(truth, start, read, frames)
                method = os.path.join(root, "quadrants.zpk")
                with open(method, "w", encoding="utf-8") as f:
                    f.write(QuorlaQuadrants.method())
                done = subprocess.run([QUORLA_STATS, method, os.path.join(root, "s.fcs")], capture_output=True,
                                      text=True, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(os.path.join(root, "device.log"), encoding="utf-8") as f:
                    factors = merged_truth.detector_factors(f.read())
                merged_truth.hold_shares(self, QuorlaQuadrants(ds["keywords"]["$TR"]), ds["values"], names, 1,
                                         count_truth.INSTRUMENTS["plate"]["frames"], cells,
                                         QuorlaQuadrants.table(done.stdout), poisson, (ds["keywords"], factors, 16))


if __name__ == "__main__":
    unittest.main()
