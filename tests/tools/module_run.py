"""A module program's runner on its script, as the module run tests start it: offscreen, UTC and the C
locale, a fresh machine folder prepared with the program's recording, instrument time 100 times faster.

    result = module_run.run_script(DEMO, SCRIPT, ROOT)
    result = module_run.run_script(DEMO, SCRIPT, ROOT, ZARVO_SIM_PLATE="blue", ZARVO_SIM_CHANNELS="3")

Without a ZARVO_SIM_PLATE argument the simulated plate is not chosen (one set in the caller's environment is
dropped). Returns the finished subprocess, its output as text.
"""

import os
import shutil
import subprocess

TIME_SCALE = "100"


def run_script(program, script, root, *arguments, timeout=500, **environment):
    """Runs PROGRAM's runner on SCRIPT in ROOT, emptied first; ARGUMENTS follow the runner's own."""
    shutil.rmtree(root, ignore_errors=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TZ="UTC", LC_ALL="C")
    env.pop("ZARVO_SIM_PLATE", None)
    env.update(environment)
    return subprocess.run([program, "--prepare", "--root", root, "--script", script, "--time-scale", TIME_SCALE,
                           "--timeout", str(timeout), *arguments], env=env, capture_output=True, text=True,
                          encoding="utf-8", errors="replace", timeout=timeout + 60)
