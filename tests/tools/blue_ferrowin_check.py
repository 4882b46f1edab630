#!/usr/bin/env python3
"""Independent check of a viability session and its result CSV.

Reads the CSV as Latin-1 (CR LF lines): the header block with its date line, two header rows of 85 cells
(row-1 titles only at the 18 section columns) and rows of 85 cells ending " \\r\\n". From each data set's
events (fcs_reader.py) it recounts the manual columns with the markers given (angle 0: inside above the
intercept) and the automatic columns with the clustering reference (cluster_reference.py) on FS-PL,
FL1-PL and FL2-PL; the automatic labels must agree with the generator's populations for at least 95 % of
the events. The populations are given either as counts (--truth: events in data-set order, population by
population) or event by event (--truth-events: a file of one line per data set, its events' population
numbers separated by commas, -1 for an event no generated cell accounts for). A row whose analysis failed
must show " ---" in columns 74-79 and 82-85.

    blue_ferrowin_check.py SESSION.fcs RESULT.csv --nucleated X --viability X [--apoptotic X]
        (--truth N0,N1,N2,N3 | --truth-events FILE) --lot TEXT [--expiry TEXT] --failed 0,1,...
"""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402
import cluster_reference  # noqa: E402
import numpy as np  # noqa: E402

TITLE_COLUMNS = (6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 52, 54, 74, 77, 82, 84)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def close(a, b, what, rel=1e-5):
    if abs(a - b) > 0.011 + rel * abs(b):
        fail("%s: CSV %r, recomputed %r" % (what, a, b))


