#include "ClusterPatterns.h"

#include "ClusterNeighbours.h"
#include "ClusterPopulations.h"
#include "WardIndex.h"
#include "ClusterWorkers.h"

#include <algorithm>

namespace ferrowin {

namespace {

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
    WardChain(const float* const* rows, std::size_t m) : m_m(m), m_alive(m), m_index(m_clusters), m_height(m, 0.0)
    {
        m_clusters.fs.resize(m);
        m_clusters.pm1.resize(m);
        m_clusters.pm2.resize(m);
        m_clusters.size.assign(m, 1.0);
        for (std::size_t i = 0; i < m; ++i) {
            m_clusters.fs[i] = rows[i][0];
            m_clusters.pm1[i] = rows[i][1];
            m_clusters.pm2[i] = rows[i][2];
        }
        m_merges.reserve(m > 0 ? m - 1 : 0);
    }

    void Prepare()
    {
        Trace("Enter GetNearestNeighbours()");
        m_index.Build();
        Trace("Exit GetNearestNeighbours()");
    }

    std::vector<Merge> Run()
    {
        std::vector<int32_t> chain;
        chain.reserve(m_m);
        while (m_alive > 1) {
            // The cluster of row 0 always keeps number 0, so it is always there to start a chain.
            if (chain.empty())
                chain.push_back(0);
            int32_t a = chain.back();
            WardNearest nearest = m_index.Nearest(a);
            if (chain.size() >= 2) {
                // Among equals the previous link of the chain wins, so that the chain cannot go round.
                int32_t previous = chain[chain.size() - 2];
                if (WardValue(m_clusters, a, previous) <= nearest.value) {
                    chain.pop_back();
                    chain.pop_back();
                    Join(a, previous);
                    continue;
                }
            }
            chain.push_back(nearest.cluster);
        }
        return std::move(m_merges);
    }

private:
    void Join(int32_t a, int32_t b)
    {
        int32_t lo = std::min(a, b);
        int32_t hi = std::max(a, b);
        WardClusters& c = m_clusters;
        double nl = c.size[lo];
        double nh = c.size[hi];
        double dx = c.fs[lo] - c.fs[hi];
        double dy = c.pm1[lo] - c.pm1[hi];
        double dz = c.pm2[lo] - c.pm2[hi];
        double distance = 2.0 * (dx * dx + dy * dy + kPm2Weight * dz * dz) * (nl * nh / (nl + nh));
        // Heights never fall below those of the parts, so sorting keeps every merge after its parts.
        double height = std::max({distance, m_height[lo], m_height[hi]});
        m_merges.push_back({lo, hi, height});
        m_height[lo] = height;

        double n = nl + nh;
        c.fs[lo] = (nl * c.fs[lo] + nh * c.fs[hi]) / n;
        c.pm1[lo] = (nl * c.pm1[lo] + nh * c.pm1[hi]) / n;
        c.pm2[lo] = (nl * c.pm2[lo] + nh * c.pm2[hi]) / n;
        c.size[lo] = n;
        c.size[hi] = 0.0;
        m_index.Changed(lo);
        m_index.Changed(hi);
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
    }

    std::size_t m_m;
    std::size_t m_alive;
    WardClusters m_clusters;
    WardIndex m_index;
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

std::vector<int32_t> BuildLevels(const float* const* rows, std::size_t m)
{
    WardChain chain(rows, m);
    chain.Prepare();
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

    std::vector<Merge> merges = chain.Run();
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
    Trace("Enter ComputeDissimilarity()");
    std::vector<int32_t> tenNearest = TenNearest(rows, m, ClusterWorkers::ThreadsForCall());
    Trace("Exit ComputeDissimilarity()");
    std::vector<int32_t> ring = BuildLevels(rows, m);
    PartitionPtr partition = GetPartition(m, kDimensions, rows, target, ring.data(), tenNearest.data(), hints);
    Trace("Exit ClusterPatterns()");
    return partition;
}

} // namespace ferrowin
