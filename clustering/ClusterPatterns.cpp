#include "ClusterPatterns.h"

#include "ClusterNeighbours.h"
#include "ClusterPopulations.h"
#include "ClusterSearch.h"
#include "ClusterWorkers.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace ferrowin {

namespace {

// Below this many clusters a search is too short to share between threads.
constexpr std::size_t kParallelFrom = 16384;
constexpr std::size_t kPartSize = 8192;
// Merged-away clusters stay in the arrays this far from everything until the arrays are compacted.
constexpr double kFarAway = 1e150;
constexpr int kLevelsKept = 10;

struct Merge
{
    int32_t lo;
    int32_t hi;
    double height;
};

// Ward's distance of two clusters equals 2 nA nB / (nA + nB) times the weighted squared distance of their
// centres, so clusters are kept as centres and sizes instead of a matrix of all pairs. A nearest-neighbour
// chain finds the same merges as always joining the closest pair; sorting them by distance gives the levels.
class WardChain
{
public:
    WardChain(const float* const* rows, std::size_t m, ClusterWorkers* workers)
        : m_m(m), m_used(m), m_alive(m), m_workers(workers), m_fs(m), m_pm1(m), m_pm2(m), m_size(m, 1.0),
          m_ids(m), m_position(m), m_height(m, 0.0)
    {
        for (std::size_t i = 0; i < m; ++i) {
            m_fs[i] = rows[i][0];
            m_pm1[i] = rows[i][1];
            m_pm2[i] = rows[i][2];
            m_ids[i] = static_cast<int32_t>(i);
            m_position[i] = i;
        }
        m_merges.reserve(m > 0 ? m - 1 : 0);
    }

    std::vector<Merge> Run()
    {
        Trace("Enter GetNearestNeighbours()");
        std::vector<int32_t> chain;
        chain.reserve(m_m);
        Trace("Exit GetNearestNeighbours()");
        while (m_alive > 1) {
            // The cluster of row 0 always keeps number 0, so it is always there to start a chain.
            if (chain.empty())
                chain.push_back(0);
            int32_t a = chain.back();
            WardNearest nearest = Search(a);
            int32_t b = m_ids[nearest.position];
            if (chain.size() >= 2) {
                // Among equals the previous link of the chain wins, so that the chain cannot go round.
                int32_t previous = chain[chain.size() - 2];
                std::size_t pp = m_position[previous];
                std::size_t pa = m_position[a];
                double centre[3] = {m_fs[pa], m_pm1[pa], m_pm2[pa]};
                WardNearest back = FindWardNearest(Points(), pp, pp + 1, std::numeric_limits<std::size_t>::max(),
                                                   centre, m_size[pa]);
                if (back.value <= nearest.value) {
                    chain.pop_back();
                    chain.pop_back();
                    Join(a, previous);
                    continue;
                }
            }
            chain.push_back(b);
        }
        return std::move(m_merges);
    }

private:
    WardPoints Points() const { return {m_fs.data(), m_pm1.data(), m_pm2.data(), m_size.data()}; }

    WardNearest Search(int32_t a)
    {
        std::size_t pa = m_position[a];
        double centre[3] = {m_fs[pa], m_pm1[pa], m_pm2[pa]};
        double size = m_size[pa];
        WardPoints points = Points();
        if (!m_workers || m_used < kParallelFrom)
            return FindWardNearest(points, 0, m_used, pa, centre, size);
        int parts = static_cast<int>(std::min<std::size_t>(m_workers->Size(), m_used / kPartSize));
        WardNearest found[64];
        parts = std::min(parts, 64);
        std::size_t used = m_used;
        auto work = [&](int part) {
            std::size_t from = used * part / parts;
            std::size_t to = used * (part + 1) / parts;
            found[part] = FindWardNearest(points, from, to, pa, centre, size);
        };
        m_workers->Run(parts, work);
        WardNearest best = found[0];
        for (int part = 1; part < parts; ++part)
            best = Nearer(best, found[part]);
        return best;
    }

    void Join(int32_t a, int32_t b)
    {
        int32_t lo = std::min(a, b);
        int32_t hi = std::max(a, b);
        std::size_t pl = m_position[lo];
        std::size_t ph = m_position[hi];
        double nl = m_size[pl];
        double nh = m_size[ph];
        double dx = m_fs[pl] - m_fs[ph];
        double dy = m_pm1[pl] - m_pm1[ph];
        double dz = m_pm2[pl] - m_pm2[ph];
        double distance = 2.0 * (dx * dx + dy * dy + kPm2Weight * dz * dz) * (nl * nh / (nl + nh));
        // Heights never fall below those of the parts, so sorting keeps every merge after its parts.
        double height = std::max({distance, m_height[lo], m_height[hi]});
        m_merges.push_back({lo, hi, height});
        m_height[lo] = height;

        double n = nl + nh;
        m_fs[pl] = (nl * m_fs[pl] + nh * m_fs[ph]) / n;
        m_pm1[pl] = (nl * m_pm1[pl] + nh * m_pm1[ph]) / n;
        m_pm2[pl] = (nl * m_pm2[pl] + nh * m_pm2[ph]) / n;
        m_size[pl] = n;
        m_fs[ph] = m_pm1[ph] = m_pm2[ph] = kFarAway;
        m_size[ph] = 1.0;
        --m_alive;

        Trace("Enter UpdateClusterMatrix()");
        Trace("Exit UpdateClusterMatrix()");
        Trace("Enter UpdateNearestNeighbours()");
        Trace("Exit UpdateNearestNeighbours()");
        int remaining = static_cast<int>(m_alive);
        if (ProgressCallback progress = Module().progress) {
            if ((remaining % 10 == 0 || m_alive + 1 == m_m) && progress(remaining, static_cast<int>(m_m)) != 0)
                throw ClusterCancelled();
        }
        if (m_used - m_alive > m_alive && m_used >= 2048)
            Compact();
    }

