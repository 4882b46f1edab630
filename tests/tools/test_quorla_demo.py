"""The main program's demo end to end: quorla_demo drives the real main window offscreen in demo mode, and what it
left is read back independently.

The session file holds the demo plate's ten wells, each with its sample ID, its well and at least the events
asked; the statistics CSV the program exported equals a count over each data set's events inside the method's
rectangles, where their corners were dragged (the region "Scatter" on FSC-HLin and SSC-HLin, whose gate P01.Scatter
P02 shows, and the marker "Green" on GRN-HLin and SSC-HLin within it): counts exactly, the percentage of the gate and the mean of GRN-HLin to rounding. The midpoint the
dose-response tab shows lies within 10 % of the series' own (3); both report PDFs print every well with its
sample ID, on the pages their layouts give, and their statistics (as text) equal the same independent count; the
worklist XML names the ten wells; no screenshot is one flat colour; the colour typed into the picker the region
list's colour cell opened fills the picker's new-colour swatch and the region's swatch in the list.
"""
import os
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from math import ceil

import numpy as np

import fcs_reader
from crlf_csv import read_crlf_csv

DEMO = os.environ.get("QUORLA_DEMO")
EVENTS = 2000
MIDPOINT = 3.0
WELLS = [("A%02d" % (i + 1), "Dose %g" % d) for i, d in enumerate([0.03, 0.1, 0.3, 1, 3, 10, 30, 100])] + [
    ("B01", "Unstimulated"), ("B02", "Stimulated")]
# The rectangles quorla_demo drags on the plots, x from, x to, y from, y to; they land to the pixel, and the
# demo prints where: "region Scatter: FSC-HLin 1017.3 to 7988.0, SSC-HLin 304.6 to 4004.4".
AIMED = {"Scatter": ("FSC-HLin", "SSC-HLin", 1000.0, 8000.0, 300.0, 4000.0),
         "Green": ("GRN-HLin", "SSC-HLin", 800.0, 8000.0, 300.0, 4000.0)}
REGION = re.compile(r"^region (\w+): (\S+) (\S+) to (\S+), (\S+) (\S+) to (\S+)$", re.M)
# The custom layout's samples on a page; the template's body layout, 684 x 350.
SAMPLES_PER_PAGE = 5
BODY = (684, 350)


def inside(values, names, rect):
    """The closed rectangle, edges included."""
    x, y, x0, x1, y0, y1 = rect
    a = values[:, names.index(x)].astype(np.float32).astype(np.float64)
    b = values[:, names.index(y)].astype(np.float32).astype(np.float64)
    return (a >= x0) & (a <= x1) & (b >= y0) & (b <= y1)


