"""The generated cells of a sample as the instrument's event detection sees them: cells whose centres lie closer
than the merge window make one event, and that event reads, on each channel, the highest point of the cells'
summed pulses (each cell a Gaussian of its own sigma). A result that classes its events by their heights then
classes each group as its merged event would be, so the counts it reports can be held against the truth at
any concentration, coincidences included.

Which cells merge: either those closer than a merge window (`groups`), or, as the detection finds its events,
those whose summed pulses on the threshold channel stay above the threshold between them (`crossings`): a
dim pair merges over a shorter stretch than a bright one.

The truth's values: a cell's height on a channel (the recording's truth, in converter counts at unit gain)
times what the simulated instrument scaled that channel by (its detector factors, which its device log states
at each acquisition's start and stop) times the engine's documented conversion of converter counts to its
linear values (`converter_scale`) and its fine gain. Nothing of it comes from the events under test: only the
baseline's lift at high concentrations (what the detection's baseline takes off each height) is fitted, from
the lone cells with the slope held. A channel that reads its cells higher or lower than that (a gain off by
10 %, two channels' columns swapped) fails `hold_values`, and its classes move away from the truth's.

What the shares tests that use it have been seen to catch, each fault planted once: every channel but the
trigger's read 10 % high (Kelvara's MFI 778 to 855; each plate and blue program and the main program fail the
lone cells' reading), the apoptosis program's result file with its two channels' mean columns swapped (its
SR-peptide mean 1051 to 47 fails its values), the early build's FL2 read 15 % low (its lone cells' reading
fails, although its shares moved less than half a point).
"""

import bisect
import csv
import math
import re

import numpy as np

# The detection's up-sampling reads the generator's pulses' tops some 0.6 % low (docs/simulators.md).
READS_LOW = 0.006
# The generator's noise sigma in converter counts unless a recording says otherwise (docs/recordings.md).
NOISE = 2.0


def sample_cells(truth, start, read, length):
    """(centre frame from the sample's start, sigma frames, heights by channel) of the truth's cells whose
    centre lies in the READ frames the sample read from frame START of a recording of LENGTH frames (read
    on past its end from its start), in order."""
    cells = []
    with open(truth, newline="") as handle:
        rows = list(csv.DictReader(handle))
    channels = sum(1 for key in rows[0] if key.startswith("h") and key[1:].isdigit()) if rows else 0
    for row in rows:
        centre = (float(row["centre_frame"]) - start) % length
        if centre < read:
            cells.append((centre, float(row["sigma_frames"]), [float(row["h%d" % c]) for c in range(channels)]))
    cells.sort()
    return cells


def stretch_cells(truth, stretches, length):
    """`sample_cells` of each stretch (first recording frame, first sample frame, frames) of
    acquired_truth.played_stretches, their centres in the sample's frames, in order."""
    cells = []
    for first, at, frames in stretches:
        cells += [(centre + at, sigma, h) for centre, sigma, h in sample_cells(truth, first, frames, length)]
    return sorted(cells)


def groups(cells, window):
    """The cells in runs whose neighbours lie closer than WINDOW frames: one event each."""
    runs = []
    for cell in cells:
        if runs and cell[0] - runs[-1][-1][0] < window:
            runs[-1].append(cell)
        else:
            runs.append([cell])
    return runs


def pulse(offset, sigma, flat=False):
    """A pulse's height at OFFSET frames from its centre, as a share of its peak: a Gaussian of SIGMA, or the
    early plate's flat-topped pulse exp(-q^2) of q = offset^2 / (2 sigma^2)."""
    q = offset ** 2 / (2 * sigma ** 2)
    return np.exp(-(q * q if flat else q))


def crossings(cells, channel, level, step=0.25, flat=False):
    """The cells in the runs the detection makes of them: one event for each stretch over which the cells'
    summed pulses on CHANNEL (each of its own sigma, `pulse`) stand above LEVEL, holding the cells whose
    centres lie in it, traced every STEP frames. A cell whose pulse never reaches the level makes no event."""
    if not cells:
        return []
    centres = np.array([c[0] for c in cells])
    sigmas = np.array([c[1] for c in cells])
    peaks = np.array([c[2][channel] for c in cells])
    origin = centres.min() - 6 * sigmas.max() - step
    at = np.rint((centres - origin) / step).astype(int)
    reach = int(math.ceil(6 * sigmas.max() / step))
    trace = np.zeros(int(at.max()) + reach + 2)
    offsets = np.arange(-reach, reach + 1)
    for k in range(len(cells)):
        points = at[k] + offsets
        trace[points] += peaks[k] * pulse(origin + points * step - centres[k], sigmas[k], flat)
    edges = np.diff(np.concatenate(([0], (trace > level).astype(np.int8), [0])))
    runs, order, k = [], np.argsort(at, kind="stable"), 0
    for begin, end in zip(np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)):
        while k < len(cells) and at[order[k]] < begin:
            k += 1
        run = []
        while k < len(cells) and at[order[k]] < end:
            run.append(cells[order[k]])
            k += 1
        if run:
            runs.append(run)
    return runs


