"""quorla_doseresponse against scipy's curve_fit of f = B + (T - B) / (1 + (C / x)^2).

Both start from the tool's start values (smallest and largest response, geometric mean of the positive
concentrations) with ftol = xtol = gtol = 1e-14; on noisy sets they must reach the same least-squares minimum.
"""
import math
import os
import subprocess
import tempfile
import unittest

import numpy as np
from scipy.optimize import curve_fit

TOOL = os.environ.get("QUORLA_DOSERESPONSE")
DBL_MAX = 1.7976931348623157e308


def curve(x, b, t, c):
    return b + (t - b) / (1.0 + (c / x) ** 2)


def start_values(x, y):
    positive = [v for v in x if v > 0]
    c0 = 10.0 ** (sum(math.log10(v) for v in positive) / len(positive)) if positive else 1.0
    return min(y), max(y), c0


def run_tool(points):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for x, y in points:
            f.write(f"{x!r} {y!r}\n")
        path = f.name
    try:
        out = subprocess.run([TOOL, path], check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    values = {}
    for line in out.splitlines():
        name, value = line.split()
        values[name] = float(value)
    values["status"] = int(values["status"])
    return values


def noisy_set(seed, count, bottom, top, ic50):
    rng = np.random.default_rng(seed)
    x = np.logspace(math.log10(ic50) - 2.5, math.log10(ic50) + 2.5, count)
    y = curve(x, bottom, top, ic50) + rng.normal(0.0, 0.03 * abs(top - bottom), count)
    return list(zip(x.tolist(), y.tolist()))


@unittest.skipUnless(TOOL, "QUORLA_DOSERESPONSE names the tool")
class DoseResponseToolTest(unittest.TestCase):
    # (name, seed, bottom, top, IC50): falling and rising normalised curves, and a falling one off the
    # percent scale.
    SHAPES = [
        ("falling", 11, 100.0, 4.0, 2.5e-6),
        ("rising", 23, 3.0, 96.0, 4.0e-8),
        ("bottom above top", 37, 850.0, 120.0, 12.5),
    ]

    def test_noisy_sets_reach_scipys_minimum(self):
        for name, seed, bottom, top, ic50 in self.SHAPES:
            for count in (8, 24, 96):
                with self.subTest(shape=name, points=count):
                    points = noisy_set(seed + count, count, bottom, top, ic50)
                    x = np.array([p[0] for p in points])
                    y = np.array([p[1] for p in points])
                    p0 = start_values(x, y)
                    ref, _ = curve_fit(curve, x, y, p0=p0, ftol=1e-14, xtol=1e-14, gtol=1e-14)
                    ref_rss = float(np.sum((y - curve(x, *ref)) ** 2))
                    got = run_tool(points)
                    self.assertIn(got["status"], (1, 2, 3))
                    got_rss = float(np.sum((y - curve(x, got["B"], got["T"], got["IC50"])) ** 2))
                    self.assertLessEqual(abs(got_rss - ref_rss), 1e-8 * ref_rss)
                    span = float(y.max() - y.min())
                    self.assertLessEqual(abs(got["B"] - ref[0]), 1e-5 * span)
                    self.assertLessEqual(abs(got["T"] - ref[1]), 1e-5 * span)
                    self.assertLessEqual(abs(got["IC50"] - abs(ref[2])), 1e-5 * abs(ref[2]))
                    self.assertGreater(got["IC50"], 0.0)
                    self.assertAlmostEqual(got["IC20"], 2.0 * got["IC50"], delta=1e-12 * got["IC50"])
                    self.assertAlmostEqual(got["EC20"], got["IC50"] / 2.0, delta=1e-12 * got["IC50"])

    def test_flat_response_fails_on_orthogonality(self):
        got = run_tool([(1e-7 * 3 ** k, 42.0) for k in range(8)])
        self.assertEqual(got["status"], 4)
        self.assertEqual((got["B"], got["T"]), (42.0, 42.0))

    def test_fewer_than_four_points_are_refused_with_the_start_values(self):
        for points in ([(1e-6, 80.0), (1e-5, 50.0), (1e-4, 5.0)], [(2.0, 10.0), (8.0, 70.0)]):
            with self.subTest(points=len(points)):
                got = run_tool(points)
                b0, t0, c0 = start_values([p[0] for p in points], [p[1] for p in points])
                self.assertEqual(got["status"], 0)
                self.assertEqual(got["B"], b0)
                self.assertEqual(got["T"], t0)
                self.assertAlmostEqual(got["IC50"], c0, delta=1e-12 * c0)

    def test_concentrations_at_or_below_zero_start_at_one(self):
        got = run_tool([(0.0, 90.0), (-1.0, 60.0), (-2.0, 20.0)])
        self.assertEqual(got["C0"], 1.0)
        self.assertEqual(got["IC50"], 1.0)

    def test_start_values_of_four_points(self):
        got = run_tool([(1e-8, 90.0), (1e-7, 80.0), (1e-6, 30.0), (1e-5, 10.0)])
        self.assertEqual(got["B0"], 10.0)
        self.assertEqual(got["T0"], 90.0)
        self.assertAlmostEqual(got["C0"], 10.0 ** -6.5, delta=1e-12 * 10.0 ** -6.5)


if __name__ == "__main__":
    unittest.main()
