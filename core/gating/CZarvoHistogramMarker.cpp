#include "gating/CZarvoHistogramMarker.h"

#include "events/CZarvoEventRepository.h"

#include <cstring>

void CZarvoHistogramMarker::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    if (!Repository() || m_nParam < 0 || m_nParam >= rows.stride)
    {
        std::memset(inside, 0, static_cast<std::size_t>(rows.count));
        return;
    }
    const int p = m_nParam;
    const float lower = m_fLower;
    const float upper = m_fUpper;
    for (int i = 0; i < rows.count; ++i)
    {
        const float v = rows.Row(i)[p];
        inside[i] = (lower <= v) & (v <= upper);
    }
}

int CZarvoHistogramMarker::SetEngineAndParameters(CZarvoRegionGatingEngine* engine, const QString& name)
{
    if (SetEngine(engine) != 0)
        return 1;
    SetParamByName(name);
    return m_nParam < 0 ? 1 : 0;
}

int CZarvoHistogramMarker::SetParamByName(const QString& name)
{
    CZarvoEventRepository* repository = Repository();
    m_nParam = repository ? repository->FindParameterNum(name) : -1;
    return 0;
}

int CZarvoHistogramMarker::GetParamName(QString& name) const
{
    name.clear();
    if (CZarvoEventRepository* repository = Repository())
    {
        QString longName;
        repository->GetParameterName(m_nParam, longName, name);
    }
    return 0;
}

int CZarvoHistogramMarker::SetLowerBound(float bound)
{
    m_fLower = bound;
    return 0;
}

int CZarvoHistogramMarker::SetUpperBound(float bound)
{
    m_fUpper = bound;
    return 0;
}
