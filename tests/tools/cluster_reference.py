"""Independent check of the viability clustering library, written from its definitions with numpy.

The reference follows the definitions step by step: the forward-scatter histogram of the debris step, the
full M x M float32 dissimilarity matrix with Ward's update and nearest-neighbour lists (ties to the lower
index), the ring of the last ten levels, the cluster measures and the population rules. It is meant for up
to a few thousand events. The module also generates seeded samples with known populations and calls the
library through ctypes.
"""

import ctypes
import math

import numpy as np

DEBRIS, LIVE, APOPTOTIC, DEAD = 0, 1, 2, 3
BIG = np.float32(1e9)
WEIGHTS = np.array([1.0, 1.0, 0.35], dtype=np.float32)

# ---- seeded samples -------------------------------------------------------------------------------------

# (population, share, FS mean, FS sd, PM1 mean, PM1 sd, PM2 mean, PM2 sd); debris FS is uniform.
POPULATIONS = (
    (LIVE, 0.55, 3.0, 0.14, 0.4, 0.14, 1.8, 0.14),
    (APOPTOTIC, 0.15, 2.8, 0.09, 1.25, 0.09, 1.8, 0.09),
    (DEAD, 0.20, 2.6, 0.09, 2.2, 0.09, 1.2, 0.09),
)
DEBRIS_SHARE = 0.10


def generate_sample(n, seed):
    """n events as an (n, 6) float32 array (FS, PM1, PM2 in decades, then three unread values) and the
    population that generated each: debris below FS 1.25, live lowest on PM1 - PM2, apoptotic and dead
    brighter on PM1."""
    rng = np.random.default_rng(seed)
    truth = rng.choice(4, size=n, p=[DEBRIS_SHARE] + [p[1] for p in POPULATIONS])
    rows = np.zeros((n, 6), dtype=np.float32)
    debris = truth == DEBRIS
    rows[debris, 0] = rng.uniform(0.3, 1.2, debris.sum())
    rows[debris, 1] = rng.normal(0.3, 0.3, debris.sum())
    rows[debris, 2] = rng.normal(0.5, 0.3, debris.sum())
    for population, _, fs, fs_sd, pm1, pm1_sd, pm2, pm2_sd in POPULATIONS:
        mask = truth == population
        k = mask.sum()
        rows[mask, 0] = rng.normal(fs, fs_sd, k)
        rows[mask, 1] = rng.normal(pm1, pm1_sd, k)
        rows[mask, 2] = rng.normal(pm2, pm2_sd, k)
    rows[:, 3:] = rng.uniform(0.0, 4.0, (n, 3))
    return rows, truth


# ---- the library through ctypes ----------------------------------------------------------------------------

PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_int, ctypes.c_int)
LOG = ctypes.CFUNCTYPE(None, ctypes.c_int, ctypes.c_char_p)


def load_library(path):
    lib = ctypes.CDLL(path)
    lib.ClusterGetVersion.argtypes = [ctypes.POINTER(ctypes.c_uint16)] * 4
    lib.ClusterGetVersion.restype = ctypes.c_int
    lib.ClusterInitialize.restype = ctypes.c_int
    lib.ClusterShutdown.restype = ctypes.c_int
    lib.ClusterFerrowin.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                    ctypes.c_void_p, PROGRESS, LOG]
    lib.ClusterFerrowin.restype = ctypes.c_int
    return lib


class Call:
    """One ClusterFerrowin call: result, labels, quality, log lines and progress calls."""

    def __init__(self, lib, rows, labels_fill=-7, quality_fill=-5.0, progress_answer=None, debris_hint=None,
                 live_hint=None, log=True, row_pointers=None):
        rows = np.ascontiguousarray(rows, dtype=np.float32)
        n = len(rows)
        self.lines = []
        self.progress = []
        base = rows.ctypes.data
        stride = rows.strides[0] if n else 0
        pointers = (ctypes.c_void_p * max(n, 1))()
        for i in range(n):
            pointers[i] = base + i * stride
        if row_pointers is not None:
            for i, value in row_pointers.items():
                pointers[i] = value
        self.labels = (ctypes.c_int * max(n, 1))(*([labels_fill] * max(n, 1)))
        self.quality = (ctypes.c_float * 2)(quality_fill, quality_fill)
        hints = []
        for point in (debris_hint, live_hint):
            if point is None:
                hints.append(None)
            else:
                buffer = (ctypes.c_float * 2)(*point)
                hints.append(buffer)
        self._keep = (rows, pointers, hints)

        def on_log(level, text):
            self.lines.append((level, text.decode()))

        def on_progress(remaining, total):
            self.progress.append((remaining, total))
            return 0 if progress_answer is None else progress_answer(remaining, total)

        log_cb = LOG(on_log) if log else ctypes.cast(None, LOG)
        progress_cb = PROGRESS(on_progress)
        self.result = lib.ClusterFerrowin(
            pointers, self.labels, n, 4,
            ctypes.addressof(hints[0]) if hints[0] else None,
            ctypes.addressof(hints[1]) if hints[1] else None,
            None, None, self.quality, progress_cb, log_cb)
        self.label_list = list(self.labels)[:n]
        self.quality_list = list(self.quality)


