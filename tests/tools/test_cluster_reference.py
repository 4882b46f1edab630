"""The clustering library through ctypes: its interface, its edge cases and its agreement with the
independent reference (and the reference's hierarchy with scipy's Ward linkage)."""

import os
import sys
import unittest

try:
    import numpy as np
except ImportError:  # pragma: no cover - the Debian interpreter has it
    np = None
try:
    from scipy.cluster.hierarchy import fcluster, linkage
except ImportError:  # pragma: no cover
    linkage = None

LIBRARY = os.environ.get("FERROWIN_CLUSTER_LIBRARY")


def setUpModule():
    if np is None:
        raise unittest.SkipTest("numpy is missing: run these checks with /usr/bin/python3 (python3-numpy)")
    if not LIBRARY:
        raise unittest.SkipTest("FERROWIN_CLUSTER_LIBRARY names the library under test")
    global cr, lib
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import cluster_reference as cr  # noqa: E402
    lib = cr.load_library(LIBRARY)


def cells(n, seed=5):
    """n events all kept for clustering (FS well above the debris limits, no sparse low run)."""
    rng = np.random.default_rng(seed)
    rows = np.zeros((n, 6), dtype=np.float32)
    rows[:, 0] = rng.uniform(2.6, 3.0, n)
    rows[:, 1] = rng.normal(0.5, 0.2, n)
    rows[:, 2] = rng.normal(1.5, 0.2, n)
    return rows


