#include "gating/CZarvoOctagonalRegion.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

#include <algorithm>
#include <cstring>

namespace
{
// One edge from vertex j to vertex i, prepared once per batch. Horizontal edges never count and are
// dropped here.
struct Edge
{
    float ylow, yhigh, xhigh;
    float xi, yi;
    double slope; // (xj - xi) / (yj - yi); 0 for a vertical edge, whose crossing is then xi itself
    int direction; // +1 when yj > yi
};
} // namespace

void CZarvoOctagonalRegion::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    if (!AxesUsable(rows))
    {
        std::memset(inside, 0, static_cast<std::size_t>(rows.count));
        return;
    }
    const DisplayAxis toX = DisplayRule(m_nXParam);
    const DisplayAxis toY = DisplayRule(m_nYParam);
    const bool identity = toX.IsIdentity() && toY.IsIdentity();
    float vx[kVertices];
    float vy[kVertices];
    for (int k = 0; k < kVertices; ++k)
    {
        vx[k] = toX(m_fX[k]);
        vy[k] = toY(m_fY[k]);
    }
    Edge edges[kVertices];
    int edgeCount = 0;
    for (int i = 0, j = kVertices - 1; i < kVertices; j = i++)
    {
        if (!(vy[i] != vy[j]))
            continue; // horizontal: never a crossing
        Edge& edge = edges[edgeCount++];
        edge.ylow = std::min(vy[i], vy[j]);
        edge.yhigh = std::max(vy[i], vy[j]);
        edge.xhigh = std::max(vx[i], vx[j]);
        edge.xi = vx[i];
        edge.yi = vy[i];
        edge.slope = (static_cast<double>(vx[j]) - vx[i]) / (static_cast<double>(vy[j]) - vy[i]);
        edge.direction = vy[j] > vy[i] ? 1 : -1;
    }
    // Outside the bounding box no edge can give a net crossing, so most events stop here.
    const float xmin = *std::min_element(vx, vx + kVertices);
    const float xmax = *std::max_element(vx, vx + kVertices);
    const float ymin = *std::min_element(vy, vy + kVertices);
    const float ymax = *std::max_element(vy, vy + kVertices);
    const int xp = m_nXParam;
    const int yp = m_nYParam;
    for (int n = 0; n < rows.count; ++n)
    {
        const float* row = rows.Row(n);
        const float px = identity ? row[xp] : toX(row[xp]);
        const float py = identity ? row[yp] : toY(row[yp]);
        if (!(py > ymin && py <= ymax && px <= xmax && px >= xmin))
        {
            inside[n] = 0;
            continue;
        }
        int count = 0;
        for (int e = 0; e < edgeCount; ++e)
        {
            const Edge& edge = edges[e];
            if (!(edge.ylow < py && py <= edge.yhigh && px <= edge.xhigh))
                continue;
            // The crossing lies on the edge, so within float range; rounded to float like the vertices.
            // A point on it counts.
            const float xc = static_cast<float>(static_cast<double>(edge.xi) +
                                                (static_cast<double>(py) - edge.yi) * edge.slope);
            if (xc >= px)
                count += edge.direction;
        }
        inside[n] = count != 0;
    }
}

int CZarvoOctagonalRegion::SetVertex(int k, float x, float y)
{
    if (k < 1 || k > kVertices)
        return 6;
    m_fX[k - 1] = x;
    m_fY[k - 1] = y;
    return 0;
}

int CZarvoOctagonalRegion::GetVertex(int k, float& x, float& y) const
{
    if (k < 1 || k > kVertices)
        return 6;
    x = m_fX[k - 1];
    y = m_fY[k - 1];
    return 0;
}

void CZarvoOctagonalRegion::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeCommon(out, n, "OCTAGONREGION");
    ComposeParameters(out, n);
    float values[2 * kVertices];
    for (int k = 0; k < kVertices; ++k)
    {
        values[2 * k] = m_fX[k];
        values[2 * k + 1] = m_fY[k];
    }
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"),
            QByteArrayView(CZarvoKeywordWriter::FixedList(values, 2 * kVertices)));
}

int CZarvoOctagonalRegion::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* definition = Definition(in, n);
    float v[2 * kVertices] = {};
    if (ReadCommon(in, n) != 0 || !definition || !CZarvoKeywordReader::ToFloats(*definition, 2 * kVertices, v))
        return 1;
    for (int k = 0; k < kVertices; ++k)
        SetVertex(k + 1, v[2 * k], v[2 * k + 1]);
    if (ReadParameters(in, n) != 0)
        return 1;
    SetScaleFromRepository();
    return 0;
}
