// Nearest cluster by Ward's distance, through a k-d tree of cluster centres kept up to date as they merge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferrowin {

// Weight of PM2 in the squared distance of two rows.
constexpr double kPm2Weight = 0.35;

// Clusters by number: centre (FS, PM1, PM2) and size; a cluster that is gone has size 0.
struct WardClusters
{
    std::vector<double> fs, pm1, pm2, size;
};

// Ward's distance of b to a, divided by 2 x size of a: (weighted squared centre distance x nb) / (na + nb).
// Every search computes it this one way, so equal distances compare equal.
inline double WardValue(const WardClusters& c, int32_t a, int32_t b)
{
    double dx = c.fs[b] - c.fs[a];
    double dy = c.pm1[b] - c.pm1[a];
    double dz = c.pm2[b] - c.pm2[a];
    double d2 = dx * dx + dy * dy;
    d2 = d2 + kPm2Weight * (dz * dz);
    double nb = c.size[b];
    return (d2 * nb) / (c.size[a] + nb);
}

struct WardNearest
{
    double value;
    int32_t cluster;  // the lowest number among equals; -1 when there is none
};

class WardIndex
{
public:
    explicit WardIndex(const WardClusters& clusters);

    // Every cluster of non-zero size goes into the tree.
    void Build();
    // Cluster a absorbed another (its centre moved, its size grew) or is gone (size 0).
    void Changed(int32_t a);
    // Nearest cluster to a other than a.
    WardNearest Nearest(int32_t a) const;

private:
    struct Node
    {
        double low[3], high[3];
        double minSize;       // no cluster below is smaller
        int32_t minCluster;   // no cluster below has a lower number
        int32_t begin, end;
        int32_t left, right, parent;
    };

    int32_t BuildNode(int32_t begin, int32_t end, int32_t parent);
    void Visit(int32_t node, int32_t a, const double* centre, double na, WardNearest& best) const;

    const WardClusters& m_c;
    std::vector<Node> m_nodes;
    std::vector<int32_t> m_order;
    std::vector<int32_t> m_leafOf;
    std::size_t m_inTree = 0;
    std::size_t m_gone = 0;
};

} // namespace ferrowin
