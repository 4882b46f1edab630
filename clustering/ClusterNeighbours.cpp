/*
 * Finds the nearest rows of each row in the plane of its second and third values, using a k-d
 * tree. The tree is built once on the calling thread and only read afterwards, so the workers
 * share it without locks and write to separate parts of the result. Equal distances are settled by
 * the lower row index, which makes the lists independent of the tree's shape and the number of
 * threads.
 */
#include "ClusterNeighbours.h"

#include "ClusterWorkers.h"

#include <algorithm>
#include <limits>

namespace ferrowin {

namespace {

constexpr int32_t kLeafSize = 8;

// The range begin to end counts positions in m_order, not row indices. The box encloses its points
// tightly, which is what lets a search skip the node.
struct Node
{
    double minX, maxX, minY, maxY;
    int32_t begin, end;   // points of the node
    int32_t left, right;  // children, -1 for a leaf
    int32_t minIndex;     // smallest row index below the node
};

// Distances are squared, which keeps their order and saves the root.
struct Candidate
{
    double distance;
    int32_t index;
    bool operator<(const Candidate& o) const
    {
        return distance < o.distance || (distance == o.distance && index < o.index);
    }
};

class Tree
{
public:
    Tree(const float* const* rows, std::size_t m) : m_x(m), m_y(m), m_order(m)
    {
        for (std::size_t i = 0; i < m; ++i) {
            m_x[i] = rows[i][1];
            m_y[i] = rows[i][2];
            m_order[i] = static_cast<int32_t>(i);
        }
        m_nodes.reserve(2 * (m / kLeafSize + 1));
        if (m > 0)
            Build(0, static_cast<int32_t>(m));
    }

    // Writes kNeighbours entries: the row itself, then the others from near to far. Unused places
    // keep the largest index as a marker and come out as -1, so with three rows two neighbours
    // follow and the rest are -1.
    void Query(int32_t self, int32_t* out) const
    {
        Candidate best[kNeighbours - 1];
        for (Candidate& c : best)
            c = {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()};
        Visit(0, self, best);
        out[0] = self;
        for (int k = 0; k < kNeighbours - 1; ++k)
            out[k + 1] = best[k].index == std::numeric_limits<int32_t>::max() ? -1 : best[k].index;
    }

private:
    int32_t Build(int32_t begin, int32_t end)
    {
        int32_t id = static_cast<int32_t>(m_nodes.size());
        // Takes the slot before the children take theirs, so the root is node 0, where a search
        // starts. The node is filled in a local copy and stored last, because the recursive calls
        // may move the vector's memory.
        m_nodes.push_back({});
        Node node{};
        node.begin = begin;
        node.end = end;
        node.left = node.right = -1;
        node.minX = node.minY = std::numeric_limits<double>::infinity();
        node.maxX = node.maxY = -std::numeric_limits<double>::infinity();
        node.minIndex = std::numeric_limits<int32_t>::max();
        for (int32_t k = begin; k < end; ++k) {
            int32_t p = m_order[k];
            node.minX = std::min(node.minX, m_x[p]);
            node.maxX = std::max(node.maxX, m_x[p]);
            node.minY = std::min(node.minY, m_y[p]);
            node.maxY = std::max(node.maxY, m_y[p]);
            node.minIndex = std::min(node.minIndex, p);
        }
        if (end - begin > kLeafSize) {
            const std::vector<double>& axis = node.maxX - node.minX >= node.maxY - node.minY ? m_x : m_y;
            // Nine points split into four and five. The comparison falls back to the row index, so
            // even identical points are divided and the recursion ends.
            int32_t middle = begin + (end - begin) / 2;
            std::nth_element(m_order.begin() + begin, m_order.begin() + middle, m_order.begin() + end,
                             [&axis](int32_t a, int32_t b) { return axis[a] < axis[b] || (axis[a] == axis[b] && a < b); });
            node.left = Build(begin, middle);
            node.right = Build(middle, end);
        }
        m_nodes[id] = node;
        return id;
    }

