#!/usr/bin/env python3
"""Recomputes a quantitation run from its session file, independently of the build.

    kelvara_check.py --session S.fcs --log RUN.txt --zkv P.ZKV --gate XNAME YNAME X1 Y1 X2 Y2

From the session's events (fcs_reader) it takes each well's MFI: the mean of the curve parameter's linear
twin over the events inside plot 1's rectangle gate; then the standard groups' means, the straight-line
fit (slope, intercept, residual sum of squares, R^2) and the quantities of the unknowns and controls, and
compares them with what the run printed ("call NAME ARGS => ..." lines of zarvo_run). It checks the data
sets' keywords, the session's analysis-setup section against the ZKV file's payload, and the ZKV file's
byte layout. Prints one JSON object; exits 1 when a check fails. Standard library only.
"""

import argparse
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402

TOLERANCE = 1e-4


def close(a, b, tolerance=TOLERANCE):
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def well_number(text):
    """"A01" 0 ... "H12" 95, "T01" 96, "w1" 106; None for anything else."""
    m = re.match(r"^([A-H])(\d\d)$", text)
    if m and 1 <= int(m.group(2)) <= 12:
        return (ord(m.group(1)) - ord("A")) * 12 + int(m.group(2)) - 1
    m = re.match(r"^T(\d\d)$", text)
    if m and 1 <= int(m.group(1)) <= 16:
        return int(m.group(1)) + 95
    m = re.match(r"^w(\d+)$", text)
    if m and 1 <= int(m.group(1)) <= 6:
        return int(m.group(1)) + 105
    return None


def printed_calls(log):
    """{(name, args): {field: value}} of the run's printed calls (the last of each)."""
    calls = {}
    for line in log.splitlines():
        m = re.match(r"^call (\S+)(.*?) => (.*)$", line)
        if not m:
            continue
        fields = {}
        for part in m.group(3).split("; "):
            if part.startswith("= "):
                fields["result"] = part[2:]
            elif "=" in part:
                key, value = part.split("=", 1)
                fields[key] = value.strip('"')
        calls[(m.group(1), tuple(m.group(2).split()))] = fields
    return calls


def parse_setup(text):
    """The analysis setup's header fields and records {well: (type, quantity, replicate, dilution)}."""
    pieces = text.split(";")
    header = pieces[0].split(",", 2)
    records = {}
    for piece in pieces[1:-1]:
        f = piece.split(",")
        records[int(f[0])] = (int(f[1]), float(f[2]), int(f[3]), float(f[4]))
    return int(header[0]), header[1], records


def fit(points):
    """Slope, intercept, residual sum of squares and R^2 as the engine defines them (zeros below 3 points)."""
    n = len(points)
    if n < 3:
        return 0.0, 0.0, 0.0, 0.0
    sx = sum(x for x, _ in points)
    sy = sum(y for _, y in points)
    st2 = sum((x - sx / n) ** 2 for x, _ in points)
    slope = sum((x - sx / n) * y for x, y in points) / st2 if st2 else 0.0
    intercept = (sy - sx * slope) / n
    rss = sum((y - intercept - slope * x) ** 2 for x, y in points) if st2 else 0.0
    mx, my = sx / n, sy / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    syy = sum((y - my) ** 2 for _, y in points)
    sxy = sum((x - mx) * (y - my) for x, y in points)
    r2 = (sxy / math.sqrt(sxx * syy)) ** 2 if sxx and syy else 0.0
    return slope, intercept, rss, r2


def check_zkv(zkv):
    """A plate settings file: the header, the length field (ten characters, "% 010d") equal to the payload's
    length, and the end marker. Returns (failures, payload)."""
    failures = []
    m = re.match(rb"^ZARVO Kelvara;ver=1\.0;START;Length= (\d{9});", zkv)
    if m is None:
        return ["ZKV header and start marker"], b""
    length = int(m.group(1))
    payload = zkv[m.end():m.end() + length]
    if len(zkv) != 49 + length or not zkv.endswith(b"END"):
        failures.append("ZKV length field and end marker")
    return failures, payload


