#!/usr/bin/env python3
"""The step tables of the cleaning protocols, read from their source as data: every step's XML is checked
with xmllint, and the order in which the harness sees each protocol run its steps must equal the table
expanded here, independently, by the GoTo rule.

The GoTo rule: one repeat counter per protocol, reset when the protocol starts. A GoTo with step n and
repeatCount r > 0 makes the counter r the first time and continues with step n + 1; each later time the
counter drops by one and the run continues with step n + 1 while it is at least 1, else the counter is
reset and the run goes on with the step after the GoTo's.

ZARVO_RUN and ZARVO_CLEAN_LIB name the harness and the cleaning build (the runs are skipped without them).
Standard library and xmllint only.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_CLEAN_LIB")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "core", "builds",
                      "ZarvoCleanShutdown", "ZarvoCleanStepTables.cpp")
ROW = re.compile(r'^\s*\{(\d+), (nullptr|"(?:[^"\\]|\\.)*"), (\d+), (true|false), "((?:[^"\\]|\\.)*)"\},$')

# Table name in the source, protocol name, instrument it runs on.
PROTOCOLS = [
    ("BackflushOnly", "BackflushOnly Protocol", "plate"),
    ("Cleaning", "Cleaning Protocol", "plate"),
    ("CleaningSub", "Cleaning sub Protocol", "plate"),
    ("CleaningCycle", "Pump Cleaning Cycle Protocol", "plate"),
    ("SuperClean", "Super Clean Protocol", "plate"),
    ("CleanShutdownVimo2", "Clean and Shutdown Protocol", "small-tube"),
]


def unescape(text):
    return text.replace('\\"', '"').replace("\\\\", "\\")


def read_tables():
    tables = {}
    current = None
    with open(SOURCE, encoding="latin-1") as handle:
        for line in handle:
            start = re.match(r"^const ZarvoCleanStep k(\w+)\[\] = \{$", line)
            if start:
                current = tables.setdefault(start.group(1), [])
                continue
            if line.startswith("};"):
                current = None
                continue
            if current is not None:
                row = ROW.match(line.rstrip("\n"))
                if not row:
                    raise ValueError("unreadable step row: %r" % line)
                description = None if row.group(2) == "nullptr" else unescape(row.group(2)[1:-1])
                current.append({"number": int(row.group(1)), "description": description,
                                "time": int(row.group(3)), "skip": row.group(4) == "true",
                                "xml": unescape(row.group(5))})
    return tables


def logged_texts(steps, order):
    """What the clean log says, in order, for a run through the steps: each AssayLog's text, or the step's
    description when the text is empty."""
    texts = []
    for number in order:
        step = steps[number - 1]
        for element in ET.fromstring(step["xml"]).iter("AssayLog"):
            texts.append(element.get("str") or step["description"] or "")
    return texts


def expand(steps):
    """Step numbers in the order a run passes through them."""
    order = []
    counter = -1
    index = 0
    while index < len(steps):
        step = steps[index]
        order.append(step["number"])
        following = index + 1
        goto = ET.fromstring(step["xml"]).find("GoTo")
        if goto is not None:
            target = int(goto.get("step"))
            repeat = int(goto.get("repeatCount", "0"))
            if repeat <= 0:
                following = target
            elif counter == -1:
                counter = repeat
                following = target
            else:
                counter -= 1
                if counter < 1:
                    counter = -1
                else:
                    following = target
        index = following
    return order


def clean_log(root):
    """The texts of the clean log's entries."""
    try:
        with open(os.path.join(root, "Log", "ZarvoCleanLog.txt"), "rb") as handle:
            data = handle.read()
    except OSError:
        return []
    return [line.split(b" : ", 1)[1][:-1].decode("latin-1") for line in data.split(b"\r\n") if line]


class StepTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = read_tables()

    def test_tables_have_their_steps_numbered_from_one(self):
        counts = {"BackflushOnly": 5, "Cleaning": 8, "CleaningSub": 4, "CleaningCycle": 6, "CleanShutdownVimo2": 36,
                  "SuperClean": 13}
        for name, count in counts.items():
            with self.subTest(name):
                self.assertEqual([s["number"] for s in self.tables[name]], list(range(1, count + 1)))
                self.assertTrue(all(s["skip"] for s in self.tables[name]))

    @unittest.skipUnless(shutil.which("xmllint"), "xmllint is not installed")
    def test_every_step_xml_is_well_formed_for_xmllint(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, steps in self.tables.items():
                for step in steps:
                    path = os.path.join(folder, "%s_%d.xml" % (name, step["number"]))
                    with open(path, "w", encoding="latin-1") as handle:
                        handle.write(step["xml"])
                    result = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
                    self.assertEqual(result.returncode, 0, "%s step %d: %s" % (name, step["number"], result.stderr))

    def test_the_expansion_repeats_the_loops_as_the_protocols_describe(self):
        self.assertEqual(expand(self.tables["CleaningSub"]), [1, 2, 3, 4] * 2)
        self.assertEqual(expand(self.tables["CleaningCycle"]), [1] + [2, 3, 4, 5] * 4 + [6])
        self.assertEqual(expand(self.tables["Cleaning"]), [1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8])
        # The super clean: the backflush once, then the cleaning's loop as in the cleaning protocol.
        self.assertEqual(expand(self.tables["SuperClean"]), list(range(1, 14)) + [10, 11, 12, 13])

    @unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_CLEAN_LIB are not set")
    def test_each_protocol_runs_its_steps_in_the_expanded_order(self):
        for table, protocol, sim in PROTOCOLS:
            with self.subTest(protocol):
                with tempfile.TemporaryDirectory() as root:
                    env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                               ZARVO_IPC_NAMESPACE="cleansteps%d_" % os.getpid())
                    result = subprocess.run([RUN, "--lib", LIB, "--sim", sim, "--time-scale", "500",
                                             "--start", protocol], env=env, capture_output=True, text=True,
                                            timeout=300)
                    log = clean_log(root)
                self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
                order = expand(self.tables[table])
                # The harness sees the steps it finds current, in their order (the last one ends the run in the
                # tick that enters it); a host held off the processor finds fewer, so the clean log below is
                # what holds every step.
                seen = [int(line.split()[1]) for line in result.stdout.splitlines() if line.startswith("step ")]
                remaining = iter(order[:-1])
                self.assertTrue(seen and all(step in remaining for step in seen), (seen, order))
                # The clean log has every step's entry, the last one's too, after the engine's three start lines.
                self.assertEqual(log[3:], logged_texts(self.tables[table], order))

    @unittest.skipUnless(RUN and LIB, "ZARVO_RUN and ZARVO_CLEAN_LIB are not set")
    def test_a_second_run_repeats_the_loops_afresh(self):
        # The sub-protocol runs three times in the plate sequence; each run goes through its steps twice.
        with tempfile.TemporaryDirectory() as root:
            env = dict(os.environ, ZARVO_ROOT=root, QT_QPA_PLATFORM="offscreen",
                       ZARVO_IPC_NAMESPACE="cleansteps2%d_" % os.getpid())
            result = subprocess.run([RUN, "--lib", LIB, "--sim", "plate", "--time-scale", "500", "--start",
                                     "Zarvo Sequencer"], env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        runs = []
        for line in result.stdout.splitlines():
            if line == "call-back StartQuickClean" or line == "call-back StartBackflush":
                runs.append([])
            elif line.startswith("child step ") and runs:
                runs[-1].append(int(line.split()[2]))
        sub = expand(self.tables["CleaningSub"])[:-1]
        self.assertEqual([r for r in runs if r == sub], [sub] * 3)


if __name__ == "__main__":
    unittest.main()
