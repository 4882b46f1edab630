"""The generated cells of a sample as the instrument's event detection sees them: cells whose centres lie closer
than the merge window make one event, and that event reads, on each channel, the highest point of the cells'
summed pulses (each cell a Gaussian of its own sigma). A result that classes its events by their heights then
classes each group as its merged event would be, so the counts it reports can be held against the truth at
any concentration, coincidences included.

Which cells merge: either those closer than a merge window (`groups`), or, as the detection finds its events,
those whose summed pulses on the threshold channel stay above the threshold between them (`crossings`): a
dim pair merges over a shorter stretch than a bright one.
"""

import bisect
import csv
import math
import statistics

import numpy as np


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


def scales(events, runs, time_of, pairs):
    """Per (event value, height channel) pair: the median of value / height over the events that match a lone
    cell (the group whose first centre is nearest the event's frame, TIME_OF(event)); the event's linear
    value is then the height times it."""
    starts = [run[0][0] for run in runs]
    ratios = [[] for _ in pairs]
    for event in events:
        frame = time_of(event)
        i = bisect.bisect_left(starts, frame)
        j = min((j for j in (i - 1, i) if 0 <= j < len(runs)), key=lambda j: abs(starts[j] - frame))
        if len(runs[j]) == 1:
            for k, (value, channel) in enumerate(pairs):
                if runs[j][0][2][channel] > 0:
                    ratios[k].append(event[value] / runs[j][0][2][channel])
    return [statistics.median(r) for r in ratios]


def lone_line(events, cells, window, time_of, value, channel):
    """(slope, intercept) of an event value against the truth's height on CHANNEL, over the events nearest a
    cell with no other cell within WINDOW frames: a robust start (the median of pairwise slopes over a few
    hundred of them), then least squares without the points 4 MADs off the line, so that cells the scale's
    top clips or an event matched to the wrong cell do not bend it.
    The intercept is what the detection's baseline takes off each height: near zero at low concentrations;
    at high ones the pulses lift the baseline it measures, and its threshold with it."""
    runs = groups(cells, window)
    starts = [run[0][0] for run in runs]
    points = []
    for event in events:
        frame = time_of(event)
        i = bisect.bisect_left(starts, frame)
        j = min((j for j in (i - 1, i) if 0 <= j < len(runs)), key=lambda j: abs(starts[j] - frame))
        if len(runs[j]) == 1:
            points.append((runs[j][0][2][channel], event[value]))
    h, v = np.array(points).T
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


def shares(runs, classify, flat=False):
    """Each class's share of the events the groups make, by CLASSIFY(heights)."""
    counts = {}
    for run in runs:
        key = classify(heights(run, flat))
        counts[key] = counts.get(key, 0) + 1
    return {key: n / len(runs) for key, n in counts.items()}


def quadrants(split_x, split_y):
    """Events by quadrant (0 lower left, 1 lower right, 2 upper left, 3 upper right) of linear x and y."""
    return lambda x, y: int(x > split_x) + 2 * int(y > split_y)


def hold_shares(test, engine, events, names, step, frames, cells, table, poisson):
    """The sample's events within their sampling spread (3.5 binomial sigmas over its CELLS) of the POISSON
    share of them; every class's count and share in TABLE ({class: (count, percent)}) within half a point of
    the merged truth of those cells, and its share within the cells that merged of the raw cells'. An event's
    TIME is STEP frames, the instrument plays FRAMES a second.

    ENGINE says how the engine makes and classes events: `tau` (its merge window, seconds), `threshold` (the
    event parameter it triggers on and the threshold), `axes` ((event parameter, the truth's height channel)
    of each value its `classes` takes, in the engine's linear units); and optionally `line` (values from the
    lone cells' line, slope and intercept, not their ratio: a channel that reads faint cells over their
    height), `flat` (the early plate's pulses) and `gated` (the class outside the gate, when the percents are
    of the gated events).

    The events as the detection makes them: cells whose summed forward-scatter pulses stay over the threshold
    between them merge. The threshold stands over the baseline the detection measures, which the pulses lift
    at high concentrations: the lone cells' forward scatter, less than its height by that lift, shows it."""
    spread = math.sqrt(poisson * (1 - poisson) / len(cells))
    test.assertAlmostEqual(len(events) / len(cells), poisson, delta=3.5 * spread,
                           msg="%d events of %d cells" % (len(events), len(cells)))
    flat, line, gated = (getattr(engine, name, None) for name in ("flat", "line", "gated"))

    def time_of(v):
        return v[names.index("TIME")] * step

    master, level = engine.threshold
    hm = len(cells[0][2]) - 1
    window = 2 * engine.tau * frames
    slope, lift = lone_line(events, cells, window, time_of, names.index(master), hm)
    runs = crossings(cells, hm, (level - lift) / slope, flat=flat)
    pairs = [(names.index(name), h) for name, h in engine.axes]
    if line:
        fits = [lone_line(events, cells, window, time_of, value, h) for value, h in pairs]
    else:
        fits = [(k, 0.0) for k in scales(events, runs, time_of, pairs)]

    def classify(h):
        return engine.classes(*(a * h[channel] + b for (a, b), (_, channel) in zip(fits, pairs)))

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