# ---- the reference -----------------------------------------------------------------------------------------

def find_debries(rows, threshold=10, fraction=0.1):
    """Marks: 0 debris, -1 to cluster. Rows with a non-finite value among the first three are debris."""
    n = len(rows)
    marks = np.zeros(n, dtype=np.int64)
    finite = np.all(np.isfinite(rows[:, :3]), axis=1)
    if not finite.any():
        return marks
    fs = rows[finite, 0].astype(np.float32)
    lo = np.float32(fs.min())
    hi = np.float32(fs.max())
    ten = np.float32(10.0)
    span = np.float32((hi - lo) * ten)
    if not span < 100000:
        raise MemoryError("histogram too large")
    last = int(span)
    allowance = int(fraction * n) if fraction > 0 else 0
    bins = ((fs - lo) * ten).astype(np.int64)
    counts = np.bincount(bins, minlength=last + 1)
    run, total = 0, 0
    for k in range(1, last):
        if counts[k] < threshold and total < allowance:
            run = k
            total += counts[k]
        else:
            break
    debris = ((fs < np.float32(2.0)) & (bins <= run)) | (fs < np.float32(1.25))
    marks[np.flatnonzero(finite)] = np.where(debris, 0, -1)
    return marks


def ten_nearest(x):
    """Row itself first, then the nine nearest others in the PM1/PM2 plane, ties by index."""
    pm = x[:, 1:3].astype(np.float64)
    m = len(pm)
    lists = np.empty((m, 10), dtype=np.int64)
    index = np.arange(m)
    for i in range(m):
        d = (pm[:, 0] - pm[i, 0]) ** 2 + (pm[:, 1] - pm[i, 1]) ** 2
        d[i] = -1.0
        order = np.lexsort((index, d))
        lists[i] = order[:10]
    return lists


def cluster_levels(x, progress=None):
    """The ring of the last ten levels (m x 10 labels) by the merge loop over the full float32 matrix."""
    m = len(x)
    xf = x[:, :3].astype(np.float32)
    diff = xf[:, None, :] - xf[None, :, :]
    d = np.einsum("ijk,k->ij", diff * diff, WEIGHTS).astype(np.float32)
    del diff
    np.fill_diagonal(d, 0.0)
    active = np.ones(m, dtype=bool)
    size = np.ones(m, dtype=np.float32)
    nn = np.full(m, -1, dtype=np.int64)
    nn_dist = np.full(m, BIG, dtype=np.float32)

    def search(rows_to_search):
        if len(rows_to_search) == 0:
            return
        sub = d[rows_to_search].copy()
        sub[np.arange(len(rows_to_search)), rows_to_search] = np.inf
        sub[sub >= BIG] = np.inf
        j = np.argmin(sub, axis=1)
        best = sub[np.arange(len(rows_to_search)), j]
        ok = np.isfinite(best)
        nn[rows_to_search] = np.where(ok, j, -1)
        nn_dist[rows_to_search] = np.where(ok, best, BIG)

    search(np.arange(m))
    ring = np.zeros((m, 10), dtype=np.int64)
    ring[:, (m - 1) % 10] = np.arange(m) + 1
    k = m
    while k > 1:
        masked = np.where(active & (nn_dist < BIG), nn_dist, np.inf)
        f = int(np.argmin(masked))
        g = int(nn[f])
        lo, hi = min(f, g), max(f, g)
        k -= 1
        col = ring[:, k % 10].copy()
        col[col == hi + 1] = lo + 1
        ring[:, (k - 1) % 10] = col
        others = np.flatnonzero(active)
        others = others[(others != lo) & (others != hi)]
        n_lo, n_hi, n_x = size[lo], size[hi], size[others]
        updated = ((n_lo + n_x) * d[lo, others] + (n_hi + n_x) * d[hi, others] - n_x * d[lo, hi]) / (
            n_lo + n_hi + n_x)
        d[lo, others] = updated
        d[others, lo] = updated
        size[lo] = n_lo + n_hi
        size[hi] = 0
        active[hi] = False
        nn_dist[hi] = BIG
        nn[hi] = -1
        d[hi, :] = BIG
        d[:, hi] = BIG
        live = np.flatnonzero(active)
        fresh = live[(live == lo) | (nn[live] == lo) | (nn[live] == hi)]
        rest = live[~np.isin(live, fresh)]
        closer = d[rest, nn[rest]] > d[rest, lo]
        nn[rest[closer]] = lo
        nn_dist[rest[closer]] = d[rest[closer], lo]
        search(fresh)
        if progress is not None and (k % 10 == 0 or k == m - 1):
            if progress(k, m):
                return None
    return ring


