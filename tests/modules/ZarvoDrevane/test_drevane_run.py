#!/usr/bin/env python3
"""The apoptosis-enzyme program's script run (run.txt) on the simulated six-channel plate instrument with
live, apoptotic and dead cells, checked from outside: the data sets with the suite's independent FCS reader,
the results table the runner dumped recomputed from the events (drevane_results), the build's result CSV,
the FCS 2.0 copies, and both reports with pdftotext; the run's pictures and the report pages (pdftoppm) go
to ZARVO_DREVANE_SCREENS.

ZARVO_DREVANE_DEMO names the program's runner and ZARVO_DREVANE_SCRIPT the script; without them the tests
are skipped.
"""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, TOOLS)
import drevane_results  # noqa: E402
import fcs_reader  # noqa: E402
import module_run  # noqa: E402
from runner_dumps import dumps  # noqa: E402

DEMO = os.environ.get("ZARVO_DREVANE_DEMO")
SCRIPT = os.environ.get("ZARVO_DREVANE_SCRIPT")
MODE0_ROWS = ["Live (LL)", "Mid Apoptotic (LR)", "Necrotic (UL)", "Late Apoptotic/Dead (UR)", "Drevane +", "7-AAD +"]


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_DREVANE_DEMO and ZARVO_DREVANE_SCRIPT not set")
class DrevaneRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        # The plain run: nothing prepared, the script as it stands, on a machine whose technician is its
        # administrator (the gate on plot 1 is drawn with full access only); the program's root is the
        # temporary one, so that nothing lands in the tree.
        os.makedirs(os.path.join(cls.root, "AccessRights"))
        open(os.path.join(cls.root, "AccessRights", "Administrator.txt"), "w").close()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C", ZARVO_SIM_PLATE="plate",
                   ZARVO_SIM_CHANNELS="6", ZARVO_SIM_DSP_FW="700", ZARVO_SIM_POPULATIONS="apoptosis",
                   ZARVO_ROOT=cls.root, ZARVO_IPC_NAMESPACE="drvdemo%d_" % os.getpid())
        cls.result = subprocess.run([DEMO, "--script", os.path.abspath(SCRIPT), "--time-scale", "200", "--timeout",
                                     "500"], env=env, capture_output=True, text=True,
                                    encoding="utf-8", errors="replace", timeout=560)
        cls.lines = cls.result.stdout.splitlines()
        cls.samples = os.path.join(cls.root, "Samples")
        screens = os.environ.get("ZARVO_DREVANE_SCREENS")
        if screens:
            os.makedirs(screens, exist_ok=True)
            shots = os.path.join(cls.root, "screenshots")
            if os.path.isdir(shots):
                for name in os.listdir(shots):
                    shutil.copy(os.path.join(shots, name), screens)
            for mode in ("mode0", "mode2"):
                pdf = os.path.join(cls.root, "sample1-%s.pdf" % mode)
                if os.path.exists(pdf) and shutil.which("pdftoppm"):
                    subprocess.run(["pdftoppm", "-png", "-r", "80", "-singlefile", pdf,
                                    os.path.join(screens, "report-%s" % mode)], check=False)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.samples, name), "rb") as handle:
            return fcs_reader.read_fcs(handle.read(), with_values=True)

    def test_the_run_ends_well(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout[-3000:] + self.result.stderr[-3000:])

    def test_two_data_sets_with_the_mode_the_gates_and_the_marker(self):
        read = self.read("drevane1.DVN.FCS")
        self.assertEqual(read["errors"], [])
        self.assertEqual(len(read["datasets"]), 2)
        for ds in read["datasets"]:
            kw = ds["keywords"]
            self.assertEqual(kw["ZRV$DREVANEMODE"], "0")
            gates = {}
            for g in range(1, int(kw["ZRV$NGATES"]) + 1):
                gates[kw["ZRV$G%dS" % g]] = (kw["ZRV$G%dDEF" % g], kw.get("ZRV$G%dACT" % g))
            # "R1" at the interface: the file counts regions from 0, as the gating engine does.
            self.assertEqual(gates["Plot 1"], ("R0", "1"))
            for other in ("Plot 2", "Plot 3", "Plot 1 And Plot 2", "Plot 1 And Plot 3"):
                self.assertEqual(gates[other][0], "1", other)
            self.assertEqual(kw["ZRV$PLOT2DOTPLOTMARKER1POS"].split(","), ["100.00000", "100.00000", "10.00000", "0.00000"])

    def test_the_channels_mode_0_does_not_show_are_stored_below_full_scale(self):
        # Side scatter, green and near infrared are stored in mode 0 too: at the instrument's own voltages
        # they hold the simulated cells' spread, not the top of the range.
        for ds in self.read("drevane1.DVN.FCS")["datasets"]:
            kw = ds["keywords"]
            names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
            for name in ("SSC-HLin", "GRN-HLin", "NIR-HLin"):
                with self.subTest(name):
                    p = names.index(name)
                    self.assertTrue(250 <= int(kw["$P%dV" % (p + 1)]) <= 999, kw["$P%dV" % (p + 1)])
                    column = sorted(v[p] for v in ds["values"])
                    top = float(kw["$P%dR" % (p + 1)])
                    self.assertLess(column[len(column) * 99 // 100], top / 2)
                    self.assertLess(column[len(column) // 10], column[len(column) * 9 // 10])

    def recomputed(self, dataset):
        """The six rows of plot 2 for a data set: the gate "Plot 1" (its rectangle), then the marker's lines."""
        kw = dataset["keywords"]
        names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
        x1, y1, x2, y2 = (float(v) for v in kw["ZRV$R1DEF"].split(","))
        gx, gy = names.index("FSC-HLog"), names.index("YLW-HLog")
        gated = [v for v in dataset["values"] if x1 <= v[gx] <= x2 and y1 <= v[gy] <= y2]
        cx, cy, a1, a2 = (float(v) for v in kw["ZRV$PLOT2DOTPLOTMARKER1POS"].split(","))
        lx, ly = names.index("YLW-HLin"), names.index("RED-HLin")
        parts = drevane_results.split(gated, lx, ly, cx, cy, a1, a2)
        return drevane_results.table_rows(parts, lx, ly, len(gated)), gated

    def test_the_results_table_is_the_events_by_the_line_rule(self):
        read = self.read("drevane1.DVN.FCS")
        table = dumps(self.lines, "gbAnalysisResults")[0]
        self.assertEqual([row[0] for row in table], MODE0_ROWS)
        rows, gated = self.recomputed(read["datasets"][0])
        # The rule itself: right of x = 100 + (y - 100) tan 10 degrees, above y = 100.
        kw = read["datasets"][0]["keywords"]
        t = math.tan(math.radians(10))
        names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
        xi, yi = names.index("YLW-HLin"), names.index("RED-HLin")
        by_hand = [0, 0, 0, 0]
        for v in gated:
            by_hand[int(v[xi] >= 100 + (v[yi] - 100) * t) + 2 * int(v[yi] > 100)] += 1
        self.assertEqual(by_hand, [r[0] for r in rows[:4]])
        self.assertGreater(min(by_hand[0], by_hand[1], by_hand[3]), 100)
        # Cells/mL: the flow volume from the table's own live row.
        volume = rows[0][0] / float(table[0][2]) * 1000
        for got, want in zip(table, rows):
            with self.subTest(row=got[0]):
                expected = drevane_results.formatted(want, volume)
                self.assertEqual(got[1], expected[0])
                self.assertEqual(got[3], expected[2])
                # The means as the window rounds them: the engine's sums and this recomputation's, summed in
                # another order and precision, may fall either side of a rounding boundary.
                for shown, mean in zip(got[4:6], want[2:4]):
                    self.assertLessEqual(abs(float(shown) - mean), 0.005 + 1e-6 * abs(mean), (shown, mean))
                self.assertEqual(len(got), len(expected) + 1)
                self.assertLessEqual(abs(float(got[2]) - drevane_results.cells_per_ml(want[0], volume)),
                                     0.006 * max(1.0, float(got[2])))

    def test_the_ellipse_of_plot_three_holds_what_its_outline_shows(self):
        # Drawn new in mode 2 on "RED-HLog" x "YLW-HLog": centred at two of the plots' four decades (read back
        # through the plot's pixels, so within a hundredth of a decade), semi-axes 1000 and 600 of their
        # 0..4095, ungated. Decades compare over that 0..4095, halves rounded down.
        table = dumps(self.lines, "gbAnalysisResults")[1]
        row = [r for r in table if r[0] == "Plot 3 - M1"][0]
        ds = self.read("drevane1.DVN.FCS")["datasets"][0]
        kw = ds["keywords"]
        names = [kw["$P%dN" % (p + 1)] for p in range(int(kw["$PAR"]))]
        xi, yi = names.index("RED-HLog"), names.index("YLW-HLog")
        unit = 4095 / math.log10(float(kw["$P1R"]))

        def whole(value):
            low = math.floor(value)
            return low if value - low <= 0.5 else low + 1

        def inside(centre):
            return sum(1 for v in ds["values"] if (whole((v[xi] - centre) * unit) / 1000) ** 2 +
                       (whole((v[yi] - centre) * unit) / 600) ** 2 <= 1)

        count, total = int(row[1]), len(ds["values"])
        self.assertTrue(inside(2.01) <= count <= inside(1.99), (count, inside(2.01), inside(1.99)))
        self.assertLess(inside(1.99), total)
        self.assertEqual(row[3], "%3.2f%%" % (count / total * 100))

    def test_the_result_csv_has_the_same_counts_and_its_file_rules(self):
        with open(os.path.join(self.samples, "drevane1.DVN.CSV"), "rb") as handle:
            raw = handle.read()
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
        self.assertIn(b"Cells/\xb5L", raw)
        lines = raw.decode("latin-1").split("\r\n")
        labels = lines[7].split(",")
        read = self.read("drevane1.DVN.FCS")
        data = [line for line in lines[8:] if line]
        self.assertEqual(len(data), 2)
        for dataset, line in zip(read["datasets"], data):
            cells = line.split(",")
            column = {}
            for label, cell in zip(labels, cells):
                column.setdefault(label, []).append(cell.strip())
            rows, gated = self.recomputed(dataset)
            counts = [int(column[label][0]) for label in
                      (" SR-peptide OR FAM-peptide(-) 7-AAD(-)", " SR-peptide OR FAM-peptide(+) 7-AAD(-)",
                       " SR-peptide OR FAM-peptide(-) 7-AAD(+)", " SR-peptide OR FAM-peptide(+) 7-AAD(+)",
                       " SR-peptide OR FAM-peptide Positive", " 7-AAD Positive")]
            self.assertEqual(counts, [r[0] for r in rows])
            self.assertEqual(int(column[" Cell Count Gated"][0]), len(gated))
            means = [float(v) for v in column[" SR-peptide OR FAM-peptide Positive"]]
            self.assertLessEqual(abs(means[4] - rows[4][2]), 0.006 + 2e-5 * rows[4][2])

    def test_the_fcs20_copies(self):
        for number in (1, 2):
            with self.subTest(number):
                with open(os.path.join(self.samples, "drevane1_%04d.FCS" % number), "rb") as handle:
                    raw = handle.read()
                self.assertTrue(raw.startswith(b"FCS2.0"))
                read = fcs_reader.read_fcs(raw)
                self.assertEqual(read["errors"], [])
                self.assertGreater(int(read["datasets"][0]["keywords"]["$TOT"]), 0)

    def test_the_reports(self):
        kw = self.read("drevane1.DVN.FCS")["datasets"][0]["keywords"]
        mode0 = pdf_text(os.path.join(self.root, "sample1-mode0.pdf"))
        for label in MODE0_ROWS + ["% Gated", "Sample: #0001"]:
            self.assertIn(label, mode0)
        self.assertIn("Instrument Serial Number: " + kw["$CYTSN"], mode0)
        self.assertIn(kw["$DATE"].strip() + " " + kw["$ETIM"].strip(), mode0)
        self.assertEqual(mode0.count("\f"), 1)
        mode2 = pdf_text(os.path.join(self.root, "sample1-mode2.pdf"))
        self.assertIn("Plot 3 - M1", mode2)
        self.assertNotIn("Plot 3 X+", mode2)
        self.assertEqual(mode2.count("\f"), 1)
        # Three pictures in mode 2, two in mode 0.
        for name, pictures in (("sample1-mode0.pdf", 2), ("sample1-mode2.pdf", 3)):
            listed = subprocess.run(["pdfimages", "-list", os.path.join(self.root, name)], capture_output=True,
                                    text=True)
            if listed.returncode == 0:
                images = [line for line in listed.stdout.splitlines()[2:] if " image " in line]
                self.assertEqual(len(images), pictures, name)


class DrevaneLoader(unittest.TestCase):
    """The loader frame's buttons clicked through the runner, which clicks only what a person can reach
    (loader.txt)."""

    def test_every_loader_button_does_what_it_says(self):
        demo, script = os.environ.get("ZARVO_DREVANE_DEMO"), os.environ.get("ZARVO_DREVANE_LOADER_SCRIPT")
        if not demo or not script:
            self.skipTest("ZARVO_DREVANE_DEMO and ZARVO_DREVANE_LOADER_SCRIPT not set")
        root = tempfile.mkdtemp(prefix="drevane_loader_")
        self.addCleanup(shutil.rmtree, root, True)
        env = {"ZARVO_SIM_PLATE": "plate", "ZARVO_SIM_CHANNELS": "6", "ZARVO_SIM_DSP_FW": "700",
               "ZARVO_SIM_POPULATIONS": "apoptosis", "ZARVO_IPC_NAMESPACE": "dvnloader%d_" % os.getpid()}
        run = module_run.run_script(demo, script, root, env=env, time_scale="200", timeout=280)
        module_run.check_loader_run(self, run, 1,
                                    "dialog Settings | Select one of the following choices: -> Run Loaded Worklist")


if __name__ == "__main__":
    unittest.main()
