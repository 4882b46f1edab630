#!/usr/bin/python3
"""The Zarvo25 event detection, written from its rules alone, for checking the library's:

    legacy25_detect_ref.py RECORDING --form 2004|2003 [--threshold 50] [--block 12500] [--bits 12]
                           [--master 3] [--out EVENTS.csv]

RECORDING is headerless: frames of four 16-bit little-endian samples (channels 0-3). The baselines come from
the first buffer (previous baselines 0), then every buffer of --block readings goes through the detection.
The CSV has the columns of zarvo_detect_legacy's (the ten legacy parameters; regions and gates 0).
"""
import argparse
import math
import struct
import sys

CHANNELS = 4
MAXIMUM_LENGTH = 5000  # readings
ROUGH_OFFSET = 20
SPAN_MARGIN = 6
COLUMNS = ["FSCMax", "FSCWidth", "PM1Max", "PM1Width", "PM2Max", "PM2Width", "TimeMax", "FSCLogMax", "PM1LogMax",
           "PM2LogMax"]


def trunc_div(a, b):
    """C's integer division (towards zero)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Dither:
    """state := state x 214013 + 2531011 mod 2^32, the value bits 16-30; from 1."""

    def __init__(self):
        self.state = 1

    def next(self):
        self.state = (self.state * 214013 + 2531011) % (1 << 32)
        return (self.state >> 16) & 0x7FFF


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def dithered_log(height, dither):
    v = float(height)
    if height < 10:
        v += (dither.next() % 100) / 100.0
    elif height < 100:
        v += (dither.next() % 10) / 10.0
    return f32(math.log10(v))


def spans(x, level):
    """Stretches above level, each opened 6 readings early (not before the start or the last span's end + 1)
    and closed 6 readings after the first reading at or below it, unless the reading there is at or above it."""
    n = len(x)
    found = []
    previous_end = -1
    i = 0
    while i < n:
        if x[i] <= level:
            i += 1
            continue
        start = max(i - SPAN_MARGIN, 0, previous_end + 1)
        j = i
        while True:
            while j < n and x[j] > level:
                j += 1
            if j >= n:
                end = n - 1
                break
            end = min(n - 1, j + SPAN_MARGIN)
            if end > j and x[end] >= level:
                j = end
                continue
            break
        found.append((start, end))
        previous_end = end
        i = end + 1
    return found


def find_baselines(frames, previous, bits16):
    n = len(frames)
    offset = ROUGH_OFFSET * 8 if bits16 else ROUGH_OFFSET
    result = []
    for c in range(CHANNELS):
        x = [f[c] for f in frames]
        rough = (trunc_div(previous[c] + sum(x), n) if n else 0) + offset
        out = [True] * n
        for start, end in spans(x, rough):
            for k in range(start, end + 1):
                out[k] = False
        kept = [v for v, o in zip(x, out) if o]
        result.append(trunc_div(sum(kept), len(kept)) if kept else 0)
    return result


class Detection:
    def __init__(self, form, threshold, bits, baselines, master):
        self.form = form
        self.bits16 = form == "2004" and bits == 16
        self.threshold = threshold  # as answered; the level compares the stored value
        self.stored = threshold * 8 if self.bits16 else threshold
        self.baselines = baselines
        self.master = master
        self.carry = []  # frames
        self.skip = False
        self.readings = 0
        self.dither = Dither()
        self.events = []

    def detect(self, frames):
        if self.readings == 0:
            self.carry = []
        work = self.carry + list(frames)
        self.carry = []
        level = self.stored + self.baselines[self.master]
        m = self.master
        if self.skip and work and work[0][m] <= level:
            self.skip = False
        in_pulse = False
        start = 0
        for r, frame in enumerate(work):
            if frame[m] > level:
                if not in_pulse:
                    in_pulse = True
                    start = r - 1 if r > 0 and work[r - 1][m] == level else r
                continue
            if not in_pulse:
                continue
            in_pulse = False
            if self.skip:
                self.skip = False
                continue
            # the readings start..r, less the closing reading's last value
            values = [v for f in work[start:r + 1] for v in f][:-1]
            if 3 * CHANNELS <= len(values) < MAXIMUM_LENGTH * CHANNELS:
                self.make_event(values, self.readings + start)
        if in_pulse:
            if (len(work) - start) * CHANNELS < MAXIMUM_LENGTH * CHANNELS:
                self.carry = work[start:]
            else:
                self.skip = True
        self.readings += len(work) - len(self.carry)

    def make_event(self, values, first_reading):
        if self.form == "2004":
            self.event_2004(values, first_reading)
        else:
            self.event_2003(values, first_reading)

    def event_2004(self, values, first_reading):
        peak = [0] * CHANNELS
        master_reading = 0
        for k, v in enumerate(values):
            c = k % CHANNELS
            d = v - self.baselines[c]
            if d > peak[c]:
                peak[c] = d
                if c == self.master:
                    master_reading = k // CHANNELS
        logs = []
        for c in range(CHANNELS):
            if peak[c] < 1:
                logs.append(0.0)
            elif self.bits16:
                logs.append(f32(math.log10(peak[c] // 8 + 1)))
            else:
                logs.append(dithered_log(peak[c], self.dither))
        width = len(values) // CHANNELS
        time = first_reading + master_reading + 1
        self.events.append(self.row(peak, logs, width, time))

    def event_2003(self, values, first_reading):
        maximum = [-(1 << 31)] * CHANNELS
        time = 0
        for k, v in enumerate(values):
            c = k % CHANNELS
            d = v - self.baselines[c]
            if d > maximum[c]:
                maximum[c] = d if d > 0 else 1
                if c == self.master:
                    time = k // CHANNELS + first_reading + 1
        logs = [dithered_log(maximum[c], self.dither) for c in range(CHANNELS)]
        width = len(values) // CHANNELS
        self.events.append(self.row(maximum, logs, width, time))

    @staticmethod
    def row(heights, logs, width, time):
        # channels: 0 SS, 1 FL2 (PM2), 2 FL1 (PM1), 3 FS
        return [heights[3], width, heights[2], width, heights[1], width, time, logs[3], logs[2], logs[1]]


def read_frames(path):
    with open(path, "rb") as f:
        data = f.read()
    count = len(data) // (2 * CHANNELS)
    flat = struct.unpack("<%dh" % (count * CHANNELS), data[:count * CHANNELS * 2])
    return [flat[i * CHANNELS:(i + 1) * CHANNELS] for i in range(count)]


def detect(path, form, threshold=50, block=12500, bits=12, master=3):
    frames = read_frames(path)
    bits16 = form == "2004" and bits == 16
    baselines = find_baselines(frames[:min(len(frames), block)], [0] * CHANNELS, bits16)
    detection = Detection(form, threshold, bits, baselines, master)
    for first in range(0, len(frames), block):
        detection.detect(frames[first:first + block])
    return baselines, detection.events


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("recording")
    parser.add_argument("--form", choices=("2004", "2003"), required=True)
    parser.add_argument("--threshold", type=int, default=50)
    parser.add_argument("--block", type=int, default=12500)
    parser.add_argument("--bits", type=int, choices=(12, 16), default=12)
    parser.add_argument("--master", type=int, default=3)
    parser.add_argument("--out")
    args = parser.parse_args(argv)
    baselines, events = detect(args.recording, args.form, args.threshold, args.block, args.bits, args.master)
    print("baselines: %s" % " ".join(str(b) for b in baselines))
    print("events: %d" % len(events))
    if args.out:
        with open(args.out, "w", encoding="ascii") as out:
            out.write("index," + ",".join(COLUMNS) + ",regions,gates\n")
            for i, e in enumerate(events):
                out.write("%d,%s,0,0\n" % (i, ",".join("%.9g" % v for v in e)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