@unittest.skipUnless(DEMO, "QUORLA_DEMO names the program under test")
class QuorlaDemoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="quorla_demo_")
        env = dict(os.environ, ZARVO_ROOT=cls.folder.name, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C",
                   ZARVO_IPC_NAMESPACE="quorla_demo_%d_" % os.getpid(), HOME=cls.folder.name)
        env.pop("ZARVO_SIM_PLATE", None)
        proc = subprocess.run([DEMO, "--time-scale", "10", "--timeout", "200"], env=env, capture_output=True,
                              text=True, timeout=280)
        cls.stdout, cls.stderr, cls.code = proc.stdout, proc.stderr, proc.returncode
        cls.outputs = {}
        for line in cls.stdout.splitlines():
            key, _, value = line.partition(": ")
            cls.outputs.setdefault(key, value)
        cls.regions = {m.group(1): (m.group(2), m.group(5)) + tuple(float(m.group(i)) for i in (3, 4, 6, 7))
                       for m in REGION.finditer(cls.stdout)}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def setUp(self):
        self.assertEqual(self.code, 0, self.stderr[-2000:])

    def datasets(self):
        with open(self.outputs["session file"], "rb") as f:
            return fcs_reader.read_fcs(f.read(), with_values=True)["datasets"]

    def test_prints_where_each_output_is(self):
        for key in ("session file", "worklist XML", "statistics CSV", "report PDF (template layout)",
                    "report PDF (custom layout)", "screenshots"):
            self.assertIn(key, self.outputs)
            self.assertTrue(os.path.exists(self.outputs[key]), key)
            self.assertTrue(self.outputs[key].startswith(self.folder.name), key)

    def test_the_session_holds_every_well_with_its_sample_id_and_events(self):
        datasets = self.datasets()
        self.assertEqual(len(datasets), len(WELLS))
        for dataset, (well, sample_id) in zip(datasets, WELLS):
            keywords = dataset["keywords"]
            self.assertEqual(keywords.get("$WELLID"), well)
            self.assertEqual(keywords.get("ZRV$SAMPLEID"), sample_id)
            self.assertGreaterEqual(int(keywords["$TOT"]), EVENTS)
            self.assertEqual(len(dataset["values"]), int(keywords["$TOT"]))

    def expected(self):
        """Each well's sample ID, Green count, percentage of the cells and mean GRN-HLin, counted here."""
        wells = {}
        for dataset in self.datasets():
            keywords = dataset["keywords"]
            names = [keywords["$P%dN" % (n + 1)] for n in range(dataset["par"])]
            values = np.asarray(dataset["values"], dtype=np.float64)
            cells = inside(values, names, self.regions["Scatter"])
            green = cells & inside(values, names, self.regions["Green"])
            grn = values[green, names.index("GRN-HLin")].astype(np.float32).astype(np.float64)
            wells[keywords["$WELLID"]] = (keywords["ZRV$SAMPLEID"], int(green.sum()),
                                          100.0 * green.sum() / cells.sum(), grn.mean())
        return wells

    def pdf(self, layout):
        path = self.outputs["report PDF (%s layout)" % layout]
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
        pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
        size = tuple(map(float, re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info).groups()))
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                              check=True).stdout
        return pages, size, text.split("\f")[:pages]

    def assert_statistics_table(self, pages, layout):
        """The statistics table after the samples: every well's row with its values, the mean at the row's end
        or, when the columns do not fit the page's width, in the next column band; its pages hold nothing
        else."""
        expected = self.expected()
        table = [page for page in pages if "Stat.Green.Count" in page or "Stat.Green.Mean" in page]
        self.assertTrue(table, layout)
        text = "\n".join(table)
        rows = re.findall(r"^\s*([AB]\d\d)\s+(.+?)\s+\d\d\.\d\d\.\d{4}\s+([\d.]+)\s+(\d+)(?:\s+([\d.]+))?\s*$",
                          text, re.M)
        self.assertEqual([row[0] for row in rows], sorted(expected), layout)
        if all(row[4] for row in rows):
            means = [(row[0], row[4]) for row in rows]
        else:
            means = re.findall(r"^\s*([AB]\d\d)\s+([\d.]+)\s*$", text, re.M)
        self.assertEqual([well for well, _ in means], sorted(expected), layout)
        for (well, sample_id, percent, count, _), (_, mean) in zip(rows, means):
            self.assert_printed(expected, well, sample_id, count, percent, mean)
        return len(table)

    def test_the_reports_are_printed_on_letter_paper(self):
        # "Printer.PaperSize" 2, the default, is US Letter.
        for layout in ("custom", "template"):
            _, size, _ = self.pdf(layout)
            self.assertEqual(size, (612.0, 792.0), layout)

    def assert_printed(self, expected, well, sample_id, count, percent, mean):
        """A well's values as printed with two decimals."""
        want = expected[well]
        self.assertEqual(sample_id, want[0], well)
        self.assertEqual(int(count), want[1], well)
        self.assertAlmostEqual(float(percent), want[2], delta=0.005 + 1e-9, msg=well)
        self.assertAlmostEqual(float(mean), want[3], delta=0.005 + 1e-9, msg=well)

    def test_the_rectangles_are_dragged_where_they_were_aimed(self):
        self.assertEqual(sorted(self.regions), sorted(AIMED))
        for name, (x, y, x0, x1, y0, y1) in AIMED.items():
            shown = self.regions[name]
            self.assertEqual(shown[:2], (x, y), name)
            # Within two pixels of a plot about 300 pixels across 10,000 channels.
            for got, want in zip(shown[2:], (x0, x1, y0, y1)):
                self.assertLess(abs(got - want), 70, name)

    def test_the_statistics_csv_counts_the_events_in_the_regions_and_gate(self):
        _, rows = read_crlf_csv(self.outputs["statistics CSV"])
        header = next(i for i, row in enumerate(rows) if row and row[0].strip() == "Well")
        columns = [c.strip() for c in rows[header]]
        percent = next(i for i, c in enumerate(columns) if c.startswith("Stat.Green.Percent"))
        count = next(i for i, c in enumerate(columns) if c.startswith("Stat.Green.Count"))
        mean = next(i for i, c in enumerate(columns) if c.startswith("Stat.Green.Mean"))
        table = {row[0].strip(): row for row in rows[header + 1:] if row and row[0].strip()}
        self.assertEqual(sorted(table), sorted(w for w, _ in WELLS))
        for well, (sample_id, green, percent_of_cells, grn_mean) in self.expected().items():
            row = table[well]
            self.assertEqual(row[1].strip(), sample_id)
            self.assertEqual(int(row[count]), green, well)
            self.assertAlmostEqual(float(row[percent]), percent_of_cells, places=6)
            self.assertAlmostEqual(float(row[mean]), grn_mean, delta=1e-6 * grn_mean)

    def test_each_well_plays_its_own_sample(self):
        # The responding share of the cells follows the well's dose, not the order the wells were acquired in.
        share = {well: values[2] / 100 for well, values in self.expected().items()}
        self.assertLess(share["B01"], 0.10)
        self.assertGreater(share["B02"], 0.70)
        self.assertLess(share["A01"], share["A05"])
        self.assertLess(share["A05"], share["A08"])
        self.assertAlmostEqual(share["A08"], share["B02"], delta=0.05)

    def test_the_dose_response_midpoint_is_the_series_own(self):
        shown = float(self.outputs["IC50"])
        self.assertLess(abs(shown - MIDPOINT) / MIDPOINT, 0.10, shown)
        fit = re.search(r"midpoint ([0-9.eE+-]+)", self.outputs["fit"])
        self.assertLess(abs(float(fit.group(1)) - MIDPOINT) / MIDPOINT, 0.10)

    def test_the_custom_layout_report_prints_every_well_and_its_statistics(self):
        pages, _, texts = self.pdf("custom")
        expected = self.expected()
        blocks = [re.findall(r"Well Number: ([AB]\d\d)\s+Sample ID: (.+?)\s*$", page, re.M) for page in texts]
        samples = [page for page in blocks if page]
        # Five samples a page, each with its well and sample ID, the plots' titles naming the gate.
        self.assertEqual([len(page) for page in samples], [SAMPLES_PER_PAGE] * ceil(len(WELLS) / SAMPLES_PER_PAGE))
        self.assertEqual([sample for page in samples for sample in page],
                         [(well, expected[well][0]) for well, _ in WELLS])
        self.assertIn("Plot P02, gated on P01.Scatter", texts[0])
        table = self.assert_statistics_table(texts, "custom")
        self.assertEqual(pages, len(samples) + table)

    def test_the_template_layout_report_prints_each_wells_body_with_its_values(self):
        pages, (width_pt, height_pt), texts = self.pdf("template")
        expected = self.expected()
        line = r"Well ([AB]\d\d) \| (.+?) \| Green count (\d+) \| Green percent ([\d.]+) \| Green mean ([\d.]+)"
        bodies = [re.findall(line, page) for page in texts]
        shown = [body for page in bodies for body in page]
        self.assertEqual([body[0] for body in shown], [well for well, _ in WELLS])
        for well, sample_id, count, percent, mean in shown:
            self.assert_printed(expected, well, sample_id, count, percent, mean)
        # Bodies scaled to the printable width (screen pixels, margins 0.75 inch left and right) and stacked
        # down the page below the header and captions; as many a page as fit.
        width = width_pt * 96 / 72 - 1.5 * 96
        height = height_pt * 96 / 72 - 1.25 * 96
        block = BODY[1] * width / BODY[0]
        per_page = int((height - 25 - 15 - 60) // block)
        self.assertGreaterEqual(per_page, 1)
        body_pages = [len(page) for page in bodies if page]
        self.assertEqual(body_pages, [per_page] * (len(WELLS) // per_page) + ([len(WELLS) % per_page] if len(WELLS) % per_page else []))
        table = self.assert_statistics_table(texts, "template")
        self.assertEqual(pages, len(body_pages) + table)

    def test_the_worklist_xml_names_the_wells(self):
        text = open(self.outputs["worklist XML"], encoding="utf-8").read()
        ElementTree.fromstring(text)
        for well, sample_id in WELLS:
            self.assertIn(sample_id, text)

    def test_no_screenshot_is_flat(self):
        from PIL import Image
        folder = self.outputs["screenshots"]
        shots = sorted(os.listdir(folder))
        for name in ("acquire-during-run.png", "worklist-editor-series.png", "analyse-regions-and-gates.png",
                     "dose-response.png", "region-list.png", "gate-list.png", "statistics-run-panel.png",
                     "print-preview-template.png", "print-preview-custom.png", "print-layout-editor.png",
                     "report-bound-to-A03.png", "designer-edit-mode.png", "colour-picker.png",
                     "print-preview-template-page-1.png", "print-preview-custom-page-1.png"):
            self.assertIn(name, shots)
        for name in shots:
            with Image.open(os.path.join(folder, name)) as image:
                extrema = image.convert("RGB").getextrema()
                self.assertTrue(any(low != high for low, high in extrema), name)

    def test_the_colour_picked_in_the_region_list_shows_in_the_picker_and_the_region_lists_swatch(self):
        from PIL import Image
        self.assertIn("step: Region List: the colour cell of Scatter, the colour picker", self.stdout)
        picked = re.search(r"^step: region Scatter's colour: #([0-9a-f]{6})$", self.stdout, re.M)
        self.assertIsNotNone(picked)
        colour = tuple(int(picked.group(1)[i:i + 2], 16) for i in (0, 2, 4))
        folder = self.outputs["screenshots"]
        for name, least in (("colour-picker.png", 150 * 40 // 2), ("region-list.png", 20)):
            with Image.open(os.path.join(folder, name)) as image:
                pixels = np.asarray(image.convert("RGB")).reshape(-1, 3)
                self.assertGreaterEqual(int((pixels == colour).all(axis=1).sum()), least, name)


if __name__ == "__main__":
    unittest.main()


@unittest.skipUnless(DEMO, "QUORLA_DEMO names the demo")
class PreparedRoot(unittest.TestCase):
    """quorla_demo --recordings prepares a root for a program's demo mode and replaces nothing there: a
    recording already in its samples folder stays as it was, and a root whose access rights are set up keeps
    its users (no role is granted); a fresh root gets every recording and a user with every role."""

    def prepare(self, root):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=root,
                   ZARVO_IPC_NAMESPACE="demoprep%d_" % os.getpid())
        return subprocess.run([DEMO, "--recordings", "Quorla"], capture_output=True, text=True, env=env,
                              timeout=300)

    def test_a_fresh_root_gets_every_recording_and_every_role(self):
        with tempfile.TemporaryDirectory() as root:
            done = self.prepare(root)
            self.assertEqual(done.returncode, 0, done.stderr)
            samples = sorted(os.listdir(os.path.join(root, "Samples")))
            self.assertEqual(samples, sorted([w + ".RAW" for w, _ in WELLS] + ["Quorla.RAW"]))
            self.assertEqual(sorted(os.listdir(os.path.join(root, "AccessRights"))),
                             ["Administrator.txt", "Operator.txt", "Supervisor.txt"])

    def test_a_root_in_use_keeps_its_files_and_its_users(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "Samples"))
            os.makedirs(os.path.join(root, "AccessRights"))
            mine = os.path.join(root, "Samples", "A01.RAW")
            with open(mine, "wb") as f:
                f.write(b"the lab's own recording")
            with open(os.path.join(root, "AccessRights", "Operator.txt"), "w", encoding="ascii") as f:
                f.write("marker\n")
            for run in (1, 2):
                done = self.prepare(root)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(mine, "rb") as f:
                    self.assertEqual(f.read(), b"the lab's own recording", "run %d" % run)
                self.assertEqual(os.listdir(os.path.join(root, "AccessRights")), ["Operator.txt"])
                self.assertTrue(os.path.getsize(os.path.join(root, "Samples", "B02.RAW")) > 1000)
