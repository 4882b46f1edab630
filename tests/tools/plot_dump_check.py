#!/usr/bin/env python3
"""Recomputes the plots a window dumped (the runner's "plots FILE") from the sample's events in its FCS file.

    plot_dump_check.py DUMP.json FCSFILE [--dataset N] [--bin-width W]

For every plot of the dump: a dot plot holds one dot per event (every event whose index modulo 100 is below
the plot's dots percentage when that is not 100), all of the plain colour 255 while the plot has no marker;
a histogram counts each event into bin trunc(value / w), w = 4/256 decades on a logarithmic axis or the
linear scale / 256 (or --bin-width), values outside bins 0..255 not counted. Only ungated plots can be
recomputed from the file alone; a gated plot is reported. Exit 0 when nothing differs.

A dump whose "drawing" is "regions" (the five-parameter window) is recomputed by that window's rule: plots
2 and 3 draw only the events of their gate "Plot n: Gating Condition"; a dot plot colours each event by its
region option ("None": red; a rectangle or ellipse: red inside the gate "Plot n: Rectangular Region", green
outside, red for all when the data set has no such gate; "Quadrant Stats": teal, blue, purple, fuchsia by the
first of the gates "Plot n: Quad Lower Left", "Lower Right", "Upper Left", "Upper Right" that holds, green
for none); a histogram bins by w = log10(4095)/256 on a logarithmic axis or 4095/256, nothing at 256 w or
above, each bin in the colour of its newest event (plot 1: red inside "Plot 1: Histogram"; plots 2 and 3:
fuchsia, lime, blue by the first of "Plot n: Histogram Marker 1" to "3"), green outside. A gate the data set
does not define holds for every event. Gates are evaluated from the data set's regions and gate definitions
(ZRV$R and ZRV$G keywords; colours $00BBGGRR as decimal keys).
"""

import argparse
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402


def columns(dataset):
    kw = dataset["keywords"]
    return {kw.get("$P%dN" % n): n - 1 for n in range(1, dataset["par"] + 1)}


def check(dump, dataset, bin_width=None):
    if dump.get("drawing") == "regions":
        return check_regions_drawing(dump, dataset)
    problems = []
    names = columns(dataset)
    rows = dataset["values"]
    if dump["events"] != len(rows):
        problems.append("the dump has %d events, the data set %d" % (dump["events"], len(rows)))
    for plot in dump["plots"]:
        n = plot["plot"]
        if plot["gate"] != -1:
            problems.append("plot %d: gated by %d, not recomputable from the file" % (n, plot["gate"]))
            continue
        x = names.get(plot["x"])
        if x is None:
            problems.append("plot %d: no parameter %r in the file" % (n, plot["x"]))
            continue
        percent = plot.get("dots_percent", 100)
        if plot["kind"] == "dot":
            drawn = [e for e in range(len(rows)) if percent == 100 or e % 100 < percent]
            if plot["dots"] != len(drawn):
                problems.append("plot %d: %d dots, %d events" % (n, plot["dots"], len(drawn)))
            if plot["colours"] != ({"255": len(drawn)} if drawn else {}):
                problems.append("plot %d: dot colours %r" % (n, plot["colours"]))
            continue
        if bin_width is not None:
            w = bin_width
        elif plot["log_x"]:
            w = 4.0 / 256
        else:
            w = dump["linear_scale"] / 256.0
        if abs(w - plot["bin_width"]) > 1e-9 and bin_width is None:
            problems.append("plot %d: bin width %r, expected %r" % (n, plot["bin_width"], w))
        bins = [0] * 256
        for row in rows:
            b = math.trunc(row[x] / w)
            if 0 <= b < 256:
                bins[b] += 1
        if bins != plot["bins"]:
            diff = [(j, plot["bins"][j], bins[j]) for j in range(256) if plot["bins"][j] != bins[j]]
            problems.append("plot %d: %d bins differ, first (bin, dumped, recomputed) %r" % (n, len(diff), diff[:3]))
        if plot["dots"] != sum(bins):
            problems.append("plot %d: %d counted, %d recomputed" % (n, plot["dots"], sum(bins)))
    return problems


