"""trovlane_file export and import against the CSV format written out here byte by byte: the export of
worklists built by worklist_reader.py's writer, and a table of hand-made CSV files the import takes or refuses
with the window's messages."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.environ.get("WORKLIST_READER_DIR", os.path.join(os.path.dirname(__file__), "..", "tools")))
import worklist_reader  # noqa: E402
from test_trovlane_file import editor_file  # noqa: E402

TOOL = os.environ.get("TROVLANE_FILE")

HEADERS = {
    0: "Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Replicates, Autosave FCS 2.0 "
       "files,, General settings, ",
    15: "Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Replicates, Autosave FCS 2.0 "
        "files, Mix Time (sec), Mix Speed (rpm),, General settings, ",
    2: "Sample ID, Sample well, Events to Acquire, Replicates, Autosave FCS 2.0 files,, General settings, ",
}
CELLS = "Error(s) found at following Cells, default value(s) used:"


def expected_export(assay, limits=(1200, 800, 500)):
    """The export of a new worklist of the assay (its wells as a new worklist has them), as bytes."""
    names = {0: "Zarvo Ferrowin", 15: "Zarvo SolvanePlus", 2: "Zarvo Tramo"}
    general = [",,Assay Type, " + names[assay], ",,Acquisition Order, by Row",
               ",,Do Quick Clean, once at the end of plate.", ",,Wash only capillary, No",
               ",,Wash both capillary and mixer, No", ",,Mixing, No"]
    if assay == 15:
        general += [",,Mix the sample for (secs), ", ",,Mix at (rpm), ",
                    ",, High concentration warning limits for flow rates (cells/\u00b5L), ",
                    ",, Very Low, %d" % limits[0], ",, Low, %d" % limits[1], ",, Medium, %d" % limits[2]]
    else:
        general += [",,Mix the sample for (secs), 3", ",,Mix at (rpm), High"]
        if assay == 0:
            general.append(",,Quellmar, No")
    lines = [HEADERS[assay]]
    wells = ["%s%d" % (chr(64 + r), c) for r in range(1, 9) for c in range(1, 13)] + ["T%d" % n for n in range(1, 11)]
    for i, well in enumerate(wells):
        cells = ["", well]
        if assay in (0, 15):
            cells += ["10", "20"]
        cells += ["1000", "No", "No"]
        if assay == 15:
            cells += ["3", "High"]
        lines.append(", ".join(cells) + (general[i] if i < len(general) else ""))
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


@unittest.skipUnless(TOOL, "TROVLANE_FILE names the tool")
class TrovlaneCsv(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, name, data=None):
        p = os.path.join(self.tmp.name, name)
        if data is not None:
            with open(p, "wb") as f:
                f.write(data)
        return p

    def run_tool(self, *args):
        return subprocess.run([TOOL, *args], capture_output=True, timeout=60)

    def test_exports_of_new_worklists_are_the_format_byte_for_byte(self):
        for assay, limits in ((0, None), (15, (1300, 700, 90)), (2, None)):
            source = self.path("w%d.zwl" % assay, editor_file(assay=assay, limits=limits))
            out = self.path("w%d.csv" % assay)
            done = self.run_tool("export", source, out)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(out, "rb") as f:
                data = f.read()
            want = expected_export(assay, limits or (1200, 800, 500))
            self.assertEqual(data.split(b"\r\n"), want.split(b"\r\n"), assay)
            self.assertEqual(data.count(b"\r\n"), 107)

    def test_import_table(self):
        h0 = HEADERS[0] + "\r\n"
        general = (", H12, 10, 20, 1000, No, No,,Assay Type, Zarvo Ferrowin\r\n"
                   ", H12, 10, 20, 1000, No, No,,Acquisition Order, by Row\r\n"
                   ", H12, 10, 20, 1000, No, No,,Do Quick Clean, every 12 samples.\r\n"
                   ", H12, 10, 20, 1000, No, No,,Wash only capillary, No\r\n")
        twenty = "".join("s, C%d, 10, 20, 10, No, No\r\n" % (n % 12 + 1) for n in range(20))
        cases = [
            # what, file, exit code, messages, marked places
            ("A13 and T11 skipped", h0 + general + "a, A13, 10, 20, 1000, No, No\r\nt, T11, 10, 20, 1000, No, No\r\n",
             0, [], set()),
            ("Z1", h0 + general + "z, Z1, 10, 20, 1000, No, No\r\n", 0, [CELLS, "B6"], set()),
            ("replicates 12 on a tube", h0 + general + "t, T4, 10, 20, 1000, 12, No\r\n", 0, [], {(0, 4)}),
            ("replicates 12 on a well", h0 + general + "w, B4, 10, 20, 1000, 12, No\r\n", 0, [CELLS, "F6"], {(2, 4)}),
            ("no GENERAL", h0.replace("General", "Other") + general, 1,
             ["Format of the worklist file is not correct."], None),
            ("empty", "", 1, ["Format of the worklist file is not correct."], None),
            ("assay on line 3", h0 + ", A1, 10, 20, 1000, No, No,,Order, Row\r\n"
                                      ", A2, 10, 20, 1000, No, No,,Assay Type, Zarvo Tramo\r\n", 0, [], set()),
            ("no assay by line 5", h0 + ", A1,,,,,,,Order, Row\r\n, A2\r\n, A3\r\nb, B1, 10, 20, 1000, No, No\r\n", 0,
             ["Assay Type is not mentioned."], set()),
            ("unsupported", h0 + general.replace("Zarvo Ferrowin", "Zarvo Lunfer"), 0,
             ["This assay is not supported for CSV Import."], set()),
            ("point in a whole number", h0 + general + "p, C2, 10, 20, 1000.0, No, No\r\n", 0, [CELLS, "E6"],
             {(3, 2)}),
            ("twenty error cells", h0 + general + twenty, 0,
             [CELLS, "E6,E7,E8,E9,E10,E11,E12,E13,E14, E15,E16,E17,E18,E19,E20,E21,E22, E23,E24,E25"],
             {(3, c) for c in range(1, 13)}),
            ("LF lines", (h0 + general + "l, D5, 10, 20, 1000, No, No\r\n").replace("\r\n", "\n"), 0, [], {(4, 5)}),
        ]
        for what, text, code, messages, marked in cases:
            with self.subTest(what):
                out = self.path("out.zwl")
                if os.path.exists(out):
                    os.remove(out)
                done = self.run_tool("import", self.path("in.csv", text.encode("latin-1")), out)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertEqual(done.stdout.decode("latin-1").splitlines(), messages)
                if marked is None:
                    self.assertFalse(os.path.exists(out))
                    continue
                w = worklist_reader.read_worklist(out)
                self.assertEqual({(r["row"], r["number"]) for r in w["wells"] + w["tubes"] if r["acquire"]}, marked)
                by = {(r["row"], r["number"]): r for r in w["wells"] + w["tubes"]}
                if what == "replicates 12 on a tube":
                    self.assertEqual(by[(0, 4)]["replicates"], 12)
                    self.assertEqual(w["quickCleanFrequency"], 12)
                if what == "replicates 12 on a well":
                    self.assertEqual(by[(2, 4)]["replicates"], 1)
                if what == "assay on line 3":
                    self.assertEqual(w["assayCode"], 0)

    def test_solvaneplus_with_per_well_mixing_and_its_limits(self):
        text = (HEADERS[15] + "\r\n"
                "m1, A1, 20, 0.5, 150000, 3, Yes, 8, Medium,,Assay Type, Zarvo SolvanePlus\r\n"
                "m2, A2, 20, 0.5, 1000, No, No, 1, Low,,Acquisition Order, by Column\r\n"
                ", A3, 10, 1, 1000, No, No, 3, High,, Very Low, 1500\r\n"
                ", A4, 10, 1, 1000, No, No, 3, High,, Low, 700\r\n"
                ", A5, 10, 1, 1000, No, No, 3, High,, Medium, 300\r\n")
        out = self.path("plus.zwl")
        done = self.run_tool("import", self.path("plus.csv", text.encode("latin-1")), out)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, b"")
        w = worklist_reader.read_worklist(out)
        self.assertEqual(w["assayCode"], 15)
        self.assertEqual(w["acquisitionOrder"], 1)
        by = {(r["row"], r["number"]): r for r in w["wells"]}
        self.assertEqual((by[(1, 1)]["events"], by[(1, 1)]["replicates"], by[(1, 1)]["mixTime"],
                          by[(1, 1)]["mixSpeed"], by[(1, 1)]["dilution"], by[(1, 1)]["autoSave"]),
                         (150000, 3, 7, 1, 0.5, True))
        self.assertEqual((by[(1, 2)]["mixTime"], by[(1, 2)]["mixSpeed"]), (0, 0))
        self.assertEqual((by[(8, 8)]["events"], by[(8, 8)]["dilution"]), (5000, 1.0))
        # The limits block of assay 15: very low, low, medium, very low again.
        with open(out, "rb") as f:
            data = f.read()
        at = 8 + 4 + 4 + 4 + 2 + 4 + 2 + 2 + 4 + 4 + 4 * 5 + 4 + 4
        self.assertEqual(data[at:at + 8], bytes.fromhex("dc05bc022c01dc05"))


if __name__ == "__main__":
    unittest.main()
