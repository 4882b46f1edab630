"""The cells a sample acquired from a played recording, from the recording's truth (zarvo_rawgen's CSV).

A playback instrument goes on, sample after sample, where the last acquisition stopped, so a sample's cells
are those of the recording frames it read, from a frame that the test does not know. It is found here by
matching the sample's event times with the recording's cell centres (a circular cross-correlation of the two
trains in bins of 1 ms or less); the sample's cells are then those whose centre lies in the frames it read.
A sample that would run past the recording's end (and bring cells a second time) is refused.
"""

import collections
import csv
import os

import numpy as np

HEADER_BYTES = 256


def recording_frames(raw, channels):
    """The frames of a recording with its header, of this many 16-bit channels."""
    return (os.path.getsize(raw) - HEADER_BYTES) // (2 * channels)


def truth_cells(path):
    """(centre frame, population) of every cell of the truth, in order."""
    with open(path, newline="") as handle:
        return sorted((float(row["centre_frame"]), row["population"]) for row in csv.DictReader(handle))


def sample_start(cells, frames, event_frames, bin_frames=None):
    """The recording frame at which a sample began, from its events' times in frames since its start. The
    bins hold an eighth of a cell on average (4 to 20 frames): at the highest concentrations a program warns
    at, wider bins would hold so many cells that any start matches nearly as well as the right one."""
    if bin_frames is None:
        bin_frames = max(4, min(20, round(frames / max(1, len(cells)) / 8)))
    bins = frames // bin_frames + 1
    played = np.zeros(bins)
    np.add.at(played, (np.array([c for c, _ in cells]) // bin_frames).astype(int) % bins, 1)
    seen = np.zeros(bins)
    np.add.at(seen, (np.asarray(event_frames) // bin_frames).astype(int) % bins, 1)
    score = np.fft.irfft(np.fft.rfft(played) * np.conj(np.fft.rfft(seen)), bins)
    best = int(np.argmax(score))
    # A cell on a bin's edge splits the peak over two bins; anything further away is another start.
    away = np.roll(score, -best)[3:-2]
    if score[best] < 2 * away.max():
        raise ValueError("the sample's events match no stretch of the recording (%.0f against %.0f)"
                         % (score[best], away.max()))
    return best * bin_frames


def played_stretches(cells, frames, event_frames, read):
    """The stretches of the recording a sample of READ frames played, as (first recording frame, first
    sample frame, frames): one, read on past the recording's end from its start; or two when the instrument
    started its recording again at frame 0 during the sample. The legacy playback does so as its acquisition
    step begins, after the start step's seconds the sample already counts: the sample then holds the cells of
    wherever the recording stood, and from then on the recording's from its first frame (some of them a
    second time)."""
    start = sample_start(cells, frames, event_frames)
    rewound = (frames - start) % frames
    if 0 < rewound < read:
        before = [t for t in event_frames if t < rewound]
        first = sample_start(cells, frames, before) if len(before) > 20 else start
        if abs((first - start + frames // 2) % frames - frames // 2) > 20:
            return [(first, 0, rewound), (0, rewound, read - rewound)]
    return [(start, 0, read)]


def acquired(cells, frames, start, readings):
    """The cells (centre frame, population) of frames start .. start + readings, in order; a sample past the
    recording's end would count cells twice and is refused."""
    if start + readings > frames:
        raise ValueError("the sample read frames %d to %d of a recording of %d: its cells come twice"
                         % (start, start + readings, frames))
    return [(c, p) for c, p in cells if start <= c < start + readings]


def seen(cells, events, order, widest=None):
    """The events an instrument can tell apart among cells (centre frame, population) in order, by
    population: cells whose centres lie closer than the merge window make one event, read as its brightest
    cell (ORDER names the populations from the dimmest). The window is the narrowest that leaves no more
    groups than EVENTS; WIDEST (frames) bounds it."""
    gaps = [b[0] - a[0] for a, b in zip(cells, cells[1:])]
    window = next((w for w in range(0, 200) if 1 + sum(g >= w for g in gaps) <= events), None)
    if window is None or (widest is not None and window > widest):
        raise ValueError("cells merge over %s frames, more than %s" % (window, widest))
    groups, brightest = collections.Counter(), None
    for k, (_, population) in enumerate(cells):
        rank = order.index(population)
        if k and gaps[k - 1] < window:
            brightest = max(brightest, rank)
            continue
        if brightest is not None:
            groups[order[brightest]] += 1
        brightest = rank
    if brightest is not None:
        groups[order[brightest]] += 1
    return groups


def sessions_cells(truth, raw, channels, datasets, rate, time_parameter="TIME"):
    """The cells each data set of a session acquired, in order: its events' times (seconds) matched with
    the recording played at RATE frames a second, its ZRV$TOTALNUMREADINGS the frames it read. The samples'
    stretches of the recording must not overlap: no cell is counted in two samples."""
    cells = truth_cells(truth)
    frames = recording_frames(raw, channels)
    windows = []
    for dataset in datasets:
        kw = dataset["keywords"]
        names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
        times = [v[names.index(time_parameter)] * rate for v in dataset["values"]]
        windows.append((sample_start(cells, frames, times), int(kw["ZRV$TOTALNUMREADINGS"])))
    ordered = sorted(windows)
    for (a, n), (b, _) in zip(ordered, ordered[1:]):
        if a + n > b:
            raise ValueError("samples read frames %d to %d and from %d: the same cells twice" % (a, a + n, b))
    return [acquired(cells, frames, start, readings) for start, readings in windows]