def check(args):
    failures = []
    result = {"failures": failures}

    def expect(ok, text):
        if not ok:
            failures.append(text)

    with open(args.session, "rb") as f:
        raw = f.read()
    fcs = fcs_reader.read_fcs(raw, with_values=True)
    expect(fcs["valid"], "session: %s" % fcs["errors"])
    with open(args.zkv, "rb") as f:
        zkv_failures, payload = check_zkv(f.read())
    failures.extend(zkv_failures)
    # The session's section: the first data set's pointers.
    first = fcs["datasets"][0]["keywords"] if fcs["datasets"] else {}
    begin = int(first.get("ZRV$ANALYSISSETUPBEGIN", "0"))
    end = int(first.get("ZRV$ANALYSISSETUPEND", "0"))
    section = raw[begin:end]
    expect(section == payload and section, "the session's section equals the ZKV payload")
    parameter, unit, records = parse_setup(section.decode("latin-1"))
    result["parameter"] = parameter

    calls = printed_calls(open(args.log, encoding="latin-1").read())
    x_name, y_name, x1, y1, x2, y2 = args.gate[0], args.gate[1], *map(float, args.gate[2:])
    mfi = {}
    for i, ds in enumerate(fcs["datasets"]):
        kw = ds["keywords"]
        names = [kw.get("$P%dN" % (n + 1), "") for n in range(ds["par"] or 0)]
        expect(kw.get("ZRV$ASSAYTYPE") == "KELVARA", "data set %d: ZRV$ASSAYTYPE" % i)
        expect("ZRV$ERRORCOUNT" in kw, "data set %d: ZRV$ERRORCOUNT" % i)
        baselines = [k for k in kw if re.match(r"^ZRV\$CHANNEL\d+BASELINE$", k)]
        expect(len(baselines) == 6, "data set %d: six channel baselines, not %d" % (i, len(baselines)))
        pairs = {int(re.match(r"ZRV\$CHAN(\d+)TOPARAM", k).group(1)): tuple(map(int, v.split(",")))
                 for k, v in kw.items() if re.match(r"^ZRV\$CHAN\d+TOPARAM$", k)}
        expect(len(pairs) == 6, "data set %d: the channel pairs" % i)
        twin = next((lin for lin, log in pairs.values() if parameter in (lin, log)), None)
        expect(twin is not None, "data set %d: the curve parameter's channel" % i)
        well = well_number(kw.get("ZRV$WELL", ""))
        if twin is None or well is None or "values" not in ds:
            expect(False, "data set %d: its well and events" % i)
            continue
        xi, yi = names.index(x_name), names.index(y_name)
        inside = [e[twin] for e in ds["values"] if x1 <= e[xi] <= x2 and y1 <= e[yi] <= y2]
        mfi[well] = sum(inside) / len(inside) if inside else 0.0
        printed = calls.get(("ZarvoKelvaraAssayEngine_GetKVWellInfo", (str(well),)))
        expect(printed is not None and close(float(printed["mfi"]), mfi[well]),
               "well %d: MFI %s printed, %r recomputed" % (well, printed and printed.get("mfi"), mfi[well]))
        # A well is labelled with the sample ID of its own data set, not of the well acquired after it.
        expect(printed is not None and printed.get("label") == kw.get("ZRV$SAMPLEID"),
               "well %d: label %r, its data set's sample ID %r" % (well, printed and printed.get("label"),
                                                                  kw.get("ZRV$SAMPLEID")))
    result["mfi"] = mfi

    # The standard groups' means and the line through them.
    points = []
    for head in sorted(w for w, r in records.items() if r[0] == 0 and r[2] == w):
        members = [mfi[w] for w, r in records.items() if r[0] == 0 and r[2] == head and w in mfi and r[1] != 0]
        if members:
            points.append((records[head][1], sum(members) / len(members)))
            printed = calls.get(("ZarvoKelvaraAssayEngine_GetAvgMFIForReplicate", (str(head),)))
            if printed:
                expect(close(float(printed["result"]), points[-1][1]), "group %d: mean MFI" % head)
    slope, intercept, rss, r2 = fit(points)
    result.update(slope=slope, intercept=intercept, rss=rss, r2=r2, points=points)
    curve = calls.get(("ZarvoKelvaraAssayEngine_GetStdCurveProperties", ()), {})
    expect(curve and close(float(curve["slope"]), slope), "slope %s printed, %r recomputed" % (curve.get("slope"), slope))
    expect(curve and close(float(curve["intercept"]), intercept), "intercept")
    # The residual sum is a small difference of large numbers: relative to the squared MFIs.
    scale = max((y * y for _, y in points), default=1.0)
    expect(curve and abs(float(curve["residualSumOfSquares"]) - rss) <= TOLERANCE * scale, "residual sum")
    expect(curve and close(float(curve["rSquared"]), r2), "R^2")
    expect(r2 >= 0.99, "R^2 %r below 0.99" % r2)

    quantities = {}
    for well, record in records.items():
        if record[0] in (1, 2) and well in mfi and slope:
            quantities[well] = (mfi[well] - intercept) / slope
            printed = calls.get(("ZarvoKelvaraAssayEngine_GetKVWellInfo", (str(well),)))
            expect(printed is not None and close(float(printed["quantity"]), quantities[well]),
                   "well %d: quantity %s printed, %r recomputed" % (well, printed and printed.get("quantity"),
                                                                   quantities[well]))
    result["quantities"] = quantities
    for text in args.truth or []:
        well, value = text.split("=")
        number = well_number(well)
        if number in quantities:
            expect(abs(quantities[number] - float(value)) <= 0.05 * float(value),
                   "well %s: %r not within 5 %% of %s" % (well, quantities[number], value))
    return result


