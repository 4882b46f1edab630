#!/usr/bin/env python3
"""Layout files written by quorla_layout, read independently.

QUORLA_LAYOUT names the quorla_layout program. Item key names decode with urllib once "." becomes "%", and
an export re-imported in another process exports the same document in canonical form.
"""
import os
import subprocess
import tempfile
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

TOOL = os.environ.get("QUORLA_LAYOUT", "quorla_layout")

SOURCE = """<Root><Template TemplateName="Zellen &#228;">
<Workspace OriginalFormWidth="684" OriginalFormHeight="647"><Items>
<Item ItemType="Plot" PlotName="P01" AxisLocked.2Ebool="true" a.20b="blank" x.0Ay="line feed"
 Gr.C3.B6.C3.9Fe="utf8" OriginalX="10" OriginalY="10" OriginalWidth="100" OriginalHeight="90"/>
<Item ItemType="QTextEdit" HTMLText="&lt;b&gt;[[{WELL}]]&lt;/b&gt;&#10;x" OriginalX="5"/>
</Items></Workspace></Template></Root>
"""


def run(*args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([TOOL, *args], check=True, capture_output=True, text=True, env=env).stdout


def canonical(path):
    return subprocess.run(["xmllint", "--c14n", path], check=True, capture_output=True).stdout


class LayoutFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.source = os.path.join(self.dir.name, "source.WLXML")
        with open(self.source, "w", encoding="utf-8") as f:
            f.write(SOURCE)

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_key_names_decode_with_urllib(self):
        run(self.source, self.path("out.WLXML"))
        root = ET.parse(self.path("out.WLXML")).getroot()
        self.assertEqual(root.tag, "Root")
        items = root.findall("./Template/Workspace/Items/Item")
        keys = {urllib.parse.unquote(name.replace(".", "%")): value for name, value in items[0].attrib.items()}
        self.assertEqual(keys["AxisLocked.bool"], "true")
        self.assertEqual(keys["a b"], "blank")
        self.assertEqual(keys["x\ny"], "line feed")
        self.assertEqual(keys["Größe"], "utf8")
        self.assertIn("AxisLocked.2Ebool", items[0].attrib)
        self.assertEqual(items[1].get("HTMLText"), "<b>[[{WELL}]]</b>\nx")
        self.assertEqual(root.find("./Template").get("TemplateName"), "Zellen ä")

    def test_export_import_export_is_the_same_across_processes(self):
        run(self.source, self.path("first.WLXML"))
        run(self.path("first.WLXML"), self.path("second.WLXML"))
        self.assertEqual(canonical(self.path("first.WLXML")), canonical(self.path("second.WLXML")))
        with open(self.path("first.WLXML"), "rb") as f:
            text = f.read()
        self.assertTrue(text.startswith(b"<Root>\n <Template"))
        self.assertIn("Zellen ä".encode("utf-8"), text)

    def test_built_in_two_by_two(self):
        lines = run("2x2").splitlines()
        self.assertEqual(lines[0], "size 684 x 647")
        self.assertEqual([" ".join(l.split()[:2]) for l in lines[1:]],
                         ["Plot P01", "Plot P02", "PlateTable 10,328", "Plot P03"])

    def test_a_file_that_does_not_parse_fails(self):
        with open(self.path("bad.WLXML"), "w") as f:
            f.write("<Root><Template>")
        with self.assertRaises(subprocess.CalledProcessError):
            run(self.path("bad.WLXML"))


if __name__ == "__main__":
    unittest.main()
