// The check engine's history row: gathered from the engine after the three replicates, appended in one write.
#include "check/CZarvoCheckAssayEngine.h"

#include "check/CZarvoCheckHistoryFile.h"
#include "check/CZarvoCheckHistoryFormat.h"
#include "check/CZarvoCheckResult.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "base/CZarvoUtility.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <algorithm>
#include <optional>

using namespace ZarvoCheckTables;

namespace
{
static_assert(kNumChannels == CZarvoCheckHistoryFormat::kChannelCount);

// PMT feeding a channel's parameter; -1 for FSC, which is photodiode 0.
int PmtOfChannel(const Channel& channel)
{
    for (const Detector& detector : kPmtParameters)
        if (detector.parameter == channel.parameter)
            return detector.pmt;
    return -1;
}

// Application-block words of a PMT's high and low calibration voltage. PMT 6 (NIR-R) has none in the
// block, so its cells stay blank rather than repeat another channel's pair.
std::optional<std::pair<int, int>> CalibrationWords(int pmt)
{
    switch (pmt)
    {
    case 3: return std::pair{6, 12};
    case 0: return std::pair{7, 13};
    case 1: return std::pair{8, 14};
    case 2: return std::pair{9, 15};
    case 4: return std::pair{10, 16};
    case 5: return std::pair{11, 17};
    case 12: return std::pair{70, 71};
    default: return std::nullopt;
    }
}

CZarvoHistogramMarker* FindMarker(CZarvoRegionGatingEngine* gating, const QString& name)
{
    CZarvoRegion* region = nullptr;
    if (!gating || gating->FindRegion(name, region) != 0)
        return nullptr;
    return dynamic_cast<CZarvoHistogramMarker*>(region);
}

CZarvoGate* FindGate(CZarvoRegionGatingEngine* gating, const QString& name)
{
    CZarvoGate* gate = nullptr;
    if (!gating || gating->FindGate(name, gate) != 0)
        return nullptr;
    return gate;
}
} // namespace

int CZarvoCheckAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    auto* history = dynamic_cast<CZarvoCheckCSVFile*>(file);
    if (!history)
        return 6;
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository || !m_pInstrumentDriver)
        return 1;
    CZarvoRegionGatingEngine* gating = m_pRegionGatingEngine;
    CZarvoRunDriver* run = GetRunDriver();
    // Counts are never negative in the file; a gate the engine cannot place counts nothing.
    auto count = [this](CZarvoGate* gate) { return gate ? std::max(GetEventCount(gate), 0) : 0; };

    CZarvoCheckResult result;
    repository->GetTimeStamp(result.timeStamp);
    result.beadLot = m_strBeadLot;
    result.beadExpirationDate = m_strBeadExpiry;
    m_pInstrumentDriver->GetSerialNumber(result.serialNumber);
    GetName(result.softwareName);
    result.automationMode = GetAutomationMode();
    GetVersion(result.version);
    result.totalEvents = count(FindGate(gating, QStringLiteral("Events of Interest")));
    result.sampleCounter = GetSampleCounter();
    result.expectedParticles = m_nExpectedParticles;
    result.userLoginName = m_strUserName;

    const QList<int> channels = CZarvoCheckHistoryFormat::ChannelsInMask(m_nChannelsToUse);
    const float flowRate = CalculateFlowRate();
    for (int r = 1; r <= kNumReplicates; ++r)
    {
        if (const CZarvoHistogramMarker* window = FindMarker(gating, QLatin1String(kTimeWindowNames[r - 1])))
            if (CZarvoGate* gate = FindGate(gating, QStringLiteral("Replicate %1").arg(r)))
                result.particles[r - 1] = CZarvoCheckResult::ParticlesPerMl(
                    count(gate), window->GetLowerBound(), window->GetUpperBound(), flowRate);
        StartingNextReplicate(r);
        for (int c : channels)
        {
            const Channel& channel = kChannels[c];
            CZarvoGate* gate = FindGate(gating, QStringLiteral("Replicate Time Window ") + QLatin1String(channel.name));
            if (!gate)
                continue;
            gating->EvaluateGate(gate);
            ZarvoCheckChannelResult& value = result.channels[c];
            // CalculateMean answers -1 for a parameter the repository lacks; that is no mean height.
            const float mean = CalculateMean(QLatin1String(channel.parameterName), gate);
            value.mfi[r - 1] = repository->FindParameterNum(QLatin1String(channel.parameterName)) < 0 ? 0.0f : mean;
            value.count[r - 1] = count(gate);
        }
    }

    const short* words = GetEEPROMParams();
    for (int c : channels)
    {
        const Channel& channel = kChannels[c];
        ZarvoCheckChannelResult& value = result.channels[c];
        const int pmt = PmtOfChannel(channel);
        const bool photodiode = pmt < 0;
        // A gain the driver cannot report is written as 0, never as a plausible factor.
        int index = 0;
        if (run && (photodiode ? run->GetPDGain(0, index) : run->GetPMGain(pmt, index)) == 0)
            value.gain = CZarvoCheckResult::GainFactor(index);
        // A driver without gain offsets runs at offset index 0.
        int offset = 0;
        if (run && (photodiode ? run->GetPDGainOffset(0, offset) : run->GetPMGainOffset(pmt, offset)) != 0)
            offset = 0;
        value.gainMultiplier = CZarvoUtility::GetGainOffsetFromIndex(offset);
        for (int r = 1; r <= kNumReplicates; ++r)
            value.dcLevel[r - 1] = GetDCLevel(c, r);
        if (const auto calibration = photodiode ? std::nullopt : CalibrationWords(pmt))
        {
            value.highVoltage = words[calibration->first];
            value.lowVoltage = words[calibration->second];
        }
        if (const CZarvoHistogramMarker* events =
                FindMarker(gating, QLatin1String(channel.name) + QStringLiteral(" Events")))
            value.threshold = events->GetLowerBound();
    }

    result.AppendTo(*history, m_nChannelsToUse);
    return 0;
}
