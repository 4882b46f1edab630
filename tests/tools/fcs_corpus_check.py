#!/usr/bin/env python3
"""Statistics of other cytometers' FCS 3.x files, computed from the FCS standard, for the main program's
corpus check.

    fcs_corpus_check.py FILE [EVENTS.f32]

Reads FILE with tests/tools/fcs_reader.py and prints JSON, per data set, per parameter ($PnN in file order):
  name, linear   $PnN, and whether $PnE gives a linear amplifier (first number at most 0.1): only those the
                 program shows, with its logarithm of each (the time parameter has none);
  time           the parameter is "Time": its values count in seconds of $TIMESTEP;
  count, mean, median, cv                       of the linear values;
  log_count, log_mean, log_median, log_cv       of the log variant, as the program reports them: its mean
                 and median back in linear units (10 to the power of the mean and the median of the
                 logarithms) and its % CV that of the linear values.

The linear values are the data decoded as the standard says ($DATATYPE, $BYTEORD, $PnB), compensated when
"$SPILLOVER" (or, without a matrix there, "SPILL") names some of the parameters by their $PnN:
compensated = raw x inverse(S) over those parameters. They are then shown as the program's compensation
defines them: 32-bit floats, each compensated value summed in single precision over the matrix's
parameters in file order from single-precision products of the raw value and inverse(S) rounded to a
float, and clamped at 0. The log variant holds log10 of that value as a float, 0 at or below 1. The median
is the value at index n / 2 of the sorted values; the % CV is the sample standard deviation in percent of
the mean (0 for a mean at or below 0 or fewer than two values).

With EVENTS.f32 (the program's compensated linear values of the first data set, little-endian float32, one
row per event and one column per parameter in file order, NaN where the program shows none), the output
also holds "compensation": the largest deviation of those values from max(raw x inverse(S), 0) computed
in double precision, relative to the sum of the magnitudes of the terms of each value, and the number of
values compared and of those the compensation changed by more than 0.1 %.
"""

import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fcs_reader  # noqa: E402


def spillover(keywords):
    """(names, matrix) of the data set's spill-over, or None."""
    for key in ("$SPILLOVER", "SPILL"):
        parts = keywords.get(key, "").split(",")
        try:
            n = int(parts[0].strip())
        except ValueError:
            continue
        if n <= 0 or len(parts) != n * (n + 1) + 1:
            continue
        names = [p.strip() for p in parts[1:n + 1]]
        matrix = np.array([float(v) for v in parts[n + 1:]], dtype=np.float64).reshape(n, n)
        return names, matrix
    return None


def parameter_columns(keywords, par, names):
    """The file columns the spill-over's names stand for, by $PnN: (matrix rows kept, their columns)."""
    by_name = {}
    for i in range(par):
        by_name.setdefault(keywords.get("$P%dN" % (i + 1), "").strip(), i)
    rows, columns = [], []
    for row, name in enumerate(names):
        column = by_name.get(name)
        if column is not None and column not in columns:
            rows.append(row)
            columns.append(column)
    return rows, columns


def compensated(raw, keywords, par):
    """(shown float32 values, exact float64 values, term magnitudes) of every column."""
    shown = np.maximum(raw.astype(np.float32), np.float32(0))
    exact = np.maximum(raw, 0.0)
    scale = np.abs(raw)
    spill = spillover(keywords)
    if spill is None:
        return shown, exact, scale
    names, matrix = spill
    rows, columns = parameter_columns(keywords, par, names)
    if not columns:
        return shown, exact, scale
    inverse = np.linalg.inv(matrix[np.ix_(rows, rows)])
    order = np.argsort(columns)
    x = raw[:, columns]
    exact_part = x @ inverse
    scale_part = np.abs(x) @ np.abs(inverse)
    coefficients = inverse.astype(np.float32)
    x32 = x.astype(np.float32)
    for q, column in enumerate(columns):
        total = np.zeros(len(raw), dtype=np.float32)
        for p in order:
            if coefficients[p, q] != 0:
                total = total + coefficients[p, q] * x32[:, p]
        shown[:, column] = np.maximum(total, np.float32(0))
        exact[:, column] = np.maximum(exact_part[:, q], 0.0)
        scale[:, column] = scale_part[:, q]
    return shown, exact, scale


def statistics(values):
    """count, mean, median and % CV of float values, as doubles."""
    x = values.astype(np.float64)
    n = len(x)
    mean = float(np.sum(x) / n) if n else 0.0
    median = float(np.sort(values)[n // 2]) if n else 0.0
    cv = 0.0
    if n > 1 and mean > 0:
        cv = float(np.sqrt(np.sum((x - mean) ** 2) / (n - 1)) / mean * 100.0)
    return n, mean, median, cv


def decades(keywords, n):
    try:
        return float(keywords.get("$P%dE" % n, "0,0").split(",")[0])
    except ValueError:
        return 0.0


def dataset_entry(raw_bytes, dataset):
    keywords = dataset["keywords"]
    par = dataset["par"]
    raw = np.array(fcs_reader.decode_values(raw_bytes, dataset), dtype=np.float64).reshape(-1, par)
    shown, exact, scale = compensated(raw, keywords, par)
    try:
        step = np.float32(float(keywords.get("$TIMESTEP", "0").strip()))
    except ValueError:
        step = np.float32(0)
    parameters = []
    for i in range(par):
        name = keywords.get("$P%dN" % (i + 1), "").strip()
        entry = {"name": name, "linear": decades(keywords, i + 1) <= 0.1,
                 "time": name.upper() in ("TIME", "TIMEMAX")}
        if entry["linear"]:
            values = shown[:, i]
            if name.upper() == "TIME":
                values = values * step
            entry["count"], entry["mean"], entry["median"], entry["cv"] = statistics(values)
            if not entry["time"]:
                logs = np.where(values <= 1.0, np.float32(0),
                                np.log10(np.maximum(values, 1.0).astype(np.float64)).astype(np.float32))
                n, mean, median, _ = statistics(logs.astype(np.float32))
                entry["log_count"] = n
                entry["log_mean"] = 10.0 ** mean if mean != 0 else 0.0
                entry["log_median"] = 10.0 ** median
                entry["log_cv"] = entry["cv"]
        parameters.append(entry)
    return {"version": dataset["header"]["version"], "tot": dataset["tot"], "parameters": parameters,
            "spillover": spillover(keywords) is not None}, (raw, exact, scale)


def compare(events_path, raw, exact, scale):
    got = np.fromfile(events_path, dtype="<f4").astype(np.float64).reshape(exact.shape)
    compared = ~np.isnan(got)
    deviation = np.abs(got - exact) / np.maximum(scale, np.finfo(np.float32).tiny)
    deviation = np.where(compared, deviation, 0.0)
    changed = compared & (np.abs(exact - np.maximum(raw, 0.0)) > 1e-3 * np.maximum(scale, 1.0))
    return {"max_relative": float(deviation.max()) if deviation.size else 0.0, "values": int(compared.sum()),
            "changed": int(changed.sum())}


def main():
    path = sys.argv[1]
    with open(path, "rb") as handle:
        raw = handle.read()
    result = fcs_reader.read_fcs(raw)
    out = {"valid": result["valid"], "errors": result["errors"], "datasets": []}
    exact_first = None
    for dataset in result["datasets"]:
        entry, exact = dataset_entry(raw, dataset)
        out["datasets"].append(entry)
        if exact_first is None:
            exact_first = exact
    if len(sys.argv) > 2 and exact_first is not None:
        out["compensation"] = compare(sys.argv[2], *exact_first)
    json.dump(out, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