class Record:
    def __init__(self, m, c):
        self.c = c
        self.m = m
        self.labels = np.zeros(m, dtype=np.int64)
        self.centres = np.zeros((c, 3), dtype=np.float32)
        self.sizes = np.zeros(c, dtype=np.int64)
        self.fractions = np.zeros(c, dtype=np.float32)
        self.links = np.zeros((c, c), dtype=np.int64)
        self.merge_count = 0


def measure(rec, x, empty):
    for k in range(rec.c):
        members = x[rec.labels == k, :3].astype(np.float64)
        rec.sizes[k] = len(members)
        if len(members):
            rec.centres[k] = (members.sum(axis=0) / len(members)).astype(np.float32)
        else:
            rec.centres[k] = empty
        rec.fractions[k] = np.float32(rec.sizes[k] / rec.m)


def compute_isim(rec, x):
    rec.isim = np.zeros(rec.c, dtype=np.float32)
    rec.fs_var = np.zeros(rec.c, dtype=np.float32)
    rec.fs_pm1_var = np.zeros(rec.c, dtype=np.float32)
    rec.pm1_pm2_var = np.zeros(rec.c, dtype=np.float32)
    for k in range(rec.c):
        members = x[rec.labels == k, :3].astype(np.float64)
        if not len(members):
            continue
        dev = members - rec.centres[k].astype(np.float64)
        sq = dev * dev
        n = len(members)
        rec.fs_var[k] = np.float32(sq[:, 0].sum() / n)
        rec.fs_pm1_var[k] = np.float32((sq[:, 0] + sq[:, 1]).sum() / n)
        rec.pm1_pm2_var[k] = np.float32((sq[:, 1] + sq[:, 2]).sum() / n)
        rec.isim[k] = np.float32(sq.sum() / n)


def statistics(x, populations):
    """The four-population record and the two scores (live, compactness)."""
    rec = Record(len(x), 4)
    rec.labels = np.asarray(populations, dtype=np.int64).copy()
    measure(rec, x, 0.0)
    compute_isim(rec, x)
    spread = float(rec.fs_pm1_var[1]) + float(rec.fs_pm1_var[2]) + float(rec.fs_pm1_var[3])
    t = 1.0 if spread > 1.0 else spread
    c = 1.0 - t if 1.0 - t > 0.05 else 0.05
    compactness = np.float32(1.0 - math.exp(-3.0 * c ** 1.5) + 0.049)
    live = np.float32(1.0 - math.exp(-3.0 * float(rec.fractions[1])) + 0.049)
    return rec, (float(live), float(compactness))


