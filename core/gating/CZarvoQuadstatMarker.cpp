#include "gating/CZarvoQuadstatMarker.h"

#include "events/CZarvoEventRepository.h"

#include <cmath>
#include <cstring>

namespace
{
// Below this the arms are parallel or the same line: no single crossing point exists.
constexpr float kMinCrossing = 1e-6f;
} // namespace

CZarvoQuadstatMarker::CZarvoQuadstatMarker() = default;
CZarvoQuadstatMarker::~CZarvoQuadstatMarker() = default;

bool CZarvoQuadstatMarker::IsInside(int)
{
    return true;
}

void CZarvoQuadstatMarker::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    std::memset(inside, 1, static_cast<std::size_t>(rows.count));
}

int CZarvoQuadstatMarker::WriteFCS(CZarvoFCSFile*)
{
    return 0;
}

int CZarvoQuadstatMarker::ReadFCS(CZarvoFCSFile*)
{
    return 0;
}

void CZarvoQuadstatMarker::ComposeKeywords(CZarvoKeywordWriter&, int) const
{
}

int CZarvoQuadstatMarker::ReadKeywords(const CZarvoKeywordReader&, int)
{
    return 0;
}

// A quadrant stands in data units whatever the axis shows: a logarithmic height ("-HLog", in decades) is
// split through its linear counterpart ("-HLin") when the repository holds one.
QString CZarvoQuadstatMarker::LineParameter(const QString& name) const
{
    if (!name.endsWith(QLatin1String("-HLog"), Qt::CaseInsensitive))
        return name;
    const QString linear = name.left(name.size() - 3) + QLatin1String("Lin");
    return LookUp(linear) >= 0 ? linear : name;
}

// The lines are made even when a name is unknown (they then hold nothing), so that a marker placed on a
// plot before its parameters are chosen can take them later through SetParameters.
int CZarvoQuadstatMarker::SetEngineAndParameters(CZarvoRegionGatingEngine* engine, const QString& xName,
                                                 const QString& yName)
{
    // The base answers 1 for unknown names as well; only a missing engine stops here.
    if (!engine)
        return 1;
    const int status = CZarvoTwoParameterRegion::SetEngineAndParameters(engine, xName, yName);
    auto lineA = std::make_unique<CZarvoDotPlotMarker>();
    auto lineB = std::make_unique<CZarvoDotPlotMarker>();
    const QString x = LineParameter(xName), y = LineParameter(yName);
    lineA->SetEngineAndParameters(engine, x, y);
    lineB->SetEngineAndParameters(engine, y, x);
    m_pLineA = std::move(lineA);
    m_pLineB = std::move(lineB);
    return status;
}

int CZarvoQuadstatMarker::AttachLines(CZarvoRegionGatingEngine* engine, CZarvoDotPlotMarker* lineA,
                                      CZarvoDotPlotMarker* lineB)
{
    if (!engine || !lineA || !lineB || lineA == lineB)
        return 1;
    SetEngine(engine);
    // Lines handed back in must not be freed by the reset that takes them over.
    for (auto* held : {&m_pLineA, &m_pLineB})
    {
        if (held->get() == lineA || held->get() == lineB)
            (void)held->release();
    }
    m_pLineA.reset(lineA);
    m_pLineB.reset(lineB);
    QString xName;
    QString yName;
    lineA->GetParamNames(xName, yName);
    m_nXParam = LookUp(xName);
    m_nYParam = LookUp(yName);
    return 0;
}

int CZarvoQuadstatMarker::SetParameters(const QString& xName, const QString& yName)
{
    if (!HasLines())
        return 1;
    CZarvoTwoParameterRegion::SetParameters(xName, yName);
    const QString x = LineParameter(xName), y = LineParameter(yName);
    m_pLineA->SetParameters(x, y);
    m_pLineB->SetParameters(y, x);
    return 0;
}

