#include "sim/instruments/CZarvoRunWellSource.h"

#include "sim/common/CZarvoSimGeneratorSource.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

CZarvoRunWellSource::CZarvoRunWellSource(int channel, QMap<QString, double> concentrations,
                                         std::function<QByteArray()> location)
    : m_channel(channel), m_concentrations(std::move(concentrations)), m_location(std::move(location)),
      m_pCells(std::make_unique<CZarvoSimGeneratorSource>(4000))
{
}

CZarvoRunWellSource::~CZarvoRunWellSource() = default;

bool CZarvoRunWellSource::ParseWell(const QString& name, int& row, int& column)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Ha-h])([0-9]{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(name.trimmed());
    if (!match.hasMatch())
        return false;
    row = match.captured(1).toUpper().at(0).unicode() - 'A' + 1;
    column = match.captured(2).toInt();
    return column >= 1 && column <= 12;
}

bool CZarvoRunWellSource::ParseConcentrations(const QString& text, QMap<QString, double>& concentrations)
{
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
    {
        const QStringList parts = item.split(QLatin1Char('='));
        int row = 0, column = 0;
        bool ok = false;
        const double value = parts.value(1).toDouble(&ok);
        if (parts.size() != 2 || !ok || value < 0 || !ParseWell(parts[0], row, column))
            return false;
        concentrations[QStringLiteral("%1%2").arg(QChar('A' + row - 1)).arg(column, 2, 10, QLatin1Char('0'))] = value;
    }
    return true;
}

bool CZarvoRunWellSource::Start(int channels, int rate, QString* error)
{
    if (!m_pCells->Start(channels, rate, error))
        return false;
    m_channels = channels;
    const QString well = QString::fromLatin1(m_location().left(3));
    m_scale = m_concentrations.contains(well) ? Scale(m_concentrations.value(well)) : 1.0;
    return true;
}

void CZarvoRunWellSource::Fill(qint16* samples, int frames)
{
    m_pCells->Fill(samples, frames);
    if (m_channel < 0 || m_channel >= m_channels || frames <= 0)
        return;
    if (!m_baselineKnown)
    {
        // The floor is most of the samples: their median.
        std::vector<qint16> values(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f)
            values[static_cast<size_t>(f)] = samples[static_cast<size_t>(f) * m_channels + m_channel];
        std::nth_element(values.begin(), values.begin() + frames / 2, values.end());
        m_baseline = values[static_cast<size_t>(frames / 2)];
        m_baselineKnown = true;
    }
    if (m_scale == 1.0)
        return;
    for (int f = 0; f < frames; ++f)
    {
        qint16& s = samples[static_cast<size_t>(f) * m_channels + m_channel];
        const double scaled = m_baseline + (s - m_baseline) * m_scale;
        s = static_cast<qint16>(std::clamp(std::lround(scaled), -32768L, 32767L));
    }
}
