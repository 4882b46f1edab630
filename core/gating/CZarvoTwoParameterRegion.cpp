#include "gating/CZarvoTwoParameterRegion.h"

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

#include <cmath>

int CZarvoTwoParameterRegion::SetEngineAndParameters(CZarvoRegionGatingEngine* engine, const QString& xName,
                                                     const QString& yName)
{
    if (SetEngine(engine) != 0)
        return 1;
    m_nXParam = LookUp(xName);
    m_nYParam = LookUp(yName);
    SetScaleFromRepository();
    return (m_nXParam < 0 || m_nYParam < 0) ? 1 : 0;
}

int CZarvoTwoParameterRegion::SetParameters(const QString& xName, const QString& yName)
{
    m_nXParam = LookUp(xName);
    m_nYParam = LookUp(yName);
    return 0;
}

int CZarvoTwoParameterRegion::GetParamNames(QString& xName, QString& yName) const
{
    xName.clear();
    yName.clear();
    if (CZarvoEventRepository* repository = Repository())
    {
        QString longName;
        repository->GetParameterName(m_nXParam, longName, xName);
        repository->GetParameterName(m_nYParam, longName, yName);
    }
    return 0;
}

// A repository without a usable full scale keeps the default rather than dividing by zero later.
void CZarvoTwoParameterRegion::SetScaleFromRepository()
{
    CZarvoEventRepository* repository = Repository();
    if (repository && repository->GetLinearScale() > 0)
        m_fScale = static_cast<float>(repository->GetLinearScale()) / 4095.0f;
}

bool CZarvoTwoParameterRegion::AxesUsable(const ZarvoEventRows& rows) const
{
    // Parameter numbers come from files too: one beyond the row would read the next event's values.
    return Repository() && m_nXParam >= 0 && m_nYParam >= 0 && m_nXParam < rows.stride &&
           m_nYParam < rows.stride;
}

bool CZarvoTwoParameterRegion::IsTimeParameter(int parameter) const
{
    CZarvoEventRepository* repository = Repository();
    int type = 0;
    return repository && repository->GetParamType(parameter, type) == 0 && type == 1;
}

namespace
{
// A logarithmic height ("-HLog"), whose values are decades.
bool IsLogHeight(const CZarvoEventRepository& repository, int parameter)
{
    QString longName, shortName;
    return repository.GetParameterName(parameter, longName, shortName) == 0 &&
           shortName.endsWith(QLatin1String("-HLog"), Qt::CaseInsensitive);
}
} // namespace

// Time over the time scale, decades over the decades of the full scale, any other value over the linear
// scale: each to the plots' 0..4095.
CZarvoTwoParameterRegion::DisplayAxis CZarvoTwoParameterRegion::DisplayRule(int parameter) const
{
    DisplayAxis axis;
    CZarvoEventRepository* repository = Repository();
    if (repository && IsTimeParameter(parameter))
    {
        axis.multiplier = 4095.0;
        axis.divisor = repository->GetTimeScale();
    }
    else if (repository && IsLogHeight(*repository, parameter))
    {
        // Decades: the plots' 0..4095 run over the decades up to the full scale, as their logarithmic axes
        // draw them. Divided by the linear rule instead, every event of a plot would lie within one or two
        // units of the centre, and an ellipse drawn there would hold them all.
        const int full = repository->GetLinearScale();
        axis.multiplier = 4095.0;
        axis.divisor = full > 1 ? std::log10(static_cast<double>(full)) : 4.0;
    }
    else
    {
        axis.divisor = m_fScale;
    }
    return axis;
}



int CZarvoTwoParameterRegion::LookUp(const QString& name) const
{
    CZarvoEventRepository* repository = Repository();
    return repository ? repository->FindParameterNum(name) : -1;
}

void CZarvoTwoParameterRegion::ComposeParameters(CZarvoKeywordWriter& out, int n) const
{
    out.Add(CZarvoKeywordWriter::Key("$R", n, "I"),
            QByteArrayView("P" + QByteArray::number(m_nXParam + 1) + ",P" + QByteArray::number(m_nYParam + 1)));
}

int CZarvoTwoParameterRegion::ReadParameters(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* value = in.Find(CZarvoKeywordWriter::Key("$R", n, "I"));
    if (!value)
        return 1;
    const qsizetype comma = value->indexOf(',');
    int x = -1;
    int y = -1;
    if (comma < 0 || !ReadParameterNumber(QByteArrayView(*value).first(comma), x) ||
        !ReadParameterNumber(QByteArrayView(*value).sliced(comma + 1), y))
        return 1;
    m_nXParam = x;
    m_nYParam = y;
    return 0;
}
