/*
 * Tests runs of events against a rectangle and carries it to and from keywords. SetRect stores the
 * corners twice: sorted for the test, and as given for GetRect and the keywords, so a round trip
 * keeps their order.
 */
#include "gating/CZarvoRectRegion.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

#include <algorithm>
#include <cstring>

void CZarvoRectRegion::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    if (!AxesUsable(rows))
    {
        std::memset(inside, 0, static_cast<std::size_t>(rows.count));
        return;
    }
    const int xp = m_nXParam;
    const int yp = m_nYParam;
    const float xmin = m_fXMin, xmax = m_fXMax, ymin = m_fYMin, ymax = m_fYMax;
    for (int i = 0; i < rows.count; ++i)
    {
        const float* row = rows.Row(i);
        const float x = row[xp];
        const float y = row[yp];
        // Plain & evaluates all four comparisons without short-circuit branches; a NaN coordinate
        // fails them and counts as outside.
        inside[i] = (xmin <= x) & (x <= xmax) & (ymin <= y) & (y <= ymax);
    }
}

int CZarvoRectRegion::SetRect(float x1, float y1, float x2, float y2)
{
    m_fX1 = x1;
    m_fY1 = y1;
    m_fX2 = x2;
    m_fY2 = y2;
    // Corners may come in any order: x1 = 5, x2 = 1 gives the range 1 to 5.
    m_fXMin = std::min(x1, x2);
    m_fXMax = std::max(x1, x2);
    m_fYMin = std::min(y1, y2);
    m_fYMax = std::max(y1, y2);
    return 0;
}

int CZarvoRectRegion::GetRect(float& x1, float& y1, float& x2, float& y2) const
{
    x1 = m_fX1;
    y1 = m_fY1;
    x2 = m_fX2;
    y2 = m_fY2;
    return 0;
}

void CZarvoRectRegion::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeCommon(out, n, "RECTREGION");
    ComposeParameters(out, n);
    const float corners[4] = {m_fX1, m_fY1, m_fX2, m_fY2};
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"), QByteArrayView(CZarvoKeywordWriter::FixedList(corners, 4)));
}

int CZarvoRectRegion::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* definition = Definition(in, n);
    float c[4] = {};
    // ReadCommon runs first, so name and colour may already be set when a bad definition returns
    // 1; the rectangle is then unchanged.
    if (ReadCommon(in, n) != 0 || !definition || !CZarvoKeywordReader::ToFloats(*definition, 4, c))
        return 1;
    SetRect(c[0], c[1], c[2], c[3]);
    return ReadParameters(in, n);
}
