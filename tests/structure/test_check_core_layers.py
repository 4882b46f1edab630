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

    def test_every_spelling_of_an_include_counts_and_the_programs_folders_fail(self):
        with tempfile.TemporaryDirectory() as project:
            core = os.path.join(project, "core")
            widgets = os.path.join(project, "qt", "QtWidgets")
            tree(widgets, {"QMessageBox": "", "QApplication": "", "QWidget": ""})
            tree(project, {"main/model/M.h": "", "kit/K.h": "", "platform/P.h": "", "modules/X.h": ""})
            tree(core, {
                "CMakeLists.txt": "foreach(folder base drivers engine)\nendforeach()\n",
                "engine/E.h": "", "base/B.h": "",
                "base/Fine.cpp": '#include "platform/P.h"\n#include "B.h"\n#include "../base/B.h"\n'
                                 '#include <QApplication>\n#include <QString>\n',
            })
            self.assertEqual(check_core_layers.violations(core, widgets), [])
            tree(core, {"base/Up.cpp": '#include "../engine/E.h"\n#include "core/engine/E.h"\n'
                                       '#include "main/model/M.h"\n#include "kit/K.h"\n#include <QMessageBox>\n'
                                       'class QWidget;\n#include "modules/X.h"\n'})
            found = check_core_layers.violations(core, widgets)
            self.assertEqual([line.split(": ", 1)[1] for line in found], [
                "base/ includes engine/, a layer above it",
                "base/ includes engine/, a layer above it",
                "the core includes main/, a folder of the programs above it",
                "the core includes kit/, a folder of the programs above it",
                "the core opens no dialog and holds no widget, but uses QMessageBox",
                "the core opens no dialog and holds no widget, but uses QWidget",
                "the core includes modules/, a folder of the programs above it",
            ])
            self.assertEqual([line.split(": ")[0] for line in found],
                             [f"core/base/Up.cpp:{n}" for n in range(1, 8)])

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


class CheckTreeLayersTest(unittest.TestCase):
    def test_a_tree_keeps_the_order_of_its_list(self):
        with tempfile.TemporaryDirectory() as parent:
            root = os.path.join(parent, "main")
            tree(root, {
                "CMakeLists.txt": "set(LAYERS model regions\n    shell)\n",
                "model/M.h": "",
                "regions/R.h": "",
                "shell/S.h": "",
                "model/M.cpp": '#include "model/M.h"\n#include "kit/K.h"\n#include <QObject>\n',
                "regions/R.cpp": '#include "model/M.h"\n#include "regions/R.h"\n',
                "shell/S.cpp": '#include "regions/R.h"\n#include "model/M.h"\n',
                "icons/readme.txt": "no sources, no place needed",
            })
            order = check_core_layers.set_list(os.path.join(root, "CMakeLists.txt"), "LAYERS")
            self.assertEqual(order, ["model", "regions", "shell"])
            self.assertEqual(check_core_layers.tree_violations(root, order), [])
            # "shell/Core.h" is not the tree's: a header of the same folder name elsewhere (the core's).
            tree(root, {"model/Up.cpp": '#include "shell/Core.h"\n#include "shell/S.h"\n', "extra/E.h": ""})
            found = check_core_layers.tree_violations(root, order)
            self.assertEqual(found, ["main/extra/: not placed among the layers",
                                     "main/model/Up.cpp:2: model/ includes shell/, a layer above it"])

    def test_joined_folders_share_a_layer_and_every_spelling_of_an_include_counts(self):
        with tempfile.TemporaryDirectory() as parent:
            root = os.path.join(parent, "main")
            tree(root, {
                "model/M.h": "", "regions/R.h": "", "plots/P.h": "",
                "model/M.cpp": '#include "regions/R.h"\n#include "M.h"\n',
                "regions/R.cpp": '#include "model/M.h"\n#include "../model/M.h"\n',
                "plots/P.cpp": '#include "../regions/R.h"\n#include "main/model/M.h"\n',
            })
            order = ["model+regions", "plots"]
            self.assertEqual(check_core_layers.tree_violations(root, order), [])
            tree(root, {"regions/Up.cpp": '#include "../plots/P.h"\n#include "main/plots/P.h"\n'
                                          '#include "plots/P.h"\n'})
            self.assertEqual(check_core_layers.tree_violations(root, order), [
                f"main/regions/Up.cpp:{line}: regions/ includes plots/, a layer above it" for line in (1, 2, 3)])

    def test_widget_free_folders_refuse_widgets_actions_and_menus(self):
        with tempfile.TemporaryDirectory() as parent:
            root = os.path.join(parent, "main")
            widgets = os.path.join(parent, "QtWidgets")
            tree(widgets, {"QMenu": "", "QWidget": "", "QDialog": ""})
            tree(root, {
                "model/M.h": '#include <QObject>\n#include <QColor>\nclass QString;\n',
                "plots/P.h": '#include <QMenu>\n',
            })
            self.assertEqual(check_core_layers.widget_violations(root, ["model"], widgets), [])
            tree(root, {"model/W.h": '#include <QtWidgets/QDialog>\nclass QWidget;\n#include <QAction>\n'})
            found = check_core_layers.widget_violations(root, ["model"], widgets)
            self.assertEqual([line.split(" but uses ")[1] for line in found], ["QDialog", "QWidget", "QAction"])
            self.assertTrue(found[0].startswith("main/model/W.h:1: model/ holds no widget"))

    def test_a_widget_reached_through_another_folders_header_fails(self):
        with tempfile.TemporaryDirectory() as parent:
            root = os.path.join(parent, "main")
            widgets = os.path.join(parent, "QtWidgets")
            tree(widgets, {"QWidget": "", "QTableView": ""})
            tree(parent, {
                "kit/TText.h": '#include <QString>\n',
                "kit/TBox.h": '#include <QObject>\nclass QWidget;\n',
                "kit/TPanel.h": '#include "kit/TBox.h"\n',
                "kit/TTable.h": '#include "TTableParts.h"\n',
                "kit/TTableParts.h": '#include <QTableView>\n',
            })
            tree(root, {"model/M.cpp": '#include "kit/TText.h"\n#include "regions/R.h"\n',
                        "regions/R.h": '#include "kit/TText.h"\n', "plots/P.cpp": '#include "kit/TPanel.h"\n'})
            self.assertEqual(check_core_layers.widget_violations(root, ["model", "regions"], widgets), [])
            tree(root, {"model/A.cpp": '#include "kit/TBox.h"\n#include "../../kit/TPanel.h"\n'
                                       '#include "kit/TTable.h"\n'})
            found = check_core_layers.widget_violations(root, ["model", "regions"], widgets)
            self.assertEqual(found, [
                "main/model/A.cpp:1: model/ holds no widget, action or menu, but reaches QWidget through kit/TBox.h",
                "main/model/A.cpp:2: model/ holds no widget, action or menu, but reaches QWidget through kit/TPanel.h",
                "main/model/A.cpp:3: model/ holds no widget, action or menu, but reaches QTableView through "
                "kit/TTable.h",
            ])


if __name__ == "__main__":
    unittest.main()
