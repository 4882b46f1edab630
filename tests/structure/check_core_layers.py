#!/usr/bin/env python3
"""Keeps a tree's layers pointing one way: a folder includes only folders below it.

    check_core_layers.py CORE [--widget-headers QTWIDGETS_DIR] [--project DIR]
    check_core_layers.py --tree DIR --list CMAKELISTS --variable NAME [--project DIR]
                         [--no-widgets FOLDER ... --widget-headers QTWIDGETS_DIR]

Without --tree it checks core/ (below). With it, the layers of DIR are the folder list
"set(NAME folder ...)" of CMAKELISTS, from the bottom up (main/ and modules/framework/ keep theirs so);
folders joined by "+" ("model+regions") are one layer and include each other freely. A folder of DIR that
holds sources and is not in the list fails, and so does a folder that includes another folder of DIR placed
above it. An include is found as the compiler finds it: beside the including file ("../plots/X.h"), in DIR
("plots/X.h"), then in the project's folder ("main/plots/X.h"; --project, DIR's parent by default).

--no-widgets names folders that hold no widget, action or menu: a file there that includes or declares a
class of Qt's widget module (the headers of QTWIDGETS_DIR) or QAction fails, and so does one that reaches such
a class through the headers it includes from elsewhere in the project (kit/'s message boxes and dialogs).

In core/:

The layers, from the bottom up, are the folder list of core/CMakeLists.txt; the library builds
(core/builds/, and the generations' folders when there are any) sit above all of them. A folder that is
in neither place fails the check, so a new folder has to be given its place.

An include is found as the compiler finds it (beside the file, in core/, in the project's folder), so
"../engine/X.h" and "core/engine/X.h" count as engine/. The core includes nothing of the project outside core/
but platform/, the layer below it ("main/...", "kit/..." fail), and with --widget-headers no widget, dialog or
action of Qt: only the application object that CreateQtApplication makes for a host without one.

The legacy library (core/legacy/) has layers of its own, the folder list ZARVO_LEGACY_LAYERS of
core/legacy/CMakeLists.txt: a legacy folder includes only "legacy/<folder>/" headers of its own layer or
below (and the core's folders, which all lie below it).
"""
import argparse
import os
import re
import sys

TOP_FOLDERS = ("builds", "generations", "legacy")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layers(core):
    text = open(os.path.join(core, "CMakeLists.txt"), encoding="utf-8").read()
    match = re.search(r"foreach\(folder ([^)]*)\)", text)
    if not match:
        sys.exit("core/CMakeLists.txt: no folder list")
    return match.group(1).split()


def source_lines(folder):
    """(path, line number, line) of every line of the sources (.h, .cpp) below folder, in order."""
    for dirpath, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    yield path, number, line


def includes(folder):
    """(path, line number, included name) of every quoted include of the sources below folder."""
    for path, number, line in source_lines(folder):
        match = INCLUDE.match(line)
        if match:
            yield path, number, match.group(1)


def legacy_layers(core):
    path = os.path.join(core, "legacy", "CMakeLists.txt")
    if not os.path.exists(path):
        return []
    match = re.search(r"set\(ZARVO_LEGACY_LAYERS ([^)]*)\)", open(path, encoding="utf-8").read())
    if not match:
        sys.exit("core/legacy/CMakeLists.txt: no ZARVO_LEGACY_LAYERS list")
    return match.group(1).split()


def legacy_violations(core):
    core = os.path.normpath(core)
    order = legacy_layers(core)
    rank = {folder: i for i, folder in enumerate(order)}
    root = os.path.join(core, "legacy")
    found = []
    if not os.path.isdir(root):
        return found
    for folder in sorted(os.listdir(root)):
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        if folder not in rank:
            found.append(f"core/legacy/{folder}/: not placed among the layers of core/legacy/CMakeLists.txt")
            continue
        for path, number, included in includes(os.path.join(root, folder)):
            reached = core_include_path(core, os.path.dirname(core), path, included)
            if reached is None or not inside(root, reached):
                continue
            parts = os.path.relpath(reached, root).split(os.sep)
            if len(parts) < 2:
                continue
            target = parts[0]
            if target not in rank or rank[target] > rank[folder]:
                relative = os.path.relpath(path, os.path.dirname(core))
                found.append(f"{relative}:{number}: legacy/{folder}/ includes legacy/{target}/, a layer above it")
    return found


def set_list(path, variable):
    """The words of "set(VARIABLE ...)" in a CMake file."""
    match = re.search(r"set\(" + re.escape(variable) + r"\s([^)]*)\)", open(path, encoding="utf-8").read())
    if not match:
        sys.exit(f"{path}: no {variable} list")
    return match.group(1).split()


