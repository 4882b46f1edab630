"""The five-parameter results recomputed from a data set's events, as the engine's gates count them: the
events inside a rectangle, the four quadrants of two upright lines, mean, median and %CV, and cells per mL.
Both the build's run (test_run_solvaneplus.py) and the program's run (test_solvaneplus_run.py) use it.
Standard library only."""

import statistics

# The quadrants in the order of the results lines: lower left, lower right, upper left, upper right.
QUADRANT_LINES = ("LL", "LR", "UL", "UR")


def columns(dataset):
    """Parameter name -> column index of a data set read by fcs_reader."""
    kw = dataset["keywords"]
    return {kw["$P%dN" % (p + 1)]: p for p in range(int(kw["$PAR"]))}


def stats(values):
    """Mean, median and %CV as the engine computes them (sample standard deviation)."""
    if not values:
        return 0.0, 0.0, 0.0
    mean = sum(values) / len(values)
    cv = statistics.stdev(values) / mean * 100 if len(values) > 1 and mean != 0 else 0.0
    return mean, statistics.median(values), cv


def inside_rect(rows, x, y, x1, x2, y1, y2):
    """The rows whose columns x and y lie in the closed rectangle."""
    return [v for v in rows if x1 <= v[x] <= x2 and y1 <= v[y] <= y2]


def quadrants(rows, x, y, qx, qy):
    """The rows split by the upright lines x = qx and y = qy, in QUADRANT_LINES order."""
    split = [[], [], [], []]
    for v in rows:
        split[int(v[x] > qx) + 2 * int(v[y] > qy)].append(v)
    return split


def cells_per_ml(count, dilution, volume):
    """Count x dilution / flow volume (µL) x 1000; 0 when the volume is not above 0."""
    return count * dilution / volume * 1000 if volume > 0 else 0.0


def exponent_text(value):
    """The results' "0.00e-00": two decimals, the exponent's sign only when negative, at least two digits."""
    if value == 0:
        return "0.00e00"
    mantissa, exponent = ("%.2e" % value).split("e")
    sign = "-" if exponent.startswith("-") else ""
    return "%se%s%02d" % (mantissa, sign, abs(int(exponent)))


# The result CSV's heading cells by channel count (instrument types 4, 2 and 1), the label row's " WorkList"
# not counted: with it and the trailing empty cell a five-channel row has 252 cells.
HEADING_CELLS = {5: 250, 4: 249, 3: 244}
HEADER_LINES = 7  # five header lines, a blank one, the titles; the labels follow


class CsvError(ValueError):
    pass


def read_csv(raw, channels, worklist=True):
    """The engine's result CSV file (bytes) read the way the build writes it: Latin-1, every line ended by CRLF
    and no other line break; "Current Date - ", "Instrument Serial Number - ", "Software Name - SolvanePlus",
    "Version Number - " and a blank line; the titles and the labels, each with a trailing empty cell, the
    labels' HEADING_CELLS[channels] cells followed by " WorkList" after the run of a worklist; every row as
    many cells as the labels. Returns {"titles", "labels", "rows"} with the cells as written (not stripped);
    raises CsvError naming the first thing out of place."""
    def need(condition, what):
        if not condition:
            raise CsvError(what)

    need(raw.endswith(b"\r\n"), "the file does not end with CRLF")
    body = raw.replace(b"\r\n", b"")
    need(b"\n" not in body and b"\r" not in body, "a line break other than CRLF")
    need(b"Cells/\xb5L" in raw, "no Latin-1 \"Cells/\xb5L\"")
    lines = raw.decode("latin-1").split("\r\n")[:-1]
    need(len(lines) >= HEADER_LINES, "%d lines" % len(lines))
    for line, start in zip(lines, ("Current Date - ", "Instrument Serial Number - ")):
        need(line.startswith(start), "header line %r" % line)
    need(lines[2] == "Software Name - SolvanePlus", "header line %r" % lines[2])
    need(lines[3].startswith("Version Number - "), "header line %r" % lines[3])
    need(lines[4] == "", "no blank line after the header")
    titles, labels = lines[5].split(","), lines[6].split(",")
    cells = HEADING_CELLS[channels]
    need(titles[-1] == "" and labels[-1] == "", "no trailing empty cell")
    need(len(titles) - 1 == cells, "%d titles, %d wanted" % (len(titles) - 1, cells))
    need(labels[0] == "Sample Number", "first label %r" % labels[0])
    if worklist:
        need(labels[-2] == " WorkList", "no \" WorkList\" label")
    need(len(labels) - 1 - int(worklist) == cells, "%d labels, %d wanted" % (len(labels) - 1 - int(worklist), cells))
    rows = [row.split(",") for row in lines[HEADER_LINES:]]
    for number, row in enumerate(rows, 1):
        need(len(row) == len(labels), "row %d has %d cells, the labels %d" % (number, len(row), len(labels)))
        need(row[0] == " %d" % number, "row %d numbered %r" % (number, row[0]))
    return {"titles": titles, "labels": labels, "rows": rows}


# Where a row's plots start: plot 1 a block of 13 cells, plots 2 and 3 of 102.
PLOT_START = {1: 7, 2: 20, 3: 122}


def plot_cells(row, plot):
    """A row's cells (stripped) of plot 1, 2 or 3 by what they hold. Every plot: its kind ("DotPlot" or
    "Histogram") and its parameters; plot 1 its rectangle's corners (x1, x2, y1, y2). Plots 2 and 3: the
    gating choice; the plot's events ("total": count, % of all, Cells/mL, x mean, median, %CV, y mean, median,
    %CV); per quadrant LL, LR, UL, UR a block of ten ("quadrants": count, Cells/mL, % of total, % of gated, the
    six statistics); the quadrant centre and angles; three histogram-marker blocks of nine; the region
    block of ten (as a quadrant's); the rectangle's corners and the ellipse's five settings."""
    start = PLOT_START[plot]
    cells = [c.strip() for c in row[start:start + (13 if plot == 1 else 102)]]
    block = {"kind": cells[0], "parameters": cells[1]}
    if plot == 1:
        block["rectangle"] = cells[2:6]
        return block
    block.update({
        "gated_on": cells[2],
        "total": cells[3:12],
        "quadrants": [cells[12 + 10 * q:22 + 10 * q] for q in range(4)],
        "quadrant_marker": cells[52:56],
        "markers": [cells[56 + 9 * m:65 + 9 * m] for m in range(3)],
        "region": cells[83:93],
        "rectangle": cells[93:97],
        "ellipse": cells[97:102],
    })
    return block

def chained_markers(rows, x, bounds):
    """The rows in three chained histogram markers on column x ((lower, upper) each, closed), as their gates
    count them without overlap: marker 1 without the rows of markers 2 and 3, marker 2 without those of 3."""
    inside = [[lower <= v[x] <= upper for lower, upper in bounds] for v in rows]
    return [[v for v, i in zip(rows, inside) if i[0] and not i[1] and not i[2]],
            [v for v, i in zip(rows, inside) if i[1] and not i[2]],
            [v for v, i in zip(rows, inside) if i[2]]]


def grouped_cells(groups, labels, row):
    """A results row by (group, label): a group's heading stands over its first column only."""
    cells, group = {}, ""
    for heading, label, cell in zip(groups, labels, row):
        group = heading or group
        cells[(group, label)] = cell
    return cells
