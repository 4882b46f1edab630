"""Kills at every rename of a close and of a finish (ZARVO_KILL_AT's "rename-KIND:n" before the n-th rename of a
KIND file, "renamed-KIND:n" after it, "row-written-anew:n" as a finish writes its rows again). ZarvoFrameworkTest_demo
runs worklist.txt on the simulated plate (T02, A01, A02, A03); each case kills one start, and the starts after
it answer Yes to the copy offered until none is left. Then the data file holds every whole data set, the result
file its row for each (the current core's file, whose last row has no line end), no working copy, note,
temporary or "(recovered)" file is left, and the user's own files in the samples folder are byte for byte as
they were. Before, a finish killed while it wrote the rows again had already dropped its notes: the result file
kept one row in three for good, beside a 0-byte copy nobody recorded."""

import concurrent.futures
import os
import subprocess
import tempfile
import unittest

import fcs_reader
import module_run
from killed_process import release_shared_memory
from test_module_worklist import CONTAINERS, DEMO, SCRIPT, csv_samples, plate_env, start

# The user's files beside the targets: a backup and a file of the temporary shape that the suite never made.
USERS_FILES = {"run1.PRO.CSV.backup": b"Sample Number,Well\r\n1,A01\r\n",
               "run1.PRO.FCS.zarvo-part-qwerty": b"my own notes\n"}

# (the kill in the run, the kill in the finish that follows, the data sets the run completed)
CASES = [
    # The run ends its worklist and closes: the data file is placed first, then its result file.
    ("rename-FCS:1", None, 4),
    ("renamed-FCS:1", None, 4),
    ("rename-CSV:1", None, 4),
    ("renamed-CSV:1", None, 4),
    # The run is killed as the third data set is linked; the finish that follows is killed at each step: the
    # data file placed, the result copy placed, the rows being written again, and those rows placed.
    ("dataset-linked:3", "rename-FCS:1", 3),
    ("dataset-linked:3", "renamed-FCS:1", 3),
    ("dataset-linked:3", "rename-CSV:1", 3),
    ("dataset-linked:3", "renamed-CSV:1", 3),
    ("dataset-linked:3", "row-written-anew:2", 3),
    ("dataset-linked:3", "rename-CSV:2", 3),
    ("dataset-linked:3", "renamed-CSV:2", 3),
]


def left_over(names):
    return [n for n in names if n.startswith("Fennoxar") or n.endswith(".owner") or "(recovered" in n or
            (".zarvo-part-" in n and n not in USERS_FILES)]


def run_case(number, kill, finish_kill, tmp):
    root = os.path.join(tmp, "root")
    samples = os.path.join(root, "Samples")
    os.makedirs(samples)
    for name, content in USERS_FILES.items():
        with open(os.path.join(samples, name), "wb") as f:
            f.write(content)
    namespace = "module_killed_renames_%d_%d_" % (os.getpid(), number)
    env = plate_env(namespace)
    finish = os.path.join(os.path.dirname(SCRIPT), "finish-left.txt")
    starts = [start(root, SCRIPT, dict(env, ZARVO_KILL_AT=kill))]
    release_shared_memory(-1, namespace)
    if finish_kill:
        starts.append(start(root, finish, dict(env, ZARVO_KILL_AT=finish_kill)))
        release_shared_memory(-1, namespace)
    # The starts that follow finish what is left; one offer each, none after the last.
    for _ in range(2):
        starts.append(start(root, finish, env))
        if not module_run.dialogs_holding(starts[-1].stdout, "ended without closing"):
            break
    return starts, sorted(os.listdir(samples))


@unittest.skipUnless(DEMO and SCRIPT, "ZARVO_FRAMEWORK_DEMO and ZARVO_FRAMEWORK_WORKLIST name the runner")
class KilledAtEachRenameTest(unittest.TestCase):
    def test_every_whole_data_set_and_its_row_and_nothing_else_is_left(self):
        with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(6) as pool:
            futures = []
            for number, (kill, finish_kill, _) in enumerate(CASES):
                folder = os.path.join(tmp, str(number))
                os.makedirs(folder)
                futures.append(pool.submit(run_case, number, kill, finish_kill, folder))
            for (kill, finish_kill, datasets), future in zip(CASES, futures):
                starts, names = future.result()
                samples = os.path.join(tmp, str(CASES.index((kill, finish_kill, datasets))), "root", "Samples")
                told = "\n".join(s.stdout[-2000:] + s.stderr[-1000:] for s in starts)
                with self.subTest(kill=kill, finish_kill=finish_kill):
                    self.assertEqual(starts[0].returncode, -9, told)
                    if finish_kill:
                        self.assertEqual(starts[1].returncode, -9, told)
                    self.assertEqual(starts[-1].returncode, 0, told)
                    self.assertEqual(module_run.dialogs_holding(starts[-1].stdout, "ended without closing"), [],
                                     told)
                    self.assertEqual(left_over(names), [], names)
                    for name, content in USERS_FILES.items():
                        with open(os.path.join(samples, name), "rb") as f:
                            self.assertEqual(f.read(), content, name)
                    with open(os.path.join(samples, "run1.PRO.FCS"), "rb") as f:
                        result = fcs_reader.read_fcs(f.read())
                    self.assertTrue(result["valid"], result["errors"])
                    self.assertEqual([d["keywords"].get("ZRV$SAMPLEID") for d in result["datasets"]],
                                     CONTAINERS[:datasets])
                    for d in result["datasets"]:
                        self.assertEqual(d["tot"], 2000)
                    with open(os.path.join(samples, "run1.PRO.CSV"), "rb") as f:
                        self.assertEqual(csv_samples(f.read()),
                                         [(str(n + 1), c) for n, c in enumerate(CONTAINERS[:datasets])])


if __name__ == "__main__":
    unittest.main()
