#!/usr/bin/python3
"""Independent event detection of the early plate builds, for checking the library's.

Reads a headerless recording (little-endian signed 16-bit samples, channel-interleaved frames) and treats
it as one buffer of a new acquisition: four zero samples of filter history before it and zeros after it.
Writes one CSV row per event: time, width, peak position, and per channel the linear height and the
bounds of its logarithm (the logarithm of a small height is dithered upwards by a random hundredth or
tenth, so only its range is known).
"""
import argparse
import csv
import math
import sys

import numpy as np

HALF_10 = [0, 13, 29, 49, 78, 116, 166, 231, 313, 412, 531, 671, 831, 1012, 1213, 1432, 1668, 1919, 2181,
           2451, 2725, 2999, 3270, 3531, 3780, 4012, 4222, 4407, 4563, 4688, 4779, 4834, 4853]
HALF_15 = [-106, -112, -120, -132, -145, -157, -163, -161, -146, -112, -54, 32, 151, 306, 501, 737, 1014,
           1331, 1686, 2073, 2488, 2921, 3365, 3811, 4248, 4665, 5052, 5400, 5698, 5939, 6116, 6224, 6260]


def coefficients(cutoff):
    half = HALF_15 if cutoff == 15 else HALF_10
    return [half[k if k <= 32 else 64 - k] for k in range(65)]


def upsample(x, h):
    """Output i = sum of x[j] * h[32 + 8j - i] over the j with 32 + 8j - i in 0..64; x outside is 0."""
    n = len(x)
    padded = np.concatenate([np.zeros(4, np.int64), x.astype(np.int64), np.zeros(4, np.int64)])
    out = np.zeros(8 * n, np.int64)
    for q in range(8):
        acc = np.zeros(n, np.int64)
        for d in range(-4, 5):
            k = 32 + 8 * d - q
            if 0 <= k <= 64:
                acc += padded[4 + d:4 + d + n] * h[k]
        out[q::8] = acc
    return out


def upsampled_at(x, h, position):
    """The up-sampled value of x at one up-sampled position."""
    n = position // 8
    total = 0
    for j in range(n - 4, n + 5):
        k = 32 + 8 * j - position
        if 0 <= k <= 64 and 0 <= j < len(x):
            total += int(x[j]) * h[k]
    return total


def runs_above(trace, level):
    """Maximal runs [start, end) of trace above level that end inside the trace."""
    above = np.concatenate([[False], trace > level, [False]])
    edges = np.flatnonzero(above[1:] != above[:-1])
    starts, ends = edges[0::2], edges[1::2]
    keep = ends < len(trace)  # a pulse still running at the end is no event yet
    return list(zip(starts[keep].tolist(), ends[keep].tolist()))


def stored_threshold(value, bits):
    if value == 65535:
        return 0
    if bits == 16:
        return 32767 if value >= 4096 else value * 8
    return value


def detect(frames, args):
    channels = args.channels
    master = args.master
    bits = args.bits
    k = 8 if args.upsample else 1
    scale = 16384 if args.upsample else 1
    floor_value = (8 if bits == 16 else 1) * scale
    ceiling = (32760 if bits == 16 else 4095) * scale
    h = coefficients(args.upsample) if args.upsample else None
    traces = [frames[:, c].astype(np.int64) for c in range(channels)]
    trigger = (args.baselines[master] + stored_threshold(args.threshold, bits)) * scale
    scan = upsample(traces[master], h) if args.upsample else traces[master]
    matrix = np.array(args.matrix, dtype=np.float32).reshape(channels, channels)

    events = []
    for start, end in runs_above(scan, trigger):
        width = end - start
        if width < args.min * k or width > args.max_width * k:
            continue
        peak = start + int(np.argmax(scan[start:end]))
        heights = []
        for c in range(channels):
            if c == master:
                value = int(scan[peak])
            elif args.upsample:
                value = upsampled_at(traces[c], h, peak)
            else:
                value = int(traces[c][start:end].max())
            heights.append(value - args.baselines[c] * scale)
        heights = [max(v, floor_value) for v in heights]
        for c in range(channels):
            if args.gains[c] != 100:
                heights[c] = min(max(int(heights[c] * args.gains[c] * 0.01), floor_value), ceiling)
        previous = list(heights)
        heights = [max(sum(int(previous[j] * float(matrix[i][j])) for j in range(channels)), floor_value)
                   for i in range(channels)]
        row = {"time": peak // k, "width": width / k, "peak": peak}
        for c in range(channels):
            v = heights[c] / scale
            row["lin%d" % c] = v
            low = high = v
            if bits == 16:
                low = high = v * 0.125
                if args.upsample:
                    low = high = min(low, 4095.0)
            elif v < 10:
                high = v + 0.99
            elif v < 100:
                high = v + 0.9
            row["loglo%d" % c] = max(0.0, math.log10(low)) if low > 0 else 0.0
            row["loghi%d" % c] = max(0.0, math.log10(high)) if high > 0 else 0.0
        events.append(row)
    return events


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("raw")
    parser.add_argument("--out", required=True)
    parser.add_argument("--channels", type=int, default=4)
    parser.add_argument("--master", type=int, default=3)
    parser.add_argument("--threshold", type=int, default=0, help="as given to SetMasterThreshold")
    parser.add_argument("--baselines", default="0,0,0,0")
    parser.add_argument("--upsample", type=int, choices=[0, 10, 15], default=0, help="cut-off, 0: off")
    parser.add_argument("--min", type=int, default=3)
    parser.add_argument("--max-width", type=int, default=5000)
    parser.add_argument("--bits", type=int, choices=[12, 16], default=12)
    parser.add_argument("--gains", default="")
    parser.add_argument("--matrix", default="", help="row by row, channels x channels")
    args = parser.parse_args()
    args.baselines = [int(v) for v in args.baselines.split(",")]
    args.gains = [int(v) for v in args.gains.split(",")] if args.gains else [100] * args.channels
    identity = [1.0 if i == j else 0.0 for i in range(args.channels) for j in range(args.channels)]
    args.matrix = [float(v) for v in args.matrix.split(",")] if args.matrix else identity
    if len(args.baselines) != args.channels or len(args.gains) != args.channels or \
            len(args.matrix) != args.channels * args.channels:
        sys.exit("early_detect_ref: one baseline and gain per channel, channels x channels matrix elements")

    data = np.fromfile(args.raw, dtype="<i2")
    if len(data) % args.channels:
        sys.exit("early_detect_ref: the recording holds no whole number of frames")
    events = detect(data.reshape(-1, args.channels), args)
    fields = ["time", "width", "peak"] + ["%s%d" % (name, c) for name in ("lin", "loglo", "loghi")
                                          for c in range(args.channels)]
    with open(args.out, "w", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=fields)
        writer.writeheader()
        for row in events:
            writer.writerow({key: (repr(value) if isinstance(value, float) else value)
                             for key, value in row.items()})
    print(len(events))


if __name__ == "__main__":
    main()