    // Drops the merged-away clusters, keeping the order of cluster numbers.
    void Compact()
    {
        std::size_t out = 0;
        for (std::size_t p = 0; p < m_used; ++p) {
            if (m_fs[p] == kFarAway)
                continue;
            m_fs[out] = m_fs[p];
            m_pm1[out] = m_pm1[p];
            m_pm2[out] = m_pm2[p];
            m_size[out] = m_size[p];
            m_ids[out] = m_ids[p];
            m_position[m_ids[out]] = out;
            ++out;
        }
        m_used = out;
    }

    std::size_t m_m;
    std::size_t m_used;
    std::size_t m_alive;
    ClusterWorkers* m_workers;
    std::vector<double> m_fs, m_pm1, m_pm2, m_size;
    std::vector<int32_t> m_ids;
    std::vector<std::size_t> m_position;
    std::vector<double> m_height;
    std::vector<Merge> m_merges;
};

int32_t Find(std::vector<int32_t>& parent, int32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The smaller root stays root, so a root is always the smallest row of its cluster.
void Unite(std::vector<int32_t>& parent, int32_t a, int32_t b)
{
    int32_t ra = Find(parent, a);
    int32_t rb = Find(parent, b);
    if (ra < rb)
        parent[rb] = ra;
    else if (rb < ra)
        parent[ra] = rb;
}

} // namespace

std::vector<int32_t> BuildLevels(const float* const* rows, std::size_t m, ClusterWorkers* workers)
{
    std::vector<int32_t> ring(m * kLevelsKept, 0);
    Trace("Enter UpdateClusterMatrix()");
    if (m > 0) {
        std::size_t column = (m - 1) % kLevelsKept;
        for (std::size_t i = 0; i < m; ++i)
            ring[i * kLevelsKept + column] = static_cast<int32_t>(i + 1);
    }
    Trace("Exit UpdateClusterMatrix()");
    if (m < 2)
        return ring;

    std::vector<Merge> merges = WardChain(rows, m, workers).Run();
    std::sort(merges.begin(), merges.end(), [](const Merge& x, const Merge& y) {
        if (x.height != y.height)
            return x.height < y.height;
        if (x.lo != y.lo)
            return x.lo < y.lo;
        return x.hi < y.hi;
    });
    // Any order of the merges joins two different clusters each time (they form a tree over the rows), so
    // the level of k clusters is the rows joined by the first m - k merges.
    std::vector<int32_t> parent(m);
    for (std::size_t i = 0; i < m; ++i)
        parent[i] = static_cast<int32_t>(i);
    std::size_t applied = 0;
    for (std::size_t k = std::min<std::size_t>(m, kLevelsKept); k >= 1; --k) {
        for (; applied < m - k; ++applied)
            Unite(parent, merges[applied].lo, merges[applied].hi);
        for (std::size_t i = 0; i < m; ++i)
            ring[i * kLevelsKept + (k - 1)] = Find(parent, static_cast<int32_t>(i)) + 1;
    }
    return ring;
}

int TargetClusters(std::size_t m)
{
    return m >= 1250 ? 6 : 4;
}

PartitionPtr ClusterPatterns(const float* const* rows, std::size_t m, int target, const ClusterHints& hints)
{
    Trace("Enter ClusterPatterns()");
    std::unique_ptr<ClusterWorkers> workers;
    if (m >= kParallelFrom / 4) {
        int threads = ClusterWorkers::ThreadsForCall();
        if (threads > 1)
            workers = std::make_unique<ClusterWorkers>(threads);
    }
    Trace("Enter ComputeDissimilarity()");
    std::vector<int32_t> tenNearest = TenNearest(rows, m, workers.get());
    Trace("Exit ComputeDissimilarity()");
    std::vector<int32_t> ring = BuildLevels(rows, m, workers.get());
    workers.reset();
    PartitionPtr partition = GetPartition(m, kDimensions, rows, target, ring.data(), tenNearest.data(), hints);
    Trace("Exit ClusterPatterns()");
    return partition;
}

} // namespace ferrowin
