/*
 * Tests event rows against a line through two parameters, first bringing the second value to the
 * scale of the first when only one of their names marks it as logarithmic.
 */
#include "generations/older/CZarvoDotPlotMarkerOlder.h"

#include "events/CZarvoEventRepository.h"

#include <cmath>
#include <cstring>

namespace
{
// "Log" anywhere after the name's first character.
bool IsLogName(const QString& name)
{
    // The search starts at index 1 and is case-sensitive: "FL1 Log" counts, "Log FL1" does not.
    return name.indexOf(QLatin1String("Log"), 1) > 0;
}
} // namespace

float CZarvoDotPlotMarkerOlder::OlderTangent(float degrees)
{
    // The factors are pi and 1/180 as floats; computing in double could move events lying right on
    // the line to the other side.
    const float radians = degrees * 3.1415927f * 0.0055555557f;
    return std::tan(radians);
}

void CZarvoDotPlotMarkerOlder::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    CZarvoEventRepository* repository = Repository();
    if (!AxesUsable(rows) || !repository)
    {
        // Every row still gets an answer when the test cannot run: all are outside.
        std::memset(inside, 0, static_cast<std::size_t>(rows.count));
        return;
    }
    QString longName, first, second;
    repository->GetParameterName(m_nXParam, longName, first);
    repository->GetParameterName(m_nYParam, longName, second);
    float scale = 1.0f;
    bool divide = false;
    if (IsLogName(first) && !IsLogName(second))
        scale = m_fScaleFactor;
    else if (!IsLogName(first) && IsLogName(second))
        divide = true;
    const float intercept = GetIntercept();
    const float angle = GetAngle();
    const float t = angle == 0.0f ? 0.0f : OlderTangent(angle);
    for (int i = 0; i < rows.count; ++i)
    {
        const float* row = rows.Row(i);
        const float a = row[m_nXParam];
        if (angle == 0.0f)
        {
            inside[i] = a > intercept;
            continue;
        }
        const float b = divide ? row[m_nYParam] / m_fScaleFactor : row[m_nYParam] * scale;
        // With a logarithmic first parameter, 45 degrees and intercept 1, a second value of 2048
        // scales to about 2.0, so the first must reach about 3.0. Equality counts as inside here,
        // unlike at angle 0.
        inside[i] = a >= t * b + intercept;
    }
}
