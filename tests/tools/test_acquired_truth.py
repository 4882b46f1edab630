#!/usr/bin/env python3
"""acquired_truth on a made-up recording: a sample's start found from its event times, the samples' cells,
a sample past the recording's end or over another's cells refused, coincident cells made one event."""

import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import acquired_truth  # noqa: E402

FRAMES = 2_000_000


def recording(seed=3, rate=50 / 20000):
    """Cells of two populations at RATE a frame (some 50 a second of 20,000 frames), their centres in order."""
    rng = random.Random(seed)
    cells, frame = [], 0.0
    while True:
        frame += rng.expovariate(rate)
        if frame >= FRAMES:
            return cells
        cells.append((frame, "Dim" if rng.random() < 0.6 else "Bright"))


class AcquiredTruth(unittest.TestCase):
    def test_the_start_is_found_from_the_event_times(self):
        # 50 cells a second of 20,000 frames, one event in fifty lost; and 1,475 a second of 40,000 frames (the
        # quantitation program's limit of 2,500 particles/uL), one in five lost to coincidence.
        for rate, lost in ((50 / 20000, 50), (1475 / 40000, 5)):
            cells = recording(rate=rate)
            for start in (0, 123_456, 1_500_000):
                # The events of 400,000 frames from START, each a frame or two off its cell.
                events = [c - start + (k % 3) for k, (c, _) in enumerate(cells)
                          if start <= c < start + 400_000 and k % lost]
                with self.subTest(rate=rate, start=start):
                    self.assertLessEqual(abs(acquired_truth.sample_start(cells, FRAMES, events) - start), 20)

    def test_a_recording_started_again_during_the_sample_gives_two_stretches(self):
        cells = recording()
        # 40,000 frames from 123,456, then the recording from its frame 0 for 300,000 more; and a sample that
        # reads on past the recording's end from its start, which is one stretch.
        before = [c - 123_456 for c, _ in cells if 123_456 <= c < 163_456]
        after = [c + 40_000 for c, _ in cells if c < 300_000]
        stretches = acquired_truth.played_stretches(cells, FRAMES, before + after, 340_000)
        self.assertEqual(len(stretches), 2)
        (first, at, span), (zero, later, rest) = stretches
        self.assertLessEqual(abs(first - 123_456), 20)
        self.assertLessEqual(abs(span - 40_000), 20)
        self.assertEqual((zero, at), (0, 0))
        self.assertEqual(later + rest, 340_000)
        wrapped = [c - (FRAMES - 50_000) if c >= FRAMES - 50_000 else c + 50_000 for c, _ in cells
                   if c >= FRAMES - 50_000 or c < 250_000]
        stretch = acquired_truth.played_stretches(cells, FRAMES, sorted(wrapped), 300_000)
        self.assertEqual(len(stretch), 1)
        self.assertLessEqual(abs(stretch[0][0] - (FRAMES - 50_000)), 20)

    def test_events_of_no_stretch_are_refused(self):
        cells = recording()
        others = [c for c, _ in recording(seed=9) if c < 400_000]
        with self.assertRaises(ValueError):
            acquired_truth.sample_start(cells, FRAMES, others)

    def test_a_sample_past_the_end_is_refused(self):
        cells = recording()
        self.assertEqual(len(acquired_truth.acquired(cells, FRAMES, 100, 1000)),
                         sum(100 <= c < 1100 for c, _ in cells))
        with self.assertRaises(ValueError):
            acquired_truth.acquired(cells, FRAMES, FRAMES - 1000, 2000)

    def test_coincident_cells_make_one_event_of_the_brightest(self):
        cells = [(100, "Dim"), (103, "Bright"), (200, "Dim"), (205, "Dim"), (400, "Bright"), (500, "Dim")]
        # Four events: the window is the narrowest that leaves four groups (6 frames).
        self.assertEqual(acquired_truth.seen(cells, 4, ("Dim", "Bright")), {"Bright": 2, "Dim": 2})
        self.assertEqual(acquired_truth.seen(cells, 6, ("Dim", "Bright")), {"Bright": 2, "Dim": 4})
        with self.assertRaises(ValueError):
            acquired_truth.seen(cells, 4, ("Dim", "Bright"), widest=3)


if __name__ == "__main__":
    unittest.main()