def assign_populations(x, ring, c, knn_lists, debris_hint=None, live_hint=None):
    """Population of each of the m rows at level c, and the final scores."""
    m = len(x)
    rec = Record(m, c)
    column = ring[:, (c - 1) % 10]
    numbers = {}
    for r in range(m):
        label = int(column[r])
        if label not in numbers:
            numbers[label] = len(numbers)
        rec.labels[r] = numbers[label]
    measure(rec, x, 1e9)
    compute_isim(rec, x)
    FS = [float(v) for v in rec.centres[:, 0]]
    PM1 = [float(v) for v in rec.centres[:, 1]]
    PM2 = [float(v) for v in rec.centres[:, 2]]
    isim = [float(v) for v in rec.isim]

    diag = np.float32(0.70710677)
    ycomp = [np.float32(diag * rec.centres[k, 1] - diag * rec.centres[k, 2]) for k in range(c)]
    ranking = list(range(c))
    for i in range(c):
        for j in range(i + 1, c):
            if ycomp[i] > ycomp[j]:
                ycomp[i], ycomp[j] = ycomp[j], ycomp[i]
                ranking[i], ranking[j] = ranking[j], ranking[i]

    def hint_distance(k, hint):
        return math.sqrt((float(np.float32(hint[0])) - PM1[k]) ** 2 + (float(np.float32(hint[1])) - PM2[k]) ** 2)

    flag = [0] * c
    if debris_hint is not None:
        for k in range(c):
            if hint_distance(k, debris_hint) < 0.2:
                flag[k] = 1
    main, second = ranking[0], ranking[1]
    for k in range(c):
        d_live = FS[main] - FS[k]
        d_second = FS[second] - FS[k]
        d_pm1 = PM1[main] - PM1[k]
        dim = PM1[k] < 1.65
        if (((d_live > 0.75 or FS[k] < 2.0 or (d_live > 0.6 and (isim[k] > 0.3 or d_pm1 > 0))) and dim)
                or d_live > 1.5
                or ((d_second > 0.75 or FS[k] < 2.0 or (d_second > 0.6 and isim[k] > 0.3)) and dim)
                or d_second > 1.5):
            flag[k] = 1
    if flag[main]:
        for j in range(c):
            if ranking[j] != main and not flag[ranking[j]]:
                ranking[0], ranking[j] = ranking[j], ranking[0]
                break
    invycomp = [0.0] * c
    for i in range(c):
        invycomp[ranking[i]] = float(ycomp[i])

    # Mutual-neighbour scores straight from the definition.
    member = rec.labels
    neighbour_sets = [set(int(v) for v in row) for row in knn_lists]

    def knn_metric(i, j):
        count = 0
        for u in np.flatnonzero(member == i):
            for v in knn_lists[u]:
                v = int(v)
                if member[v] == j and int(u) in neighbour_sets[v]:
                    count += 1
        return count

    def widening(i, j):
        ni, nj = float(rec.sizes[i]), float(rec.sizes[j])
        mean = (ni * rec.centres[i].astype(np.float64) + nj * rec.centres[j].astype(np.float64)) / (ni + nj)
        members = x[(member == i) | (member == j), :3].astype(np.float64)
        dev = members - mean
        spread = ((dev[:, 1] ** 2 + dev[:, 2] ** 2).sum() / len(members)) if len(members) else 0.0
        return spread - (float(rec.pm1_pm2_var[i]) + float(rec.pm1_pm2_var[j]))

    links = rec.links

    def link(a, b):
        links[a][b] = 1
        links[b][a] = 1

    for i in range(c):
        if flag[i]:
            continue
        for j in range(i + 1, c):
            D = math.sqrt((float(rec.centres[i, 0]) - float(rec.centres[j, 0])) ** 2
                          + (float(rec.centres[i, 1]) - float(rec.centres[j, 1])) ** 2)
            knn = knn_metric(i, j)
            ydiff = abs(invycomp[i] - invycomp[j])
            fscdiff = abs(FS[i] - FS[j])
            pm2diff = abs(PM2[i] - PM2[j])
            maxpm1, minpm1 = max(PM1[i], PM1[j]), min(PM1[i], PM1[j])
            minfs = min(FS[i], FS[j])
            if flag[j] or not D < 0.9 or not maxpm1 < 1.65:
                continue
            wide = widening(i, j)
            high = j if PM1[j] > PM1[i] else i
            low = j if high == i else i
            slope = 10000.0 if fscdiff == 0 else (PM1[i] - PM1[j]) / (FS[i] - FS[j])
            ratio = rec.sizes[high] / rec.sizes[low]
            slopecond = ((slope > 0 and D > 0.25) or (slope < -10 and D > 0.25)
                         or (slope < -2.5 and ratio > 0.4 and D < 0.75)
                         or (slope < -1 and ratio > 0.4 and knn > 75 and D < 0.45)
                         or D <= 0.25 or ydiff < 0.05 or knn > 300)
            if (int(rec.sizes[high]) + int(rec.sizes[low])) // 2 > 100 and maxpm1 > 1.0:
                knn_ok = knn > 10
            else:
                knn_ok = knn > 3
            spread_ratio = 0.0 if isim[low] == 0 else isim[high] / isim[low]
            spread_ok = not (spread_ratio >= 3 and D > 0.45 and minpm1 > 0.5 and ydiff > 0.15)
            bright_ok = (D < 0.65 or ydiff < 0.05) if minpm1 > 0.75 else True
            separate_ok = not (ydiff > 0.4 and fscdiff > 0.6 and pm2diff > 0.5)
            if (separate_ok and bright_ok and minfs > 2.0 and knn_ok and slopecond and spread_ok
                    and (wide < 0.1 or D < 0.3)):
                link(i, j)
                for k in range(c):
                    if k != i and links[k][i]:
                        link(k, j)
                    elif k != j and links[k][j]:
                        link(k, i)
                rec.merge_count += 1

    main = ranking[0]
    min_fs, min_pm1 = FS[main], PM1[main]
    for k in range(c):
        if links[main][k]:
            min_fs = min(min_fs, FS[k])
            min_pm1 = min(min_pm1, PM1[k])
    extra = None
    for k in range(c):
        if k != main and not links[main][k] and abs(FS[k] - min_fs) <= 0.6 and PM1[k] < min_pm1:
            extra = k
            break
    withheld = PM1[main] > 1.65
    struck = [1 if (i == 0 or links[ranking[i]][main] or flag[ranking[i]]) else 0 for i in range(c)]
    apoptotic = dead = None
    if c - sum(struck) - rec.merge_count < 3:
        for i in range(c):
            if struck[i]:
                continue
            k = ranking[i]
            if apoptotic is None:
                apoptotic = k
            elif dead is None and not links[k][apoptotic]:
                dead = k
        if dead is None:
            dead, apoptotic = apoptotic, None
    if apoptotic is not None and dead is not None and PM1[apoptotic] > PM1[dead]:
        apoptotic, dead = dead, apoptotic
    if (apoptotic is not None and dead is not None and FS[dead] - FS[apoptotic] > 0.75 and FS[apoptotic] < 2.0
            and FS[apoptotic] < FS[dead]):
        flag[apoptotic] = 1
        apoptotic = None
    if live_hint is not None:
        for k in range(c):
            if k != main and hint_distance(k, live_hint) < 0.2:
                link(k, main)

    pops = np.empty(m, dtype=np.int64)
    for r in range(m):
        k = int(member[r])
        if flag[k]:
            pops[r] = DEBRIS
        elif (k == main or k == extra) and not withheld:
            pops[r] = LIVE
        elif links[k][main] and not withheld:
            pops[r] = LIVE
        elif apoptotic is not None and (k == apoptotic or links[k][apoptotic]):
            pops[r] = APOPTOTIC
        else:
            pops[r] = DEAD

    first, _ = statistics(x, pops)
    live_fs = float(first.centres[1, 0])
    live_pm1 = float(first.centres[1, 1])
    limit = live_fs - math.log10(50.0)
    for r in range(m):
        fs = float(x[r, 0])
        if pops[r] == LIVE and float(x[r, 1]) > live_pm1 + 0.75:
            pops[r] = DEAD
        if fs < limit:
            pops[r] = DEBRIS
        if pops[r] == LIVE and (fs < live_fs - 0.75 or fs < 2.0):
            pops[r] = DEBRIS
    _, scores = statistics(x, pops)
    return pops, scores, rec


