#include "gating/CZarvoEllipticalRegion.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float kPi = 3.1415927f;

// Halves round towards minus infinity: 10.5 -> 10, -2.5 -> -3. Kept in double, so that the squares of
// far events cannot overflow as 32-bit integers once did (wrapping round to "inside"); beyond 4e15
// every double is already whole, and NaN stays NaN and then fails the test.
inline double roundAxis(double value)
{
    if (!(std::fabs(value) < 4.0e15))
        return value;
    // Without branches: the fraction decides at random per event, which a predictor cannot follow.
    const double truncated = static_cast<double>(static_cast<std::int64_t>(value));
    const double low = truncated - static_cast<double>(truncated > value);
    return low + static_cast<double>(value - low > 0.5);
}

template <bool Identity>
void testEllipse(const ZarvoEventRows& rows, quint8* inside, int xp, int yp, const auto& toX, const auto& toY,
                 double cx, double cy, double c, double s, double a2, double b2)
{
    // U^2/a^2 + V^2/b^2 <= 1 multiplied out by a^2 b^2 > 0: exact for whole U and V, and no division.
    const double ab = a2 * b2;
    for (int i = 0; i < rows.count; ++i)
    {
        const float* row = rows.Row(i);
        const double x = Identity ? row[xp] : toX(row[xp]);
        const double y = Identity ? row[yp] : toY(row[yp]);
        const double dx = x - cx;
        const double dy = y - cy;
        const double u = roundAxis(dx * c + dy * s);
        const double v = roundAxis(dy * c - dx * s);
        inside[i] = u * u * b2 + v * v * a2 <= ab;
    }
}
} // namespace

void CZarvoEllipticalRegion::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    const double a2 = m_fA2;
    const double b2 = m_fB2;
    // A degenerate or overflowed axis holds nothing, as the division form of the test would say.
    if (!AxesUsable(rows) || !(a2 > 0.0 && b2 > 0.0 && std::isfinite(a2) && std::isfinite(b2)))
    {
        std::memset(inside, 0, static_cast<std::size_t>(rows.count));
        return;
    }
    const DisplayAxis toX = DisplayRule(m_nXParam);
    const DisplayAxis toY = DisplayRule(m_nYParam);
    const double cx = toX(m_fCx);
    const double cy = toY(m_fCy);
    if (toX.IsIdentity() && toY.IsIdentity())
        testEllipse<true>(rows, inside, m_nXParam, m_nYParam, toX, toY, cx, cy, m_fCos, m_fSin, a2, b2);
    else
        testEllipse<false>(rows, inside, m_nXParam, m_nYParam, toX, toY, cx, cy, m_fCos, m_fSin, a2, b2);
}

int CZarvoEllipticalRegion::SetSettings(float cx, float cy, float a, float b, float degrees)
{
    m_fCx = cx;
    m_fCy = cy;
    m_fA = a;
    m_fB = b;
    m_fA2 = a * a;
    m_fB2 = b * b;
    m_fAngle = kPi * degrees / 180.0f;
    m_fCos = std::cos(m_fAngle);
    m_fSin = std::sin(m_fAngle);
    return 0;
}

int CZarvoEllipticalRegion::GetSettings(float& cx, float& cy, float& a, float& b, float& degrees) const
{
    cx = m_fCx;
    cy = m_fCy;
    a = m_fA;
    b = m_fB;
    degrees = m_fAngle / kPi * 180.0f;
    return 0;
}

void CZarvoEllipticalRegion::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeCommon(out, n, "ELLIPSEREGION");
    ComposeParameters(out, n);
    float values[5] = {};
    GetSettings(values[0], values[1], values[2], values[3], values[4]);
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"), QByteArrayView(CZarvoKeywordWriter::FixedList(values, 5)));
}

int CZarvoEllipticalRegion::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* definition = Definition(in, n);
    float v[5] = {};
    if (ReadCommon(in, n) != 0 || !definition || !CZarvoKeywordReader::ToFloats(*definition, 5, v))
        return 1;
    SetSettings(v[0], v[1], v[2], v[3], v[4]);
    if (ReadParameters(in, n) != 0)
        return 1;
    SetScaleFromRepository();
    return 0;
}
