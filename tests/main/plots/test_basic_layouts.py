#!/usr/bin/env python3
"""The generated built-in workspace layouts against the grid rule they were drawn by.

QUORLA_BASIC_LAYOUTS_DIR names the folder of the generated "<rows>x<columns>.WLXML" files. Each cell is
placed by a 10-pixel margin and gap with the cell size of its column and row count; 3x3's second column
starts at 235 and 2x4's third and fourth at 348 and 516; the plate table takes the first cell of the last
row and is listed last in 4x4, 4x5, 5x4 and 5x5.
"""
import os
import unittest
import xml.etree.ElementTree as ET

NAMES = ["2x2", "2x3", "2x4", "3x2", "3x3", "3x4", "4x2", "4x3", "4x4", "4x5", "5x4", "5x5"]
WIDTHS = {2: 326, 3: 214, 4: 158, 5: 124}
HEIGHTS = {2: 308, 3: 202, 4: 149, 5: 117}
QUIRKS = {("3x3", 1): 235, ("2x4", 2): 348, ("2x4", 3): 516}
PLATE_LAST = {"4x4", "4x5", "5x4", "5x5"}
COMMON = {
    "ResizableHorizontally": "true",
    "ResizableVertically": "true",
    "FixedAspectRatioAlignment": "33",
    "AnchorTop": "false",
    "AnchorBottom": "false",
    "AnchorLeft": "false",
    "AnchorRight": "false",
    "ItemLocked": "false",
}


def expected_items(name):
    rows, columns = (int(part) for part in name.split("x"))
    width, height = WIDTHS[columns], HEIGHTS[rows]
    items, plate, plot = [], None, 0
    for row in range(rows):
        for column in range(columns):
            item = dict(COMMON)
            item["OriginalX"] = str(QUIRKS.get((name, column), 10 + column * (width + 10)))
            item["OriginalY"] = str(10 + row * (height + 10))
            item["OriginalWidth"] = str(width)
            item["OriginalHeight"] = str(height)
            if row == rows - 1 and column == 0:
                item["ItemType"] = "PlateTable"
                plate = item
                if name not in PLATE_LAST:
                    items.append(item)
            else:
                plot += 1
                item["ItemType"] = "Plot"
                item["PlotName"] = "P%02d" % plot
                items.append(item)
    if name in PLATE_LAST:
        items.append(plate)
    return items


class BasicLayoutsTest(unittest.TestCase):
    def setUp(self):
        self.folder = os.environ.get("QUORLA_BASIC_LAYOUTS_DIR")
        if not self.folder:
            self.skipTest("QUORLA_BASIC_LAYOUTS_DIR not set")

    def test_the_folder_holds_exactly_the_twelve(self):
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(n + ".WLXML" for n in NAMES))

    def test_each_layout_matches_the_rule(self):
        for name in NAMES:
            with self.subTest(layout=name):
                path = os.path.join(self.folder, name + ".WLXML")
                with open(path, "rb") as handle:
                    self.assertTrue(handle.read().startswith(b"<Root>"))
                root = ET.parse(path).getroot()
                self.assertEqual(root.tag, "Root")
                self.assertEqual([c.tag for c in root], ["Template"])
                template = root[0]
                self.assertEqual(template.attrib, {})
                self.assertEqual([c.tag for c in template], ["Workspace", "Formulas"])
                self.assertEqual(len(template[1]), 0)
                workspace = template[0]
                self.assertEqual(workspace.attrib, {"OriginalFormWidth": "684", "OriginalFormHeight": "647"})
                self.assertEqual([c.tag for c in workspace], ["Items"])
                items = list(workspace[0])
                self.assertTrue(all(item.tag == "Item" and len(item) == 0 for item in items))
                self.assertEqual([dict(item.attrib) for item in items], expected_items(name))

    def test_cells_stay_inside_the_form_and_do_not_overlap(self):
        for name in NAMES:
            items = ET.parse(os.path.join(self.folder, name + ".WLXML")).getroot().iter("Item")
            boxes = [(int(i.get("OriginalX")), int(i.get("OriginalY")), int(i.get("OriginalWidth")),
                      int(i.get("OriginalHeight"))) for i in items]
            for index, (x, y, w, h) in enumerate(boxes):
                self.assertLessEqual(x + w, 684, name)
                self.assertLessEqual(y + h, 647, name)
                for (x2, y2, w2, h2) in boxes[index + 1:]:
                    self.assertTrue(x + w <= x2 or x2 + w2 <= x or y + h <= y2 or y2 + h2 <= y, name)


if __name__ == "__main__":
    unittest.main()