# $00BBGGRR
GREEN, RED, TEAL, BLUE, PURPLE, FUCHSIA, LIME = 0x008000, 0x0000FF, 0x808000, 0xFF0000, 0x800080, 0xFF00FF, 0x00FF00
QUADRANT_GATES = ("Quad Lower Left", "Quad Lower Right", "Quad Upper Left", "Quad Upper Right")


class Unsupported(ValueError):
    pass


def keyword_list(kw, prefix, suffix):
    """The values of prefix1suffix, prefix2suffix, ... as long as they go on."""
    values, n = [], 1
    while (prefix + "%d" + suffix) % n in kw:
        values.append(kw[(prefix + "%d" + suffix) % n])
        n += 1
    return values


class Gating:
    """The data set's regions and gates, evaluated on its events as the engine's gates hold."""

    def __init__(self, dataset):
        self.kw = dataset["keywords"]
        self.rows = dataset["values"]
        self.names = columns(dataset)
        self.regions = keyword_list(self.kw, "ZRV$R", "S")
        self.gates = dict(zip(keyword_list(self.kw, "ZRV$G", "S"), keyword_list(self.kw, "ZRV$G", "DEF")))
        self.cache = {}

    def parameter(self, text):
        """A region's parameter: "P3" (from 1) or a short name."""
        text = text.strip()
        if text[:1] == "P" and text[1:].isdigit():
            return int(text[1:]) - 1
        if text in self.names:
            return self.names[text]
        raise Unsupported("parameter %r" % text)

    def region(self, number):
        """Region Rn (the engine's numbering, from 0) for every event."""
        if number in self.cache:
            return self.cache[number]
        k = number + 1
        if number < 0 or number >= len(self.regions):
            raise Unsupported("no region R%d" % number)
        kind = self.kw.get("ZRV$R%dTYP" % k, "")
        values = [float(v) for v in self.kw.get("ZRV$R%dDEF" % k, "").split(",") if v.strip()]
        params = [self.parameter(p) for p in self.kw.get("$R%dI" % k, "").split(",") if p.strip()]
        active = self.kw.get("ZRV$R%dACT" % k, "1") == "1"
        if not active:
            inside = [False] * len(self.rows)
        elif kind == "HISTMARKER" and len(params) == 1 and len(values) >= 2:
            p, low, high = params[0], values[0], values[1]
            inside = [low <= v[p] <= high for v in self.rows]
        elif kind == "RECTREGION" and len(params) == 2 and len(values) >= 4:
            x, y = params
            x1, y1, x2, y2 = values[:4]
            inside = [x1 <= v[x] <= x2 and y1 <= v[y] <= y2 for v in self.rows]
        elif kind == "DOTMARKER" and len(params) >= 1 and len(values) >= 2 and values[1] == 0:
            # An upright line: the events beyond its intercept.
            inside = [v[params[0]] > values[0] for v in self.rows]
        else:
            raise Unsupported("region R%d %r of %r on %r" % (number, self.regions[number], kind, params))
        self.cache[number] = inside
        return inside

    def gate(self, name):
        """The events a gate holds for; every event when the data set has no such gate."""
        if name not in self.gates:
            return [True] * len(self.rows)
        tokens = re.findall(r"\(|\)|[A-Za-z]+\d*", self.gates[name])
        words = []
        for token in tokens:
            upper = token.upper()
            if upper in ("AND", "OR", "NOT"):
                words.append(upper.lower())
            elif upper in ("TRUE", "FALSE"):
                words.append(upper.title())
            elif token in "()":
                words.append(token)
            elif re.fullmatch(r"R\d+", upper):
                self.region(int(upper[1:]))
                words.append("r[%d][e]" % int(upper[1:]))
            else:
                raise Unsupported("gate %r: %r" % (name, token))
        expression = compile(" ".join(words) or "True", name, "eval")
        r = self.cache
        return [bool(eval(expression, {}, {"r": r, "e": e})) for e in range(len(self.rows))]


def colour_of(gating, gates, colours, plain):
    """Per event the colour of the first gate that holds, plain for none."""
    held = [gating.gate(g) for g in gates]
    return [next((c for h, c in zip(held, colours) if h[e]), plain) for e in range(len(gating.rows))]


