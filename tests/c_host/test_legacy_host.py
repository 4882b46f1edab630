"""The legacy library from C11 and from the outside: its exported names, the host's whole check, and the
one-process claim across processes (also against a current build holding the instance)."""
import contextlib
import os
import subprocess
import unittest

HOST = os.environ.get("ZARVO_LEGACY_HOST", "")
LIB = os.environ.get("ZARVO_LEGACY_LIB", "")
NAMES = os.environ.get("ZARVO_LEGACY_NAMES", "")
BAD_HANDLES = os.environ.get("ZARVO_C_BAD_HANDLES", "")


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
    env["ZARVO_IPC_NAMESPACE"] = namespace
    env["QT_QPA_PLATFORM"] = "offscreen"
    return env


@unittest.skipUnless(HOST and LIB and NAMES, "ZARVO_LEGACY_HOST, ZARVO_LEGACY_LIB, ZARVO_LEGACY_NAMES")
class LegacyHostTest(unittest.TestCase):
    def test_the_library_exports_exactly_the_table(self):
        listing = subprocess.run(["nm", "-D", "--defined-only", LIB], capture_output=True, text=True,
                                 check=True).stdout
        exported = {line.split()[-1] for line in listing.splitlines() if len(line.split()) == 3}
        with open(NAMES, encoding="utf-8") as names:
            table = {line.strip().strip(",").strip('"') for line in names if line.strip()}
        self.assertEqual(exported, table)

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
