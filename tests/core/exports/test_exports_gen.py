"""The export generator's forwards: what a generated function answers and passes, the tables it refuses,
and a public header that does not change with them."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CORE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "core"))
GENERATOR = os.path.join(CORE, "exports", "zarvo_exports_gen.py")
CORE_TABLE = os.path.join(CORE, "exports", "ZarvoExports.tbl")

TARGETS = """@target engine CZarvoAssayEngine Engine(engine)
@target run CZarvoRunDriver RunDriver(driver)
@target protocols CZarvoProtocolEngine ProtocolEngine(engine)
@target protocol CZarvoProtocol Protocol(protocol)
"""


def body(text, name):
    """The generated definition of one function."""
    m = re.search(r"^ZARVO_EXPORT [^\n]*\b%s\(.*?^\}" % re.escape(name), text, flags=re.S | re.M)
    if not m:
        raise AssertionError("no definition of %s in:\n%s" % (name, text))
    return m.group(0)


class ExportsGeneratorTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def run_generator(self, tables, *options):
        args = [sys.executable, GENERATOR, "--root", CORE]
        for t in tables:
            args += ["--table", t]
        return subprocess.run(args + list(options), capture_output=True, text=True, timeout=60)

    def table(self, text, name="T.tbl"):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def forwarders(self, rows):
        path = self.table(TARGETS + rows)
        out = os.path.join(self.tmp.name, "F.cpp")
        done = self.run_generator([path], "--forwarders", out, "--forwarders-table", path,
                                  "--forwarders-include", "T.h")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            return f.read()

    def test_a_missing_object_or_a_false_condition_gives_the_rows_bad_result(self):
        cases = [
            ("int32_t | F | ZarvoHandle engine, int32_t c | 100 | => engine.G", "100"),
            ("float | F | ZarvoHandle engine | => engine.G", "-1.0f"),
            ("bool | F | ZarvoHandle engine, float p | => engine.G if IsPercent(p)", "false"),
            ("void | F | ZarvoHandle engine, bool on | => engine.G", ""),
        ]
        for row, bad in cases:
            with self.subTest(row=row):
                text = body(self.forwarders(row + "\n"), "F")
                returns = re.findall(r"^        return([^;]*);", text, flags=re.M)
                self.assertTrue(returns)
                self.assertEqual({r.strip() for r in returns}, {bad})

    def test_every_object_is_looked_up_before_the_call(self):
        text = body(self.forwarders("int32_t | F | ZarvoHandle engine, ZarvoHandle protocol, int32_t t | "
                                    "=> protocols.Start(protocol, t)\n"), "F")
        self.assertIn("if (!protocols || !protocolObject)", text)
        self.assertLess(text.index("if (!protocols"), text.index("protocols->Start(protocolObject, t)"))

    def test_texts_pass_as_qstrings_and_numbers_come_back_only_through_given_pointers(self):
        text = body(self.forwarders("int32_t | F | ZarvoHandle driver, const char* name, int32_t* gain, "
                                    "int32_t* show | => run.G(name, gain, show:bool) then Clamp32(result)\n"), "F")
        self.assertIn("run->G(FromC(name), gainValue, showValue)", text)
        self.assertIn("bool showValue{};", text)
        self.assertIn("if (gain)\n        *gain = gainValue;", text)
        # Copied out before the result is mapped, whatever the status.
        self.assertLess(text.index("*show = showValue"), text.index("return Clamp32(result);"))

    def test_a_result_not_used_is_not_kept(self):
        text = body(self.forwarders("int32_t | F | ZarvoHandle engine, float f | => engine.G then 0\n"), "F")
        self.assertIn("    engineObject->G(f);\n    return 0;", text)

    def test_rows_of_other_tables_are_not_generated(self):
        core = self.table(TARGETS + "int32_t | Core | ZarvoHandle engine | => engine.A\n", "Core.tbl")
        own = self.table("int32_t | Own | ZarvoHandle engine | => engine.B\n", "Own.tbl")
        out = os.path.join(self.tmp.name, "F.cpp")
        done = self.run_generator([core, own], "--forwarders", out, "--forwarders-table", own,
                                  "--forwarders-include", "Own.h")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Own(", text)
        self.assertNotIn("Core(", text)

    def test_calls_by_name_take_numbers_and_texts_from_words_and_hand_back_buffers_and_pointers(self):
        path = self.table("@typedef engine/ZarvoHostCallbacks.h ZarvoLogCallback\n"
                          "float | F | ZarvoHandle engine, int well, const char* unit, char* label, int size, float* mfi\n"
                          "void | G | ZarvoHandle driver, long time, bool on\n"
                          "void | H | ZarvoHandle engine, ZarvoLogCallback callback\n")
        out = os.path.join(self.tmp.name, "C.h")
        done = self.run_generator([path], "--calls", out, "--calls-include", "L.h")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            text = f.read()
        f_branch = text[text.index('QLatin1String("F")'):text.index('QLatin1String("G")')]
        # Two words (well and unit); the buffer is given with its size, the pointer handed back.
        self.assertIn("words.size() != 3", f_branch)
        self.assertIn("f.F(handles.engine, a1, a2.constData(), a3, 256, &a5)", f_branch)
        self.assertIn('"label=', f_branch)
        self.assertIn('"mfi=" + Printed(a5)', f_branch)
        self.assertIn("Printed(result)", f_branch)
        self.assertIn("f.G(handles.driver, a1, a2)", text)
        # A call-back cannot be given as a word: no branch.
        self.assertNotIn('QLatin1String("H")', text)
        self.assertEqual(self.run_generator([path], "--calls", out).returncode, 1)

    def test_range_probes_pass_live_handles_the_value_under_test_and_null_buffers(self):
        path = self.table("@typedef engine/ZarvoHostCallbacks.h ZarvoLogCallback\n"
                          "int32_t | F | ZarvoHandle engine, ZarvoHandle session, int32_t index, char* text, int size\n"
                          "bool | G | ZarvoHandle engine, float level, long* count, const char* name\n"
                          "ZarvoHandle | CreateXAssayEngine | ZarvoHandle driver, int* result, ZarvoLogCallback log, int ms\n"
                          "void | H | void\n")
        out = os.path.join(self.tmp.name, "R.c")
        done = self.run_generator([path], "--c-range-probes", out, "--c-include", "T.h")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("((Range_F_t)fn)(ZarvoRangeHandle(0), ZarvoRangeHandle(1), (int32_t)ZarvoRangeInt(), NULL, "
                      "(int)ZarvoRangeInt())", text)
        self.assertIn("return (double)((Range_G_t)fn)(ZarvoRangeHandle(0), (float)ZarvoRangeReal(), NULL, NULL)",
                      text)
        self.assertIn('{"F", "number", 1, 2, {"engine", "session"}, Range_F},', text)
        self.assertIn('{"G", "bool", 0, 1, {"engine"}, Range_G},', text)
        # The factory is offered with a place for its result, no call-back and a count above 0; a function
        # without a handle has no probe.
        self.assertIn("((Factory_CreateXAssayEngine_t)fn)(driver, &status, NULL, 1000)", text)
        self.assertIn('{"CreateXAssayEngine", Factory_CreateXAssayEngine},', text)
        self.assertNotIn("Range_H", text)
        self.assertEqual(self.run_generator([path], "--c-range-probes", out).returncode, 1)

    def test_two_builds_may_forward_one_shared_function_each_their_own_way(self):
        a = self.table(TARGETS + "void | F | ZarvoHandle engine, long ms | => engine.G\n", "A.tbl")
        b = self.table("void | F | ZarvoHandle engine, long ms\n", "B.tbl")
        out = os.path.join(self.tmp.name, "N.txt")
        self.assertEqual(self.run_generator([a, b], "--names", out).returncode, 0)
        with open(out, encoding="utf-8") as f:
            self.assertEqual(f.read().count('"F"'), 1)

    def test_a_loader_table_takes_the_namespace_it_is_given(self):
        path = self.table("int32_t | F | int32_t c\n")
        for options, namespace in (((), "ZarvoLoader"), (("--loader-namespace", "OwnRows"), "OwnRows")):
            out = os.path.join(self.tmp.name, "L.h")
            done = self.run_generator([path], "--loader", out, "--loader-include", "T.h", *options)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(out, encoding="utf-8") as f:
                text = f.read()
            self.assertIn("namespace %s\n{" % namespace, text)
            self.assertIn("} // namespace %s" % namespace, text)
            self.assertEqual(text.count("namespace "), 2, text)

    def test_refused_tables(self):
        cases = [
            ("int32_t | F | ZarvoHandle engine | => nothing.G\n", "no @target nothing"),
            ("int32_t | F | ZarvoHandle driver | => engine.G\n", "needs the handle engine"),
            ("int32_t | F | ZarvoHandle engine | => G()\n", "cannot read forward"),
            ("int32_t | F | ZarvoHandle engine | => engine.G(&v)\n", "needs a type"),
        ]
        for row, message in cases:
            with self.subTest(row=row):
                path = self.table(TARGETS + row)
                done = self.run_generator([path], "--forwarders", os.path.join(self.tmp.name, "F.cpp"),
                                          "--forwarders-table", path, "--forwarders-include", "T.h")
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr)

    def test_two_builds_tables_may_offer_one_function_under_one_name(self):
        row = "int32_t | Shared_GetBaseline | ZarvoHandle engine, int32_t channel, bool stored | 0\n"
        first = self.table(row, "A.tbl")
        same = self.table("# another build's\n" + row, "B.tbl")
        out = os.path.join(self.tmp.name, "H.h")
        done = self.run_generator([first, same], "--header", out, "--guard", "G")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            self.assertEqual(f.read().count("Shared_GetBaseline("), 1)
        for other in ("int32_t | Shared_GetBaseline | ZarvoHandle engine, int32_t channel | 0\n",
                      "int32_t | Shared_GetBaseline | ZarvoHandle engine, int32_t channel, bool stored | -1\n"):
            with self.subTest(other=other):
                done = self.run_generator([first, self.table(other, "C.tbl")], "--header", out, "--guard", "G")
                self.assertEqual(done.returncode, 1)
                self.assertIn("listed twice", done.stderr)
        # Within one table a name stays one row.
        done = self.run_generator([self.table(row + row, "D.tbl")], "--header", out, "--guard", "G")
        self.assertEqual(done.returncode, 1)

    def test_a_table_of_its_own_gives_a_version_script_and_a_loader_typed_from_its_rows(self):
        # Two names the core table gives other signatures: the loader must not take the core's types.
        path = self.table("bool | InitZarvo13 | int32_t mode\nvoid | DestroyZarvoInstrumentDriverTivan | "
                          "ZarvoHandle driver?\n@c typedef intptr_t ZarvoHandle;\n", name="Own.tbl")
        script = os.path.join(self.tmp.name, "Own.map")
        loader = os.path.join(self.tmp.name, "OwnLoader.h")
        run = self.run_generator([path], "--version-script", script, "--loader", loader, "--loader-include",
                                 "Own.h", "--loader-namespace", "OwnLoader")
        self.assertEqual(run.returncode, 0, run.stderr)
        text = open(script, encoding="utf-8").read()
        self.assertEqual(re.findall(r"^\s+(\w+);$", text, flags=re.M),
                         ["InitZarvo13", "DestroyZarvoInstrumentDriverTivan"])
        self.assertRegex(text, r"local:\s+\*;")
        text = open(loader, encoding="utf-8").read()
        self.assertIn("namespace OwnLoader", text)
        self.assertIn("kFunctionCount = 2;", text)
        self.assertIn("bool (*InitZarvo13)(int32_t mode) = nullptr;", text)
        self.assertIn("void (*DestroyZarvoInstrumentDriverTivan)(ZarvoHandle driver) = nullptr;", text)
        self.assertNotIn("decltype(&::", text)

    def test_the_public_header_is_the_same_without_the_forwards(self):
        with open(CORE_TABLE, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("| =>", text)
        bare = self.table(re.sub(r"\s*\|\s*=>[^\n]*", "", text), "ZarvoExports.tbl")
        headers = []
        for name, table in (("with", CORE_TABLE), ("without", bare)):
            out = os.path.join(self.tmp.name, name, "H.h")
            done = self.run_generator([table], "--header", out, "--guard", "G")
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(out, encoding="utf-8") as f:
                headers.append(f.read())
        self.assertEqual(headers[0], headers[1])


if __name__ == "__main__":
    unittest.main()