def ranks(order):
    """The layer of each folder of a list whose words may join folders of one layer with "+"."""
    return {folder: i for i, word in enumerate(order) for folder in word.split("+")}


def resolve(root, project, path, included):
    """The folder of root that a quoted include names, or None: searched beside the including file, in root,
    then in the project's folder, as the include paths of the build are."""
    for base in (os.path.dirname(path), root, project):
        candidate = os.path.normpath(os.path.join(base, included))
        if os.path.exists(candidate):
            relative = os.path.relpath(candidate, root)
            if relative.startswith(".."):
                return None
            return relative.split(os.sep)[0] if os.sep in relative else None
    return None


def resolve_file(root, project, path, included):
    """The file a quoted include names, searched as the compiler does (beside the including file, in root, in
    the project's folder); None when it is none of these."""
    for base in (os.path.dirname(path), root, project):
        candidate = os.path.normpath(os.path.join(base, included))
        if os.path.isfile(candidate):
            return candidate
    return None


def inside(folder, path):
    return not os.path.relpath(path, folder).startswith("..")


def has_sources(folder):
    return any(name.endswith((".h", ".cpp")) for _, _, files in os.walk(folder) for name in files)


def tree_violations(root, order, project=None):
    """The includes of root's folders that point at a folder above them in order, and the unplaced folders."""
    rank = ranks(order)
    project = project or os.path.dirname(os.path.normpath(root))
    name = os.path.basename(os.path.normpath(root))
    found = []
    for folder in sorted(os.listdir(root)):
        if not os.path.isdir(os.path.join(root, folder)) or not has_sources(os.path.join(root, folder)):
            continue
        if folder not in rank:
            found.append(f"{name}/{folder}/: not placed among the layers")
            continue
        for path, number, included in includes(os.path.join(root, folder)):
            # A folder name the core shares (acq/, worklist/) may name the core's header instead: only a
            # header found in the tree counts.
            target = resolve(root, project, path, included)
            if target in rank and rank[target] > rank[folder]:
                relative = os.path.relpath(path, os.path.dirname(root))
                found.append(f"{relative}:{number}: {folder}/ includes {target}/, a layer above it")
    return found


# Qt 6 keeps actions in its GUI module, but they are a menu's entries all the same.
GUI_MENU_CLASSES = {"QAction", "QActionGroup", "QWidgetAction"}
WIDGET_USE = re.compile(r'^\s*(?:#\s*include\s*<(?:QtWidgets/|QtGui/)?(Q\w+)>|class\s+(Q\w+)\s*;)')


def widget_classes(widget_headers):
    return set(os.listdir(widget_headers)) | GUI_MENU_CLASSES if widget_headers else set(GUI_MENU_CLASSES)


def widget_use(line, widgets):
    """The widget class a line includes or declares, or None."""
    match = WIDGET_USE.match(line)
    name = match and (match.group(1) or match.group(2))
    return name if name in widgets else None


def reached_widget(header, project, widgets, seen):
    """The first widget class a header of the project includes or declares, itself or through the project's
    headers it includes (each header looked at once): (class, header), or None."""
    if header in seen:
        return None
    seen.add(header)
    with open(header, encoding="utf-8", errors="replace") as source:
        lines = list(source)
    for line in lines:
        name = widget_use(line, widgets)
        if name:
            return name, header
    for line in lines:
        match = INCLUDE.match(line)
        target = match and resolve_file(project, project, header, match.group(1))
        if target:
            reached = reached_widget(target, project, widgets, seen)
            if reached:
                return reached
    return None


def widget_violations(root, folders, widget_headers, project=None):
    """The files of the folders that include or declare a widget class (or an action), or reach one through
    a header of the project outside these folders."""
    widgets = widget_classes(widget_headers)
    project = project or os.path.dirname(os.path.normpath(root))
    own = [os.path.join(root, folder) for folder in folders]
    found = []
    for folder in folders:
        for path, number, line in source_lines(os.path.join(root, folder)):
            relative = os.path.relpath(path, os.path.dirname(os.path.normpath(root)))
            name = widget_use(line, widgets)
            if name:
                found.append(f"{relative}:{number}: {folder}/ holds no widget, action or menu, but uses {name}")
                continue
            match = INCLUDE.match(line)
            target = match and resolve_file(root, project, path, match.group(1))
            # The folders' own headers are looked at as sources of their own.
            if not target or any(inside(folder_path, target) for folder_path in own):
                continue
            reached = reached_widget(target, project, widgets, set())
            if reached:
                through = os.path.relpath(target, project)
                found.append(f"{relative}:{number}: {folder}/ holds no widget, action or menu, but reaches "
                             f"{reached[0]} through {through}")
    return found


