/*
 * Answers nearest-cluster queries with a k-d tree laid over cluster arrays that the caller owns
 * and modifies. Build must run first, and Changed must follow each change to a cluster's centre or
 * size, since Nearest prunes with the boxes and smallest sizes stored in the nodes. Those stored
 * limits may be looser than the truth but never tighter, which keeps pruning exact. m_leafOf links
 * a cluster to its leaf and becomes -1 once the cluster is gone.
 */
#include "WardIndex.h"

#include <algorithm>
#include <limits>

namespace ferrowin {

namespace {
constexpr int32_t kLeafSize = 8;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline bool Better(double value, int32_t cluster, const WardNearest& best)
{
    // The first candidate wins whatever its value; later ones need a smaller value, or an equal
    // one with a lower number.
    return best.cluster < 0 || value < best.value || (value == best.value && cluster < best.cluster);
}
} // namespace

WardIndex::WardIndex(const WardClusters& clusters) : m_c(clusters)
{
}

// Starts from nothing, so clusters that have gone drop out and loosened boxes become tight again.
void WardIndex::Build()
{
    std::size_t m = m_c.size.size();
    m_leafOf.assign(m, -1);
    m_order.clear();
    for (std::size_t i = 0; i < m; ++i) {
        if (m_c.size[i] > 0.0)
            m_order.push_back(static_cast<int32_t>(i));
    }
    m_inTree = m_order.size();
    m_gone = 0;
    m_nodes.clear();
    m_nodes.reserve(2 * (m_order.size() / kLeafSize + 1));
    if (!m_order.empty())
        BuildNode(0, static_cast<int32_t>(m_order.size()), -1);
}

// Takes its id before its children do, so the root is node 0. Its parent of -1 ends the upward
// walk in Changed.
int32_t WardIndex::BuildNode(int32_t begin, int32_t end, int32_t parent)
{
    int32_t id = static_cast<int32_t>(m_nodes.size());
    m_nodes.push_back({});
    Node node{};
    node.begin = begin;
    node.end = end;
    node.left = node.right = -1;
    node.parent = parent;
    node.minSize = kInfinity;
    node.minCluster = std::numeric_limits<int32_t>::max();
    const std::vector<double>* axes[3] = {&m_c.fs, &m_c.pm1, &m_c.pm2};
    for (int d = 0; d < 3; ++d) {
        node.low[d] = kInfinity;
        node.high[d] = -kInfinity;
    }
    for (int32_t k = begin; k < end; ++k) {
        int32_t i = m_order[k];
        for (int d = 0; d < 3; ++d) {
            node.low[d] = std::min(node.low[d], (*axes[d])[i]);
            node.high[d] = std::max(node.high[d], (*axes[d])[i]);
        }
        node.minSize = std::min(node.minSize, m_c.size[i]);
        node.minCluster = std::min(node.minCluster, i);
    }
    if (end - begin > kLeafSize) {
        // The 0.6 lies close to the square root of kPm2Weight, so PM2 ranges compare roughly as
        // they count in the distance. The choice of axis affects speed, not results.
        double spread[3] = {node.high[0] - node.low[0], node.high[1] - node.low[1],
                            (node.high[2] - node.low[2]) * 0.6};
        int axis = spread[0] >= spread[1] ? (spread[0] >= spread[2] ? 0 : 2) : (spread[1] >= spread[2] ? 1 : 2);
        const std::vector<double>& v = *axes[axis];
        // Halving by count keeps the tree balanced: 20 clusters split into 10 and 10, then into
        // four leaves of 5.
        int32_t middle = begin + (end - begin) / 2;
        std::nth_element(m_order.begin() + begin, m_order.begin() + middle, m_order.begin() + end,
                         [&v](int32_t a, int32_t b) { return v[a] < v[b] || (v[a] == v[b] && a < b); });
        // Filled in as a local copy and stored by index, because the recursive calls append to
        // m_nodes and may move its elements.
        m_nodes[id] = node;
        int32_t left = BuildNode(begin, middle, id);
        int32_t right = BuildNode(middle, end, id);
        m_nodes[id].left = left;
        m_nodes[id].right = right;
        return id;
    }
    for (int32_t k = begin; k < end; ++k)
        m_leafOf[m_order[k]] = id;
    m_nodes[id] = node;
    return id;
}

// Call it after the arrays hold the new values. A cluster outside the tree is ignored.
void WardIndex::Changed(int32_t a)
{
    int32_t leaf = m_leafOf[a];
    if (leaf < 0)
        return;
    bool gone = m_c.size[a] <= 0.0;
    if (gone) {
        m_leafOf[a] = -1;
        // With 100 clusters in the tree, the 51st to go triggers the rebuild at the end.
        ++m_gone;
    }
    // The boxes up the path take in the moved centre; the smallest sizes are counted again from the leaf.
    Node& l = m_nodes[leaf];
    double smallest = kInfinity;
    for (int32_t k = l.begin; k < l.end; ++k) {
        int32_t i = m_order[k];
        // The leaf test leaves out gone clusters, whose size of 0 would make the bounds uselessly
        // low.
        if (m_leafOf[i] == leaf)
            smallest = std::min(smallest, m_c.size[i]);
    }
    double centre[3] = {m_c.fs[a], m_c.pm1[a], m_c.pm2[a]};
    for (int32_t n = leaf; n >= 0; n = m_nodes[n].parent) {
        Node& node = m_nodes[n];
        // Boxes only grow here. The old centre may stay covered, which costs extra visits but
        // cannot hide a cluster.
        if (!gone) {
            for (int d = 0; d < 3; ++d) {
                node.low[d] = std::min(node.low[d], centre[d]);
                node.high[d] = std::max(node.high[d], centre[d]);
            }
        }
        // Children come before parents on this walk, so the child on the path is already up to
        // date.
        if (n != leaf)
            smallest = std::min(m_nodes[node.left].minSize, m_nodes[node.right].minSize);
        node.minSize = smallest;
    }
    // Gone clusters are skipped in the leaves; once they are as many as those left, the tree is rebuilt.
    if (m_gone * 2 > m_inTree)
        Build();
}

// Reads the centre and size of a from the arrays. The result is cluster -1 if no other cluster is
// left.
WardNearest WardIndex::Nearest(int32_t a) const
{
    WardNearest best{kInfinity, -1};
    if (!m_nodes.empty()) {
        double centre[3] = {m_c.fs[a], m_c.pm1[a], m_c.pm2[a]};
        Visit(0, a, centre, m_c.size[a], best);
    }
    return best;
}

void WardIndex::Visit(int32_t id, int32_t a, const double* centre, double na, WardNearest& best) const
{
    const Node& n = m_nodes[id];
    if (n.left < 0) {
        for (int32_t k = n.begin; k < n.end; ++k) {
            int32_t b = m_order[k];
            if (b == a || m_leafOf[b] != id)
                continue;
            double v = WardValue(m_c, a, b);
            if (Better(v, b, best))
                best = {v, b};
        }
        return;
    }
    // The least any cluster below a node can give: distance to its box with its smallest size (the value
    // grows with both), computed in the same order as the value itself.
    auto bound = [&](const Node& child) {
        double d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = centre[k] < child.low[k] ? child.low[k] - centre[k]
                                             : (centre[k] > child.high[k] ? centre[k] - child.high[k] : 0.0);
        double d2 = d[0] * d[0] + d[1] * d[1];
        d2 = d2 + kPm2Weight * (d[2] * d[2]);
        // For a box 3 away along FS only, minSize 2 and na 4, the bound is 9 * 2 / 6 = 3. Inside
        // the box it is 0.
        return (d2 * child.minSize) / (na + child.minSize);
    };
    auto worth = [&best](double lowest, const Node& child) {
        // An emptied child has an infinite minSize, which makes its bound NaN. Comparisons with
        // NaN are false, so it must be rejected by size.
        if (child.minSize == kInfinity)
            return false;  // nothing left below
        // An equal bound is still worth a visit if a lower cluster number may lie below, or the
        // tie rule would fail.
        return best.cluster < 0 || lowest < best.value || (lowest == best.value && child.minCluster < best.cluster);
    };
    int32_t first = n.left;
    int32_t second = n.right;
    double boundFirst = bound(m_nodes[first]);
    double boundSecond = bound(m_nodes[second]);
    if (boundSecond < boundFirst) {
        std::swap(first, second);
        std::swap(boundFirst, boundSecond);
    }
    if (worth(boundFirst, m_nodes[first]))
        Visit(first, a, centre, na, best);
    // Tested only after the first visit, which may have lowered best enough to skip this half.
    if (worth(boundSecond, m_nodes[second]))
        Visit(second, a, centre, na, best);
}

} // namespace ferrowin
