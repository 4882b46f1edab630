"""The generated cells of a sample as the instrument's event detection sees them: cells whose centres lie closer
than the merge window make one event, and that event reads, on each channel, the highest point of the cells'
summed pulses (each cell a Gaussian of its own sigma). A result that classes its events by their heights then
classes each group as its merged event would be, so the counts it reports can be held against the truth at
any concentration, coincidences included.

Standard library only.
"""

import bisect
import csv
import math
import statistics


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


def shares(runs, classify):
    """Each class's share of the events the groups make, by CLASSIFY(heights)."""
    counts = {}
    for run in runs:
        key = classify(heights(run))
        counts[key] = counts.get(key, 0) + 1
    return {key: n / len(runs) for key, n in counts.items()}
