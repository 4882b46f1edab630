"""The --window checks of blue_marlo_check.py and blue_cyto_check.py on a session of eight events written
here: the results tables worked out by hand pass, and a table with one cell wrong fails naming that cell."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fcs_float_writer import write_fcs  # noqa: E402

# FS-P, FL1-P, FS-PL, FL1-PL: M1 100-300, M2 380-1100, M3 1700-3800 on FL1-P; the rectangle FS-P 500-4000.
MARLO_EVENTS = [
    (1000, 200, 3.0, 2.3),  # M1, inside
    (2000, 250, 3.3, 2.4),  # M1, inside
    (100, 150, 2.0, 2.17),  # M1, outside
    (1500, 500, 3.17, 2.7),  # M2, inside
    (3000, 1000, 3.47, 3.0),  # M2, inside
    (1200, 2000, 3.08, 3.3),  # M3, inside
    (50, 3000, 1.7, 3.47),  # M3, outside
    (1000, 50, 3.0, 1.7),  # no marker, inside
]
MARLO_GATED = {  # six events of interest; volume 10 uL
    "LbM1": ["25.00", "33.33", "2.00e02", "1500.00", "225.00"],
    "LbM2": ["25.00", "33.33", "2.00e02", "2250.00", "750.00"],
    "LbM3": ["12.50", "16.67", "1.00e02", "1200.00", "2000.00"],
}
MARLO_TWO_UNGATED = {
    "LbM1": ["37.50", " - ", "3.00e02", "1033.33", "200.00"],
    "LbM2": ["25.00", " - ", "2.00e02", "2250.00", "750.00"],
    "LbM3": [" - "] * 5,
}
COLUMNS = ("Total", "Gated", "Concen", "FSCInt", "PM1MFI")

# FS-PL, FL1-PL, FL2-PL, FL1-P, FL2-P, FS-P: level lines at 2 and 2 (log units), the rectangle FS-PL 1-4.
CYTO_EVENTS = [
    (3, 1.5, 1.5, 30, 30, 1000),  # LL, inside
    (3, 1.7, 1.2, 50, 16, 1000),  # LL, inside
    (0.5, 1.0, 1.0, 10, 10, 3),  # LL, outside
    (3, 2.5, 1.5, 300, 30, 1000),  # LR, inside
    (3, 2.8, 1.6, 600, 40, 1000),  # LR, inside
    (3, 2.6, 2.5, 400, 300, 1000),  # UR, inside
    (3, 1.5, 2.7, 30, 500, 1000),  # UL, inside
    (0.5, 2.9, 2.9, 800, 800, 3),  # UR, outside
]
# Rows LL, LR, UR, UL, LR plus UR by column: Count, Cells/mL, %, PM1 MFI, PM2 MFI.
CYTO_GATED = {
    "rows": [["     2", "2.00e02", " 33.33", " 40.00", " 23.00"],
             ["     2", "2.00e02", " 33.33", "450.00", " 35.00"],
             ["     1", "1.00e02", " 16.67", "400.00", "300.00"],
             ["     1", "1.00e02", " 16.67", " 30.00", "500.00"],
             ["     3", "3.00e02", " 50.00", "433.33", "123.33"]],
    "L50": " 33.33 %", "Label25": "% Gated",
    "LbGatedCnt": "     6", "LbTotalCnt": "     8", "LbInsideGate": " 75.00", "LbOutsideGate": " 25.00",
}
CYTO_UNGATED = {
    "rows": [["     3", "3.00e02", " 37.50", " 30.00", " 18.67"],
             ["     2", "2.00e02", " 25.00", "450.00", " 35.00"],
             ["     2", "2.00e02", " 25.00", "600.00", "550.00"],
             ["     1", "1.00e02", " 12.50", " 30.00", "500.00"],
             ["     4", "4.00e02", " 50.00", "525.00", "292.50"]],
    "L50": " 50.00 %", "Label25": "% Total",
    "LbGatedCnt": " - ", "LbTotalCnt": "     8", "LbInsideGate": " - ", "LbOutsideGate": " - ",
}


def dump_lines(labels):
    """The runner's printed lines: "> dump NAME" and the label's text."""
    out = ["> start"]
    for name, text in labels.items():
        out += ["> dump " + name, "  " + text]
    return "\n".join(out) + "\n"


def write_csv(path, head, row_cells, volume_column, volume):
    cells = [""] * row_cells
    cells[0:3] = [" 1", " s1", " 8"]
    cells[volume_column] = " " + volume
    lines = head + [",".join(cells)]
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


class WindowChecks(unittest.TestCase):
    def run_check(self, script, folder, labels, *arguments):
        output = os.path.join(folder, "runner.txt")
        with open(output, "w", encoding="latin-1") as f:
            f.write(dump_lines(labels))
        done = subprocess.run([sys.executable, os.path.join(HERE, script), os.path.join(folder, "s.fcs"),
                               os.path.join(folder, "r.csv"), "--window", output, *arguments],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    def test_marlo(self):
        def labels(table, total="   8", per_ul="   0.8"):
            out = {"LTFSC": total, "LFSC": per_ul}
            for row, texts in table.items():
                out.update({row + c: t for c, t in zip(COLUMNS, texts)})
            return out

        def changed(table, row, column, text):
            t = {k: list(v) for k, v in table.items()}
            t[row][COLUMNS.index(column)] = text
            return labels(t)

        head = ["Instrument Serial Number - 1", " Software Name - MARLO", " Version Number - 1", "",
                ",,,, % of Total,,,", "Total volume (\u00b5L)" + "," * 65]
        gated = ["--on", "1,1,1", "--gated", "1"]
        ungated = ["--on", "1,1,0", "--gated", "0"]
        cases = [
            ("gated, three markers", "10.00", labels(MARLO_GATED), gated, None),
            ("ungated, two markers", "10.00", labels(MARLO_TWO_UNGATED), ungated, None),
            ("no volume", "0.00", dict(labels({k: v[:2] + ["0.00e00"] + v[3:] for k, v in MARLO_GATED.items()}),
                                       LFSC="   0.0"), gated, None),
            ("% Total a hundredth off", "10.00", changed(MARLO_GATED, "LbM1", "Total", "25.01"), gated, "LbM1Total"),
            ("% Gated shown ungated", "10.00", changed(MARLO_TWO_UNGATED, "LbM1", "Gated", "37.50"), ungated,
             "LbM1Gated"),
            ("M3 with two markers", "10.00", changed(MARLO_TWO_UNGATED, "LbM3", "Total", "12.50"), ungated,
             "LbM3Total"),
            ("printf's exponent", "10.00", changed(MARLO_GATED, "LbM2", "Concen", "2.00e+02"), gated, "LbM2Concen"),
            ("a mean off", "10.00", changed(MARLO_GATED, "LbM3", "PM1MFI", "2000.02"), gated, "LbM3PM1MFI"),
            ("total count", "10.00", labels(MARLO_GATED, total="   9"), gated, "- Total Count"),
            ("a cell never printed", "10.00", {k: v for k, v in labels(MARLO_GATED).items() if k != "LbM2FSCInt"},
             gated, "no dump of LbM2FSCInt"),
        ]
        for what, volume, table, switches, failing in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                write_fcs(os.path.join(folder, "s.fcs"), ["FS-P", "FL1-P", "FS-PL", "FL1-PL"], [MARLO_EVENTS])
                write_csv(os.path.join(folder, "r.csv"), head, 66, 43, volume)
                code, out = self.run_check("blue_marlo_check.py", folder, table, "--markers",
                                           "100,300,380,1100,1700,3800", "--rect", "500,0,4000,4", *switches)
                if failing is None:
                    self.assertEqual(code, 0, out)
                    self.assertIn("window: 17 cells passed", out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn("FAIL: " + failing, out)

    def test_cyto(self):
        def labels(table, row=None, column=None, text=None, **others):
            out = {}
            for r, cells in enumerate(table["rows"], start=1):
                for c, t in enumerate(cells, start=1):
                    out["L%d%d" % (c, r)] = text if (r, c) == (row, column) else t
            out.update({k: v for k, v in table.items() if k != "rows"})
            out.update(others)
            return out

        head = ["Date - 1", "Instrument Serial Number - 1", "", "", "",
                "Mean Fluorescence for PM1 Signal (Total Population)", "Total Cells/\u00b5L" + "," * 158]
        gated, ungated = ["--gating", "pm1"], ["--gating", "none"]
        cases = [
            ("gated", labels(CYTO_GATED), gated, None),
            ("ungated: the quadrants' own events", labels(CYTO_UNGATED), ungated, None),
            ("a count off", labels(CYTO_GATED, 2, 1, "     3"), gated, "L12"),
            ("the gated percentage ungated", labels(CYTO_UNGATED, 1, 3, " 66.67"), ungated, "L31"),
            ("a PM2 mean off", labels(CYTO_GATED, 5, 5, "123.35"), gated, "L55"),
            ("killed without its sign", labels(CYTO_GATED, L50=" 33.33"), gated, "L50"),
            ("killed of all events", labels(CYTO_GATED, L50=" 25.00 %"), gated, "L50"),
            ("summary ungated", labels(CYTO_UNGATED, LbInsideGate="100.00"), ungated, "LbInsideGate"),
            ("header", labels(CYTO_UNGATED, Label25="% Gated"), ungated, "Label25"),
        ]
        for what, table, switches, failing in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                write_fcs(os.path.join(folder, "s.fcs"), ["FS-PL", "FL1-PL", "FL2-PL", "FL1-P", "FL2-P", "FS-P"],
                          [CYTO_EVENTS])
                write_csv(os.path.join(folder, "r.csv"), head, 159, 145, "10.00")
                code, out = self.run_check("blue_cyto_check.py", folder, table, "--label", "PM1", "--marker1", "2,0",
                                           "--marker2", "2,0", "--rect0", "1,0,4,4", "--rect3", "1,0,4,4", *switches)
                if failing is None:
                    self.assertEqual(code, 0, out)
                    self.assertIn("window: 31 cells passed", out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn("FAIL: " + failing, out)


if __name__ == "__main__":
    unittest.main()
