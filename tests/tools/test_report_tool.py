"""quorla_report: the main window's printout of runs A01-A06 written as PDF, read back with pdfinfo,
pdftotext and qpdf; the Count of R1 that the template layout prints is checked against an independent count
of the events inside R1 read with fcs_reader.py."""
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import fcs_reader  # noqa: E402
from fcs_float_writer import write_fcs  # noqa: E402
from test_regions_tool import local, rect  # noqa: E402

TOOL = os.environ.get("QUORLA_REPORT")
# Where the printouts are kept as PNG pages to be looked at (build/screenshots/report); none: not kept.
PAGES = os.environ.get("QUORLA_REPORT_PAGES")
NAMES = ["FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin"]
WELLS = ["A01", "A02", "A03", "A04", "A05", "A06"]
# Events spread over most of the 262144 channels the runs declare, so the printed plots show them.
SCALE = 200.0
# R1 on FSC and SSC; its membership is the closed form of the rectangle in test_regions_tool.
R1 = dict(type="rectangle", xMax="%g" % (1000 * SCALE), yMax="%g" % (1000 * SCALE), x0="%g" % (500 * SCALE),
          y0="%g" % (200 * SCALE), rotation="0")
R1_INSIDE = rect(500 * SCALE, 200 * SCALE, 1000 * SCALE, 1000 * SCALE, 0)


def method_text():
    root = ET.Element("ZarvoQuorlaMethod", version="2.0")
    method = ET.SubElement(root, "analysisMethod", {
        "class": "TAnalysisMethod", "objectName": "", "analysisName": "ReportToolMethod", "metric": "kNone",
        "meanParamString": "", "logDisplay": "false", "requiredParams": "", "statGate": "", "controlGate": ""})
    gates = ET.SubElement(method, "gateManager", {"class": "TGateManager", "objectName": ""})
    ET.SubElement(gates, "gate", {"class": "TGate", "objectName": "", "gateIndex": "0", "gateName": "G1",
                                  "definition": "R1", "colorGate": "false", "color": "ff00ff00"})
    regions = ET.SubElement(gates, "regionManager", {"class": "TRegionManager", "objectName": "regionManager"})
    ET.SubElement(regions, "region", dict(regionName="R1", regionIndex="0", xsPar="FSC-HLin", ysPar="SSC-HLin",
                                          **R1))
    template = ET.SubElement(method, "statTemplate")
    ET.SubElement(template, "showStat", {"showItem.%d" % i: "1" for i in range(9)})
    ET.SubElement(template, "visualItem", visualOrder=",".join(str(i) for i in range(9)))
    for name, metric, units, extra in (("Count", "1", "", {"regionName": "R1"}),
                                       ("%Gated", "0", "%", {"gateName": "G1"})):
        ET.SubElement(template, "stat", dict({"index": "0", "statName": name, "metric": metric, "units": units,
                                              "quadRegion": "0", "paramStr": "", "expression": ""}, **extra))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE ZarvoQuorlaMethod>\n' +
            ET.tostring(root, encoding="unicode") + "\n")


def events(seed, count):
    rng = np.random.default_rng(seed)
    values = np.column_stack([rng.uniform(0, 1000, count) for _ in NAMES])
    # Clear of R1's edges, so float rounding cannot move an event across one.
    for _ in range(3):
        u, v = local(values[:, 0].astype(np.float64), values[:, 1].astype(np.float64), 500, 200, 1000, 1000, 0)
        near = (np.abs(np.abs(u) - 0.125) < 1e-3) | (np.abs(v) < 1e-3) | (np.abs(v - 0.5) < 1e-3)
        values[near, 0] += 2.0
        values[near, 1] += 2.0
    return (values.astype(np.float64) * SCALE).astype(np.float32)


def write_inputs(folder, wells=WELLS):
    method = os.path.join(folder, "method.zpk")
    with open(method, "w", encoding="utf-8") as handle:
        handle.write(method_text())
    fcs = os.path.join(folder, "runs.fcs")
    write_fcs(fcs, NAMES, [events(20 + i, 1500 + 250 * (i % 6)) for i in range(len(wells))],
              per_run=[[("$WELLID", w), ("ZRV$SAMPLEID", "S-%s" % w), ("ZRV$USERNAME", "tech%d" % i)]
                       for i, w in enumerate(wells)])
    return method, fcs