def spread_count_steps(x):
    """The three clustered values with each value two or more rows share spread over its count step: in
    linear units from half way to the next lower value present to half way to the next higher one, the j-th
    row holding it at the fraction (j * 0.618... + 0.5) mod 1; the lowest and highest values and the values
    of one row stay. math's pow and log10, not numpy's, so that the values agree with the library's bits."""
    x = np.array(x[:, :3], dtype=np.float32)
    out = x.copy()
    for d in range(3):
        column = x[:, d]
        order = np.argsort(column, kind="stable")
        values, starts, counts = np.unique(column[order], return_index=True, return_counts=True)
        for k in range(1, len(values) - 1):
            if counts[k] < 2:
                continue
            below, linear = math.pow(10.0, float(values[k - 1])), math.pow(10.0, float(values[k]))
            above = math.pow(10.0, float(values[k + 1]))
            low, high = 0.5 * (below + linear), 0.5 * (linear + above)
            if not (low > 0.0 and math.isfinite(high)):
                continue
            for j in range(int(counts[k])):
                fraction = math.fmod(j * 0.6180339887498949 + 0.5, 1.0)
                out[order[starts[k] + j], d] = np.float32(math.log10(low + fraction * (high - low)))
    return out


def reference(rows, debris_hint=None, live_hint=None):
    """(result, labels, scores, ring, target) of the whole analysis; labels and scores None unless 0."""
    rows = np.asarray(rows, dtype=np.float32)
    marks = find_debries(rows)
    keep = np.flatnonzero(marks == -1)
    if len(keep) < 10:
        return -2, None, None, None, None
    x = spread_count_steps(rows[keep])
    target = 6 if len(keep) >= 1250 else 4
    ring = cluster_levels(x)
    pops, scores, _ = assign_populations(x, ring, target, ten_nearest(x), debris_hint, live_hint)
    labels = np.zeros(len(rows), dtype=np.int64)
    labels[keep] = pops
    return 0, labels, scores, ring, target
