#!/usr/bin/env python3
"""Data sets of the legacy apoptosis-enzyme engine ("MULTIDREVAENE"), for the apoptosis-enzyme build's
conversion and compatibility tests.

    old_drevane_files.py write DIR      writes legacy.fcs (two ten-parameter "MULTIDREVAENE" data sets) and
                                        broken.fcs (a good one, then one of nine parameters)
    old_drevane_files.py verdicts DIR VERSION
                                        writes one file per compatibility case (see VERDICTS)
    old_drevane_files.py check DIR      reads the converted legacy.fcs with the independent reader and checks
                                        the renumbered values and names; exits 1 with the reasons otherwise

Old parameter p of event e holds 100 * p + e. Standard library and numpy only.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))

import fcs_reader  # noqa: E402
from fcs_float_writer import write_fcs  # noqa: E402

EVENTS = 5
# The legacy engine's layout: FSC height and width, YLW height and width, RED height and width, time, then
# the three logarithmic heights.
OLD = ["FSCMax", "FSCWidth", "YLWMax", "YLWWidth", "REDMax", "REDWidth", "Time", "FSCLog", "YLWLog", "REDLog"]
# Old number -> new number, and the new short names.
RENUMBER = [0, 7, 4, 8, 5, 9, 6, 3, 1, 2]
NEW = ["FSC-HLin", "YLW-HLog", "RED-HLog", "FSC-HLog", "YLW-HLin", "RED-HLin", "TIME", "FSC-W", "YLW-W", "RED-W"]
COMMON = [("ZRV$ASSAYTYPE", "MULTIDREVAENE"), ("ZRV$NUMPLOTS", "0"), ("$CYT", "Zarvo Tivan(tm), Fennoxar 1.0"),
          ("$P4V", "610"), ("$P8V", "640"), ("$TIMESTEP", "0.0009765625")]


def events(parameters):
    return [[100.0 * p + e for p in range(parameters)] for e in range(EVENTS)]


def names_pairs(names):
    return [("$P%dS" % (i + 1), name) for i, name in enumerate(names)]


def write(folder):
    write_fcs(os.path.join(folder, "legacy.fcs"), OLD, [events(10), events(10)], extra=COMMON,
              per_run=[names_pairs(OLD), names_pairs(OLD)])
    write_fcs(os.path.join(folder, "broken.fcs"), OLD[:9], [events(9)], extra=COMMON, per_run=[names_pairs(OLD[:9])])
    good = os.path.join(folder, "good.fcs")
    write_fcs(good, OLD, [events(10)], extra=COMMON, per_run=[names_pairs(OLD)])
    with open(good, "rb") as handle:
        first = bytearray(handle.read())
    with open(os.path.join(folder, "broken.fcs"), "rb") as handle:
        second = handle.read()
    os.remove(good)
    # Chain them: the first data set's $NEXTDATA points at the second (fixed-width field of 12 digits).
    marker = b"/$NEXTDATA/000000000000/"
    at = first.index(marker)
    first[at:at + len(marker)] = b"/$NEXTDATA/%012d/" % len(first)
    with open(os.path.join(folder, "broken.fcs"), "wb") as handle:
        handle.write(bytes(first) + second)


# File name: (assay type, configuration or None, $CYT version or None, $CYTSN or None) of each data set.
VERDICTS = {
    "own.fcs": [("ZARVODREVANE", "2", None, "SN-1")],
    "own_other_configuration.fcs": [("ZARVODREVANE", "5", None, "SN-1")],
    "own_other_version.fcs": [("ZARVODREVANE", "2", "1.0", "SN-1")],
    "own_other_serial.fcs": [("ZARVODREVANE", "2", None, "SN-2")],
    "old.fcs": [("MULTIDREVAENE", "2", None, "SN-1")],
    "old_other_serial.fcs": [("MULTIDREVAENE", "2", None, "SN-2")],
    "old_other_configuration.fcs": [("MULTIDREVAENE", None, None, "SN-1")],
    "mixed.fcs": [("ZARVODREVANE", "2", None, "SN-1"), ("MULTIDREVAENE", "2", None, "SN-1")],
    "other_assay.fcs": [("SOLVANEPRO80", "2", None, "SN-1")],
}


def verdicts(folder, version):
    for name, datasets in VERDICTS.items():
        per_run = []
        for assay, configuration, own, serial in datasets:
            pairs = [("ZRV$ASSAYTYPE", assay), ("$CYT", "Zarvo Tivan(tm), Fennoxar " + (own or version)),
                     ("$CYTSN", serial)]
            if configuration:
                pairs.append(("ZRV$INSTRUMENTTYPE", configuration))
            per_run.append(pairs)
        write_fcs(os.path.join(folder, name), ["FSC-HLin"], [[[1.0]]] * len(datasets), per_run=per_run)


def check(folder):
    problems = []
    with open(os.path.join(folder, "legacy.fcs"), "rb") as handle:
        result = fcs_reader.read_fcs(handle.read(), with_values=True)
    problems += result["errors"]
    datasets = result["datasets"]
    if len(datasets) != 2:
        problems.append("%d data sets" % len(datasets))
    for index, dataset in enumerate(datasets):
        kw = dataset["keywords"]
        names = [kw.get("$P%dN" % (p + 1)) for p in range(10)]
        if names != NEW:
            problems.append("data set %d names %s" % (index, names))
        if kw.get("ZRV$ASSAYTYPE") != "ZARVODREVANE":
            problems.append("data set %d assay %r" % (index, kw.get("ZRV$ASSAYTYPE")))
        if kw.get("ZRV$DREVANEMODE") != "0":
            problems.append("data set %d mode %r" % (index, kw.get("ZRV$DREVANEMODE")))
        values = dataset.get("values", [])
        if len(values) != EVENTS:
            problems.append("data set %d has %d events" % (index, len(values)))
        # TIME is written in raw samples at the rate $TIMESTEP gives: seconds are the old values.
        rate = round(1.0 / float(kw.get("$TIMESTEP", "1")))
        for e, row in enumerate(values):
            # (a0 ... a9) becomes (a0, a8, a9, a7, a2, a4, a6, a1, a3, a5).
            for new, old in enumerate((0, 8, 9, 7, 2, 4, 6, 1, 3, 5)):
                value = row[new] / rate if NEW[new] == "TIME" else row[new]
                if abs(value - (100.0 * old + e)) > 1e-3:
                    problems.append("data set %d event %d: parameter %d holds %r, old %d" % (index, e, new, value, old))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "verdicts":
        sys.exit(verdicts(sys.argv[2], sys.argv[3]) or 0)
    if len(sys.argv) != 3 or sys.argv[1] not in ("write", "check"):
        print(__doc__)
        sys.exit(2)
    sys.exit(write(sys.argv[2]) or 0 if sys.argv[1] == "write" else check(sys.argv[2]))
