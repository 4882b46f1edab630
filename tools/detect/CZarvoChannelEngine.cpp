/*
 * Lays out the event rows and fills them: PrepareEventDetection names one height column per
 * channel, then time, width and area, and SetEventParameters writes an event's values into those
 * same columns. Both derive the positions from the number of channel names, so a change in one
 * must be matched in the other. The bit depth that scales the heights comes from the run driver of
 * the instrument driver in use.
 */
#include "detect/CZarvoChannelEngine.h"

#include "events/CZarvoEventRepository.h"

CZarvoRecordingRunDriver::CZarvoRecordingRunDriver(int channels, int rate, int bits) : m_rate(rate), m_bits(bits)
{
    m_nSupportedNumChannels = channels;
    m_bSideScatterState = true;
}

void CZarvoRecordingRunDriver::SetRawDataRate(long rate)
{
    m_rate = static_cast<int>(rate);
}

CZarvoChannelEngine::CZarvoChannelEngine(const QStringList& channelNames) : m_names(channelNames)
{
}

int CZarvoChannelEngine::GetName(QString& name)
{
    name = QStringLiteral("Channel Heights");
    return 0;
}

int CZarvoChannelEngine::GetExtName(QString& name)
{
    name = QStringLiteral("CHN");
    return 0;
}

void CZarvoChannelEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CZarvoChannelEngine::PrepareEventDetection()
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    const int channels = static_cast<int>(m_names.size());
    // Without an event list, or when it cannot be created, no column is named. Four channels ask
    // for 4 + 3 = 7 columns.
    if (!repository || repository->Create(channels + 3, false) != 0)
        return 1;
    for (int c = 0; c < channels; ++c)
    {
        repository->SetParameterName(c, m_names[c] + QStringLiteral(" Height"), HeightName(m_names[c]), false,
                                     false);
        repository->MapChannelToParam(c, c);
    }
    repository->SetParameterName(TimeColumn(), QStringLiteral("Time"), QStringLiteral("TIME"), false, false);
    // Width and area are the master pulse's, named after its channel (the last).
    const QString master = channels > 0 ? m_names.last() : QStringLiteral("FSC");
    repository->SetParameterName(WidthColumn(), master + QStringLiteral(" Width"), master + QStringLiteral("-WLin"),
                                 false, true);
    repository->SetParameterName(AreaColumn(), master + QStringLiteral(" Area"), master + QStringLiteral("-ALin"), true,
                                 false);
    return 0;
}

void CZarvoChannelEngine::SetEventParameters(float* peaks, float* /*peakLevels*/, int count, float width,
                                             float area, float time, float* values)
{
    CZarvoRunDriver* run = GetInstrumentDriver() ? GetInstrumentDriver()->GetRunDriver() : nullptr;
    // Without a driver the peaks pass unscaled; a 16-bit peak of 800 is stored as 100.
    const float factor = run && run->GetNumBitsPerSample() == 16 ? 0.125f : 1.0f;
    // The smaller of the two counts keeps the loop inside both the peaks and the height columns.
    const int channels = std::min(count, static_cast<int>(m_names.size()));
    for (int c = 0; c < channels; ++c)
        values[c] = peaks[c] * factor;
    values[TimeColumn()] = time;
    values[WidthColumn()] = width;
    values[AreaColumn()] = area;
}
