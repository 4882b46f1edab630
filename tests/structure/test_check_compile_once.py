"""The compile-once check on a synthetic compile_commands.json: a source in any folder compiled into two
targets fails, unless a compile runs under sanitizer options of its own or the source is declared per build
and its compiles really differ."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

import check_compile_once

ROOT = "/src"


def compile_of(source, target, extra=""):
    return {"directory": "/src/build",
            "command": "/usr/bin/c++ -I/src/core -I/src/build/x/%s_autogen/include %s -o CMakeFiles/%s.dir/%s.o -c %s/%s"
                       % (target, extra, target, source, ROOT, source),
            "file": "%s/%s" % (ROOT, source)}


class CheckCompileOnceTest(unittest.TestCase):
    def test_cases(self):
        declared = {"tests/c_host/H.c": "includes the build's header by name"}
        cases = [
            ("a core source in two generations' libraries", [
                compile_of("core/a/A.cpp", "zarvo_core_current"),
                compile_of("core/a/A.cpp", "zarvo_core_2011")],
             [("core/a/A.cpp", "", ["zarvo_core_2011", "zarvo_core_current"], "")]),
            ("a test helper listed in two tests", [
                compile_of("tests/t/Helper.cpp", "test_a"), compile_of("tests/t/Helper.cpp", "test_b", "-DX=1")],
             [("tests/t/Helper.cpp", "", ["test_a", "test_b"], "")]),
            ("a generated source in two targets", [
                compile_of("build/exports/X/XForwarders.cpp", "lib_a"),
                compile_of("build/exports/X/XForwarders.cpp", "lib_b")],
             [("build/exports/X/XForwarders.cpp", "", ["lib_a", "lib_b"], "")]),
            ("a fuzz program under its own sanitizer options", [
                compile_of("core/a/A.cpp", "zarvo_core_objects"),
                compile_of("core/a/A.cpp", "test_fuzz", "-fsanitize=address,undefined -fno-sanitize-recover=all")],
             []),
            ("a declared source whose compiles differ", [
                compile_of("tests/c_host/H.c", "host_a", "-DHEADER=a.h"),
                compile_of("tests/c_host/H.c", "host_b", "-DHEADER=b.h")], []),
            ("a declared source compiled twice the same way", [
                compile_of("tests/c_host/H.c", "host_a", "-DHEADER=a.h"),
                compile_of("tests/c_host/H.c", "host_b", "-DHEADER=b.h"),
                compile_of("tests/c_host/H.c", "host_c", "-DHEADER=a.h")],
             [("tests/c_host/H.c", "", ["host_a", "host_c"], "its compiles for these targets do not differ")]),
            ("one compile each", [
                compile_of("core/a/A.cpp", "zarvo_core_objects"), compile_of("tests/t/T.cpp", "test_a")], []),
        ]
        for name, commands, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_compile_once.duplicates(commands, declared, ROOT), expected)

    def test_program_names_the_source_and_targets_and_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            commands = os.path.join(folder, "compile_commands.json")
            declared = os.path.join(folder, "zarvo_compiled_per_build.txt")
            with open(commands, "w", encoding="utf-8") as out:
                json.dump([compile_of("core/a/A.cpp", "zarvo_core_current"), compile_of("core/a/A.cpp", "test_a")], out)
            with open(declared, "w", encoding="utf-8") as out:
                out.write("tests/c_host/H.c|includes the build's header by name\n")
            run = subprocess.run([sys.executable, check_compile_once.__file__, commands, declared, ROOT],
                                 capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("core/a/A.cpp is compiled 2 times: test_a, zarvo_core_current", run.stdout)


if __name__ == "__main__":
    unittest.main()
