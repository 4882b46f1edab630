#!/usr/bin/env python3
"""The harness on the legacy library: the loader finds every name of the legacy table, the claim is taken
and given back, and one process at a time holds it (a second legacy run is refused, a current build's
driver factory fails).

ZARVO_RUN names the harness, ZARVO_LEGACY_LIB the legacy library and ZARVO_CURRENT_LIB a current build;
without them the tests are skipped. Standard library only.
"""

import os
import re
import subprocess
import unittest

RUN = os.environ.get("ZARVO_RUN")
LIB = os.environ.get("ZARVO_LEGACY_LIB")
CURRENT = os.environ.get("ZARVO_CURRENT_LIB")


def environment(namespace):
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_IPC_NAMESPACE=namespace)


@unittest.skipUnless(RUN and LIB, "ZARVO_RUN, ZARVO_LEGACY_LIB")
class RunLegacyTest(unittest.TestCase):
    def test_claim_only_resolves_every_function_claims_and_releases(self):
        run = subprocess.run([RUN, "--lib", LIB, "--claim-only"], capture_output=True, text=True, timeout=60,
                             env=environment("runlegacy_once_"))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        self.assertRegex(lines[0], r"^legacy library: [1-9]\d* functions, 0 missing$")
        self.assertEqual(lines[1:], ["claimed", "released"])

    def test_a_held_claim_refuses_a_second_run_and_a_current_build(self):
        env = environment("runlegacy_held_")
        holder = subprocess.Popen([RUN, "--lib", LIB, "--claim-only", "--hold-ms", "3000"], stdout=subprocess.PIPE,
                                  text=True, env=env)
        try:
            self.assertRegex(holder.stdout.readline(), r"0 missing")
            self.assertEqual(holder.stdout.readline().strip(), "claimed")
            second = subprocess.run([RUN, "--lib", LIB, "--claim-only"], capture_output=True, text=True,
                                    timeout=60, env=env)
            self.assertEqual(second.returncode, 1)
            self.assertIn("claim refused", second.stdout)
            if CURRENT:
                current = subprocess.run([RUN, "--lib", CURRENT, "--sim", "playback"], capture_output=True,
                                         text=True, timeout=60, env=env)
                self.assertNotEqual(current.returncode, 0)
                self.assertIn("the build made no instrument driver", current.stdout + current.stderr)
        finally:
            rest = holder.communicate(timeout=60)[0]
        self.assertEqual(holder.returncode, 0)
        self.assertIn("released", rest)

    def test_a_factory_not_exported_fails_after_the_claim(self):
        run = subprocess.run([RUN, "--lib", LIB, "--factory", "CreateNothing"], capture_output=True, text=True,
                             timeout=60, env=environment("runlegacy_factory_"))
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout.splitlines()[1:], ["claimed", "factory CreateNothing: not exported",
                                                       "released"])


if __name__ == "__main__":
    unittest.main()
