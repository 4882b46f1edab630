#include "gating/CZarvoHistogramMarker.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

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

void CZarvoHistogramMarker::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeCommon(out, n, "HISTMARKER");
    out.Add(CZarvoKeywordWriter::Key("$R", n, "I"), QByteArrayView("P" + QByteArray::number(m_nParam + 1)));
    const float bounds[2] = {m_fLower, m_fUpper};
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"),
            QByteArrayView(CZarvoKeywordWriter::FixedList(bounds, 2) + ',' + QByteArray::number(m_nLabelHeight)));
}

// The label height came later than the bounds: a definition without it keeps the default height.
int CZarvoHistogramMarker::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* definition = Definition(in, n);
    const QByteArray* parameterText = in.Find(CZarvoKeywordWriter::Key("$R", n, "I"));
    if (ReadCommon(in, n) != 0 || !definition || !parameterText)
        return 1;
    QByteArrayView bounds(*definition);
    int height = 50;
    if (bounds.count(',') == 2)
    {
        const qsizetype last = bounds.lastIndexOf(',');
        if (!CZarvoKeywordReader::ToInt(bounds.sliced(last + 1), height))
            return 1;
        bounds = bounds.first(last);
    }
    float v[2] = {};
    int parameter = -1;
    if (!CZarvoKeywordReader::ToFloats(bounds, 2, v) || !ReadParameterNumber(*parameterText, parameter))
        return 1;
    m_fLower = v[0];
    m_fUpper = v[1];
    m_nLabelHeight = height;
    m_nParam = parameter;
    return 0;
}