    // Squared distance to the nearest edge or corner, zero inside the box: for x from 2 to 4 and y
    // from 1 to 3, the point (1, 5) gives 1 + 4 = 5.
    double BoxDistance(const Node& n, double x, double y) const
    {
        double dx = x < n.minX ? n.minX - x : (x > n.maxX ? x - n.maxX : 0.0);
        double dy = y < n.minY ? n.minY - y : (y > n.maxY ? y - n.maxY : 0.0);
        return dx * dx + dy * dy;
    }

    // A node can hold no better candidate than the worst kept: farther, or as far with higher indices.
    static bool Beyond(double boxDistance, int32_t minIndex, const Candidate& worst)
    {
        return boxDistance > worst.distance || (boxDistance == worst.distance && minIndex > worst.index);
    }

    void Visit(int32_t id, int32_t self, Candidate* best) const
    {
        const Node& n = m_nodes[id];
        double x = m_x[self];
        double y = m_y[self];
        if (n.left < 0) {
            for (int32_t k = n.begin; k < n.end; ++k) {
                int32_t p = m_order[k];
                if (p == self)
                    continue;
                double dx = m_x[p] - x;
                double dy = m_y[p] - y;
                Candidate c{dx * dx + dy * dy, p};
                // The list is kept sorted, so its last entry is the worst; while places are free
                // that is the infinite marker and any finite candidate gets in.
                if (!(c < best[kNeighbours - 2]))
                    continue;
                // Inserting 2 into distances 1, 4, 9 drops the 9 and moves the 4 up, leaving 1, 2,
                // 4.
                int slot = kNeighbours - 2;
                while (slot > 0 && c < best[slot - 1]) {
                    best[slot] = best[slot - 1];
                    --slot;
                }
                best[slot] = c;
            }
            return;
        }
        const Node& l = m_nodes[n.left];
        const Node& r = m_nodes[n.right];
        double dl = BoxDistance(l, x, y);
        double dr = BoxDistance(r, x, y);
        int32_t first = n.left;
        int32_t second = n.right;
        double dFirst = dl;
        double dSecond = dr;
        if (dr < dl) {
            std::swap(first, second);
            std::swap(dFirst, dSecond);
        }
        // The nearer child goes first because it tends to lower the worst kept distance. The
        // second test has to come after that visit, as it uses the lowered value to skip more.
        if (!Beyond(dFirst, m_nodes[first].minIndex, best[kNeighbours - 2]))
            Visit(first, self, best);
        if (!Beyond(dSecond, m_nodes[second].minIndex, best[kNeighbours - 2]))
            Visit(second, self, best);
    }

    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<int32_t> m_order;
    std::vector<Node> m_nodes;
};

} // namespace

std::vector<int32_t> TenNearest(const float* const* rows, std::size_t m, int threads)
{
    std::vector<int32_t> lists(m * kNeighbours, -1);
    if (m == 0)
        return lists;
    Tree tree(rows, m);
    // Parts of at least a few thousand rows: fewer are not worth a thread.
    int parts = static_cast<int>(std::clamp<std::size_t>(m / 4096, 1, static_cast<std::size_t>(std::max(threads, 1))));
    // The lambda refers to local variables, so Run() must not return before all parts are done.
    ClusterWorkers::Run(parts, [&](int part) {
        // Neighbouring parts share their limit, so no row is missed or done twice: 10,000 rows
        // with eight threads allowed make two parts, 0 to 4999 and 5000 to 9999.
        std::size_t from = m * part / parts;
        std::size_t to = m * (part + 1) / parts;
        for (std::size_t i = from; i < to; ++i)
            tree.Query(static_cast<int32_t>(i), &lists[i * kNeighbours]);
    });
    return lists;
}

} // namespace ferrowin