def fmt(value, decimals=3):
    """The toolkit's "0.000": halves away from zero, C locale."""
    scale = 10 ** decimals
    rounded = math.floor(abs(value) * scale + 0.5) / scale
    return ("-" if value < 0 and rounded else "") + "%.*f" % (decimals, rounded)


def check_well_list(session, rows, plate, curve="GRN-HLog", truth=None):
    """The module program's well details list (the runner's dump of listWellDetails: one list of ten cells
    per row) against the session's events. plate: well name -> (type, quantity, dilution, head name), the
    types 0 standard, 1 unknown. Each well's MFI is the mean of the curve parameter's linear twin over all
    events (plot 2 ungated); the standard groups' means give the line; the unknowns' quantities, their
    groups' means and CVs follow. Returns (failures, result)."""
    failures = []
    with open(session, "rb") as f:
        fcs = fcs_reader.read_fcs(f.read(), with_values=True)
    if not fcs["valid"]:
        failures.append("session: %s" % fcs["errors"])
    twin = curve.replace("-HLog", "-HLin")
    mfi = {}
    for i, ds in enumerate(fcs["datasets"]):
        kw = ds["keywords"]
        names = [kw.get("$P%dN" % (n + 1), "") for n in range(ds["par"] or 0)]
        well = kw.get("ZRV$WELL", "")
        if twin not in names or "values" not in ds:
            failures.append("data set %d: no %s or no events" % (i, twin))
            continue
        column = names.index(twin)
        values = [e[column] for e in ds["values"]]
        mfi[well] = sum(values) / len(values) if values else 0.0
    groups = {}
    for well, (kind, quantity, dilution, head) in plate.items():
        groups.setdefault((kind, head), []).append(well)
    points = []
    for (kind, head), members in sorted(groups.items()):
        if kind == 0 and all(w in mfi for w in members):
            points.append((plate[head][1], sum(mfi[w] for w in members) / len(members)))
    slope, intercept, _, r2 = fit(points)
    quantity = {}
    for well, (kind, known, dilution, head) in plate.items():
        quantity[well] = known if kind == 0 else (mfi.get(well, 0.0) - intercept) / slope if slope else -1.0
    # The replicate groups numbered per type in the order of their heads.
    numbers = {}
    for kind in (0, 1):
        heads = sorted({h for (k, h) in groups if k == kind}, key=well_number)
        for n, head in enumerate(heads):
            numbers[(kind, head)] = n + 1
    expected = []
    for well in sorted(plate, key=well_number):
        kind, known, dilution, head = plate[well]
        members = groups[(kind, head)]
        qs = [quantity[w] for w in members]
        mean = sum(qs) / len(qs)
        sq = sum((q - mean) ** 2 for q in qs)
        cv = 100 * math.sqrt(sq / (len(qs) - 1)) / mean if len(qs) > 1 and sq and mean else 0.0
        abbreviation = "STD" if kind == 0 else "UNK"
        expected.append([" " + well, well, "%s%02d" % (abbreviation, numbers[(kind, head)]), abbreviation,
                         fmt(mfi.get(well, -1)), fmt(quantity[well]), fmt(mean),
                         "-" if kind == 0 else fmt(max(0.0, cv)),
                         "-" if kind == 0 else fmt(dilution, 1),
                         "-" if kind == 0 else fmt(mean * dilution)])
    listed = [r for r in rows if len(r) > 1 and r[1]]
    if len(listed) != len(expected):
        failures.append("%d rows listed, %d expected" % (len(listed), len(expected)))
    for got, want in zip(listed, expected):
        for c, (a, b) in enumerate(zip(got, want)):
            # MFIs and what follows from them: one unit of the last printed place.
            if a != b and not (c >= 4 and a not in ("-",) and b != "-" and abs(float(a) - float(b)) <= 0.0015 * max(1, abs(float(b)) / 1000)):
                failures.append("%s column %d: listed %r, recomputed %r" % (want[1], c, a, b))
    if r2 < 0.99:
        failures.append("R^2 %r below 0.99" % r2)
    for well, value in (truth or {}).items():
        if abs(quantity[well] - value) > 0.05 * value:
            failures.append("well %s: %r not within 5 %% of %s" % (well, quantity[well], value))
    return failures, {"mfi": mfi, "slope": slope, "intercept": intercept, "r2": r2, "quantity": quantity}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--session", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--zkv", required=True)
    parser.add_argument("--gate", nargs=6, required=True, metavar=("X", "Y", "X1", "Y1", "X2", "Y2"))
    parser.add_argument("--truth", nargs="*", help="unknowns and controls: A01=15 ...")
    args = parser.parse_args(argv)
    result = check(args)
    print(json.dumps(result, indent=1, default=str))
    return 1 if result["failures"] else 0


if __name__ == "__main__":
    sys.exit(main())
