/*
 * Keeps one sample's error and warning count and its channel baselines, taken live or read from a
 * data set. SampleStarted notes the log total and copies the baselines; the first count request
 * afterwards takes the difference and holds it until the next start or Read. A negative m_lnCount
 * means that the difference is still to be taken.
 */
#include "generations/2011/CZarvo2011SampleRecord.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "files/CZarvoFCSFile.h"

#include <algorithm>

namespace
{
int DetectionChannels(CZarvoAssayEngine& engine)
{
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    return detection ? detection->GetNumChannels() : 0;
}
} // namespace

CZarvo2011SampleRecord::CZarvo2011SampleRecord(int baselines, const QString& keyword)
    : m_Baselines(static_cast<std::size_t>(std::max(baselines, 0)), 0), m_strKeyword(keyword)
{
}

int CZarvo2011SampleRecord::ErrorWarningEntries(CZarvoAssayEngine& engine)
{
    return engine.GetNumLogEntriesBySeverity(ZarvoLogWarning) + engine.GetNumLogEntriesBySeverity(ZarvoLogError);
}

void CZarvo2011SampleRecord::SampleStarted(CZarvoAssayEngine& engine)
{
    m_lnAtStart = ErrorWarningEntries(engine);
    m_lnCount = -1;
    m_bValid = true;
    // Bounded by both sides: channels beyond the stored ones are dropped, and stored entries
    // beyond the detector's channels keep their old values.
    if (CZarvoEventDetection* detection = engine.GetEventDetectionEngine())
        for (int channel = 0; channel < std::min(StoredBaselines(), detection->GetNumChannels()); ++channel)
            m_Baselines[static_cast<std::size_t>(channel)] = detection->GetBaselineValue(channel);
}

void CZarvo2011SampleRecord::GetNumErrorWarnings(CZarvoAssayEngine& engine, bool& valid, long& count)
{
    if (m_lnCount < 0)
    {
        // With 3 entries at the start and 5 now the count is 2, and later log entries no longer
        // change it.
        m_lnCount = ErrorWarningEntries(engine) - m_lnAtStart;
        m_bValid = true;
    }
    valid = m_bValid;
    count = m_lnCount;
}

long CZarvo2011SampleRecord::GetBaseline(long channel) const
{
    return channel >= 0 && channel < StoredBaselines() ? m_Baselines[static_cast<std::size_t>(channel)] : 0;
}

void CZarvo2011SampleRecord::SetBaseline(long channel, long value)
{
    if (channel >= 0 && channel < StoredBaselines())
        m_Baselines[static_cast<std::size_t>(channel)] = value;
}

void CZarvo2011SampleRecord::WriteErrorCount(CZarvoAssayEngine& engine, CZarvoFCSFile* file)
{
    bool valid = false;
    long count = 0;
    GetNumErrorWarnings(engine, valid, count);
    if (valid)
        CZarvoAssayEngine::WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ERRORCOUNT"), QString::number(count));
}

void CZarvo2011SampleRecord::WriteBaselines(CZarvoAssayEngine& engine, CZarvoFCSFile* file) const
{
    // One keyword is written per detection channel, not per stored baseline: with 6 channels and 4
    // stored, channels 4 and 5 are written as 0.
    const int channels = DetectionChannels(engine);
    for (int channel = 0; channel < channels; ++channel)
        CZarvoAssayEngine::WriteFCSKeywordValuePair(file, m_strKeyword.arg(channel),
                                                    QString::number(GetBaseline(channel)));
}

void CZarvo2011SampleRecord::Read(CZarvoAssayEngine& engine, CZarvoFCSFile* file)
{
    QString text;
    if (file->GetKeywordValue(QStringLiteral("ZRV$ERRORCOUNT"), text) == 0)
    {
        // Text that is not a number becomes 0 through toLong and still counts as valid.
        m_lnCount = text.trimmed().toLong();
        m_bValid = true;
    }
    else
    {
        // 0 and not -1, because a negative count would make GetNumErrorWarnings compute one from
        // the live log and mark it valid.
        m_lnCount = 0;
        m_bValid = false;
    }
    const int channels = std::min(DetectionChannels(engine), StoredBaselines());
    // A channel whose keyword is absent keeps the baseline it had before the read.
    for (int channel = 0; channel < channels; ++channel)
        if (file->GetKeywordValue(m_strKeyword.arg(channel), text) == 0)
            m_Baselines[static_cast<std::size_t>(channel)] = text.trimmed().toLong();
}
