#!/usr/bin/env python3
"""Recomputes the plots a window dumped (the runner's "plots FILE") from the sample's events in its FCS file.

    plot_dump_check.py DUMP.json FCSFILE [--dataset N] [--bin-width W]

For every plot of the dump: a dot plot holds one dot per event (every event whose index modulo 100 is below
the plot's dots percentage when that is not 100), all of the plain colour 255 while the plot has no marker;
a histogram counts each event into bin trunc(value / w), w = 4/256 decades on a logarithmic axis or the
linear scale / 256 (or --bin-width), values outside bins 0..255 not counted. Only ungated plots can be
recomputed from the file alone; a gated plot is reported. Exit 0 when nothing differs.
"""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402


def columns(dataset):
    kw = dataset["keywords"]
    return {kw.get("$P%dN" % n): n - 1 for n in range(1, dataset["par"] + 1)}


def check(dump, dataset, bin_width=None):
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
