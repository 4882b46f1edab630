"""The legacy library from C11 and from the outside: its exported names, the host's whole check, and the
one-process claim across processes (also against a current build holding the instance)."""
import contextlib
import os
import re
import subprocess
import tempfile
import unittest

HOST = os.environ.get("ZARVO_LEGACY_HOST", "")
LIB = os.environ.get("ZARVO_LEGACY_LIB", "")
NAMES = os.environ.get("ZARVO_LEGACY_NAMES", "")
BAD_HANDLES = os.environ.get("ZARVO_C_BAD_HANDLES", "")
ENGINES_HOST = os.environ.get("ZARVO_LEGACY_ENGINES_HOST", "")
# A Zarvo25 build ("2004" or "2003") is checked against the Zarvo30 names and the Zarvo25 column list too.
FORM = os.environ.get("ZARVO_LEGACY_FORM", "")
ZARVO30_NAMES = os.environ.get("ZARVO_LEGACY30_NAMES", "")
COLUMNS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "legacy_zarvo25_exports.txt")


def names_file(path):
    with open(path, encoding="utf-8") as names:
        return {line.strip().strip(",").strip('"') for line in names if line.strip()}


def exported_names(lib):
    listing = subprocess.run(["nm", "-D", "--defined-only", lib], capture_output=True, text=True,
                             check=True).stdout
    return {line.split()[-1] for line in listing.splitlines() if len(line.split()) == 3}


@contextlib.contextmanager
def holding(command, env):
    """A process that holds the instance (it printed "held") until its standard input ends."""
    holder = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
    try:
        line = holder.stdout.readline().strip()
        yield line
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)


def environment(namespace):
    env = dict(os.environ)
    # The process id keeps the builds' runs of this module (ctest runs them at once) out of each other's way.
    env["ZARVO_IPC_NAMESPACE"] = "%s%d_" % (namespace, os.getpid())
    env["QT_QPA_PLATFORM"] = "offscreen"
    return env


@unittest.skipUnless(HOST and LIB and NAMES, "ZARVO_LEGACY_HOST, ZARVO_LEGACY_LIB, ZARVO_LEGACY_NAMES")
class LegacyHostTest(unittest.TestCase):
    def test_the_library_exports_exactly_the_table(self):
        self.assertEqual(exported_names(LIB), names_file(NAMES))

    @unittest.skipIf(FORM, "Zarvo30 only")
    def test_zarvo30_exports_every_factory_function_and_shut_down_call_of_its_interface(self):
        # The list in tests/data is the interface written down apart from the table.
        with open(COLUMNS, encoding="utf-8") as lines:
            listed = {line.split()[0] for line in lines if line.strip() and not line.startswith("#")}
        missing = listed - exported_names(LIB)
        self.assertEqual(missing, set())

    @unittest.skipUnless(ENGINES_HOST, "ZARVO_LEGACY_ENGINES_HOST")
    def test_every_engine_factory_from_c_leaves_the_sanitizer_quiet(self):
        with tempfile.TemporaryDirectory() as root:
            env = environment("legacyhost_engines_")
            env["ZARVO_ROOT"] = root
            env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:exitcode=23"
            run = subprocess.run([ENGINES_HOST], capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertNotIn("Sanitizer", run.stderr)
        self.assertIn("failures 0", run.stdout)
        engines = [re.fullmatch(r'engine (\S+) "([^"]+)" "([^"]*)"', line)
                   for line in run.stdout.splitlines() if line.startswith("engine ")]
        self.assertNotIn(None, engines, run.stdout)
        with open(COLUMNS, encoding="utf-8") as lines:
            listed = [line.split()[0] for line in lines if line.startswith("Create")]
        self.assertEqual([engine.group(1) for engine in engines], listed)
        for engine in engines:
            # a three-letter data code, none for the cleaning engines, which write no data
            self.assertRegex(engine.group(3), r"^([A-Z0-9]{3})?$", engine.group(0))
            self.assertEqual(engine.group(3) == "", "Clean" in engine.group(1), engine.group(0))

    @unittest.skipUnless(FORM and ZARVO30_NAMES, "ZARVO_LEGACY_FORM and ZARVO_LEGACY30_NAMES")
    def test_a_zarvo25_build_exports_what_its_column_says(self):
        exported = exported_names(LIB)
        zarvo30 = names_file(ZARVO30_NAMES)
        self.assertLessEqual(exported, zarvo30)
        columns = {}
        with open(COLUMNS, encoding="utf-8") as lines:
            for line in lines:
                if line.strip() and not line.startswith("#"):
                    name, column = line.split()
                    columns[name] = column
        self.assertEqual(len(columns), 59)
        checked = 0
        for name, column in columns.items():
            if name not in zarvo30:
                continue  # its engine is not built yet
            checked += 1
            wanted = column == "both" or (column == "2004" and FORM == "2004")
            self.assertEqual(name in exported, wanted, "%s (%s) in the %s build" % (name, column, FORM))
        self.assertGreater(checked, 4)
        # Beyond the list: only the 2003 build lacks the raw-data file switch.
        self.assertEqual("EnableRAWDataFileGeneration" in exported, FORM == "2004")
        # The 2.5 run drivers lack the compensation values and the intake valve bit, and so their exports.
        for name in ("ZarvoTivan96_SetCompensationPM1", "ZarvoTivan96_SetCompensationPM3",
                     "ZarvoRunDriver_GetIntakeValveStatus"):
            self.assertIn(name, zarvo30)
            self.assertNotIn(name, exported)

    def test_the_c_host_claims_registers_releases_and_claims_again(self):
        run = subprocess.run([HOST], capture_output=True, text=True, timeout=60,
                             env=environment("legacyhost_whole_"))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("failures 0", run.stdout)
        self.assertNotIn("probes 0", run.stdout)

    def test_a_second_process_is_refused_while_one_holds_the_claim(self):
        env = environment("legacyhost_two_")
        with holding([HOST, "--hold"], env) as held:
            self.assertEqual(held, "held")
            second = subprocess.run([HOST, "--claim"], capture_output=True, text=True, timeout=60, env=env)
            self.assertEqual(second.returncode, 1)
            self.assertIn("claim refused", second.stdout)
        again = subprocess.run([HOST, "--claim"], capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(again.returncode, 0, again.stdout)

    @unittest.skipUnless(BAD_HANDLES, "ZARVO_C_BAD_HANDLES")
    def test_legacy_and_current_builds_exclude_each_other(self):
        env = environment("legacyhost_current_")
        with holding([HOST, "--hold"], env) as held:
            self.assertEqual(held, "held")
            current = subprocess.run([BAD_HANDLES, "--hold"], input="", capture_output=True, text=True,
                                     timeout=60, env=env)
            self.assertIn("not held", current.stdout)
        with holding([BAD_HANDLES, "--hold"], env) as held:
            self.assertEqual(held, "held")
            legacy = subprocess.run([HOST, "--claim"], capture_output=True, text=True, timeout=60, env=env)
            self.assertEqual(legacy.returncode, 1)
            self.assertIn("claim refused", legacy.stdout)


if __name__ == "__main__":
    unittest.main()
