#!/usr/bin/env python3
"""Writes a session of the legacy four-parameter expression engine, as the newer builds' conversion tests
take it: the generator's cells on PM1 to PM3, the worklist of wells A1 and A2 through the plate sequencer with
the plots of plots.txt.

    write_session.py ZARVO_RUN LIBZARVO30 ZARVO_RAWGEN WORKLIST_WRITER OUT.fcs
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main(argv):
    run, lib, rawgen, writer, out = [os.path.abspath(a) for a in argv]
    with tempfile.TemporaryDirectory() as root:
        raw = os.path.join(root, "e4.raw")
        subprocess.run([rawgen, "--early", "--headerless", "--populations", "expression4", "--out", raw],
                       check=True, capture_output=True, timeout=120)
        subprocess.run([writer, os.path.join(root, "a1a2.zwl"), "5", "0", "SolvanePlus", "run", "2"], check=True,
                       capture_output=True, timeout=60)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZARVO_ROOT=root, TZ="UTC", LC_ALL="C",
                   ZARVO_IPC_NAMESPACE="plus4session_%d_" % os.getpid())
        done = subprocess.run([run, "--lib", lib, "--factory", "CreateZarvo4ParamSolvanePlusAssayEngine", "--sim",
                               "plate", "--recording", raw, "--script", os.path.join(HERE, "plots.txt"),
                               "--time-scale", "200", "--worklist", "a1a2.zwl", "--session",
                               os.path.join(root, "f.fcs"), "--csv", os.path.join(root, "f.csv")],
                              capture_output=True, text=True, timeout=240, env=env, cwd=root)
        if done.returncode != 0:
            sys.stderr.write(done.stdout + done.stderr)
            return 1
        shutil.copyfile(os.path.join(root, "f.fcs"), out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
