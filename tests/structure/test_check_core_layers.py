"""The layer check itself: it finds an include that points up and a folder with no place."""
import os
import tempfile
import unittest

import check_core_layers


def tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


class CheckCoreLayersTest(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"CMakeLists.txt": "foreach(folder base drivers engine)\nendforeach()\n", **files})
            return check_core_layers.violations(root)

    def test_downward_and_builds_includes_pass(self):
        self.assertEqual(self.run_on({
            "drivers/A.cpp": '#include "base/B.h"\n#include "drivers/A.h"\n#include <vector>\n',
            "builds/X/X.cpp": '#include "engine/E.h"\n#include "X.h"\n',
        }), [])

    def test_upward_include_and_unplaced_folder_fail(self):
        found = self.run_on({
            "drivers/A.cpp": '#include "base/B.h"\n  #  include "engine/E.h"\n',
            "stray/S.h": "",
        })
        self.assertEqual(len(found), 2)
        self.assertIn("drivers/A.cpp:2: drivers/ includes engine/", found[0])
        self.assertIn("core/stray/", found[1])

    def test_legacy_folders_include_only_their_own_layers_downwards(self):
        legacy = {"legacy/CMakeLists.txt": "set(ZARVO_LEGACY_LAYERS base drivers engine exports)\n"}
        self.assertEqual(self.run_on({
            **legacy,
            "legacy/drivers/tivan/T.cpp": '#include "legacy/base/L.h"\n#include "engine/E.h"\n',
            "legacy/exports/X.cpp": '#include "legacy/engine/E.h"\n#include "Zarvo30.h"\n',
        }), [])
        found = self.run_on({
            **legacy,
            "legacy/base/L.cpp": '#include "legacy/drivers/D.h"\n',
            "legacy/odd/O.h": "",
        })
        self.assertEqual(len(found), 2)
        self.assertIn("legacy/base/L.cpp:1: legacy/base/ includes legacy/drivers/", found[0])
        self.assertIn("core/legacy/odd/", found[1])


if __name__ == "__main__":
    unittest.main()
