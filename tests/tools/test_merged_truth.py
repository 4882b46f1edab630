#!/usr/bin/env python3
"""merged_truth on a few made-up cells: which cells the detection's threshold makes one event, the heights
a merged event reads, the line of lone cells' events against their heights, the truth's scale from what the
instrument and the engine state, and the baseline's lift along a sample."""

import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import merged_truth  # noqa: E402


def cell(centre, height, sigma=1.1):
    return (float(centre), sigma, [float(height)])


class Crossings(unittest.TestCase):
    def test_a_pair_merges_while_its_summed_pulse_stays_over_the_level(self):
        # A Gaussian of height h stays over level L for sigma * sqrt(2 ln(h / L)) each side: 3.3 frames for
        # 10,000 over 100, 1.9 for 400. Two bright cells 5 frames apart are one event, two dim ones two.
        for (first, second, gap), events in [((10000, 10000, 5), 1), ((400, 400, 5), 2), ((10000, 400, 4), 1),
                                             ((10000, 10000, 9), 2), ((50, 10000, 20), 1)]:
            with self.subTest(first=first, second=second, gap=gap):
                runs = merged_truth.crossings([cell(100, first), cell(100 + gap, second)], 0, 100)
                self.assertEqual(len(runs), events)
                # A cell that never reaches the level makes no event of its own.
                self.assertEqual(sum(len(r) for r in runs), 2 if min(first, second) > 100 or gap < 5 else 1)

    def test_the_early_plates_flat_topped_pulses_fall_off_sooner(self):
        # exp(-q^2) of q = d^2 / (2 sigma^2): 10,000 over 100 for 2.07 sigmas each side, a Gaussian for 3.03.
        # Two such cells 9 frames apart (sigma 2) are one Gaussian event and two flat-topped ones.
        pair = [cell(100, 10000, 2.0), cell(109, 10000, 2.0)]
        self.assertEqual(len(merged_truth.crossings(pair, 0, 100)), 1)
        self.assertEqual(len(merged_truth.crossings(pair, 0, 100, flat=True)), 2)
        self.assertAlmostEqual(merged_truth.heights(pair[:1], flat=True)[0], 10000)

    def test_a_merged_event_reads_the_highest_point_of_the_summed_pulses(self):
        runs = merged_truth.crossings([cell(100, 1000), cell(101, 1000), cell(200, 700)], 0, 100)
        self.assertEqual([len(r) for r in runs], [2, 1])
        self.assertAlmostEqual(merged_truth.heights(runs[0])[0], 1000 * (1 + 2.718281828 ** (-1 / (2 * 1.21))), 3)
        self.assertEqual(merged_truth.heights(runs[1]), [700.0])


class LoneLine(unittest.TestCase):
    def test_the_line_of_lone_cells_shows_the_baseline_taken_off(self):
        rng = random.Random(4)
        cells = [cell(100 * k + (3 if k % 10 == 0 else 0), rng.uniform(500, 5000)) for k in range(400)]
        # Each tenth cell has a neighbour 3 frames before it: those two are no lone cells.
        cells += [cell(100 * k, 20000) for k in range(0, 400, 10)]
        cells.sort()
        events = [(0.325 * c[2][0] - 90 + rng.gauss(0, 5), c[0]) for c in cells]
        # One event in a hundred read wrong (a ringing, a cell beside it) is left out.
        for k in range(0, len(events), 100):
            events[k] = (events[k][0] + 3000, events[k][1])
        slope, intercept = merged_truth.lone_line(events, cells, 10, lambda e: e[1], 0, 0)
        self.assertAlmostEqual(slope, 0.325, delta=0.002)
        self.assertAlmostEqual(intercept, -90, delta=5)


class TruthScale(unittest.TestCase):
    LOG = ("recording played from frame 0\n"
           "detector factors at the start: NIR=0.9451079 GRN=0.9451079 RED=3.3944008 YEL=3.3944008 SSC=1 FSC=1\n"
           "recording played to frame 9000\n"
           "detector factors at the stop: NIR=0.9451079 GRN=0.9451079 RED=3.3944008 YEL=3.3944008 SSC=1 FSC=1\n")

    def test_the_instruments_factors_come_from_its_last_acquisition_and_hold_through_it(self):
        self.assertEqual(merged_truth.detector_factors(self.LOG), [0.9451079, 0.9451079, 3.3944008, 3.3944008, 1, 1])
        # An earlier acquisition at other gains does not count; a gain changed during the sample does.
        earlier = self.LOG.replace("3.3944008", "1.5")
        self.assertEqual(merged_truth.detector_factors(earlier + self.LOG)[2], 3.3944008)
        with self.assertRaises(AssertionError):
            merged_truth.detector_factors(self.LOG.rsplit("RED=3.3944008", 1)[0] + "RED=1.5 YEL=3.3944008 SSC=1 "
                                          "FSC=1\n")
        # A playback states none: its recording plays as it is.
        self.assertIsNone(merged_truth.detector_factors("recording played from frame 0\n"))

    def test_a_values_slope_is_the_converters_scale_times_fine_gain_times_the_detectors_factor(self):
        factors = merged_truth.detector_factors(self.LOG)
        keywords = {"$P1R": "10000", "$P2R": "4096", "ZRV$CHANNEL3FINEGAIN": "110"}
        cases = [  # (parameter, channel, bits, slope)
            (0, 5, 16, 9998 / 30567),
            (0, 3, 16, 9998 / 30567 * 3.3944008 * 1.1),
            (1, 1, 16, 0.125 * 0.9451079),
            (1, 1, 12, 0.9451079),
        ]
        for value, channel, bits, slope in cases:
            with self.subTest(value=value, channel=channel, bits=bits):
                got = merged_truth.value_slopes(keywords, [], [(value, channel)], factors, bits)
                self.assertAlmostEqual(got[0], slope, places=9)
        self.assertEqual(merged_truth.value_slopes({"$P1R": "4096"}, [], [(0, 2)], None, 12), [1.0])

    def test_the_lift_follows_the_baseline_along_the_sample(self):
        # Lone cells read 0.325 a count of height less a baseline of 20 in the first half, 120 in the second.
        rng = random.Random(7)
        cells = [cell(50 * k, rng.uniform(500, 5000)) for k in range(1000)]
        events = [(0.325 * c[2][0] - (20 if c[0] < 25000 else 120) + rng.gauss(0, 3), c[0]) for c in cells]
        lift = merged_truth.Lift(events, cells, 10, lambda e: e[1], 0, 0, 0.325)
        self.assertAlmostEqual(lift(5000), -20, delta=2)
        self.assertAlmostEqual(lift(45000), -120, delta=2)
        self.assertAlmostEqual(lift(49999 * 2), -120, delta=2)


if __name__ == "__main__":
    unittest.main()
