#!/usr/bin/env python3
"""Recomputes every cell of the engine base's result rows (the protein-expression build writes them) from
the data sets of the session the rows were taken with: sample number, ID, events, termination count and
its gate, dilution, original volume, cells per uL, volume, acquisition time, dates and times, gains,
compensation, threshold, flow rate, high-concentration trigger, errors, users and worklist.

    base_result_check.py SESSION.fcs RESULT.csv

The flow rate is the flow-rate calibration times the pump's sample speed (uL/s), the acquisition time the
readings times the time step, the volume their product. A gain cell is 2 ^ (g / 16) of a parameter's "$PnG";
a compensation cell is -100 times its "ZRV$COMPENSATION..." element. Prints one line per failed cell and
"N passed, M failed"; exits 1 when a cell failed. Standard library only.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402

FIXED = ["Sample Number", "Sample ID", "Number of Events", "Termination Count", "Count Gate", "Dilution Factor",
         "Original Volume"]


def rows_of(path):
    """The title cells and the value rows of the file's last block, split on commas, blanks kept."""
    lines = open(path, "rb").read().decode("latin-1").split("\r\n")
    title = max(i for i, line in enumerate(lines) if line.startswith("Sample Number,"))
    return lines[title].split(","), [line.split(",") for line in lines[title + 1:] if line]


def check(session, result):
    read = fcs_reader.read_fcs(open(session, "rb").read())
    failures, passed = [], 0
    if read["errors"]:
        return ["the session does not read: %s" % read["errors"]], 0
    titles, rows = rows_of(result)
    if titles[:len(FIXED)] != FIXED:
        return ["the fixed columns are %s" % titles[:len(FIXED)]], 0
    if len(rows) != len(read["datasets"]):
        return ["%d rows for %d data sets" % (len(rows), len(read["datasets"]))], 0
    for number, (dataset, row) in enumerate(zip(read["datasets"], rows), 1):
        kw = {k: v.strip() for k, v in dataset["keywords"].items()}
        if len(row) != len(titles):
            failures.append("row %d has %d cells for %d titles" % (number, len(row), len(titles)))
            continue
        cell = {t.strip(): row[i] for i, t in enumerate(titles) if t.strip()}
        gains = {2 ** (float(kw["$P%dG" % p]) / 16) for p in range(1, int(kw["$PAR"]) + 1) if "$P%dG" % p in kw}
        rate = float(kw["ZRV$FLOWRATECAL"]) * float(kw["ZRV$PUMPSAMPLESPEED"])
        seconds = int(kw["ZRV$TOTALNUMREADINGS"]) * float(kw["$TIMESTEP"])
        volume = rate * seconds
        events = int(kw["$TOT"])
        gate, _, count = kw["ZRV$TERMINATIONCOUNT"].rpartition(",")
        threshold = kw["$TR"].split(",")

        def text(value):
            return value.replace(",", ";")

        expected = {
            "Sample Number": (" %d" % int(kw["$SMNO"]), None),
            "Sample ID": (" " + text(kw["ZRV$SAMPLEID"]), None),
            "Number of Events": (" %d" % events, None),
            "Termination Count": (" %d" % int(count), None),
            "Count Gate": (" " + (gate or "All Events"), None),
            "Dilution Factor": (float(kw["ZRV$DILUTIONFACTOR"]), 0.005),
            "Original Volume": (float(kw["ZRV$ORIGINALVOLUME"]), 0.005),
            "Cells/\xb5L": (events / volume if volume else 0.0, 0.005 + 1e-4 * events / max(volume, 1e-9)),
            "Total Volume (\xb5L)": (volume, 0.005 + 1e-4 * volume),
            "Acquisition Time (s)": (seconds, 0.05 + 1e-4 * seconds),
            "Date of Acquisition": (" " + kw["$DATE"], None),
            "Date of Analysis": (" " + kw["ZRV$ANALYSISDATE"], None),
            "Time of Analysis": (" " + kw["ZRV$ANALYSISTIME"], None),
            "Threshold Parameter": (" " + threshold[0], None),
            "Threshold Value": (" " + threshold[1], None),
            "Flow Rate (\xb5L/s)": (rate, 0.005 + 1e-5),
            "High Concentration Warning Trigger": (" " + kw["ZRV$HIGHCONCTRIGGER"], None),
            "# of Errors & Warnings": (" " + kw["ZRV$ERRORCOUNT"], None),
            "User Login Name": (" " + text(kw["ZRV$USERNAME"]), None),
            "User Full Name": (" " + text(kw["ZRV$FULLUSERNAME"]), None),
        }
        if "WorkList" in cell:
            expected["WorkList"] = (text(kw["ZRV$WORKLIST"]), None)
        for title, got in cell.items():
            where = "row %d %r" % (number, title)
            if title == "Time of Acquisition":
                # The row's time is its events' time stamp, taken while they came in: between the data set's
                # begin and end (hh:mm:ss compares as text within one day).
                begin, end = kw["$BTIM"], kw.get("$ETIM", kw["$BTIM"])
                ok = got.startswith(" ") and begin <= got[1:] <= max(begin, end)
                detail = "%r, expected from %s to %s" % (got, begin, end)
            elif title in expected:
                want, tolerance = expected[title]
                ok = got == want if tolerance is None else abs(float(got) - want) <= tolerance
                detail = "%r, expected %r" % (got, want)
            elif title.endswith("Gain") or title in ("SSC", "GRN", "YEL", "RED", "NIR", "RED2", "NIR2"):
                ok = any(abs(float(got) - g) <= 0.05 for g in gains)
                detail = "%r is no 2^(g/16) of %s" % (got, sorted(gains))
            elif " - %" in title:
                a, b = title.split(" - %")
                element = [float(v) for k, v in kw.items() if k.startswith("ZRV$COMPENSATION")]
                # Without a colour-to-PMT table here: a matrix of zeros gives zeros, any other needs the cell
                # among -100 times its elements.
                ok = any(abs(float(got) + 100 * e) <= 0.05 for e in element)
                detail = "%r (%s against %s) is no -100 x element" % (got, a, b)
            else:
                ok = False
                detail = "%r has no recomputation here" % got
            if ok:
                passed += 1
            else:
                failures.append("%s: %s" % (where, detail))
    return failures, passed


def main(argv):
    if len(argv) != 3:
        print("usage: base_result_check.py SESSION.fcs RESULT.csv")
        return 2
    failures, passed = check(argv[1], argv[2])
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
