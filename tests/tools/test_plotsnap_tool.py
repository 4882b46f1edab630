"""Plots rendered by quorla_plotsnap, checked against geometry recomputed here from first principles: the
layout of the plot area and label bands, the data-to-pixel mapping, the axis taken from the parameter, the
major tick step, tick positions snapped to pixel centres, and which tick labels are skipped for crowding.

Text widths and line heights are measured by the program (they depend on the fonts installed) and taken as
inputs; everything derived from them is recomputed.

The plot kinds (quorla_plotsnap --kinds) are checked against the events of the wells it writes, read back
here: the histogram's counts and the pixels of its area, alone and with three wells overlaid, the contour
levels, and plot areas that must stay white.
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


# --- Plot kinds -------------------------------------------------------------------------------------------

KINDS_OUT = os.environ.get("QUORLA_PLOTSNAP_KINDS_OUT")
KINDS_EVENTS = int(os.environ.get("QUORLA_PLOTSNAP_EVENTS", "1000000"))

try:
    import numpy as np
    from PIL import Image
except ImportError:  # the kinds' checks need both
    np = None


def read_fcs(path):
    """The data set's keywords, parameter names and events (float32 list mode, events x parameters)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:6] == b"FCS3.0", path
    text_begin, text_end, data_begin, data_end = (int(data[10 + 8 * i:18 + 8 * i]) for i in range(4))
    text = data[text_begin:text_end + 1].decode("latin-1")
    parts = text[1:].split(text[0])
    keywords = {parts[i].upper(): parts[i + 1] for i in range(0, len(parts) - 1, 2)}
    if data_begin == 0:
        data_begin, data_end = int(keywords["$BEGINDATA"]), int(keywords["$ENDDATA"])
    assert keywords["$DATATYPE"] == "F" and keywords["$MODE"] == "L", path
    order = "<" if keywords["$BYTEORD"] == "1,2,3,4" else ">"
    count = int(keywords["$PAR"])
    events = np.frombuffer(data, dtype=order + "f4", count=(data_end - data_begin + 1) // 4, offset=data_begin)
    names = [keywords["$P%dN" % (i + 1)] for i in range(count)]
    return keywords, names, events.reshape(-1, count)


def hist_bins(values, left, right):
    """256 bins over [left, right]: a value's bin is its scaled value truncated, the last bin taking all
    beyond, negatives counted in the first, what is not a number nowhere."""
    assert left == 0
    v = values[~np.isnan(values)]
    v = np.where(v >= 0, v, np.float32(0))
    b = v.astype(np.float64) * (255.0 / (right - left))
    return np.bincount(np.where(b < 255.0, np.floor(b), 255).astype(np.int64), minlength=256)


def hist_coverage(bins, plot, left, right):
    """Per pixel of the picture: 1 under the histogram, 0 not, -1 within a pixel of its edge. The area is
    the polygon from the baseline through each bin's count at the bin's left edge; a pixel is under it when
    its centre is."""
    m11, _, _, m22, dx, dy = plot["mapping"]
    xs = m11 * (left + np.arange(256) * (right - left) / 255.0) + dx
    ys = np.maximum(m22 * np.asarray(bins, dtype=np.float64) + dy, plot["plotRect"][1] - 100000.0)
    base = dy
    cx = np.arange(plot["width"]) + 0.5
    cy = (np.arange(plot["height"]) + 0.5)[:, None]
    top = np.interp(cx, xs, ys)
    # The edge over the pixel's width, and a pixel up and down.
    near = [np.interp(cx + d, xs, ys) for d in (-0.5, 0.0, 0.5)]
    lo, hi = np.minimum.reduce(near) - 1.0, np.maximum.reduce(near) + 1.0
    within = (cx > xs[0]) & (cx < xs[-1])
    state = ((cy > top) & (cy < base) & within).astype(np.int64)
    sides = (np.abs(cx - xs[0]) <= 1.0) | (np.abs(cx - xs[-1]) <= 1.0)
    edge = ((cy >= lo) & (cy <= hi) & (within | sides)) | (sides & (cy >= lo)) | (np.abs(cy - base) <= 1.0)
    return np.where(edge, -1, state)


def blend(under, colour):
    """A colour of alpha a (0-255) painted over an opaque picture."""
    a = colour[3] / 255.0
    return under * (1.0 - a) + np.asarray(colour[:3], dtype=np.float64) * a


def inner_mask(plot, inset=2):
    """The pixels of the plot area inside its frame."""
    left, top, width, height = plot["plotRect"]
    mask = np.zeros((plot["height"], plot["width"]), dtype=bool)
    mask[int(math.ceil(top)) + inset:int(math.floor(top + height)) - inset + 1,
         int(math.ceil(left)) + inset:int(math.floor(left + width)) - inset + 1] = True
    return mask


@unittest.skipUnless(TOOL and np is not None, "QUORLA_PLOTSNAP names the program; numpy and PIL read pictures")
class PlotKindsSnapTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = KINDS_OUT or tempfile.mkdtemp()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([TOOL, "--kinds", "--events", str(KINDS_EVENTS), cls.folder], capture_output=True,
                              text=True, env=env, timeout=600)
        if done.returncode != 0:
            raise AssertionError("quorla_plotsnap --kinds failed: " + done.stderr)
        with open(os.path.join(cls.folder, "kinds.json")) as f:
            cls.doc = json.load(f)
        cls.plots = {p["png"]: p for p in cls.doc["plots"]}
        cls.events = {}
        for well in cls.doc["wells"]:
            keywords, names, events = read_fcs(os.path.join(cls.folder, well["fcs"]))
            cls.events[well["well"]] = (keywords, names, events)

    def picture(self, png):
        return np.asarray(Image.open(os.path.join(self.folder, png)).convert("RGB"), dtype=np.int64)

    def column(self, well, name):
        keywords, names, events = self.events[well]
        return events[:, names.index(name)]

    def off_threshold(self, plot):
        """The plot area's pixels more than a pixel and a half off the threshold line (all when none)."""
        mask = inner_mask(plot)
        if plot["thresholdX"] >= 0:
            cx = np.arange(plot["width"]) + 0.5
            mask &= (np.abs(cx - plot["thresholdX"]) > 1.5)[None, :]
        return mask

    def test_every_kind_is_drawn_of_the_generated_events(self):
        kinds = {p["kind"] for p in self.plots.values()}
        self.assertEqual(kinds, {"dotPlot", "contourPlot", "histPlot", "heatPlot", "3DPlot"})
        self.assertEqual(self.doc["events"], KINDS_EVENTS)
        for well in self.doc["wells"]:
            keywords, names, events = self.events[well["well"]]
            self.assertEqual(events.shape[0], KINDS_EVENTS, well["well"])
            self.assertEqual(well["events"], KINDS_EVENTS, well["well"])
            self.assertEqual(keywords["$TR"], "%s,%d" % (self.doc["threshold"]["parameter"],
                                                         self.doc["threshold"]["value"]))
        for p in self.plots.values():
            self.assertEqual(png_size(os.path.join(self.folder, p["png"])), (p["width"], p["height"]))
        self.assertEqual(len(self.plots["hist-overlays.png"]["hist"]["layers"]), 4, "the base and three wells")

    def test_histogram_counts_are_the_events_binned(self):
        p = self.plots["hist.png"]
        h = p["hist"]
        self.assertEqual(h["sigma"], 0)
        expected = hist_bins(self.column("A01", p["xParameter"]), h["left"], h["right"])
        self.assertEqual(list(expected), h["bins"])
        self.assertEqual(sum(h["bins"]), KINDS_EVENTS)

    def test_bins_fill_up_to_their_computed_height_within_a_pixel(self):
        # Raw counts (sigma 0) binned here: every pixel of the plot area off the edge is filled exactly
        # when it lies under the computed height; plateaus of equal bins are flat to the pixel.
        p = self.plots["hist.png"]
        h = p["hist"]
        bins = hist_bins(self.column("A01", p["xParameter"]), h["left"], h["right"])
        state = hist_coverage(bins, p, h["left"], h["right"])
        ink = np.any(self.picture(p["png"]) != 255, axis=2)
        area = inner_mask(p) & (state >= 0)
        wrong = area & (ink != (state == 1))
        self.assertEqual(int(wrong.sum()), 0, "pixels off the computed area: %r" % (np.argwhere(wrong)[:10],))
        self.assertGreater(int((area & (state == 1)).sum()), 5000)

    def test_equal_bins_fill_up_to_the_computed_height_within_a_pixel(self):
        # A05's values stand at the middles of bins 40 to 199 in turn: equal raw counts (sigma 0), a flat
        # top whose every column is inked from within a pixel of the computed height down to the baseline.
        p = self.plots["hist-equal.png"]
        h = p["hist"]
        self.assertEqual(h["sigma"], 0)
        bins = hist_bins(self.column("A05", p["xParameter"]), h["left"], h["right"])
        self.assertEqual(list(bins), h["bins"])
        per_bin = KINDS_EVENTS // 160
        self.assertTrue(all(per_bin <= bins[k] <= per_bin + 1 for k in range(40, 200)))
        self.assertEqual(int(bins[:40].sum() + bins[200:].sum()), 0)
        m11, _, _, m22, dx, dy = p["mapping"]
        ink = np.any(self.picture(p["png"]) != 255, axis=2)
        inner = inner_mask(p)
        height = m22 * per_bin + dy
        columns = range(int(math.ceil(m11 * (h["left"] + 41 * (h["right"] - h["left"]) / 255.0) + dx)),
                        int(m11 * (h["left"] + 198 * (h["right"] - h["left"]) / 255.0) + dx))
        self.assertGreater(len(columns), 200)
        for x in columns:
            rows = np.nonzero(ink[:, x] & inner[:, x])[0]
            self.assertTrue(len(rows), "column %d" % x)
            self.assertLessEqual(abs(rows[0] + 0.5 - height), 1.0, "column %d" % x)
            self.assertEqual(len(rows), rows[-1] - rows[0] + 1, "column %d is filled to the baseline" % x)
            self.assertGreaterEqual(rows[-1] + 0.5, dy - 3.0, "column %d" % x)

    def test_fill_is_red_over_white_at_half_alpha_without_outline(self):
        p = self.plots["hist.png"]
        pixels = self.picture(p["png"])[inner_mask(p)]
        white = np.all(pixels == 255, axis=1)
        red = np.all(np.abs(pixels - [255, 127, 127]) <= 2, axis=1)
        self.assertGreater(int(red.sum()), 5000)
        self.assertTrue(np.all(white | red), "no outline nor other colour: %r" % (pixels[~(white | red)][:5],))

    def test_overlays_are_drawn_last_row_first_so_the_first_row_lies_on_top(self):
        p = self.plots["hist-overlays.png"]
        h = p["hist"]
        layers = h["layers"]
        self.assertNotEqual(layers[0]["well"], "A01", "the first visual row is an overlaid well")
        states = [hist_coverage(hist_bins(self.column(l["well"], p["xParameter"]), h["left"], h["right"]), p,
                                h["left"], h["right"]) for l in layers]
        certain = inner_mask(p) & np.all([s >= 0 for s in states], axis=0)
        expected = np.full(self.picture(p["png"]).shape, 255.0)
        for layer, state in reversed(list(zip(layers, states))):
            self.assertEqual((layer["show"], layer["fill"], layer["lineStyle"]), (True, True, 0))
            expected = np.where((state == 1)[:, :, None], blend(expected, layer["fillColor"]), expected)
        got = self.picture(p["png"])
        off = certain & np.any(np.abs(got - expected) > 3, axis=2)
        self.assertEqual(int(off.sum()), 0, "pixels off the composite: %r" % (np.argwhere(off)[:10],))
        # Where all four lie on each other, any other row on top would give another colour.
        everywhere = certain & np.all([s == 1 for s in states], axis=0)
        self.assertGreater(int(everywhere.sum()), 500)
        colours = [l["fillColor"] for l in layers]
        for top in range(1, len(layers)):
            order = colours[top:top + 1] + colours[:top] + colours[top + 1:]
            other = np.full(3, 255.0)
            for colour in reversed(order):
                other = blend(other, colour)
            self.assertTrue(np.all(np.any(np.abs(got[everywhere] - other) > 6, axis=1)), layers[top]["well"])

    def test_heat_and_3d_plot_areas_are_white_but_for_the_threshold_line(self):
        value = self.doc["threshold"]["value"]
        for png in ("heat.png", "3d.png"):
            p = self.plots[png]
            self.assertEqual(p["xParameter"], self.doc["threshold"]["parameter"])
            m11, _, _, _, dx, _ = p["mapping"]
            self.assertLessEqual(abs(p["thresholdX"] - (m11 * value + dx)), 1.0, png)
            pixels = self.picture(png)
            off = self.off_threshold(p)
            self.assertTrue(np.all(pixels[off] == 255), png)
            line = inner_mask(p) & ~off
            self.assertGreater(int(np.any(pixels[line] != 255, axis=1).sum()), 50, png + ": the line is drawn")

    def test_3d_plot_has_no_tool_bar(self):
        heat, three = self.plots["heat.png"], self.plots["3d.png"]
        self.assertEqual((three["toolWidth"], three["toolButtons"]), (0, 0))
        self.assertGreater(heat["toolButtons"], 0)
        self.assertAlmostEqual(three["plotRect"][2], heat["plotRect"][2] + heat["toolWidth"])
        for p, inked in ((heat, True), (three, False)):
            # Between the plot area's frame and the widget's.
            left, top, width, height = p["plotRect"]
            frame = int(math.ceil(p["graphFrameWidth"]))
            strip = self.picture(p["png"])[frame:p["height"] - frame,
                                           int(math.ceil(left + width)) + 1:p["width"] - frame]
            self.assertEqual(bool(np.any(strip != 255)), inked, p["png"])

    def test_contours_are_black_lines_at_halvings_of_the_maximum(self):
        p = self.plots["contour.png"]
        c = p["contour"]
        levels = [l["level"] for l in c["levels"]]
        self.assertEqual(len(levels), 10)
        for k, level in enumerate(levels):
            self.assertAlmostEqual(level / c["maximum"], 0.5 ** (k + 1), delta=1e-12)
        pixels = self.picture(p["png"])[self.off_threshold(p)]
        black = np.all(pixels == 0, axis=1)
        self.assertGreater(int(black.sum()), 500)
        self.assertTrue(np.all(black | np.all(pixels == 255, axis=1)), "lines only, no fill")

    def test_dot_plot_shows_the_events(self):
        p = self.plots["dot.png"]
        pixels = self.picture(p["png"])[self.off_threshold(p)]
        self.assertGreater(int(np.any(pixels != 255, axis=1).sum()), 5000)


class TickStepTest(unittest.TestCase):
    def test_table(self):
        for a, step in ((262144, 20000), (1024, 100), (4, 0.5), (0.5, 0.5), (7000, 1000), (1000, 100),
                        (9999, 1000), (0, 0), (-3, -3)):
            self.assertAlmostEqual(tick_step(a), step, msg=str(a))


if __name__ == "__main__":
    unittest.main()
