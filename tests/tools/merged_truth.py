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


def groups(cells, window):
    """The cells in runs whose neighbours lie closer than WINDOW frames: one event each."""
    runs = []
    for cell in cells:
        if runs and cell[0] - runs[-1][-1][0] < window:
            runs[-1].append(cell)
        else:
            runs.append([cell])
    return runs


def crossings(cells, channel, level, step=0.25):
    """The cells in the runs the detection makes of them: one event for each stretch over which the cells'
    summed pulses on CHANNEL (each a Gaussian of its own sigma) stand above LEVEL, holding the cells whose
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
        trace[points] += peaks[k] * np.exp(-(origin + points * step - centres[k]) ** 2 / (2 * sigmas[k] ** 2))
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


def heights(group):
    """The merged event's height on each channel: the highest of the summed pulses at the cells' centres."""
    def summed(frame, channel):
        return sum(c[2][channel] * math.exp(-(frame - c[0]) ** 2 / (2 * c[1] ** 2)) for c in group)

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
    """(slope, intercept) of an event value against the truth's height on CHANNEL, over the events of cells
    with no other cell within WINDOW frames, least squares with the points 4 MADs off the line left out.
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
    keep = np.ones(len(h), bool)
    for _ in range(3):
        slope, intercept = np.polyfit(h[keep], v[keep], 1)
        off = v - (slope * h + intercept)
        spread = np.median(np.abs(off[keep] - np.median(off[keep])))
        keep = np.abs(off) <= 4 * 1.4826 * spread + 1e-9
    return float(slope), float(intercept)


def shares(runs, classify):
    """Each class's share of the events the groups make, by CLASSIFY(heights)."""
    counts = {}
    for run in runs:
        key = classify(heights(run))
        counts[key] = counts.get(key, 0) + 1
    return {key: n / len(runs) for key, n in counts.items()}
