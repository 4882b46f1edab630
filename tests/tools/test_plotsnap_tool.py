"""Plots rendered by quorla_plotsnap, checked against geometry recomputed here from first principles: the
layout of the plot area and label bands, the data-to-pixel mapping, the axis taken from the parameter, the
major tick step, tick positions snapped to pixel centres, and which tick labels are skipped for crowding.

Text widths and line heights are measured by the program (they depend on the fonts installed) and taken as
inputs; everything derived from them is recomputed.
"""

import json
import math
import os
import struct
import subprocess
import tempfile
import unittest

TOOL = os.environ.get("QUORLA_PLOTSNAP")
OUT = os.environ.get("QUORLA_PLOTSNAP_OUT")
EPS = 1e-6


def tick_step(a):
    """Major step of a linear axis ending at a: 1, 2 or 5 tenths of its decade, or a whole part of it."""
    if a <= 0:
        return a
    c = int(math.log10(a))
    p = 10.0 ** c
    h = int(a / p)
    if h < 1:
        return a
    divisions = {1: 10, 2: 10, 5: 10, 3: 6, 6: 6, 4: 8, 8: 8, 7: 7, 9: 9}.get(h, 10)
    return p * h / divisions


def snap(q):
    return math.trunc(q) + 0.5


def expected_layout(plot):
    w, h = plot["width"], plot["height"]
    gf, pf = plot["graphFrameWidth"], plot["plotAreaFrameWidth"]
    L = plot["labelFont"]["lineHeight"]
    B = plot["scaleFont"]["lineHeight"] + plot["majorTickLength"]
    ix, iy = plot["axisLabelInsets"]
    right = w - plot["toolWidth"]
    left = gf + (iy + L) + B + pf
    top = gf + L + pf
    plot_rect = (left, top, (right - gf - pf - L) - left, (h - gf - (ix + L) - B - pf) - top)
    x_label = (plot_rect[0], h - gf - (ix + L), plot_rect[2], ix + L)
    y_label = (gf, plot_rect[1], iy + L, plot_rect[3])
    return plot_rect, x_label, y_label


def expected_axis(info, vertical):
    """The axis a parameter gives: decades for a logarithmic one, its range and tick interval otherwise."""
    if info["decades"] > 0:
        return {"mode": "log", "min": 0.0, "max": info["decades"]}
    r = info["range"]
    interval = 2500 if r >= 9999 else 1024 if r >= 4095 else (200 if vertical else 20)
    return {"mode": "linear", "min": 0.0, "max": r, "anchor": 0.0, "numMinorTicks": 5.0,
            "majorTickInterval": interval}


def expected_label(info):
    # The description when the file gives one, else the parameter's name; time is shown in seconds.
    text = info["description"] or info["name"]
    if info["name"].lower() == "time":
        text += " (sec.)"
    return text


def expected_ticks(axis, plot_rect, dot, vertical, minor_length, labels_measured):
    lo, hi = axis["min"], axis["max"]
    log = axis["mode"] == "log"
    step = 1.0 if log else tick_step(hi)
    left, top, width, height = plot_rect
    extent = height if vertical else width
    s = (extent - dot) / (hi - lo)
    bottom, right = top + height, left + width

    def screen(v):
        return bottom - dot / 2 - s * (v - lo) if vertical else left + dot / 2 + s * (v - lo)

    def inside(q):
        return top <= q <= bottom if vertical else left <= q <= right

    anchor = axis["anchor"]
    t0 = anchor - step if anchor > lo else anchor
    ticks, labels = [], []
    widths = {round(l["value"], 9): l["textWidth"] for l in labels_measured}
    previous = screen(t0 - step)
    i = 0
    while True:
        t = t0 + i * step
        i += 1
        if t > hi:
            break
        q = screen(t)
        if inside(q):
            q = snap(q)
            ticks.append((t, q, True))
            if log:
                labels.append((t, "10", str(int(t)), True))
            else:
                text = "%.0f" % t
                text = "0" if text == "-0" else text
                w = widths[round(t, 9)]
                if vertical:
                    drawn = q + w / 2 <= previous - 5
                    if drawn:
                        previous = q - w / 2
                else:
                    drawn = q - w / 2 >= previous + 5
                    if drawn:
                        previous = q - w / 2 + w
                labels.append((t, text, "", drawn))
        if minor_length > 0 and axis["numMinorTicks"] > 0:
            if log:
                minors = [t + math.log10(k) for k in range(2, 10)]
            else:
                n = axis["numMinorTicks"]
                minors = []
                k = 1
                while t + k * step / n < t + step:
                    minors.append(t + k * step / n)
                    k += 1
            for v in minors:
                m = snap(screen(v))
                if inside(m):
                    ticks.append((v, m, False))
    return step, ticks, labels


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