class InterfaceTest(unittest.TestCase):
    def test_version_is_2_0_0_2_and_null_pointers_are_accepted(self):
        import ctypes
        parts = [ctypes.c_uint16(99) for _ in range(4)]
        self.assertEqual(lib.ClusterGetVersion(*[ctypes.byref(p) for p in parts]), 0)
        self.assertEqual([p.value for p in parts], [2, 0, 0, 2])
        self.assertEqual(lib.ClusterGetVersion(None, None, None, None), 0)
        keep = ctypes.c_uint16(7)
        self.assertEqual(lib.ClusterGetVersion(None, ctypes.byref(keep), None, None), 0)
        self.assertEqual(keep.value, 0)
        self.assertEqual(lib.ClusterInitialize(), 0)
        self.assertEqual(lib.ClusterShutdown(), 0)

    def test_too_few_events_to_cluster_give_minus_2_and_write_nothing(self):
        few = cells(40)
        few[:31, 0] = 1.0  # below 1.25: debris, leaving 9
        for name, rows in (("empty", np.zeros((0, 6), dtype=np.float32)), ("debris", few)):
            with self.subTest(name):
                call = cr.Call(lib, rows)
                self.assertEqual(call.result, -2)
                self.assertTrue(all(v == -7 for v in call.label_list))
                self.assertEqual(call.quality_list, [-5.0, -5.0])
                self.assertNotIn("Exit ClusterFerrowin()", [t for _, t in call.lines])

    def test_a_stop_at_the_first_progress_call_cancels(self):
        rows = cells(200)
        call = cr.Call(lib, rows, progress_answer=lambda remaining, total: 1)
        self.assertEqual(call.result, -1)
        self.assertEqual(call.progress, [(199, 200)])
        self.assertTrue(all(v == -7 for v in call.label_list))
        self.assertEqual(call.quality_list, [-5.0, -5.0])
        self.assertEqual([line for line in call.lines if line[0] != 0], [(2, "Clustering cancelled")])

    def test_progress_counts_merges_down_to_ten(self):
        call = cr.Call(lib, cells(57))
        self.assertEqual(call.result, 0)
        self.assertEqual(call.progress, [(56, 57), (50, 57), (40, 57), (30, 57), (20, 57), (10, 57)])

    def test_1250_events_to_cluster_select_six_clusters_1249_four(self):
        # One blob of cells: no cluster is debris, so every pair of clusters has its distance measured.
        for n, clusters in ((1250, 6), (1249, 4)):
            with self.subTest(n=n):
                call = cr.Call(lib, cells(n, seed=n))
                self.assertEqual(call.result, 0)
                pairs = [t for _, t in call.lines].count("Enter EuclideanDistance()")
                self.assertEqual(pairs, clusters * (clusters - 1) // 2)

    def test_a_twelve_event_trace_pairs_every_entry_with_its_exit(self):
        call = cr.Call(lib, cells(12))
        self.assertEqual(call.result, 0)
        texts = [t for level, t in call.lines]
        self.assertTrue(all(level == 0 for level, _ in call.lines))
        self.assertEqual(texts[0], "Enter ClusterFerrowin()")
        self.assertEqual(texts[-1], "Exit ClusterFerrowin()")
        exits = {"ComputerClusterCenters": "ComputeClusterCenters"}
        stack = []
        for text in texts:
            if text.startswith("Enter "):
                stack.append(text[len("Enter "):-2])
            else:
                self.assertTrue(text.startswith("Exit ") and stack, text)
                opened = stack.pop()
                self.assertEqual(text, "Exit %s()" % exits.get(opened, opened))
        self.assertEqual(stack, [])
        for name in ("FindDebries", "CopyPatternsWODebris", "ClusterPatterns", "ComputeDissimilarity",
                     "GetNearestNeighbours", "UpdateClusterMatrix", "UpdateNearestNeighbours", "GetPartition",
                     "AllocatePartition", "FreePartition", "ComputerClusterCenters", "ComputeISim",
                     "ComputeStatistics", "EuclideanDistance", "ComputeMergeKNNMetric"):
            self.assertIn("Enter %s()" % name, texts)
        # One pair of each per-merge operation per merge, plus the first level's.
        self.assertEqual(texts.count("Enter UpdateClusterMatrix()"), 12)
        self.assertEqual(texts.count("Enter UpdateNearestNeighbours()"), 11)


class MendedFaultsTest(unittest.TestCase):
    def test_rows_with_non_finite_values_are_debris_outside_the_bounds(self):
        rows, _ = cr.generate_sample(600, 11)
        bad = [(0, np.nan), (1, np.inf), (2, -np.inf)]
        for i, (column, value) in enumerate(bad):
            rows[10 * i + 3, column] = value
        call = cr.Call(lib, rows)
        result, labels, scores, _, _ = cr.reference(rows)
        self.assertEqual(call.result, 0)
        self.assertEqual([call.label_list[10 * i + 3] for i in range(3)], [0, 0, 0])
        self.assertEqual(call.label_list, list(labels))

    def test_a_forward_scatter_range_beyond_100000_bins_fails(self):
        for top, result in ((10001.5, -1), (9999.0, 0)):
            with self.subTest(top=top):
                rows = cells(300)
                rows[0, 0] = 1.5
                rows[1, 0] = top
                call = cr.Call(lib, rows)
                self.assertEqual(call.result, result)
                if result == -1:
                    self.assertTrue(all(v == -7 for v in call.label_list))
                    self.assertIn((2, "Out of memory"), call.lines)

    def test_null_arrays_and_rows_are_refused(self):
        rows = cells(30)
        call = cr.Call(lib, rows, row_pointers={17: None})
        self.assertEqual(call.result, -1)
        self.assertTrue(all(v == -7 for v in call.label_list))
        import ctypes
        labels = (ctypes.c_int * 4)(-7, -7, -7, -7)
        none_log = ctypes.cast(None, cr.LOG)
        none_progress = ctypes.cast(None, cr.PROGRESS)
        self.assertEqual(lib.ClusterFerrowin(None, labels, 4, 4, None, None, None, None, None, none_progress,
                                             none_log), -1)
        self.assertEqual(list(labels), [-7] * 4)
        pointers = (ctypes.c_void_p * 4)()
        self.assertEqual(lib.ClusterFerrowin(pointers, None, 4, 4, None, None, None, None, None, none_progress,
                                             none_log), -1)
        self.assertEqual(lib.ClusterFerrowin(None, None, -3, 4, None, None, None, None, None, none_progress,
                                             none_log), -1)


def scipy_levels(x):
    """Partitions at 1 to 10 clusters of scipy's Ward linkage on the weighted coordinates."""
    weighted = x[:, :3].astype(np.float64) * np.sqrt([1.0, 1.0, 0.35])
    tree = linkage(weighted, method="ward")
    return {k: fcluster(tree, t=k, criterion="maxclust") for k in range(1, 11)}


def same_partition(a, b):
    pairs = set(zip(a.tolist(), b.tolist()))
    return len(pairs) == len(set(a.tolist())) == len(set(b.tolist()))


class ReferenceAgreementTest(unittest.TestCase):
    def test_ten_samples_agree_with_the_reference_and_its_hierarchy_with_scipy(self):
        sizes = np.linspace(500, 3000, 10).astype(int)
        for seed, n in enumerate(sizes):
            with self.subTest(seed=seed, n=n):
                rows, _ = cr.generate_sample(int(n), 100 + seed)
                call = cr.Call(lib, rows, log=False)
                result, labels, scores, ring, _ = cr.reference(rows)
                self.assertEqual(call.result, result)
                agreement = float(np.mean(np.array(call.label_list) == labels))
                self.assertGreaterEqual(agreement, 0.999)
                self.assertAlmostEqual(call.quality_list[0], scores[0], places=4)
                self.assertAlmostEqual(call.quality_list[1], scores[1], places=4)
                if linkage is None:
                    continue
                x = rows[cr.find_debries(rows) == -1]
                levels = scipy_levels(x)
                for k in range(1, 11):
                    self.assertTrue(same_partition(ring[:, k - 1], levels[k]), "level %d" % k)
        if linkage is None:
            self.skipTest("scipy is missing (python3-scipy): the hierarchy was not checked")

    def test_edge_rows_against_the_reference(self):
        # Equal FS centres, hint points and a sample of six clusters with a sparse low end.
        rows, _ = cr.generate_sample(1400, 77)
        rows[:40, 0] = np.linspace(1.3, 1.95, 40)
        for debris_hint, live_hint in ((None, None), ((2.2, 1.2), None), (None, (1.25, 1.8))):
            with self.subTest(debris_hint=debris_hint, live_hint=live_hint):
                call = cr.Call(lib, rows, debris_hint=debris_hint, live_hint=live_hint, log=False)
                result, labels, _, _, _ = cr.reference(rows, debris_hint, live_hint)
                self.assertEqual(call.result, result)
                self.assertGreaterEqual(float(np.mean(np.array(call.label_list) == labels)), 0.999)


class GeneratingPopulationTest(unittest.TestCase):
    def test_events_get_their_generating_population(self):
        for n, seed in ((3000, 21), (20000, 22)):
            with self.subTest(n=n):
                rows, truth = cr.generate_sample(n, seed)
                call = cr.Call(lib, rows, log=False)
                self.assertEqual(call.result, 0)
                self.assertGreaterEqual(float(np.mean(np.array(call.label_list) == truth)), 0.95)


if __name__ == "__main__":
    unittest.main()