def check_regions_drawing(dump, dataset):
    problems = []
    try:
        gating = Gating(dataset)
    except (KeyError, ValueError) as error:
        return ["the data set's regions: %s" % error]
    rows = gating.rows
    if dump["events"] != len(rows):
        problems.append("the dump has %d events, the data set %d" % (dump["events"], len(rows)))
    for plot in dump["plots"]:
        n = plot["plot"]
        prefix = "Plot %d: " % n
        try:
            passes = gating.gate(prefix + "Gating Condition") if n > 1 else [True] * len(rows)
            if plot["kind"] == "histogram":
                if n == 1:
                    gates, colours = [prefix + "Histogram"], [RED]
                else:
                    gates = [prefix + "Histogram Marker %d" % k for k in (1, 2, 3)]
                    colours = [FUCHSIA, LIME, BLUE]
                colour = colour_of(gating, gates, colours, GREEN)
            elif plot["region"] == "Quadrant Stats":
                colour = colour_of(gating, [prefix + q for q in QUADRANT_GATES], [TEAL, BLUE, PURPLE, FUCHSIA], GREEN)
            elif plot["region"] in ("Rectangular Region", "Elliptical Region"):
                gate = prefix + "Rectangular Region"
                colour = colour_of(gating, [gate], [RED], GREEN) if gate in gating.gates else [RED] * len(rows)
            else:
                colour = [RED] * len(rows)
        except Unsupported as error:
            problems.append("plot %d: not recomputable: %s" % (n, error))
            continue
        drawn = [e for e in range(len(rows)) if passes[e]]
        x = gating.names.get(plot["x"])
        if x is None:
            problems.append("plot %d: no parameter %r in the file" % (n, plot["x"]))
            continue
        if plot["kind"] == "dot":
            wanted = {}
            for e in drawn:
                wanted[str(colour[e])] = wanted.get(str(colour[e]), 0) + 1
            if plot["dots"] != len(drawn):
                problems.append("plot %d: %d dots, %d events drawn" % (n, plot["dots"], len(drawn)))
            if plot["colours"] != wanted:
                problems.append("plot %d: dot colours %r, recomputed %r" % (n, plot["colours"], wanted))
            continue
        w = math.log10(4095) / 256 if plot["log_x"] else 4095 / 256
        if abs(w - plot["bin_width"]) > 1e-12:
            problems.append("plot %d: bin width %r, expected %r" % (n, plot["bin_width"], w))
        bins, last = [0] * 256, [GREEN] * 256
        for e in drawn:
            b = math.trunc(rows[e][x] / w)
            if 0 <= b < 256:
                bins[b] += 1
                last[b] = colour[e]
        wanted = {}
        for b in range(256):
            if bins[b]:
                wanted[str(last[b])] = wanted.get(str(last[b]), 0) + bins[b]
        if bins != plot["bins"]:
            diff = [(j, plot["bins"][j], bins[j]) for j in range(256) if plot["bins"][j] != bins[j]]
            problems.append("plot %d: %d bins differ, first (bin, dumped, recomputed) %r" % (n, len(diff), diff[:3]))
        if plot["colours"] != wanted:
            problems.append("plot %d: bin colours %r, recomputed %r" % (n, plot["colours"], wanted))
        if plot["dots"] != sum(bins):
            problems.append("plot %d: %d counted, %d recomputed" % (n, plot["dots"], sum(bins)))
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dump")
    parser.add_argument("fcs")
    parser.add_argument("--dataset", type=int, default=0, help="the data set of the sample, from 0")
    parser.add_argument("--bin-width", type=float, default=None)
    args = parser.parse_args(argv)
    with open(args.dump) as handle:
        dump = json.load(handle)
    with open(args.fcs, "rb") as handle:
        result = fcs_reader.read_fcs(handle.read(), with_values=True)
    if args.dataset >= len(result["datasets"]):
        print("no data set %d in %s" % (args.dataset, args.fcs))
        return 1
    problems = check(dump, result["datasets"][args.dataset], args.bin_width)
    for problem in problems:
        print(problem)
    if not problems:
        print("%d plots recomputed: no difference" % len(dump["plots"]))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