def heights(group, flat=False):
    """The merged event's height on each channel: the highest of the summed pulses at the cells' centres."""
    def summed(frame, channel):
        return sum(c[2][channel] * float(pulse(frame - c[0], c[1], flat)) for c in group)

    return [max(summed(c[0], channel) for c in group) for channel in range(len(group[0][2]))]


def lone_line(events, cells, window, time_of, value, channel):
    """(slope, intercept) of an event value against the truth's height on CHANNEL, over the events nearest a
    cell with no other cell within WINDOW frames: a robust start (the median of pairwise slopes over a few
    hundred of them), then least squares without the points 4 MADs off the line, so that cells the scale's
    top clips or an event matched to the wrong cell do not bend it.
    The intercept is what the detection's baseline takes off each height: near zero at low concentrations;
    at high ones the pulses lift the baseline it measures, and its threshold with it."""
    h, v = lone_points(events, cells, window, time_of, value, channel)
    few = np.arange(0, len(h), max(1, len(h) // 300))
    dh = h[few][:, None] - h[few][None, :]
    dv = v[few][:, None] - v[few][None, :]
    apart = dh > 0
    slope = float(np.median(dv[apart] / dh[apart]))
    intercept = float(np.median(v - slope * h))
    for _ in range(3):
        off = v - (slope * h + intercept)
        keep = np.abs(off - np.median(off)) <= 4 * 1.4826 * np.median(np.abs(off - np.median(off))) + 1e-9
        slope, intercept = np.polyfit(h[keep], v[keep], 1)
    return float(slope), float(intercept)


def converter_scale(bits, scale):
    """An event's linear value per converter count of excursion, as the detection converts it
    (docs/simulators.md): 16-bit samples on the 10,000 scale 9998 / 30567 a count, on the 100,000 scale
    99998 / 63335, on the 4,096 scale 1 / 8; 12-bit samples (the early and legacy detectors) as they are."""
    if bits == 12:
        return 1.0
    return {10000: 9998 / 30567, 100000: 99998 / 63335}.get(int(scale), 1 / 8)


def detector_factors(log):
    """What the simulated instrument scaled each channel by, in frame order, from a device log's (or the
    harness's output's) last "detector factors at the start:" line; the last stop's must say the same (no
    gain changed while the sample ran). None for a log without them (a playback plays its recording as it is:
    every factor 1)."""
    found = {}
    for when, text in re.findall(r"detector factors at the (start|stop):(.*)", log):
        found[when] = [float(word.split("=")[1]) for word in text.split()]
    if not found:
        return None
    if found.get("stop", found["start"]) != found["start"]:
        raise AssertionError("the detector factors changed during the sample: %s" % found)
    return found["start"]


def value_slopes(keywords, names, pairs, factors, bits):
    """The truth's slope of each (event parameter index, height channel) pair: the engine's conversion of its
    parameter's scale ($PnR) times the channel's fine gain (ZRV$CHANNELnFINEGAIN, percent) times the
    instrument's factor for the channel (FACTORS from `detector_factors`, None for all 1)."""
    slopes = []
    for value, channel in pairs:
        scale = converter_scale(bits, float(keywords.get("$P%dR" % (value + 1), 4096)))
        fine = float(keywords.get("ZRV$CHANNEL%dFINEGAIN" % channel, 100)) / 100
        slopes.append(scale * fine * (factors[channel] if factors else 1.0))
    return slopes


def lone_points(events, cells, window, time_of, value, channel, frames=False):
    """(heights, values) of the events nearest a cell with no other cell within WINDOW frames; with FRAMES,
    (centres, heights, values) in the order of the centres."""
    runs = groups(cells, window)
    starts = [run[0][0] for run in runs]
    points = []
    for event in events:
        frame = time_of(event)
        i = bisect.bisect_left(starts, frame)
        j = min((j for j in (i - 1, i) if 0 <= j < len(runs)), key=lambda j: abs(starts[j] - frame))
        if len(runs[j]) == 1:
            points.append((runs[j][0][0], runs[j][0][2][channel], event[value]))
    points.sort()
    table = np.array(points).T
    return table if frames else table[1:]


class Lift:
    """What the detection takes off (below 0) or adds to a cell's reading over SLOPE times its height, along
    the sample: at each frame the median of the value less the truth of the lone cells nearest it in time (a
    hundred of them). Near zero at low concentrations; at high ones the pulses lift the baseline the detection
    measures, more where the cells come closer for a while; a faint channel may read over its height."""

    def __init__(self, events, cells, window, time_of, value, channel, slope, near=50):
        self.centres, h, v = lone_points(events, cells, window, time_of, value, channel, frames=True)
        off = v - slope * h
        self.lifts = np.array([np.median(off[max(0, i - near):i + near + 1]) for i in range(len(off))])
        self.median = float(np.median(off))

    def __call__(self, frame):
        return float(self.lifts[min(int(np.searchsorted(self.centres, frame)), len(self.lifts) - 1)])


def shares(runs, classify, flat=False):
    """Each class's share of the events the groups make, by CLASSIFY(heights, the run's first centre)."""
    counts = {}
    for run in runs:
        key = classify(heights(run, flat), run[0][0])
        counts[key] = counts.get(key, 0) + 1
    return {key: n / len(runs) for key, n in counts.items()}


def quadrants(split_x, split_y):
    """Events by quadrant (0 lower left, 1 lower right, 2 upper left, 3 upper right) of linear x and y."""
    return lambda x, y: int(x > split_x) + 2 * int(y > split_y)


def hold_shares(test, engine, events, names, step, frames, cells, table, poisson, instrument):
    """The sample's events within their sampling spread (3.5 binomial sigmas over its CELLS) of the POISSON
    share of them, and so the detection's crossings of the cells; every class's count and share in TABLE
    ({class: (count, percent)}) within half a point of the merged truth of those cells, and its share within
    the cells that merged of the raw cells'; each value the engine reports of a class (its `values`) within
    its spread of the truth's. An event's TIME is STEP frames, the instrument plays FRAMES a second.

    INSTRUMENT gives the truth's scale: (the data set's keywords, the instrument's detector factors from
    `detector_factors`, the converter's bits). Each value the classes take, and the threshold's, is its truth
    height times `value_slopes`, less the baseline's lift along the sample (`Lift`, from the lone cells with
    that slope held); the lone cells' own line must stand within the engine's `reading` (a share, 2 % unless
    it says) of that slope.

    ENGINE says how the engine makes and classes events: `tau` (its merge window, seconds), `threshold` (the
    event parameter it triggers on and the threshold), `axes` ((event parameter, the truth's height channel)
    of each value its `classes` takes, in the engine's linear units); and optionally `flat` (the early
    plate's pulses), `gated` (the class outside the gate, when the percents are of the gated events),
    `reading`, `reads_low` ({event parameter: the share the instrument's converter reads its pulses' tops
    low}, READS_LOW for the others, as docs/simulators.md gives it) and `values` (a reader
    of the result table's reported values of the classes: {(class, axis, "mean" or "median"): value}, read
    from the same table lines as TABLE; the result table is then given as (shares, lines)).

    The events as the detection makes them: cells whose summed forward-scatter pulses stay over the threshold
    between them merge. The threshold stands over the baseline the detection measures, which the pulses lift
    at high concentrations: the lone cells' forward scatter, less than its height by that lift, shows it."""
    spread = math.sqrt(poisson * (1 - poisson) / len(cells))
    test.assertAlmostEqual(len(events) / len(cells), poisson, delta=3.5 * spread,
                           msg="%d events of %d cells" % (len(events), len(cells)))
    flat, gated = (getattr(engine, name, None) for name in ("flat", "gated"))
    reading = getattr(engine, "reading", None) or 0.02
    keywords, factors, bits = instrument
    lines = None
    if isinstance(table, tuple):
        table, lines = table

    def time_of(v):
        return v[names.index("TIME")] * step

    master, level = engine.threshold
    hm = len(cells[0][2]) - 1
    window = 2 * engine.tau * frames
    pairs = [(names.index(name), h) for name, h in engine.axes]
    read = [(names.index(master), hm)] + pairs
    low = getattr(engine, "reads_low", None) or {}
    slopes = [slope * (1 - low.get(names[value], READS_LOW))
              for (value, _), slope in zip(read, value_slopes(keywords, names, read, factors, bits))]
    for (value, h), slope in zip(read, slopes):
        fitted, _ = lone_line(events, cells, window, time_of, value, h)
        test.assertLessEqual(abs(fitted / slope - 1), reading,
                             "%s reads its lone cells at %.4f a count of height, the instrument and the engine "
                             "give %.4f" % (names[value], fitted, slope))
    fits = [(slope, Lift(events, cells, window, time_of, value, h, slope)) for (value, h), slope in zip(read, slopes)]
    (slope, lifted), fits = fits[0], fits[1:]
    runs = crossings(cells, hm, (level - lifted.median) / slope, flat=flat)
    # The merge window the counts are held to against the detection's own crossings of these cells.
    test.assertAlmostEqual(len(runs) / len(cells), poisson, delta=3.5 * spread,
                           msg="%d crossings of %d cells" % (len(runs), len(cells)))

    def classify(h, frame):
        return engine.classes(*(a * h[channel] + b(frame) for (a, b), (_, channel) in zip(fits, pairs)))

    def percents(found):
        whole = 1 - found.get(gated, 0) if gated is not None else 1
        return {key: 100 * share / whole for key, share in found.items()}

    n = len(events)
    merged = shares(runs, classify, flat)
    raw = shares([[c] for c in cells], classify, flat)
    of_merged, of_raw = percents(merged), percents(raw)
    for key, (count, percent) in table.items():
        what = "%s: %d events, %.2f %%, merged truth %.2f %% (%.2f of the events), raw %.2f %%" % (
            key, count, percent, of_merged.get(key, 0), 100 * merged.get(key, 0), of_raw.get(key, 0))
        test.assertLessEqual(abs(count / n - merged.get(key, 0)) * 100, 0.5, what)
        test.assertLessEqual(abs(percent - of_merged.get(key, 0)), 0.5, what)
        # Against the raw cells: no share moves by more than the cells that merged.
        test.assertLessEqual(abs(percent - of_raw.get(key, 0)), 100 * (1 - poisson) + 0.5, what)
    if set(table) == set(merged):
        test.assertEqual(sum(count for count, _ in table.values()), n)
    if lines is not None and getattr(engine, "values", None):
        hold_values(test, engine.values(lines), runs, classify, fits, pairs, flat, reading,
                    getattr(engine, "noise", None) or NOISE)


def hold_values(test, reported, runs, classify, fits, pairs, flat, reading, noise):
    """Each REPORTED {(class, axis, "mean" or "median"): value} against the merged truth's events of that
    class, their value on the axis from FITS: a mean within 3.5 standard errors of the truth's, a median
    between the truth's quantiles 3.5 binomial sigmas around its middle, each widened by the share READING that
    a lone cell's reading may stand off its slope and by the recording's NOISE (counts, at the axis's slope):
    a faint cell's peak reads the noise's high side."""
    values = {}
    for run in runs:
        h = heights(run, flat)
        key = classify(h, run[0][0])
        for axis, ((a, b), (_, channel)) in enumerate(zip(fits, pairs)):
            values.setdefault((key, axis), []).append(a * h[channel] + b(run[0][0]))
    for (key, axis, what), value in reported.items():
        truth = np.array(values.get((key, axis), []))
        test.assertGreater(len(truth), 20, "%s of class %s on axis %d: no truth to hold it to" % (what, key, axis))
        if what == "mean":
            middle = float(truth.mean())
            half = 3.5 * float(truth.std(ddof=1)) / math.sqrt(len(truth))
            low, high = middle - half, middle + half
        else:
            middle = float(np.median(truth))
            half = 3.5 * math.sqrt(0.25 / len(truth))
            low, high = (float(np.quantile(truth, q)) for q in (max(0.5 - half, 0), min(0.5 + half, 1)))
        margin = reading * abs(middle) + noise * fits[axis][0]
        low, high = low - margin, high + margin
        test.assertTrue(low <= value <= high, "%s of class %s on axis %d: %.2f reported, the merged truth's %.2f "
                        "(%.2f to %.2f)" % (what, key, axis, value, middle, low, high))