def ratio(n, d, scale=1.0):
    return n * scale / d if d else 0.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("session")
    ap.add_argument("csv")
    ap.add_argument("--nucleated", type=float, required=True)
    ap.add_argument("--viability", type=float, required=True)
    ap.add_argument("--apoptotic", type=float)
    truth_group = ap.add_mutually_exclusive_group(required=True)
    truth_group.add_argument("--truth")
    truth_group.add_argument("--truth-events")
    ap.add_argument("--lot", required=True)
    ap.add_argument("--expiry")
    ap.add_argument("--failed", required=True)
    a = ap.parse_args()
    if a.truth:
        counts = [int(v) for v in a.truth.split(",")]
        truths = None
    else:
        with open(a.truth_events) as f:
            truths = [np.array([int(v) for v in line.split(",") if v.strip()], dtype=int)
                      for line in f.read().splitlines()]
    failed = [v == "1" for v in a.failed.split(",")]

    raw = open(a.csv, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("a line does not end in CR LF")
    lines = raw.decode("latin-1").split("\r\n")
    if not lines[0].startswith("Date - ") or not lines[1].startswith("Instrument Serial Number - "):
        fail("header block: %r" % lines[:2])
    if not lines[2].startswith("Software Name - Ferrowin") or lines[4] != "":
        fail("header block: %r" % lines[2:5])
    row1, row2 = lines[5], lines[6]
    rows = [l for l in lines[7:] if l]
    for header in (row1, row2):
        if header.count(",") != 85 or not header.endswith(","):
            fail("header row of %d cells" % header.count(","))
    titled = [i + 1 for i, c in enumerate(row1.split(",")[:85]) if c]
    if tuple(titled) != TITLE_COLUMNS:
        fail("row-1 titles at %r" % titled)
    if b" Cells/\xb5L," not in raw:
        fail("the micro sign is not the Latin-1 byte B5")

    fcs = fcs_reader.read_fcs(open(a.session, "rb").read(), with_values=True)
    if not fcs["valid"] or len(fcs["datasets"]) != len(rows) or len(rows) != len(failed):
        fail("session: %s, %d data sets for %d rows" % (fcs["errors"], len(fcs["datasets"]), len(rows)))
    if truths is not None and len(truths) != len(rows):
        fail("truth of %d data sets for %d rows" % (len(truths), len(rows)))
    checked = 0
    for index, (ds, row, analysis_failed) in enumerate(zip(fcs["datasets"], rows, failed)):
        if not row.endswith(", ") or row.count(",") != 85:
            fail("row of %d cells or wrong end: %r" % (row.count(","), row[-8:]))
        cells = [None] + row.split(",")  # cells[k] is column k
        kw = ds["keywords"]
        for key, want in (("ZRV$ASSAYTYPE", "FERROWINRCS"), ("ZRV$LOTNUMBER", a.lot)):
            if kw.get(key) != want:
                fail("%s is %r" % (key, kw.get(key)))
        if "ZRV$EXPIRATIONDATE" not in kw or kw.get("ZRV$ALLOWMANUALSETTING") not in ("0", "1"):
            fail("expiry or manual flag missing")
        if a.expiry is not None and (kw["ZRV$EXPIRATIONDATE"] != a.expiry or cells[64] != " " + a.expiry.replace(",", ";")):
            fail("expiry %r, cell %r" % (kw["ZRV$EXPIRATIONDATE"], cells[64]))
        col = {kw.get("$P%dN" % (i + 1)): i for i in range(ds["par"])}
        ev = np.asarray(ds["values"], dtype=np.float32)
        fsl, fl1l, fl2l = ev[:, col["FS-PL"]], ev[:, col["FL1-PL"]], ev[:, col["FL2-PL"]]
        r0 = fsl > np.float32(a.nucleated)
        r1 = fl1l > np.float32(a.viability)
        if a.apoptotic is not None:
            r2 = fl1l > np.float32(a.apoptotic)
            gates = [r0 & ~r1 & ~r2, r0 & r1 & ~r2, r0 & r1 & r2]
        else:
            gates = [r0 & ~r1, None, r0 & r1]
        n, t = int(r0.sum()), len(ev)
        c = [int(g.sum()) if g is not None else 0 for g in gates]
        df, ov, v = float(cells[4]), float(cells[5]), float(cells[57])
        # Values over the volume, recomputed from its two decimals, carry their rounding.
        per_v = 1e-5 + (0.0051 / v if v else 0.0)
        if int(cells[3]) != n or int(cells[47]) != n or int(cells[50]) != n or int(cells[48]) != t:
            fail("nucleated or total counts %r %r %r" % (cells[3], cells[47], cells[48]))
        for k in range(3):
            if gates[k] is None:
                block = [cells[6 + k + 3 * j] for j in range(12)]
                if any(x != " ---" for x in block):
                    fail("the missing gate has values %r" % block)
                continue
            if int(cells[6 + k]) != c[k]:
                fail("count G%d: CSV %s, recounted %d" % (k + 1, cells[6 + k], c[k]))
            close(float(cells[9 + k]), ratio(df * c[k], v, 1000.0), "concentration G%d" % (k + 1), per_v)
            close(float(cells[12 + k]), ratio(c[k], n, 100.0), "share G%d" % (k + 1))
            for p, name in enumerate(("FL1-P", "FL2-P", "FS-P")):
                values = [float(x) for x in ev[gates[k], col[name]]]
                mean = statistics.fmean(values) if values else 0.0
                median = statistics.median(values) if values else 0.0
                cv = statistics.pstdev(values) / mean * 100.0 if len(values) > 1 and mean else 0.0
                cvs = statistics.stdev(values) / mean * 100.0 if len(values) > 1 and mean else 0.0
                base = 15 + 9 * p + k
                close(float(cells[base]), mean, "mean %s G%d" % (name, k + 1))
                close(float(cells[base + 3]), median, "median %s G%d" % (name, k + 1))
                got = float(cells[base + 6])
                if abs(got - cv) > 0.011 + 1e-4 * cv and abs(got - cvs) > 0.011 + 1e-4 * cvs:
                    fail("%%CV %s G%d: CSV %r, recomputed %r" % (name, k + 1, got, cv))
        total = ratio(df * sum(c), v, 1000.0)
        close(float(cells[42]), total, "total concentration", per_v)
        for k in range(3):
            close(float(cells[43 + k]), ratio(ov * df * c[k], v, 1000.0), "original sample G%d" % (k + 1), per_v)
        close(float(cells[46]), ov * total, "total cells in original sample", per_v)
        if int(cells[49]) != c[0] or int(cells[51]) != c[1] + c[2]:
            fail("viable or dead count %r %r" % (cells[49], cells[51]))
        close(float(cells[52]), 10 ** a.viability, "X1")
        if a.apoptotic is not None:
            close(float(cells[54]), 10 ** a.apoptotic, "X2")
        close(float(cells[56]), ratio(t, v), "cells/uL", per_v)
        if cells[63] != " " + a.lot.replace(",", ";"):
            fail("lot cell %r" % cells[63])
        if int(cells[68]) != round(10 ** a.nucleated) or int(cells[69]) != round(10 ** a.viability):
            fail("thresholds %r %r" % (cells[68], cells[69]))

        debris = t - n
        if int(cells[80]) != debris:
            fail("manual debris count %r, recounted %d" % (cells[80], debris))
        close(float(cells[81]), ratio(debris, t, 100.0), "manual debris index")
        if analysis_failed:
            for k in list(range(74, 80)) + list(range(82, 86)):
                if cells[k] != " ---":
                    fail("column %d of a failed analysis is %r" % (k, cells[k]))
            checked += 1
            continue
        rows3 = np.stack([fsl, fl1l, fl2l], axis=1)
        result, labels, _, _, _ = cluster_reference.reference(rows3)
        if result != 0:
            fail("the reference gives %d" % result)
        q1, q2, q3 = int((labels == 1).sum()), int(((labels == 2) | (labels == 3)).sum()), int((labels == 0).sum())
        if [int(cells[74]), int(cells[75]), int(cells[76])] != [q1, q2, q3]:
            fail("automatic counts %r, reference %r" % (cells[74:77], [q1, q2, q3]))
        close(float(cells[77]), ratio(q1, q1 + q2, 100.0), "automatic % viable")
        close(float(cells[78]), ratio(q2, q1 + q2, 100.0), "automatic % dead")
        close(float(cells[79]), ratio(q3, t, 100.0), "debris index")
        close(float(cells[82]), ratio(df * q1, v, 1000.0), "automatic viable concentration", per_v)
        close(float(cells[83]), ratio(df * (q1 + q2), v, 1000.0), "automatic total concentration", per_v)
        close(float(cells[84]), ov * ratio(df * q1, v, 1000.0), "automatic viable in original sample", per_v)
        close(float(cells[85]), ov * ratio(df * (q1 + q2), v, 1000.0), "automatic total in original sample", per_v)
        if truths is None:
            expected = np.concatenate([np.full(count, p) for p, count in enumerate(counts)])
        else:
            expected = truths[index]
        if len(expected) != t:
            fail("truth of %d events for %d" % (len(expected), t))
        agree = float((labels == expected).mean())
        if agree < 0.95:
            fail("the labels agree with the generator for %.1f %% of the events" % (100 * agree))
        print("data set %d: the labels agree with the generator for %.1f %% of %d events" % (index + 1, 100 * agree, t))
        checked += 1
    print("%d passed, 0 failed" % checked)


if __name__ == "__main__":
    main()