int CZarvoQuadstatMarker::SetCentre(float x, float y, float angleA, float angleB)
{
    // Everything is checked before anything changes: a refused arm must not keep an intercept
    // computed for an angle it never took.
    if (!HasLines())
        return 1;
    const auto inRange = [](float a)
    { return a >= -CZarvoDotPlotMarker::kMaxAngle && a <= CZarvoDotPlotMarker::kMaxAngle; };
    if (!inRange(angleA) || !inRange(angleB))
        return 1;
    const float tA = CZarvoDotPlotMarker::Tangent(angleA);
    const float tB = CZarvoDotPlotMarker::Tangent(angleB);
    if (std::fabs(1.0f - tB * tA) < kMinCrossing)
        return 1;
    if (CZarvoEventRepository* repository = Repository())
    {
        const float linear = static_cast<float>(repository->GetLinearScale());
        const float time = static_cast<float>(repository->GetTimeScale());
        if (IsTimeParameter(m_nXParam))
            x = x * linear / time;
        if (IsTimeParameter(m_nYParam))
            y = y * linear / time;
    }
    const float interceptA = angleA != 0.0f ? x - tA * y : x;
    const float interceptB = angleB != 0.0f ? y - tB * x : y;
    m_pLineA->SetAngle(angleA);
    m_pLineA->SetIntercept(interceptA);
    m_pLineB->SetAngle(angleB);
    m_pLineB->SetIntercept(interceptB);
    return 0;
}

int CZarvoQuadstatMarker::GetCentre(float& x, float& y, float& angleA, float& angleB) const
{
    if (!HasLines())
        return 1;
    angleA = m_pLineA->GetAngle();
    angleB = m_pLineB->GetAngle();
    const float iA = m_pLineA->GetIntercept();
    const float iB = m_pLineB->GetIntercept();
    const float tA = CZarvoDotPlotMarker::Tangent(angleA);
    const float tB = CZarvoDotPlotMarker::Tangent(angleB);
    const float crossing = 1.0f - tB * tA;
    if (std::fabs(crossing) < kMinCrossing)
    {
        x = iA;
        y = iB;
        return 1;
    }
    y = (tB * iA + iB) / crossing;
    x = iA + tA * y;
    CZarvoEventRepository* repository = Repository();
    if (repository && repository->GetLinearScale() > 0)
    {
        const float linear = static_cast<float>(repository->GetLinearScale());
        const float time = static_cast<float>(repository->GetTimeScale());
        if (IsTimeParameter(m_nXParam))
            x = x * time / linear;
        if (IsTimeParameter(m_nYParam))
            y = y * time / linear;
    }
    return 0;
}

int CZarvoQuadstatMarker::Evaluate(int event)
{
    const int quadrant = EvaluateQuadrant(event);
    return quadrant < 0 ? -1 : m_nQuadrantColor[quadrant];
}

int CZarvoQuadstatMarker::EvaluateQuadrant(int event)
{
    if (!HasLines())
        return -1;
    const bool right = m_pLineA->IsInside(event);
    const bool above = m_pLineB->IsInside(event);
    return (right ? 1 : 0) + (above ? 2 : 0);
}

bool CZarvoQuadstatMarker::QuadrantsOfRows(const ZarvoEventRows& rows, quint8* quadrant)
{
    if (!HasLines())
        return false;
    if (m_Scratch.size() < static_cast<std::size_t>(rows.count))
        m_Scratch.resize(static_cast<std::size_t>(rows.count));
    m_pLineA->IsInsideRows(rows, quadrant);
    m_pLineB->IsInsideRows(rows, m_Scratch.data());
    for (int i = 0; i < rows.count; ++i)
        quadrant[i] = static_cast<quint8>(quadrant[i] + 2 * m_Scratch[static_cast<std::size_t>(i)]);
    return true;
}

int CZarvoQuadstatMarker::SetQuadrantColor(int quadrant, int color)
{
    if (quadrant < 0 || quadrant >= kQuadrants)
        return 1;
    m_nQuadrantColor[quadrant] = color;
    return 0;
}

int CZarvoQuadstatMarker::GetQuadrantColor(int quadrant) const
{
    if (quadrant < 0 || quadrant >= kQuadrants)
        return -1;
    return m_nQuadrantColor[quadrant];
}
