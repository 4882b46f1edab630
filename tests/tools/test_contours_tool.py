"""quorla_contours against an independent computation of the same contours.

The events are binned into 128 x 128 cells over the plot's range (truncation toward zero, then the cells at
the edges for anything beyond; values that are not numbers dropped), smoothed by a direct separable
convolution with the Gaussian exp(-d^2 / (2 sigma^2)) for |d| <= 64 cells (no Fourier transform; scaled as
the unnormalised inverse transform of 256 x 256 points leaves it: 65536 / (sigma sqrt(2 pi))), or kept raw
below sigma 0.1. The levels are M/2, M/4, ... for the level count, and the level crossings are found on the
cell edges. The tool's levels and segments must agree within 1e-6 relative: segments one for one outside
saddle cells, the crossing points of each saddle cell as a set.
"""
import json
import math
import os
import subprocess
import tempfile
import unittest

import numpy as np

TOOL = os.environ.get("QUORLA_CONTOURS")
LAST = 127
REL = 1e-6


def run_tool(args, events=None):
    with tempfile.TemporaryDirectory() as folder:
        command = [TOOL] + args
        if events is not None:
            path = os.path.join(folder, "events.txt")
            with open(path, "w") as f:
                for x, y in events:
                    f.write(f"{float(x)!r} {float(y)!r}\n")
            command += ["--events", path]
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def read_events(path):
    return np.loadtxt(path, dtype=np.float64).reshape(-1, 2).astype(np.float32)


def bin_events(xy, r):
    x = xy[:, 0].astype(np.float64)
    y = xy[:, 1].astype(np.float64)
    column = (x - r["left"]) * (LAST / (r["right"] - r["left"]))
    row = (y - r["bottom"]) * (LAST / (r["top"] - r["bottom"]))
    keep = ~(np.isnan(column) | np.isnan(row))
    column = np.clip(np.trunc(column[keep]), 0, LAST).astype(int)
    row = np.clip(np.trunc(row[keep]), 0, LAST).astype(int)
    grid = np.zeros((LAST + 1, LAST + 1))
    np.add.at(grid, (column, row), 1.0)
    return grid


def convolve_lines(grid, kernel):
    # out[k] = sum over m of grid[m] kernel[k - m + 64], zero beyond the grid
    out = np.empty_like(grid)
    for i in range(grid.shape[0]):
        out[i] = np.convolve(grid[i], kernel)[64:64 + grid.shape[1]]
    return out


def smooth(grid, sigma):
    if not sigma >= 0.1:
        return grid.copy()
    d = np.arange(-64, 65, dtype=np.float64)
    kernel = np.exp(-d * d / (2.0 * sigma * sigma))
    along_y = convolve_lines(grid, kernel)
    both = convolve_lines(along_y.T.copy(), kernel).T
    return both * (256.0 * 256.0) / (sigma * math.sqrt(2.0 * math.pi))


def levels_of(maximum, count):
    level = (maximum if maximum > 0 else 1.0) * 0.5
    levels = []
    for _ in range(count):
        levels.append(level)
        level *= 0.5
        if level < 1e-100:
            break
    return levels


def crossings(values, level, r):
    """Per cell (i, j): the crossing points on its edges AB, BC, CD, DA in data coordinates."""
    cw = (r["right"] - r["left"]) / LAST
    ch = (r["top"] - r["bottom"]) / LAST
    cells = {}
    above = values >= level
    for i in range(LAST):
        for j in range(LAST):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            flags = [above[c] for c in corners]
            if all(flags) or not any(flags):
                continue
            points = []
            for e in range(4):
                p, q = corners[e], corners[(e + 1) % 4]
                if flags[e] == flags[(e + 1) % 4]:
                    continue
                vp, vq = values[p], values[q]
                t = 0.5 if abs(vq - vp) < 1e-200 else (level - vp) / (vq - vp)
                x = p[0] + t * (q[0] - p[0])
                y = p[1] + t * (q[1] - p[1])
                points.append((r["left"] + x * cw, r["bottom"] + y * ch))
            cells[(i, j)] = points
    return cells


class Matcher:
    """The tool's segments, found by their midpoints within the tolerance."""

    def __init__(self, segments, tol_x, tol_y):
        self.tol = (tol_x, tol_y)
        self.step = (max(tol_x, 1e-300) * 100, max(tol_y, 1e-300) * 100)
        self.buckets = {}
        self.used = [False] * len(segments)
        self.segments = segments
        for n, s in enumerate(segments):
            self.buckets.setdefault(self.key(((s[0] + s[2]) / 2, (s[1] + s[3]) / 2)), []).append(n)

    def key(self, point):
        return (math.floor(point[0] / self.step[0]), math.floor(point[1] / self.step[1]))

    def close(self, a, b):
        return abs(a[0] - b[0]) <= self.tol[0] and abs(a[1] - b[1]) <= self.tol[1]

    def take(self, p, q):
        kx, ky = self.key(((p[0] + q[0]) / 2, (p[1] + q[1]) / 2))
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for n in self.buckets.get((kx + dx, ky + dy), []):
                    if self.used[n]:
                        continue
                    s = self.segments[n]
                    a, b = (s[0], s[1]), (s[2], s[3])
                    if (self.close(a, p) and self.close(b, q)) or (self.close(a, q) and self.close(b, p)):
                        self.used[n] = True
                        return True
        return False

    def left_over(self):
        return [self.segments[n] for n, used in enumerate(self.used) if not used]


