#!/usr/bin/env python3
"""Writes data files of version 1.0 of the five-parameter software, from the parameter orders of its
configurations: FCS 3.0 data sets of float events in the old order, each with a rectangle on the yellow and
red linear heights and one gate.

  solvaneplus10_files.py OUT.fcs CONFIG [--marker 4PARAM|4PARAMPM3|5PARAM|WILDSSC|TYPE] [--events N]
      [--datasets N] [--bad-dataset K] [--voltages P4V,P8V] [--sys TEXT] [--plot-regions]

Event e of data set d holds 10*(p+1) + d*1000 + e at old position p. --bad-dataset K gives data set K
(from 1) a parameter count the configuration does not have. --plot-regions adds the regions that software
kept for its three plots (plot 1's histogram and rectangle, plots 2 and 3's three histogram markers, plot 3's
rectangle), inactive, on the old positions of the configuration's linear yellow and logarithmic channels.
"""
import argparse
import struct

ORDERS = {
    1: "FSC-HLin YLW-HLin RED-HLin YLW-W FSC-W TIME FSC-HLog YLW-HLog RED-HLog RED-W",
    2: "FSC-HLin YLW-HLin RED-HLin GRN-HLin FSC-W TIME FSC-HLog YLW-HLog RED-HLog GRN-HLog",
    3: "FSC-HLin YLW-HLin RED-HLin SSC-HLin FSC-W TIME FSC-HLog YLW-HLog RED-HLog SSC-HLog",
    4: "FSC-HLin YLW-HLin RED-HLin GRN-HLin SSC-HLin TIME FSC-HLog YLW-HLog RED-HLog GRN-HLog SSC-HLog",
}


def text_of(pairs):
    return "/" + "".join("%s/%s/" % (k.replace("/", "//"), v.replace("/", "//")) for k, v in pairs)


def plot_regions(config):
    """The regions and gates the previous generation kept for its three plots, in the order of its engine
    (regions R0 to R16, then the gates over them): [(name, type, parameters, definition)], [(name, definition)]."""
    names = ORDERS[config].split()
    at = {n: "P%d" % (names.index(n) + 1) for n in names}
    fsc, ylw, red = at["FSC-HLog"], at["YLW-HLog"], at["RED-HLog"]
    axes = {1: (fsc, ylw), 2: (ylw, red), 3: (fsc, red)}
    square = "0.00000,0.00000,3.00000,3.00000"
    regions = [("Plot 1: Rectangular Region", "RECTREGION", ",".join(axes[1]), square),
               ("Plot 1: Histogram", "HISTMARKER", fsc, "1.00000,3.00000")]
    for n in (2, 3):
        x, y = axes[n]
        regions.append(("Plot %d: Rectangular Region" % n, "RECTREGION", x + "," + y, square))
        for k, bounds in enumerate(("0.50000,1.50000", "1.50000,2.50000", "2.50000,3.50000"), 1):
            regions.append(("Plot %d: Histogram Marker %d" % (n, k), "HISTMARKER", x, bounds))
        regions.append(("Plot %d: Quadrant Marker X Axis" % n, "DOTMARKER", x + "," + y, "2.00000,0.00000"))
        regions.append(("Plot %d: Quadrant Marker Y Axis" % n, "DOTMARKER", y + "," + x, "2.00000,0.00000"))
    for n in (1, 2, 3):
        regions.append(("Plot %d: Elliptical Region" % n, "ELLIPSEREGION", ",".join(axes[n]),
                        "2.00000,2.00000,1.00000,0.60000,0.00000"))
    gates = [("Plot 1: Rectangular Region", "R0"), ("Plot 1: Histogram", "R1")]
    for n, first in ((2, 2), (3, 8)):
        gates.append(("Plot %d: Rectangular Region" % n, "R%d" % first))
        gates += [("Plot %d: Histogram Marker %d" % (n, k), "R%d" % (first + k)) for k in (1, 2, 3)]
        qx, qy = "R%d" % (first + 4), "R%d" % (first + 5)
        gates += [("Plot %d: Quad Lower Left" % n, "(NOT %s) AND (NOT %s)" % (qx, qy)),
                  ("Plot %d: Quad Lower Right" % n, "%s AND (NOT %s)" % (qx, qy)),
                  ("Plot %d: Quad Upper Left" % n, "(NOT %s) AND %s" % (qx, qy)),
                  ("Plot %d: Quad Upper Right" % n, "%s AND %s" % (qx, qy))]
    gates += [("Plot %d: Gating Condition" % n, "TRUE") for n in (1, 2, 3)]
    gates += [("Plot%d: Gated Stat Computation %d" % (n, k), "FALSE") for n in (2, 3) for k in (1, 2, 3, 4)]
    return regions, gates


