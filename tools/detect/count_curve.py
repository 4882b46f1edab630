#!/usr/bin/python3
"""Counts over truth against concentration, measured on each simulated instrument through the harness.

For each instrument a recording of generated cells is played at concentrations from a tenth of the warning
limit (500 particles/uL) to twice it; the events one sample counted are held against the generated cells
whose centres lie in the frames that sample read, so a coincidence (two cells in one event) shows as a
count below 1. The merge window tau of each instrument is fitted to the Poisson expectation
events/cells = exp(-rate * tau), which gives the concentration at which the count falls 5 % short.

    count_curve.py [--build DIR] [--out DIR] [--only plate,blue,early-plate]

writes DIR/count-curve.csv (one row per run), DIR/count-curve.svg (the plot) and prints a table for
docs/simulators.md. Runs on Debian's /usr/bin/python3 (numpy).
"""

import argparse
import csv
import math
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "tools"))
import count_truth  # noqa: E402

# Each instrument and the build that counts on it.
LIBRARIES = {"plate": "libZarvoDrevane.so", "blue": "libZarvoFerrowinBlue.so", "early-plate": "libZarvoBrastel.so",
             "legacy": "libZarvo30.so"}
LIMIT, FLOW = count_truth.LIMIT, count_truth.FLOW
FRACTIONS = (0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0)


def fit_tau(rates, ratios):
    """Least squares of -ln(ratio) = rate * tau through the origin."""
    r, y = np.asarray(rates), -np.log(np.asarray(ratios))
    return float((r * y).sum() / (r * r).sum())


def svg(results, taus, path):
    width, height, left, bottom, top, right = 640, 400, 60, 50, 20, 150
    colours = {"plate": "#1f77b4", "blue": "#2ca02c", "early-plate": "#d62728"}
    xmax, ymin, ymax = 2.0 * LIMIT, 0.7, 1.02

    def px(c):
        return left + (width - left - right) * c / xmax

    def py(v):
        return top + (height - top - bottom) * (ymax - v) / (ymax - ymin)

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
             'font-size="12">' % (width, height), '<rect width="100%" height="100%" fill="white"/>']
    for v in (0.7, 0.8, 0.9, 0.95, 1.0):
        parts.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#ddd"/>' % (left, width - right, py(v), py(v)))
        parts.append('<text x="%d" y="%.1f" text-anchor="end">%.2f</text>' % (left - 6, py(v) + 4, v))
    for c in range(0, int(xmax) + 1, 250):
        parts.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (px(c), height - bottom + 18, c))
    parts.append('<line x1="%.1f" x2="%.1f" y1="%d" y2="%d" stroke="#999" stroke-dasharray="4"/>'
                 % (px(LIMIT), px(LIMIT), top, height - bottom))
    parts.append('<text x="%.1f" y="%d" fill="#666">warning limit</text>' % (px(LIMIT) + 4, top + 12))
    parts.append('<text x="%d" y="%d" text-anchor="middle">generated particles/µL</text>'
                 % ((left + width - right) // 2, height - 12))
    parts.append('<text x="16" y="%d" transform="rotate(-90 16 %d)" text-anchor="middle">events / cells</text>'
                 % ((top + height - bottom) // 2, (top + height - bottom) // 2))
    for k, (name, rows) in enumerate(results.items()):
        colour = colours.get(name, "black")
        points = " ".join("%.1f,%.1f" % (px(c), py(ratio)) for c, _, ratio, _ in rows)
        parts.append('<polyline fill="none" stroke="%s" stroke-width="2" points="%s"/>' % (colour, points))
        for c, _, ratio, _ in rows:
            parts.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (px(c), py(ratio), colour))
        parts.append('<text x="%d" y="%d" fill="%s">%s</text>' % (width - right + 10, top + 20 + 18 * k, colour, name))
        # The Poisson expectation for the fitted merge window, dashed.
        tau, flow = taus[name]
        curve = " ".join("%.1f,%.1f" % (px(c), py(math.exp(-c * flow * tau))) for c in np.linspace(0, xmax, 41))
        parts.append('<polyline fill="none" stroke="%s" stroke-dasharray="3 3" points="%s"/>' % (colour, curve))
    parts.append('<text x="%d" y="%d" fill="#666">dashed: Poisson,</text>' % (width - right + 10, top + 40 + 18 * k))
    parts.append('<text x="%d" y="%d" fill="#666">fitted window</text>' % (width - right + 10, top + 55 + 18 * k))
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--out", default=None)
    ap.add_argument("--only", default=",".join(LIBRARIES))
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    out = os.path.abspath(a.out or os.path.join(build, "count-curve"))
    os.makedirs(out, exist_ok=True)
    results, table, taus = {}, [], {}
    with open(os.path.join(out, "count-curve.csv"), "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["instrument", "cells_per_s", "particles_per_uL", "events", "cells", "events_over_cells",
                         "volume_uL"])
        for name in a.only.split(","):
            rows = []
            for fraction in FRACTIONS:
                rate = count_truth.cell_rate(name, fraction * LIMIT)
                # The cells a second as played: a legacy recording plays at its layout's frame rate.
                played = rate * count_truth.INSTRUMENTS[name]["frames"] / 20000.0 if name == "legacy" else rate
                with tempfile.TemporaryDirectory() as folder:
                    events, cells, volume, seconds, _ = count_truth.measure(
                        os.path.join(build, "tools", "run", "zarvo_run"), os.path.join(build, "tools", "zarvo_rawgen"),
                        os.path.join(build, "lib", LIBRARIES[name]), name, rate, folder)
                ratio = events / cells
                # The concentration of the cells' stream: their rate over the flow the program computed (an
                # early recording's quiet stretches and long pulses add volume without cells).
                concentration = played * seconds / volume
                writer.writerow([name, "%.1f" % played, "%.1f" % concentration, events, cells, "%.4f" % ratio,
                                 "%.3f" % volume])
                f.flush()
                rows.append((concentration, played, ratio, fraction))
                print("%-12s %6.1f cells/s %6.1f /uL  events/cells %.4f" % (name, played, concentration, ratio),
                      flush=True)
            results[name] = rows
            tau = fit_tau([r for _, r, _, _ in rows], [q for _, _, q, _ in rows])
            flow = sum(r for _, r, _, _ in rows) / sum(c for c, _, _, _ in rows)
            five = -math.log(0.95) / tau / flow
            at_limit = [q for _, _, q, fraction in rows if fraction == 1.0][0]
            table.append((name, tau * 1e6, at_limit, five))
            taus[name] = (tau, flow)
    svg(results, taus, os.path.join(out, "count-curve.svg"))
    print("\n| instrument | merge window | events/cells at 500/µL | within 5 % up to |\n|---|---|---|---|")
    for name, tau, at_limit, five in table:
        print("| %s | %.0f µs | %.3f | %.0f particles/µL |" % (name, tau, at_limit, five))
    print("\nwritten: %s" % out)


if __name__ == "__main__":
    main()
