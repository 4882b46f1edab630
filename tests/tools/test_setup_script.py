"""scripts/setup, which scripts/demo and scripts/test run first, installs what is missing of its list and nothing
else. Run with stand-ins for dpkg-query and apt-get on the PATH (no package is touched): after a purge of the
PDF tools and fonts the demo's checks need (poppler-utils, qpdf, the DejaVu fonts, the purge taking
fonts-dejavu-extra with fonts-dejavu-core) it installs exactly those again; with everything present it installs
nothing and does not run apt-get at all.
"""
import os
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SETUP = os.path.join(HERE, "..", "..", "scripts", "setup")
# What `apt-get purge poppler-utils qpdf fonts-dejavu-core` removes on Debian 12.
PURGED = ["poppler-utils", "qpdf", "fonts-dejavu-core", "fonts-dejavu-extra"]

STAND_INS = {
    # Installed unless named in $MISSING.
    "dpkg-query": '#!/bin/sh\nfor a; do package=$a; done\n'
                  'for p in $MISSING; do [ "$p" = "$package" ] && exit 1; done\nprintf "install ok installed"\n',
    "apt-get": '#!/bin/sh\necho "$@" >> "$APT_LOG"\n',
    "sudo": '#!/bin/sh\nexec "$@"\n',
}


def run_setup(folder, missing):
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    for name, text in STAND_INS.items():
        path = os.path.join(bin_dir, name)
        with open(path, "w") as handle:
            handle.write(text)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    log = os.path.join(folder, "apt.log")
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], MISSING=" ".join(missing),
               APT_LOG=log)
    result = subprocess.run(["bash", SETUP], env=env, capture_output=True, text=True, timeout=60)
    calls = open(log).read().splitlines() if os.path.exists(log) else []
    return result, calls


class SetupScriptTest(unittest.TestCase):
    def test_a_purge_of_the_pdf_tools_and_fonts_is_installed_again(self):
        with tempfile.TemporaryDirectory() as folder:
            result, calls = run_setup(folder, PURGED)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(calls[0], "update -qq")
            installed = calls[1].split()
            self.assertEqual(installed[:3], ["install", "-y", "-qq"])
            self.assertEqual(sorted(installed[3:]), sorted(PURGED))

    def test_nothing_is_installed_when_everything_is_there(self):
        with tempfile.TemporaryDirectory() as folder:
            result, calls = run_setup(folder, [])
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main()