def dataset(config, marker, index, events, bad, voltages=("640", "1200"), system="Linux", plots=False):
    names = ORDERS[config].split()
    count = len(names) + (1 if bad else 0)
    if bad:
        names = names + ["EXTRA"]
    data = b"".join(struct.pack("<" + "f" * count, *[10.0 * (p + 1) + index * 1000 + e for p in range(count)])
                    for e in range(events))
    pairs = [("$BEGINANALYSIS", "0"), ("$ENDANALYSIS", "0"), ("$BEGINSTEXT", "0"), ("$ENDSTEXT", "0"),
             ("$BEGINDATA", "{BD:>10}"), ("$ENDDATA", "{ED:>10}"), ("$NEXTDATA", "{ND:>10}"),
             ("$BYTEORD", "1,2,3,4"), ("$DATATYPE", "F"), ("$MODE", "L"), ("$PAR", str(count)),
             ("$TOT", str(events)), ("$SYS", system), ("$CYTSN", "OLD-7"), ("$TIMESTEP", "0.00005"),
             ("$P1G", "3"), ("$P4V", voltages[0]), ("$P8V", voltages[1]), ("ZRV$ERRORCOUNT", "4")]
    if marker == "TYPE":
        pairs.append(("ZRV$INSTRUMENTTYPE", str(config)))
        pairs.append(("ZRV$ASSAYTYPE", "4PARAMSOLVANEPLUS"))
    elif marker:
        pairs.append(("ZRV$ASSAYTYPE", {"4PARAM": "4PARAMSOLVANEPLUS", "4PARAMPM3": "4PARAMSOLVANEPLUS",
                                        "5PARAM": "5PARAMSOLVANEPLUS", "WILDSSC": "SOLVANEWILDSSC"}[marker]))
    for p, name in enumerate(names, 1):
        pairs += [(f"$P{p}N", name), (f"$P{p}S", "PM3Max" if marker == "4PARAMPM3" and p == 4 else name),
                  (f"$P{p}B", "32"), (f"$P{p}R", "4096"), (f"$P{p}E", "0,0")]
    if plots:
        regions, gates = plot_regions(config)
    else:
        regions = [("Plot 2: Rectangular Region", "RECTREGION", "P2,P3", "1.00000,2.00000,3000.00000,4000.00000")]
        gates = [("G1", "R0")]
    pairs.append(("ZRV$NREGIONS", str(len(regions))))
    for r, (name, kind, parameters, definition) in enumerate(regions, 1):
        pairs += [("ZRV$R%dACT" % r, "1" if r == 1 else "0"), ("ZRV$R%dS" % r, name),
                  ("ZRV$R%dCOL" % r, "00ff00000000"), ("ZRV$R%dTYP" % r, kind), ("$R%dI" % r, parameters),
                  ("ZRV$R%dDEF" % r, definition)]
    pairs.append(("ZRV$NGATES", str(len(gates))))
    for g, (name, definition) in enumerate(gates, 1):
        pairs += [("ZRV$G%dACT" % g, "1"), ("ZRV$G%dS" % g, name), ("ZRV$G%dCOL" % g, "000000ff0000"),
                  ("ZRV$G%dDEF" % g, definition)]
    template = text_of(pairs)
    text_start = 58
    text_len = len(template.format(BD=0, ED=0, ND=0))
    begin = text_start + text_len
    end = begin + len(data) - 1
    nxt = begin + len(data)
    text = template.format(BD=begin, ED=end, ND=0).encode()
    header = b"FCS3.0    " + b"".join(str(v).rjust(8).encode() for v in (text_start, text_start + len(text) - 1, begin, end, 0, 0))
    return header, text, data, nxt


def main():
    a = argparse.ArgumentParser()
    a.add_argument("out")
    a.add_argument("config", type=int)
    a.add_argument("--marker", default="TYPE")
    a.add_argument("--events", type=int, default=5)
    a.add_argument("--datasets", type=int, default=2)
    a.add_argument("--bad-dataset", type=int, default=0)
    a.add_argument("--voltages", default="640,1200")
    a.add_argument("--sys", default="Linux")
    a.add_argument("--plot-regions", action="store_true")
    o = a.parse_args()
    blob = b""
    for d in range(o.datasets):
        header, text, data, size = dataset(o.config, o.marker, d, o.events, o.bad_dataset == d + 1,
                                     tuple(o.voltages.split(",")), o.sys, o.plot_regions)
        last = d == o.datasets - 1
        text = text.replace(b"$NEXTDATA/         0/", b"$NEXTDATA/" + str(0 if last else size).rjust(10).encode() + b"/")
        blob += header + text + data
    with open(o.out, "wb") as f:
        f.write(blob)


if __name__ == "__main__":
    main()