@unittest.skipUnless(TOOL, "QUORLA_PLOTSNAP names the program")
class PlotSnapTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = OUT or tempfile.mkdtemp()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([TOOL, cls.folder], capture_output=True, text=True, env=env, timeout=600)
        if done.returncode != 0:
            raise AssertionError("quorla_plotsnap failed: " + done.stderr)
        with open(os.path.join(cls.folder, "plots.json")) as f:
            cls.plots = json.load(f)["plots"]

    def assertClose(self, a, b, what):
        self.assertEqual(len(a), len(b), what)
        for x, y in zip(a, b):
            self.assertTrue(abs(x - y) <= EPS, "%s: %r != %r" % (what, a, b))

    def test_sizes_fonts_and_scales_are_all_covered(self):
        shapes = {(p["width"], p["height"]) for p in self.plots}
        points = {p["labelFont"]["pointSize"] for p in self.plots}
        modes = {(p["xAxis"]["mode"], p["yAxis"]["mode"]) for p in self.plots}
        self.assertGreaterEqual(len(shapes), 3)
        self.assertGreaterEqual(len(points), 2)
        self.assertTrue({("linear", "linear"), ("log", "log"), ("linear", "log")} <= modes, modes)

    def test_plot_area_and_label_bands_follow_the_layout(self):
        for p in self.plots:
            plot_rect, x_label, y_label = expected_layout(p)
            self.assertClose(p["plotRect"], plot_rect, p["png"] + " plotRect")
            self.assertClose(p["xLabelRect"], x_label, p["png"] + " xLabelRect")
            self.assertClose(p["yLabelRect"], y_label, p["png"] + " yLabelRect")

    def test_mapping_keeps_half_a_dot_inside_each_edge(self):
        for p in self.plots:
            left, top, width, height = p["plotRect"]
            dot = p["dotSize"]
            x, y = p["xAxis"], p["yAxis"]
            sx = (width - dot) / (x["max"] - x["min"])
            sy = (height - dot) / (y["max"] - y["min"])
            expected = [sx, 0.0, 0.0, -sy, left + dot / 2 - sx * x["min"], top + height - dot / 2 + sy * y["min"]]
            self.assertClose(p["mapping"], expected, p["png"] + " mapping")

    def test_axes_and_labels_come_from_the_parameters(self):
        for p in self.plots:
            for axis, info, label, vertical in (("xAxis", "xInfo", "xLabel", False),
                                                ("yAxis", "yInfo", "yLabel", True)):
                for key, value in expected_axis(p[info], vertical).items():
                    self.assertEqual(p[axis][key], value, "%s %s %s" % (p["png"], axis, key))
                self.assertEqual(p[label], expected_label(p[info]), p["png"])
            self.assertEqual(p["title"], "Plot %s, ungated" % p["name"], p["png"])

    def test_ticks_and_labels_are_where_the_axis_rules_put_them(self):
        for p in self.plots:
            for axis, ticks, vertical in (("xAxis", "xTicks", False), ("yAxis", "yTicks", True)):
                step, expected, labels = expected_ticks(
                    p[axis], p["plotRect"], p["dotSize"], vertical, p["minorTickLength"], p[ticks]["labels"])
                what = "%s %s" % (p["png"], axis)
                self.assertAlmostEqual(p[ticks]["step"], step, msg=what)
                got = [(t["value"], t["position"], t["major"]) for t in p[ticks]["ticks"]]
                self.assertEqual(len(got), len(expected), what)
                for g, e in zip(got, expected):
                    self.assertTrue(abs(g[0] - e[0]) <= EPS and abs(g[1] - e[1]) <= EPS and g[2] == e[2],
                                    "%s: tick %r != %r" % (what, g, e))
                got_labels = [(l["value"], l["text"], l["exponent"], l["drawn"]) for l in p[ticks]["labels"]]
                self.assertEqual(len(got_labels), len(labels), what)
                for g, e in zip(got_labels, labels):
                    self.assertTrue(abs(g[0] - e[0]) <= EPS and g[1:] == e[1:],
                                    "%s: label %r != %r" % (what, g, e))

    def test_crowded_linear_labels_are_skipped_somewhere(self):
        # The small plots with the large font must actually exercise the skipping rule.
        skipped = [p["png"] for p in self.plots
                   if any(not l["drawn"] for l in p["xTicks"]["labels"] + p["yTicks"]["labels"])]
        self.assertTrue(skipped, "no plot skipped a label")

    def test_pictures_have_the_widget_size(self):
        for p in self.plots:
            self.assertEqual(png_size(os.path.join(self.folder, p["png"])), (p["width"], p["height"]))


class TickStepTest(unittest.TestCase):
    def test_table(self):
        for a, step in ((262144, 20000), (1024, 100), (4, 0.5), (0.5, 0.5), (7000, 1000), (1000, 100),
                        (9999, 1000), (0, 0), (-3, -3)):
            self.assertAlmostEqual(tick_step(a), step, msg=str(a))


if __name__ == "__main__":
    unittest.main()
