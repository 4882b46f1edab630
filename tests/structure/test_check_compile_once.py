"""The compile-once check on a synthetic compile_commands.json: it finds a production source compiled
into two targets of one generation, and lets per-generation, sanitizer and test compiles pass."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

import check_compile_once

ROOT = "/src"
GENERATIONS = {"zarvo_core_current": "current", "zarvo_core_2011": "2011", "test_a": "current",
               "test_b": "current", "zarvo_fixtures": "none"}


def compile_of(source, target, extra=""):
    return {"directory": "/src/build",
            "command": "/usr/bin/c++ -I/src/core %s -o CMakeFiles/%s.dir/%s.o -c %s/%s"
                       % (extra, target, source, ROOT, source),
            "file": "%s/%s" % (ROOT, source)}


class CheckCompileOnceTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("one compile per generation", [
                compile_of("core/a/A.cpp", "zarvo_core_current"),
                compile_of("core/a/A.cpp", "zarvo_core_2011")], []),
            ("production source again in a test of the same generation", [
                compile_of("core/a/A.cpp", "zarvo_core_current"),
                compile_of("core/a/A.cpp", "test_a")],
             [("core/a/A.cpp", "current", "", ["test_a", "zarvo_core_current"])]),
            ("fixture in two programs that link no core", [
                compile_of("sim/fixtures/F.cpp", "zarvo_fixtures"),
                compile_of("sim/fixtures/F.cpp", "unlisted_program")],
             [("sim/fixtures/F.cpp", "none", "", ["unlisted_program", "zarvo_fixtures"])]),
            ("a fuzz program under its own sanitizer options", [
                compile_of("core/a/A.cpp", "test_a"),
                compile_of("core/a/A.cpp", "test_b", "-fsanitize=address,undefined -fno-sanitize-recover=all")],
             []),
            ("test sources and generated sources are not production", [
                compile_of("tests/t/T.cpp", "test_a"), compile_of("tests/t/T.cpp", "test_b"),
                compile_of("build/exports/X/XForwarders.cpp", "test_a"),
                compile_of("build/exports/X/XForwarders.cpp", "test_b")], []),
        ]
        for name, commands, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_compile_once.duplicates(commands, GENERATIONS, ROOT), expected)

    def test_program_names_the_source_and_targets_and_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            commands = os.path.join(folder, "compile_commands.json")
            generations = os.path.join(folder, "zarvo_generations.txt")
            with open(commands, "w", encoding="utf-8") as out:
                json.dump([compile_of("core/a/A.cpp", "zarvo_core_current"), compile_of("core/a/A.cpp", "test_a")], out)
            with open(generations, "w", encoding="utf-8") as out:
                out.write("".join("%s %s\n" % item for item in GENERATIONS.items()))
            run = subprocess.run([sys.executable, check_compile_once.__file__, commands, generations, ROOT],
                                 capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("core/a/A.cpp is compiled 2 times for generation current: test_a, zarvo_core_current",
                      run.stdout)


if __name__ == "__main__":
    unittest.main()