def r1_counts(fcs):
    with open(fcs, "rb") as handle:
        datasets = fcs_reader.read_fcs(handle.read(), True)["datasets"]
    counts = []
    for dataset in datasets:
        v = np.asarray(dataset["values"], dtype=np.float32).astype(np.float64)
        counts.append(int(R1_INSIDE(v[:, 0], v[:, 1], None).sum()))
    return counts


def run(folder, *options, wells=WELLS):
    method, fcs = write_inputs(folder, wells)
    pdf = os.path.join(folder, "report.pdf")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=folder)
    result = subprocess.run([TOOL, method, fcs, pdf] + list(options), capture_output=True, text=True, env=env,
                            timeout=120)
    return result, pdf, fcs


def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def text(pdf, *options):
    return subprocess.run(["pdftotext"] + list(options) + [pdf, "-"], capture_output=True, text=True,
                          check=True).stdout


def page_texts(pdf):
    return text(pdf, "-layout").split("\f")[:pages(pdf)]


def without_print_time(shown):
    return re.sub(r"^.*\d{4}\.\s+\d+:\d\d [AP]M.*$", "", shown, flags=re.M)


def specks(pdf, page):
    """Dark pixels of the left and the right half of the page at 100 dpi with at most one dark neighbour:
    the dots of the plots, not the axes, lines and letters."""
    pgm = subprocess.run(["pdftoppm", "-gray", "-r", "100", "-f", str(page), "-l", str(page), pdf],
                         capture_output=True, check=True).stdout
    magic, size, depth, raster = pgm.split(b"\n", 3)
    width, height = map(int, size.split())
    dark = np.frombuffer(raster[:width * height], dtype=np.uint8).reshape(height, width) < 200
    padded = np.pad(dark, 1)
    neighbours = sum(np.roll(np.roll(padded, dy, 0), dx, 1) for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                     if dy or dx)[1:-1, 1:-1]
    lone = dark & (neighbours <= 1)
    return int(lone[:, :width // 2].sum()), int(lone[:, width // 2:].sum())


def plate_wells(count):
    return ["%s%02d" % (row, column) for row in "ABCDEFGH" for column in range(1, 13)][:count]


def qpdf_check(test, pdf, part=""):
    result = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    test.assertEqual(result.returncode, 0, result.stdout + result.stderr)
    keep_pages(test, pdf, part)


def keep_pages(test, pdf, part=""):
    """The printout as PNG pages named after the test (pdf-<test>-<page>.png)."""
    if not PAGES:
        return
    os.makedirs(PAGES, exist_ok=True)
    name = test.id().split(".")[-1].replace("test_", "", 1) + part
    for old in os.listdir(PAGES):
        if old.startswith("pdf-%s-" % name):
            os.remove(os.path.join(PAGES, old))
    subprocess.run(["pdftoppm", "-r", "72", "-png", pdf, os.path.join(PAGES, "pdf-" + name)], check=True)


@unittest.skipUnless(TOOL, "QUORLA_REPORT names the program")
class ReportToolTest(unittest.TestCase):
    def test_custom_layout_puts_three_samples_on_a_page_with_their_captions(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "custom", "--samples-per-page", "3", "--plots", "P01,P02")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            self.assertEqual(pages(pdf), 2)
            shown = text(pdf)
            full = re.search(r"^full name: (.*)$", result.stdout, re.M).group(1)
            for i, well in enumerate(WELLS):
                self.assertIn("Well Number: %s" % well, shown)
                self.assertIn("Sample ID: S-%s" % well, shown)
                self.assertIn("Operator: tech%d" % i, shown)
            self.assertEqual(shown.count("File Name:"), 6)
            self.assertIn("Printed By: %s" % full, shown)
            self.assertIn("Reviewed By:", shown)
            self.assertIn("Page 1", shown)
            self.assertIn("Page 2", shown)
            self.assertIn("Quorla 3.1", shown)
            # Both plots show the runs' events: page 1 holds three samples, P01 at the left, P02 at the right.
            left, right = specks(pdf, 1)
            self.assertGreater(left, 1500)
            self.assertGreater(right, 1500)

    def test_an_administrator_prints_no_caption_and_no_operator(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "custom", "--role", "Administrator")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            shown = text(pdf)
            self.assertIn("Well Number: A06", shown)
            self.assertNotIn("Printed By:", shown)
            self.assertNotIn("Reviewed By:", shown)
            self.assertNotIn("Operator:", shown)
            qpdf_check(self, pdf)

    def test_template_layout_prints_each_wells_count_of_r1(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, fcs = run(folder, "--layout", "template")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            shown = text(pdf)
            for well, count in zip(WELLS, r1_counts(fcs)):
                self.assertIn("Well %s" % well, shown)
                self.assertRegex(shown, r"R1 Count %d\b" % count)

    def test_template_header_and_footer_number_the_pages_the_body_height_gives(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "template", "--role", "Administrator",
                                 "--header", "Header page [[{#}]]", "--footer", "Footer page [[{#}]] of the run")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            # Device units are screen pixels (96 per inch); the printable area lies within the printer's
            # margins of 0.75 inch left, top and right and 0.5 inch at the bottom.
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
            width_pt, height_pt = map(float, re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info).groups())
            width = round(width_pt * 96 / 72 - 1.5 * 96)
            height = round(height_pt * 96 / 72 - 1.25 * 96)
            # Header 60 and footer 40 high, 10 between each and the body; the 640 x 300 body scaled to the width.
            block = 300 * width // 640
            per_page = (height - 60 - 10 - 10 - 40) // block
            expected = -(-len(WELLS) // per_page)
            self.assertEqual(pages(pdf), expected)
            shown = page_texts(pdf)
            for number, page in enumerate(shown, 1):
                self.assertIn("Header page %d" % number, page)
                self.assertIn("Footer page %d of the run" % number, page)
            self.assertEqual(re.findall(r"Well (A\d\d)", "".join(shown))[::2], WELLS)

    def test_classic_prints_captions_in_the_page_header(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "classic")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            shown = text(pdf)
            for well in WELLS:
                self.assertIn("Well Number: %s" % well, shown)
                self.assertIn("Sample ID: S-%s" % well, shown)
            self.assertGreaterEqual(pages(pdf), 6)

    def test_include_stats_prints_a_wide_long_table_in_row_bands_by_column_bands(self):
        wells = plate_wells(40)
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "custom", "--samples-per-page", "20", "--stats",
                                 "--page", "320x420", wells=wells)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            tables = [page for page in page_texts(pdf) if "Well Number:" not in page]
            self.assertGreater(len(tables), 3)
            bands = []
            for page in tables:
                # The header row and the row-header column on every page of the table.
                self.assertRegex(page, r"\bWell\b")
                shown = re.findall(r"^\s*([A-H]\d\d)\s", page, re.M)
                self.assertTrue(shown, page)
                first = "Sample ID" in page and "Count" in page
                second = "%Gated" in page and "Sample ID" not in page
                self.assertTrue(first != second, page)
                bands.append((first, shown))
            # Each row band on a page with the first column band, then on one with the second.
            self.assertEqual([first for first, _ in bands], [True, False] * (len(bands) // 2))
            for (_, rows), (_, same) in zip(bands[0::2], bands[1::2]):
                self.assertEqual(rows, same)
            self.assertEqual([well for first, rows in bands if first for well in rows], wells)

    def test_the_preview_paints_only_the_samples_of_its_page(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "custom", "--samples-per-page", "3", "--stats",
                                 "--preview-page", "2")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            every = page_texts(pdf)
            self.assertEqual(len(every), 3)
            self.assertEqual(re.findall(r"Well Number: (\w+)", every[1]), ["A04", "A05", "A06"])
            for i in (0, 2):
                # Counted, with header, footer and captions, but left empty.
                self.assertNotIn("Well Number:", every[i])
                self.assertNotIn("Count", every[i])
                self.assertIn("Page %d" % (i + 1), every[i])
                self.assertIn("Printed By:", every[i])

    def test_the_preview_turns_through_every_page_forwards_and_back(self):
        # Each turn makes the pages again and frees those shown; nothing may paint a freed page meanwhile.
        plate = ["%s%02d" % (row, column) for row in "ABCDEFGH" for column in range(1, 13)]
        for layout, wells in (("custom", plate[:9]), ("custom", plate[:12]), ("custom", plate),
                              ("template", plate[:12]), ("classic", plate[:9])):
            with self.subTest(layout=layout, wells=len(wells)), tempfile.TemporaryDirectory() as folder:
                result, pdf, _ = run(folder, "--layout", layout, "--samples-per-page", "3", "--preview-page", "2",
                                     "--turn-through", wells=wells)
                self.assertEqual(result.returncode, 0, result.stdout[-2000:] + result.stderr[-2000:])
                count = int(re.search(r"preview pages: (\d+)", result.stdout).group(1))
                self.assertGreater(count, 2)
                turned = [int(n) for n in re.findall(r"turned to page (\d+)", result.stdout)]
                self.assertEqual(turned, list(range(2, count + 1)) + list(range(count - 1, 0, -1)) + [2])
                if layout == "custom":
                    self.assertEqual(re.findall(r"Well Number: (\w+)", page_texts(pdf)[1]), wells[3:6])

    def test_cancel_stops_after_the_current_sample(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "custom", "--samples-per-page", "1", "--stats",
                                 "--preview-page", "1", "--cancel-after", "2")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            # Two samples painted, neither the others nor the statistics table.
            self.assertEqual(pages(pdf), 2)
            self.assertIn("Well Number: A01", text(pdf))

    def test_save_as_pdf_writes_what_printing_writes(self):
        for layout in ("custom", "template"):
            with self.subTest(layout=layout), tempfile.TemporaryDirectory() as folder:
                saved, pdf, _ = run(folder, "--layout", layout, "--stats")
                self.assertEqual(saved.returncode, 0, saved.stdout + saved.stderr)
                saved_text = without_print_time(text(pdf, "-layout"))
                saved_pages = pages(pdf)
                printed, pdf, _ = run(folder, "--layout", layout, "--stats", "--print")
                self.assertEqual(printed.returncode, 0, printed.stdout + printed.stderr)
                qpdf_check(self, pdf, "-" + layout)
                self.assertEqual(pages(pdf), saved_pages)
                self.assertEqual(without_print_time(text(pdf, "-layout")), saved_text)
                # The statistics table on the last page, its texts whole.
                table = page_texts(pdf)[-1]
                for well in WELLS:
                    self.assertRegex(table, r"\b%s\s+S-%s\b" % (well, well))

    def test_cancel_while_saving_as_pdf_leaves_no_file(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "custom", "--samples-per-page", "1", "--cancel-after", "2")
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            # Run with a sanitized build (ASAN_OPTIONS=detect_leaks=0) this also shows no fault.
            self.assertNotIn("Sanitizer", result.stderr)
            self.assertNotIn("runtime error:", result.stderr)
            self.assertFalse(os.path.exists(pdf))
            self.assertEqual([name for name in os.listdir(folder) if name.startswith("report")], [])

    def test_classic_prints_each_samples_wide_long_table_in_row_bands_by_column_bands(self):
        wells = plate_wells(12)
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "classic", "--page", "320x420", wells=wells)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            qpdf_check(self, pdf)
            every = page_texts(pdf)
            first = [page for page in every if "Sample ID: S-A01" in page]
            tables = [page for page in first if "Date" in page or "%Gated" in page]
            # Row band 1 with column bands 1 and 2, then row band 2 with both; the panel's hidden Run Stats
            # column is not printed.
            self.assertEqual(["Date" in page for page in tables], [True, False, True, False])
            rows = []
            for columns, values in zip(tables[0::2], tables[1::2]):
                self.assertNotIn("Run Stats", columns)
                self.assertIn("Count", columns)
                shown = re.findall(r"^\s*([A-H]\d\d)\s+S-", columns, re.M)
                self.assertEqual(len(re.findall(r"\b100\.00\b", values)), len(shown))
                rows += shown
            self.assertEqual(rows, wells)
            # Every sample gets its own table after its plots.
            self.assertEqual(sum("Date" in page for page in every), 2 * len(wells))

    def test_paper_too_small_prints_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            result, pdf, _ = run(folder, "--layout", "custom", "--page", "250x350")
            self.assertEqual(result.returncode, 1)
            self.assertIn("Paper is too small to print.", result.stdout)
            self.assertFalse(os.path.exists(pdf))


if __name__ == "__main__":
    unittest.main()