@unittest.skipUnless(TOOL, "QUORLA_CONTOURS names the tool")
class ContoursToolTest(unittest.TestCase):
    def check(self, result, xy, sigma, count):
        r = result["range"]
        self.assertEqual(result["sigma"], sigma)
        self.assertEqual(result["numLevels"], count)
        values = smooth(bin_events(xy, r), sigma)
        maximum = values.max()
        self.assertLessEqual(abs(result["maximum"] - maximum), REL * maximum)
        expected_levels = levels_of(maximum, count)
        self.assertEqual(len(result["levels"]), len(expected_levels))
        tol_x = REL * (r["right"] - r["left"])
        tol_y = REL * (r["top"] - r["bottom"])
        cw = (r["right"] - r["left"]) / LAST
        ch = (r["top"] - r["bottom"]) / LAST
        for shown, level in zip(result["levels"], expected_levels):
            self.assertLessEqual(abs(shown["level"] - level), REL * level)
            matcher = Matcher(shown["segments"], tol_x, tol_y)
            saddles = {}
            for cell, points in crossings(values, level, r).items():
                if len(points) == 4:
                    saddles[cell] = points
                    continue
                self.assertEqual(len(points), 2, cell)
                self.assertTrue(matcher.take(*points), f"level {level}: no segment {points} in cell {cell}")
            # Each saddle cell: two segments joining its four crossing points.
            rest = {}
            for s in matcher.left_over():
                cell = (int(((s[0] + s[2]) / 2 - r["left"]) // cw), int(((s[1] + s[3]) / 2 - r["bottom"]) // ch))
                rest.setdefault(cell, []).append(s)
            self.assertEqual(sorted(rest), sorted(saddles), f"level {level}: segments outside the cells crossed")
            for cell, points in saddles.items():
                ends = sorted(p for s in rest[cell] for p in ((s[0], s[1]), (s[2], s[3])))
                self.assertEqual(len(ends), 4, cell)
                for a, b in zip(ends, sorted(points)):
                    self.assertLessEqual(abs(a[0] - b[0]), tol_x, cell)
                    self.assertLessEqual(abs(a[1] - b[1]), tol_y, cell)
        return expected_levels

    def clouds(self, seed, count):
        rng = np.random.default_rng(seed)
        a = rng.normal((300.0, 350.0), (60.0, 45.0), size=(count * 2 // 3, 2))
        b = rng.normal((700.0, 650.0), (90.0, 110.0), size=(count - len(a), 2))
        odd = np.array([[-25.0, 500.0], [500.0, -3.0], [5000.0, 700.0], [np.inf, 10.0], [np.nan, 20.0],
                        [1024.0, 1024.0], [0.0, 0.0]])
        return np.vstack([a, b, odd]).astype(np.float32)

    def test_smoothed_contours_match_the_direct_convolution(self):
        xy = self.clouds(20261218, 20000)
        result = run_tool([], xy)
        self.assertEqual(result["events"], len(xy))
        self.assertEqual(result["range"], {"left": 0, "right": 1024, "bottom": 0, "top": 1024})
        levels = self.check(result, xy, 1.5, 10)
        # 10 levels: M/2 down to M/1024
        self.assertAlmostEqual(levels[-1] * 1024 / result["maximum"], 1.0, delta=REL)
        self.assertGreater(sum(len(level["segments"]) for level in result["levels"]), 500)

    def test_below_a_tenth_the_raw_counts_are_drawn(self):
        xy = self.clouds(7, 5000)
        for sigma in (0.0, 0.05, 0.09):
            result = run_tool(["--sigma", str(sigma), "--levels", "5"], xy)
            self.check(result, xy, sigma, 5)
            counts = bin_events(xy, result["range"])
            self.assertEqual(result["maximum"], counts.max())
            self.assertEqual([level["level"] for level in result["levels"]],
                             [counts.max() / 2 ** k for k in range(1, 6)])

    def test_document_values_are_used_within_the_slider_ranges(self):
        xy = self.clouds(3, 3000)
        cases = [("9", "50", 5.0, 20), ("nan", "nan", 1.5, 10), ("-2", "3", 0.0, 5), ("0.1", "12.7", 0.1, 12)]
        for sigma, levels, used_sigma, used_levels in cases:
            with self.subTest(sigma=sigma, levels=levels):
                result = run_tool(["--sigma", sigma, "--levels", levels], xy)
                self.check(result, xy, used_sigma, used_levels)

    def test_generated_events_on_another_range(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "generated.txt")
            result = run_tool(["--generate", "200000", "11", "--range", "4096", "--write-events", path,
                               "--sigma", "2.5"])
            xy = read_events(path)
        self.assertEqual(result["events"], 200000)
        self.assertEqual(len(xy), 200000)
        self.assertEqual(result["range"]["right"], 4096)
        self.check(result, xy, 2.5, 10)

    def test_usage(self):
        for args in ([], ["--generate", "10"], ["--events"], ["--generate", "5", "1", "--events", "x"],
                     ["--range", "0", "--generate", "5", "1"], ["--sigma", "wide", "--generate", "5", "1"]):
            with self.subTest(args=args):
                self.assertEqual(subprocess.run([TOOL] + args, capture_output=True).returncode, 2)
        self.assertEqual(subprocess.run([TOOL, "--events", "/nonexistent/events.txt"],
                                        capture_output=True).returncode, 1)


if __name__ == "__main__":
    unittest.main()
