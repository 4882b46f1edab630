#include "gating/CZarvoDotPlotMarker.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.1415927f;
}

float CZarvoDotPlotMarker::Tangent(float degrees)
{
    const float radians = kPi * degrees / 180.0f;
    return std::tan(radians);
}

void CZarvoDotPlotMarker::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    if (!AxesUsable(rows))
    {
        std::memset(inside, 0, static_cast<std::size_t>(rows.count));
        return;
    }
    // A time axis is brought to the linear scale of the other parameters, in which the line is kept.
    CZarvoEventRepository* repository = Repository();
    const float linear = static_cast<float>(repository->GetLinearScale());
    const float time = static_cast<float>(repository->GetTimeScale());
    const bool xTime = IsTimeParameter(m_nXParam);
    const bool yTime = IsTimeParameter(m_nYParam);
    const int xp = m_nXParam;
    const int yp = m_nYParam;
    const float intercept = m_fIntercept;
    const float t = m_fAngle == 0.0f ? 0.0f : Tangent(m_fAngle);
    for (int i = 0; i < rows.count; ++i)
    {
        const float* row = rows.Row(i);
        const float x = xTime ? row[xp] * linear / time : row[xp];
        if (m_fAngle == 0.0f)
        {
            inside[i] = x > intercept;
            continue;
        }
        const float y = yTime ? row[yp] * linear / time : row[yp];
        inside[i] = x >= t * y + intercept;
    }
}

int CZarvoDotPlotMarker::SetAngle(float degrees)
{
    if (!(degrees >= -kMaxAngle && degrees <= kMaxAngle))
        return 1;
    m_fAngle = degrees;
    return 0;
}

int CZarvoDotPlotMarker::SetIntercept(float intercept)
{
    m_fIntercept = intercept;
    return 0;
}

// Ten decimals for this one name are what data sets of the nucleated-cell assays have always carried.
void CZarvoDotPlotMarker::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeCommon(out, n, "DOTMARKER");
    ComposeParameters(out, n);
    QString name;
    GetName(name);
    const float values[2] = {m_fIntercept, m_fAngle};
    const int decimals = name == QLatin1String("Nucleated Cells") ? 10 : 5;
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"),
            QByteArrayView(CZarvoKeywordWriter::FixedList(values, 2, decimals)));
}

// The angle is taken as stored, without SetAngle's range: the inside test copes with any angle.
int CZarvoDotPlotMarker::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* definition = Definition(in, n);
    float v[2] = {};
    if (ReadCommon(in, n) != 0 || !definition || !CZarvoKeywordReader::ToFloats(*definition, 2, v))
        return 1;
    m_fIntercept = v[0];
    m_fAngle = v[1];
    return ReadParameters(in, n);
}