# The one widget class the core may name: the application object CreateQtApplication makes for a host
# that has none. Everything else of Qt's widget module (a message box above all) belongs to the programs.
CORE_WIDGETS_ALLOWED = {"QApplication"}
# The project's folders below the core; any other folder of the project lies above it.
CORE_BELOW = {"platform"}


def core_include_path(core, project, path, included):
    """The file a quoted include of a core source names, or None for a name with no folder not on disk (a
    generated header)."""
    target = resolve_file(core, project, path, included)
    if target is None:
        # Not on disk (a generated header, a test's sketch of a tree): spelled out as the compiler would try.
        if included.startswith(".."):
            target = os.path.normpath(os.path.join(os.path.dirname(path), included))
        elif included.split("/")[0] == os.path.basename(core):
            target = os.path.normpath(os.path.join(project, included))
        elif "/" in included and os.path.isdir(os.path.join(project, included.split("/")[0])) and \
                not os.path.isdir(os.path.join(core, included.split("/")[0])):
            target = os.path.normpath(os.path.join(project, included))
        elif "/" in included:
            target = os.path.normpath(os.path.join(core, included))
        else:
            return None
    return target


def core_include_target(core, project, path, included):
    """(kind, name) of what a quoted include of a core source names: ("core", folder) for a core folder,
    ("project", folder) for a folder of the project outside core/, or None (a file of its own folder, a
    generated header)."""
    target = core_include_path(core, project, path, included)
    if target is None:
        return None
    if inside(core, target):
        relative = os.path.relpath(target, core)
        return ("core", relative.split(os.sep)[0]) if os.sep in relative else None
    if inside(project, target):
        relative = os.path.relpath(target, project)
        return ("project", relative.split(os.sep)[0]) if os.sep in relative else None
    return None


def violations(core, widget_headers=None, project=None):
    core = os.path.normpath(core)
    project = project or os.path.dirname(core)
    order = layers(core)
    rank = {folder: i for i, folder in enumerate(order)}
    for folder in TOP_FOLDERS:
        rank[folder] = len(order)
    widgets = widget_classes(widget_headers) - CORE_WIDGETS_ALLOWED
    found = []
    for folder in sorted(os.listdir(core)):
        if not os.path.isdir(os.path.join(core, folder)):
            continue
        if folder not in rank:
            found.append(f"core/{folder}/: not placed among the layers of core/CMakeLists.txt")
            continue
        for path, number, line in source_lines(os.path.join(core, folder)):
            relative = os.path.relpath(path, os.path.dirname(core))
            name = widget_use(line, widgets)
            if name:
                found.append(f"{relative}:{number}: the core opens no dialog and holds no widget, but uses {name}")
                continue
            match = INCLUDE.match(line)
            target = match and core_include_target(core, project, path, match.group(1))
            if not target:
                continue
            kind, where = target
            if kind == "project" and where not in CORE_BELOW:
                found.append(f"{relative}:{number}: the core includes {where}/, a folder of the programs above it")
            elif kind == "core" and where in rank and rank[where] > rank[folder]:
                found.append(f"{relative}:{number}: {folder}/ includes {where}/, a layer above it")
    return found + legacy_violations(core)


def main():
    parser = argparse.ArgumentParser(description="Checks that a tree's folders include only the folders below them.")
    parser.add_argument("core", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..", "core"))
    parser.add_argument("--tree", help="a folder whose layers a CMake list gives")
    parser.add_argument("--list", help="the CMake file that holds the list")
    parser.add_argument("--variable", help="the list's name")
    parser.add_argument("--project", help="the project's folder, where includes such as \"main/plots/X.h\" start")
    parser.add_argument("--no-widgets", nargs="+", default=[], help="folders that hold no widget, action or menu")
    parser.add_argument("--widget-headers", help="the folder of Qt's widget headers")
    args = parser.parse_args()
    if args.tree:
        if not args.list or not args.variable:
            parser.error("--tree needs --list and --variable")
        if args.no_widgets and not args.widget_headers:
            parser.error("--no-widgets needs --widget-headers")
        root = os.path.abspath(args.tree)
        order = set_list(args.list, args.variable)
        found = tree_violations(root, order, args.project and os.path.abspath(args.project))
        found += widget_violations(root, args.no_widgets, args.widget_headers,
                                   args.project and os.path.abspath(args.project))
        what = os.path.basename(root)
    else:
        found = violations(os.path.abspath(args.core), args.widget_headers,
                           args.project and os.path.abspath(args.project))
        what = "core"
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer order")
    else:
        print(f"{what} layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
