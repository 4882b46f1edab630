#!/usr/bin/env python3
"""The colour triangle against barycentric blending of its three corners.

ZARVO_TRIANGLE_POINTS names the program that writes, for a hue, the triangle's corners and 1,000 points
inside it with the colour the widget computes and the colour it paints there. Each must equal, within 2 per
channel, the blend of the corners' colours weighted by the point's barycentric coordinates.
"""
import os
import subprocess
import tempfile
import unittest

import numpy as np


def blend(corners, point):
    (x1, y1, c1), (x2, y2, c2), (x3, y3, c3) = corners
    matrix = np.array([[x1, x2, x3], [y1, y2, y3], [1.0, 1.0, 1.0]])
    weights = np.linalg.solve(matrix, np.array([point[0], point[1], 1.0]))
    assert np.all(weights >= -1e-9), weights
    return weights @ np.array([c1, c2, c3], dtype=np.float64)


def read(path):
    corners, points = [], []
    with open(path) as handle:
        for line in handle:
            fields = line.split()
            values = [float(v) for v in fields[1:]]
            if fields[0] == "corner":
                corners.append((values[0], values[1], values[2:5]))
            elif fields[0] == "point":
                points.append(values)
    return corners, points


class TriangleBarycentricTest(unittest.TestCase):
    def run_program(self, hue):
        program = os.environ.get("ZARVO_TRIANGLE_POINTS")
        if not program:
            self.skipTest("ZARVO_TRIANGLE_POINTS is not set")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "points.txt")
            subprocess.run([program, str(hue), path], check=True, timeout=60)
            return read(path)

    def test_computed_and_painted_colours_blend_the_corners(self):
        for hue in (0, 90, 200, 301):
            with self.subTest(hue=hue):
                corners, points = self.run_program(hue)
                self.assertEqual(len(corners), 3)
                self.assertEqual(len(points), 1000)
                worst_computed = worst_painted = 0.0
                for x, y, *colours in points:
                    expected = blend(corners, (x, y))
                    computed = np.array(colours[0:3])
                    painted = np.array(colours[3:6])
                    worst_computed = max(worst_computed, float(np.max(np.abs(computed - expected))))
                    worst_painted = max(worst_painted, float(np.max(np.abs(painted - expected))))
                self.assertLessEqual(worst_computed, 2.0)
                self.assertLessEqual(worst_painted, 2.0)

    def test_corners_form_an_equilateral_triangle(self):
        corners, _ = self.run_program(45)
        xy = np.array([(c[0], c[1]) for c in corners])
        sides = [np.linalg.norm(xy[i] - xy[(i + 1) % 3]) for i in range(3)]
        self.assertAlmostEqual(min(sides), max(sides), places=6)


if __name__ == "__main__":
    unittest.main()
