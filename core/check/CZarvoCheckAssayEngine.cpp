/*
 * Runs the instrument check assay: it builds parameters, regions and gates from the channel
 * tables, takes thresholds and voltages from the EEPROM words, and keeps a history file plus one
 * event file per replicate. Gates name regions by number, so they depend on the time windows being
 * added first and the channels after them. Initialize opens the history before it applies the
 * channel mask, because opening may change that mask. During a run, replicate exports and
 * time-window moves share the event repository and the gating engine. The engine owns the history
 * file object and lends it to the host.
 */
#include "check/CZarvoCheckAssayEngine.h"

#include "check/CZarvoCheckAdjustSettingsProtocolTivan96.h"
#include "check/CZarvoCheckSamplingProtocolTivan96.h"
#include "check/CZarvoCheckHistoryFile.h"
#include "check/CZarvoCheckHistoryFormat.h"
#include "check/CZarvoCheckSequencerProtocol.h"
#include "check/CZarvoCheckVimo2AdjustSettingsProtocol.h"
#include "check/CZarvoCheckVimo2SamplingProtocol.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/CZarvoRunDriver.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFileException.h"
#include "files/CZarvoFile.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoSystem.h"
#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "runner/CZarvoProtocol.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

using namespace ZarvoCheckTables;

namespace
{
const QString kEventsOfInterest = QStringLiteral("Events of Interest");
// Also the text that gets swapped to name sibling files: replacing it in the history path gives,
// for example, Replicate2.CHK.FCS in the same folder.
const QString kHistoryName = QStringLiteral("ZarvoCheckLog.csv");

// Used as the lookup key for both the region and the gate of a channel. UpdateChannelsToUse spells
// the same suffix out by itself, so the two must change together.
QString EventsName(const Channel& channel)
{
    return QLatin1String(channel.name) + QStringLiteral(" Events");
}

QString TimeWindowGateName(const Channel& channel)
{
    return QStringLiteral("Replicate Time Window ") + QLatin1String(channel.name);
}

QString ReplicateGateName(int replicate)
{
    return QStringLiteral("Replicate %1").arg(replicate);
}

// Rounds half down: the master threshold is a trigger level, and a bound of x.5 has not reached x + 1.
long RoundHalfDown(float value)
{
    // Subtracting a half before the ceiling sends ties downward: 12.5 gives ceil(12.0) = 12, while
    // 12.6 gives ceil(12.1) = 13.
    return static_cast<long>(std::ceil(static_cast<double>(value) - 0.5));
}
} // namespace

CZarvoCheckAssayEngine::CZarvoCheckAssayEngine()
{
    // A starting value; GetApplicationParams replaces it with the EEPROM mask, and a detached
    // driver may take it from the history file.
    m_nChannelsToUse = kAllChannelsMask;
}

CZarvoCheckAssayEngine::~CZarvoCheckAssayEngine()
{
    // Shutdown leaves the history file open, so one that was not handed to CloseHistoryCSVFile is
    // freed here.
    delete m_pHistoryFile;
}

int CZarvoCheckAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Merivolta");
    return 0;
}

int CZarvoCheckAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("ZCK");
    return 0;
}

int CZarvoCheckAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    // Must be set before the history file is opened below, because OpenEventLog does nothing while
    // it is false.
    m_bEventLogging = true;
    if (const int result = CZarvoAssayEngine::Initialize(driver); result != 0)
        return result;
    CZarvoRunDriver* run = GetRunDriver();
    if (run)
        run->RecordDCLevelValues(true);
    if (m_pActiveEventRepository)
        m_pActiveEventRepository->SetLinearScale(10000);
    if (m_pEventDetection)
    {
        // With no run driver the stream counts as not 16-bit, and upsampling is switched off
        // explicitly.
        const bool sixteenBits = run && run->GetNumBitsPerSample() == 16;
        m_pEventDetection->EnableUpsampling(sixteenBits);
        if (sixteenBits)
            m_pEventDetection->SetUpsamplingCutoffFrequency(1);
    }
    // The check runs on without a history file; the host learns it from GetHistoryCSVFile.
    if (OpenHistoryCSVFile() != 0)
    {
        // Some failures leave the object in place and others have already cleared the pointer;
        // deleting null does nothing, so both end the same way.
        delete m_pHistoryFile;
        m_pHistoryFile = nullptr;
    }
    // Has to follow the history file, since OpenHistoryCSVFile can replace m_nChannelsToUse with
    // the mask found in the file. The headings on the next line need that final mask too.
    UpdateChannelsToUse(m_AppParams[13], m_nChannelsToUse);
    CZarvoCheckHistoryFormat::SetHistoryHeadings(m_nChannelsToUse);
    // Comes last, so the master threshold from the stored parameters replaces the one
    // UpdateChannelsToUse took from the region's lower bound.
    ApplyAssaySettings();
    return 0;
}

int CZarvoCheckAssayEngine::Shutdown()
{
    // Passing null makes CloseHistoryCSVFile close the event log alone. It then returns 1, which
    // is expected here and ignored.
    CZarvoCheckCSVFile* none = nullptr;
    CloseHistoryCSVFile(none);
    return CZarvoAssayEngine::Shutdown();
}

int CZarvoCheckAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginWriteFCS(file);
    // IsCheckDataSet looks for this same keyword and value; if they differ, the check's own files
    // are no longer recognized.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("CHECK"));
    return 0;
}

bool CZarvoCheckAssayEngine::IsCheckDataSet(CZarvoFCSFile* file, bool checkVersion)
{
    return IsAssayCompatible(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("CHECK"), checkVersion);
}

void CZarvoCheckAssayEngine::SetEventParameters(float* peaks, float*, int count, float, float, float time,
                                                float* values)
{
    if (!peaks || !values)
        return;
    CZarvoRunDriver* run = GetRunDriver();
    // 16-bit streams carry eight counts per unit of the 13-bit scale the markers use.
    const float factor = run && run->GetNumBitsPerSample() == 16 ? 0.125f : 1.0f;
    const bool eight = IsEightChannelForm();
    for (const Channel& channel : kChannels)
    {
        const int raw = eight ? channel.raw8 : channel.raw14;
        // A raw index the detection did not deliver leaves the value as it was rather than reading past.
        if (raw == kNoRaw || raw >= count)
            continue;
        // For example, a peak of 4000 from a 16-bit stream is stored as 500, while from other
        // streams it is stored as 4000.
        values[channel.parameter] = peaks[raw] * factor;
    }
    values[kTimeParameter] = time;
}

int CZarvoCheckAssayEngine::GetTerminationCountGateName(QString& name, bool noName)
{
    // With noName set, the count runs on the gate that joins the channels in use instead of the
    // base engine's choice.
    if (!noName)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, noName);
    name = kEventsOfInterest;
    return 0;
}

int CZarvoCheckAssayEngine::GetChannelName(int channel, char* buffer, int size)
{
    // A null or too small buffer is left unwritten and still answered with 0, so 0 alone does not
    // prove that a name was stored.
    if (!buffer || size < 6)
        return 0;
    // Only types 7 and 9 use this check's channel table; type 7 looks up the eight-channel raw
    // index and type 9 the other one.
    if (m_shInstrumentType != 9 && m_shInstrumentType != 7)
        return CZarvoAssayEngine::GetChannelName(channel, buffer, size);
    const bool eight = m_shInstrumentType == 7;
    // In the type 9 form these two channels get an empty name and success, where other channels
    // missing from the table return 1.
    if (!eight && (channel == 1 || channel == 2))
    {
        buffer[0] = '\0';
        return 0;
    }
    const Channel* found = ChannelAtRaw(channel, eight);
    if (!found)
        return 1;
    // Longer names are cut to fit: with size 6, five characters are copied and the sixth byte
    // holds the terminator.
    const size_t length = std::min(std::strlen(found->name), static_cast<size_t>(size - 1));
    std::memcpy(buffer, found->name, length);
    buffer[length] = '\0';
    return 0;
}

void CZarvoCheckAssayEngine::ExportReplicateDataToFCS(int replicate)
{
    if (replicate < 1 || replicate > kNumReplicates)
        return;
    // The DC levels belong to the replicate just acquired; the history row reads them.
    StoreDCLevels(replicate);
    // Tested after the DC levels are stored, so the history row has them even when no event file
    // can be written.
    if (m_strHistoryPath.isEmpty() || !m_pActiveEventRepository || !m_pPersistenceEngine)
        return;
    QString target = m_strHistoryPath;
    target.replace(kHistoryName, QStringLiteral("Replicate%1.CHK.FCS").arg(replicate));
    // Deleted up front, so that a failed export does not leave an earlier check's file to be taken
    // for this replicate.
    QFile::remove(target);
    // The repository keeps collecting across replicates, so each file must leave out events
    // already exported. If replicate 1 ends at 5000 events and replicate 2 at 9000, the second
    // export skips 5000 and the counter then becomes 9000.
    if (replicate == 1)
        m_nEventsExported = 0;
    m_pActiveEventRepository->SkipEventsForFCS(m_nEventsExported);
    // A write that fails (a full disk) must not end the check protocol's thread: the replicate is logged as
    // not saved and the check goes on to its history row, which the host can compare with the files.
    QString problem;
    try
    {
        const int result = m_pPersistenceEngine->ExportDatasetToFCS(target);
        if (result != 0)
            problem = QStringLiteral("error %1").arg(result);
    }
    catch (const CZarvoFileException& e)
    {
        problem = e.GetErrorText();
    }
    // Reset after failures as well, which is why it stands behind the catch; otherwise a later
    // export of the whole data set would lose its first events.
    m_pActiveEventRepository->SkipEventsForFCS(0);
    // Advances even when the save failed, so the events of an unsaved replicate do not slip into
    // the next one's file.
    m_nEventsExported = m_pActiveEventRepository->GetNumEvents();
    if (!problem.isEmpty())
        AddLogEntry(ZarvoLogError,
                    QStringLiteral("Replicate %1 could not be saved to %2: %3").arg(replicate).arg(target, problem));
}

// The plate instrument's run driver keeps the SSC DC level it last recorded as its monitor value; every other
// level comes from the driver's DC-level reading.
void CZarvoCheckAssayEngine::StoreDCLevels(int replicate)
{
    CZarvoRunDriver* run = GetRunDriver();
    if (!run || replicate < 1 || replicate > kNumReplicates)
        return;
    // Null for other run drivers, in which case the SSC level is read like that of the other
    // channels.
    auto* plate = dynamic_cast<CZarvoRunDriverTivan96*>(run);
    for (int c = 0; c < kNumChannels; ++c)
    {
        const int raw = IsEightChannelForm() ? kChannels[c].raw8 : kChannels[c].raw14;
        // Stays 0 for a channel that has no raw index in this instrument form.
        int level = 0;
        if (plate && c == kSSCChannel)
            level = plate->GetMonitorValue();
        else if (raw != kNoRaw)
            level = run->ReadDCLevel(raw);
        // Levels are grouped by channel with the replicates side by side. With three replicates,
        // channel 2 of replicate 3 lands at 2 * 3 + 3 - 1 = 8. GetDCLevel must use the same
        // formula.
        m_anDCLevels[c * kNumReplicates + replicate - 1] = level;
    }
}

int CZarvoCheckAssayEngine::GetDCLevel(int channel, int replicate) const
{
    // Channels count from 0 and replicates from 1. Out-of-range input yields 0, the same value as
    // a channel without a reading.
    if (channel < 0 || channel >= kNumChannels || replicate < 1 || replicate > kNumReplicates)
        return 0;
    return m_anDCLevels[channel * kNumReplicates + replicate - 1];
}

int CZarvoCheckAssayEngine::PrepareEventDetection()
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    // The repository has to be created with its parameter count before names and raw channels can
    // be attached to those parameters.
    if (!repository || repository->Create(kNumParameters, false) != 0)
        return 1;
    for (const Channel& channel : kChannels)
        repository->SetParameterName(channel.parameter, QLatin1String(channel.longName),
                                     QLatin1String(channel.parameterName), false, false);
    repository->SetParameterName(kTimeParameter, QStringLiteral("TIME"), QStringLiteral("TIME"), false, false);
    for (const RawMap& map : kRawToParameter)
        repository->MapChannelToParam(map.raw, map.parameter);
    if (CZarvoRunDriver* run = GetRunDriver())
    {
        run->SetPDstoUse(1);
        run->SetPMTstoUse(0x1FFF);
    }
    if (m_pInstrumentDriver)
    {
        m_pInstrumentDriver->SetPDParamNo(0, kPhotodiodeParameter);
        for (const Detector& detector : kPmtParameters)
            m_pInstrumentDriver->SetPMTParamNo(detector.pmt, detector.parameter);
    }
    return 0;
}

int CZarvoCheckAssayEngine::PrepareProtocols()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (run && run->IsConnectedToVimo2Instrument())
    {
        // No check sequencer here: the host runs adjust settings and sampling itself.
        std::unique_ptr<CZarvoProtocol> tube[] = {std::make_unique<CZarvoCheckVimo2AdjustSettingsProtocol>(),
                                                  std::make_unique<CZarvoCheckVimo2SamplingProtocol>(),
                                                  std::make_unique<CZarvoQuickCleanProtocol>(),
                                                  std::make_unique<CZarvoBackFlushProtocol>()};
        // Every protocol is created before any is handed over, so one failure frees the whole set
        // through the unique pointers and leaves m_vecProtocols as it was.
        for (std::unique_ptr<CZarvoProtocol>& protocol : tube)
            if (protocol->Create(this) != 0)
                return 1;
        // The vector holds raw pointers; ownership passes to it with release().
        for (std::unique_ptr<CZarvoProtocol>& protocol : tube)
            m_vecProtocols.push_back(protocol.release());
        return 0;
    }
    // The cleaning protocols start with an unnamed step; the check's own keep their descriptions.
    std::unique_ptr<CZarvoProtocol> protocols[] = {
        std::make_unique<CZarvoCheckSequencerProtocol>(), std::make_unique<CZarvoCheckAdjustSettingsProtocolTivan96>(),
        std::make_unique<CZarvoCheckSamplingProtocolTivan96>(),
        std::make_unique<CZarvoQuickCleanProtocolTivan96>(), std::make_unique<CZarvoBackFlushProtocolTivan96>()};
    // Index of the first cleaning protocol in the array above. Inserting or moving an entry there
    // means adjusting this value, or the wrong protocol loses its first description.
    constexpr size_t kFirstCleaning = 3;
    for (size_t i = 0; i < std::size(protocols); ++i)
    {
        // As in the tube branch, an error returns before anything has been added to
        // m_vecProtocols.
        if (protocols[i]->Create(this) != 0)
            return 1;
        if (i >= kFirstCleaning)
            protocols[i]->ChangeStepDescription(0, QString());
    }
    for (std::unique_ptr<CZarvoProtocol>& protocol : protocols)
        m_vecProtocols.push_back(protocol.release());
    return 0;
}

int CZarvoCheckAssayEngine::PrepareRegions()
{
    if (!m_pRegionGatingEngine)
        return 1;
    // A marker that the gating engine does not accept stays ours and is deleted here; an accepted
    // one must not be.
    auto add = [this](const QString& name, const char* parameter) {
        auto* marker = new CZarvoHistogramMarker;
        marker->SetEngineAndParameters(m_pRegionGatingEngine, QLatin1String(parameter));
        marker->SetName(name);
        if (m_pRegionGatingEngine->AddRegion(marker) != 0)
            delete marker;
    };
    // Order matters: the windows have to become R0 to R2 and the channels have to follow from
    // kFirstEventsRegion in kChannels order, because the gate definitions are written with those
    // numbers.
    for (const char* name : kTimeWindowNames)
        add(QLatin1String(name), "TIME");
    for (const Channel& channel : kChannels)
        add(EventsName(channel), channel.parameterName);
    return 0;
}

int CZarvoCheckAssayEngine::PrepareGates()
{
    if (!m_pRegionGatingEngine)
        return 1;
    // Same ownership rule as for the regions: only a refused gate is deleted here.
    auto add = [this](const QString& name, const QString& definition) {
        auto* gate = new CZarvoGate;
        gate->SetEngine(m_pRegionGatingEngine);
        gate->SetName(name);
        gate->SetDefinition(definition);
        if (m_pRegionGatingEngine->AddGate(gate) != 0)
            delete gate;
    };
    // Joins every channel region with AND. If kFirstEventsRegion were 3, the text would begin "R3
    // AND R4". UpdateChannelsToUse later narrows it to the channels in the mask.
    QString channelOrder;
    for (int c = 0; c < kNumChannels; ++c)
        channelOrder += (c ? QStringLiteral(" AND R%1") : QStringLiteral("R%1")).arg(kFirstEventsRegion + c);
    // The brackets keep the channel terms together behind the window, as in "R1 AND (...)" for
    // replicate 2.
    for (int r = 0; r < kNumReplicates; ++r)
        add(ReplicateGateName(r + 1), QStringLiteral("R%1 AND (%2)").arg(r).arg(channelOrder));
    add(kEventsOfInterest, channelOrder);
    for (int c = 0; c < kNumChannels; ++c)
        add(EventsName(kChannels[c]), QStringLiteral("R%1").arg(kFirstEventsRegion + c));
    // Replicate N's window is region R(N-1), like the replicate gates above.
    for (int r = 0; r < kNumReplicates; ++r)
        add(QLatin1String(kTimeWindowNames[r]), QStringLiteral("R%1").arg(r));
    // These gates start on the first replicate's window. StartingNextReplicate rewrites the digit
    // after the leading R, so the window has to stay the first term.
    for (int c = 0; c < kNumChannels; ++c)
        add(TimeWindowGateName(kChannels[c]), QStringLiteral("R0 AND R%1").arg(kFirstEventsRegion + c));
    return 0;
}

int CZarvoCheckAssayEngine::GetApplicationParams()
{
    std::memset(m_AppParams, 0, sizeof m_AppParams);
    const short* w = m_EEPROMParams;
    // A zero word means that no mask was stored, and all channels are used. Masking with 0xFFFF
    // undoes the sign extension of the short: a stored 0x8001 reads as -32767 and becomes 0x8001
    // again.
    const int mask = w[kMaskWord] == 0 ? kAllChannelsMask : (w[kMaskWord] & 0xFFFF);
    // Applied to the default mask too, so bits in kUnnamedMaskBits never reach the channel
    // selection.
    m_nChannelsToUse = mask & ~kUnnamedMaskBits;
    // The mask word also decides whether the master word counts: when it is zero, the default
    // master is used whatever the master word holds.
    const int master = w[kMaskWord] != 0 ? w[kMasterChannelWord] : kDefaultMasterChannel;
    m_AppParams[13] = static_cast<short>(master);
    const Channel* masterChannel = ChannelAtRaw(master, IsEightChannelForm());
    // The threshold follows the master channel through the table; a master that the table does not
    // know in this form takes the fallback word.
    m_AppParams[14] = w[masterChannel ? masterChannel->thresholdWord : kFallbackThresholdWord];
    // Slots from 6 on hold the voltages in kVoltageWords order, and ApplyAssaySettings pairs them
    // by position with kVoltagePmts. More than seven entries would run into slot 13, the master
    // channel.
    for (size_t i = 0; i < kVoltageWords.size(); ++i)
        m_AppParams[6 + i] = w[kVoltageWords[i]];
    if (!m_pRegionGatingEngine)
        return 0;
    for (int index : kBoundsOrder)
    {
        const Channel& channel = kChannels[index];
        CZarvoRegion* region = nullptr;
        // A region that is missing or is not a histogram marker is skipped, and the other channels
        // still get their bounds.
        if (m_pRegionGatingEngine->FindRegion(EventsName(channel), region) != 0 || !region)
            continue;
        auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region);
        if (!marker)
            continue;
        const float threshold = w[channel.thresholdWord];
        marker->SetLowerBound(threshold);
        // The window reaches to ten times the threshold unless the channel's ceiling is lower.
        // With a ceiling of 2000, a threshold of 150 gives 1500 and a threshold of 300 gives 2000.
        marker->SetUpperBound(std::min(10.0f * threshold, channel.upperBoundCeiling));
    }
    return 0;
}

int CZarvoCheckAssayEngine::ApplyAssaySettings()
{
    // Event detection is set up before the driver check, so it receives the master values even
    // when the method then returns 1 for want of hardware.
    if (m_pEventDetection)
    {
        m_pEventDetection->SetMasterChannel(m_AppParams[13]);
        m_pEventDetection->SetMasterThreshold(m_AppParams[14]);
    }
    CZarvoRunDriver* run = GetRunDriver();
    if (!m_pInstrumentDriver || !run)
        return 1;
    // Zero or negative entries are not sent, and the detector keeps the voltage it has.
    for (size_t i = 0; i < kVoltagePmts.size(); ++i)
        if (m_AppParams[6 + i] > 0)
            run->SetPMHighVoltage(kVoltagePmts[i], m_AppParams[6 + i]);
    // Each gain is written back just as it was read. The write depends on the read succeeding,
    // since the variable is shared and would otherwise carry the previous detector's gain.
    int gain = 0;
    if (run->GetPDGain(0, gain) == 0)
        run->SetPDGain(0, gain);
    for (int pmt = 0; pmt <= 12; ++pmt)
        if (run->GetPMGain(pmt, gain) == 0)
            run->SetPMGain(pmt, gain);
    return 0;
}

void CZarvoCheckAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

// Turns a channel mask into region terms in kMaskOrder order. Two set bits that map to regions 4
// and 6 give "R4 AND R6"; a mask with none of the table's bits gives an empty string.
QString CZarvoCheckAssayEngine::ChannelsExpression(int mask)
{
    QString expression;
    for (const MaskRegion& entry : kMaskOrder)
        if (mask & entry.maskBit)
            expression += (expression.isEmpty() ? QStringLiteral("R%1") : QStringLiteral(" AND R%1")).arg(entry.region);
    return expression;
}

int CZarvoCheckAssayEngine::UpdateChannelsToUse(int masterChannel, int mask)
{
    // The master's name leads to its region, whose lower bound becomes the trigger threshold.
    char name[32] = {};
    GetChannelName(masterChannel, name, sizeof name);
    if (m_pEventDetection)
        m_pEventDetection->SetMasterChannel(masterChannel);
    // Remains 0 when the master has no matching region or the region is not a histogram marker.
    long threshold = 0;
    CZarvoRegion* region = nullptr;
    if (m_pRegionGatingEngine &&
        m_pRegionGatingEngine->FindRegion(QLatin1String(name) + QStringLiteral(" Events"), region) == 0)
        if (auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region))
            threshold = RoundHalfDown(marker->GetLowerBound());
    if (m_pEventDetection)
        m_pEventDetection->SetMasterThreshold(threshold);
    if (!m_pRegionGatingEngine)
        return 1;
    // All four gates are looked up before any is changed, so a missing one returns 1 with every
    // definition still as it was.
    CZarvoGate* gates[4] = {};
    const QString names[4] = {ReplicateGateName(1), ReplicateGateName(2), ReplicateGateName(3), kEventsOfInterest};
    for (int i = 0; i < 4; ++i)
        if (m_pRegionGatingEngine->FindGate(names[i], gates[i]) != 0 || !gates[i])
            return 1;
    const QString expression = ChannelsExpression(mask);
    quint16 plots = 0;
    // Replaces the definitions from PrepareGates in the same form, with the channels of the mask
    // in place of the full list; r is again the number of the window region.
    for (int r = 0; r < kNumReplicates; ++r)
        m_pRegionGatingEngine->SetGateDefinition(names[r], QStringLiteral("R%1 AND (%2)").arg(r).arg(expression),
                                                 plots);
    m_pRegionGatingEngine->SetGateDefinition(kEventsOfInterest, expression, plots);
    return 0;
}

void CZarvoCheckAssayEngine::StartingNextReplicate(int replicate)
{
    // Only regions R0 to R2 exist; another number would point the windows at a channel's region.
    if (replicate < 1 || replicate > kNumReplicates || !m_pRegionGatingEngine)
        return;
    // Replicate 2 gives the digit 1, because its window is region R1. A single character is enough
    // while there are fewer than eleven windows.
    const QChar digit = QChar(u'0' + (replicate - 1));
    for (const Channel& channel : kChannels)
    {
        CZarvoGate* gate = nullptr;
        if (m_pRegionGatingEngine->FindGate(TimeWindowGateName(channel), gate) != 0 || !gate)
            continue;
        QString definition;
        gate->GetDefinition(definition);
        // Only a definition that starts with a region term can be patched; others are left alone.
        if (definition.size() < 2 || definition[0] != u'R')
            continue;
        // The window gates move together, so finding one already on this digit ends the call,
        // before the well number is set.
        if (definition[1] == digit)
            return;
        definition[1] = digit;
        quint16 plots = 0;
        m_pRegionGatingEngine->SetGateDefinition(TimeWindowGateName(channel), definition, plots);
    }
    // Replicate 2 is recorded as well A02.
    SetCurrentWellNo(QStringLiteral("A0%1").arg(replicate));
}

void CZarvoCheckAssayEngine::SetAdjustSettingsPosition(int row, int column)
{
    m_nAdjustRow = row;
    m_nAdjustColumn = column;
}

int CZarvoCheckAssayEngine::SetBeadLotNumber(const QString& lot)
{
    m_strBeadLot = lot;
    return 0;
}

int CZarvoCheckAssayEngine::SetBeadExpirationDate(const QString& date)
{
    m_strBeadExpiry = date;
    return 0;
}

int CZarvoCheckAssayEngine::SetExpectedParticles(int particles)
{
    m_nExpectedParticles = particles;
    return 0;
}

// Null with refused false means that no file could be opened; with refused true the file was
// turned down, and any object still held is kept back. The engine remains the owner.
CZarvoCheckCSVFile* CZarvoCheckAssayEngine::GetHistoryCSVFile(bool& refused)
{
    refused = m_bHistoryRefused;
    return m_bHistoryRefused ? nullptr : m_pHistoryFile;
}

int CZarvoCheckAssayEngine::CloseHistoryCSVFile(CZarvoCheckCSVFile*& file)
{
    // Done before the null test, which lets Shutdown close the log without giving up a history
    // file.
    if (m_bEventLogging && m_pLogFile)
    {
        m_pLogFile->close();
        m_pLogFile.reset();
    }
    if (!file)
        return 1;
    if (file->isOpen())
        file->close();
    // When the engine's own file is handed back, the member is cleared so that the destructor
    // cannot delete it a second time.
    if (file == m_pHistoryFile)
        m_pHistoryFile = nullptr;
    delete file;
    file = nullptr;
    return 0;
}

// The shared Log folder rule (ZARVO_ROOT, else the program folder's parent); made when missing.
int CZarvoCheckAssayEngine::LocateHistoryFiles()
{
    const QString folder = ZarvoSystem::LogFolder();
    QDir().mkpath(folder);
    m_strHistoryPath = folder + QLatin1Char('/') + kHistoryName;
    m_strEventLogPath = folder + QStringLiteral("/ZarvoCheckEventLog.log");
    return 0;
}

int CZarvoCheckAssayEngine::OpenEventLog()
{
    // Logging switched off or a log already open counts as success, so reopening the history file
    // does not disturb the running log.
    if (!m_bEventLogging || m_pLogFile)
        return 0;
    auto log = std::make_unique<QFile>(m_strEventLogPath);
    if (!log->open(QIODevice::ReadWrite))
        return 1;
    log->seek(0);
    m_pLogFile = std::move(log);
    LogSessionInfo(dynamic_cast<CZarvoInstrumentDriverDetached*>(m_pInstrumentDriver) != nullptr);
    return 0;
}

int CZarvoCheckAssayEngine::CreateHistoryCSVFile(CZarvoCheckCSVFile*& file, bool overwrite)
{
    if (const int result = LocateHistoryFiles(); result != 0)
        return result;
    auto* history = new CZarvoCheckCSVFile(m_nChannelsToUse);
    // Overwriting begins with a made-up error, which skips the update attempt and goes straight to
    // creation. Otherwise an existing file is opened for update and creation is the fallback.
    int result = overwrite ? 1 : history->Open(m_strHistoryPath, ZarvoUpdate);
    if (result != 0)
        result = history->Open(m_strHistoryPath, ZarvoCreate);
    if (result != 0)
    {
        delete history;
        return result;
    }
    // The caller's pointer is set before the event log opens and taken back if that fails, so it
    // never points at the deleted object.
    file = history;
    if (OpenEventLog() != 0)
    {
        m_pLogFile.reset();
        history->close();
        delete history;
        file = nullptr;
        return 1;
    }
    return 0;
}

// Opens the history and settles whether it can be continued. A file with another channel mask or
// old headings is replaced only after the host has been asked for a backup name. No callback or a
// failed backup returns 1, whereupon Initialize discards the object; a cancelled request returns 0
// and keeps it. All three set m_bHistoryRefused.
int CZarvoCheckAssayEngine::OpenHistoryCSVFile()
{
    if (m_pHistoryFile)
    {
        delete m_pHistoryFile;
        m_pHistoryFile = nullptr;
    }
    if (const int result = CreateHistoryCSVFile(m_pHistoryFile, false); result != 0)
        return result;
    if (!m_pHistoryFile->isOpen())
        return 1;
    // An empty file has no mask or headings to compare yet, so it passes at once.
    bool accepted = m_pHistoryFile->size() == 0 ||
                    (m_pHistoryFile->GetChannelMask() == m_nChannelsToUse && IsHistoryFormatCurrent());
    // With the detached driver the file decides: its mask is adopted instead of being treated as a
    // mismatch. The headings must still be current.
    if (!accepted && dynamic_cast<CZarvoInstrumentDriverDetached*>(m_pInstrumentDriver) && IsHistoryFormatCurrent())
    {
        m_nChannelsToUse = m_pHistoryFile->GetChannelMask();
        accepted = true;
    }
    if (accepted)
        return 0;
    const BackupNameCallback backupName = GetBackupNameCallback();
    if (!backupName)
    {
        AddLogEntry(ZarvoLogWarning,
                    QStringLiteral("Callback 'GetCSVBackupFileName' is not initialized, exiting application."));
        m_bHistoryRefused = true;
        return 1;
    }
    char name[1024] = {};
    // The host has two ways to answer without a backup: false cancels, while true with an empty
    // name allows the old file to be overwritten.
    if (!backupName(name, static_cast<int32_t>(sizeof name)))
    {
        AddLogEntry(ZarvoLogWarning, QStringLiteral("User canceled the CSV History file backup operation."));
        m_bHistoryRefused = true;
        return 0;
    }
    // A host that fills the whole buffer still gives a terminated name.
    name[sizeof name - 1] = '\0';
    const QString backup = QString::fromLocal8Bit(name);
    if (backup.isEmpty())
        AddLogEntry(ZarvoLogWarning, QStringLiteral("User has opted to overwrite the existing history file without "
                                                    "backing up the data."));
    else if (m_pHistoryFile->Copy(backup) != 0)
    {
        AddLogEntry(ZarvoLogWarning, QStringLiteral("Could not create a backup copy of the existing CSV history "
                                                    "file, exiting application."));
        m_bHistoryRefused = true;
        return 1;
    }
    else
        AddLogEntry(ZarvoLogStatus,
                    QStringLiteral("Created a backup copy of the existing CSV history file, named - '%1'.").arg(backup));
    // Reached only once the old data has been copied or the host has waived the copy, because the
    // next call recreates the file.
    delete m_pHistoryFile;
    m_pHistoryFile = nullptr;
    return CreateHistoryCSVFile(m_pHistoryFile, true);
}

bool CZarvoCheckAssayEngine::IsHistoryFormatCurrent() const
{
    // Files are judged by heading text, not by a version number; one that has the first heading
    // but no DC level column counts as outdated.
    return m_pHistoryFile && m_pHistoryFile->HeaderContains("Three Laser Talvorin", true) &&
           m_pHistoryFile->HeaderContains("Replicate #1 DC Level", true);
}

void CZarvoCheckAssayEngine::SetBackupNameCallback(BackupNameCallback callback)
{
    // Kept in the library-wide context, not in the engine. It has to be set before Initialize,
    // which is where a mismatched history file triggers the request.
    CZarvoLibraryContext::Instance().SetCheckBackupNameCallback(callback);
}

CZarvoCheckAssayEngine::BackupNameCallback CZarvoCheckAssayEngine::GetBackupNameCallback()
{
    return CZarvoLibraryContext::Instance().GetCheckBackupNameCallback();
}

// Returns 4 when the history path is unset or a member file is missing, 1 when the archive or the
// final copy fails, and 0 on success.
int CZarvoCheckAssayEngine::ExportServiceLog(const QString& destination)
{
    if (m_strHistoryPath.isEmpty())
        return 4;
    QStringList members = {m_strHistoryPath};
    // Must build the same names as ExportReplicateDataToFCS. Every replicate file is required, so
    // an unfinished check cannot be exported.
    for (int replicate = 1; replicate <= kNumReplicates; ++replicate)
        members << QString(m_strHistoryPath).replace(kHistoryName, QStringLiteral("Replicate%1.CHK.FCS").arg(replicate));
    for (const QString& member : members)
        if (!QFileInfo::exists(member))
            return 4;
    // The archive reads the history through a separate file handle, which would not see rows still
    // held in this object's buffer.
    if (m_pHistoryFile)
        m_pHistoryFile->flush();
    const QString archive = QString(m_strHistoryPath).replace(kHistoryName, QStringLiteral("serviceLog.zip"));
    QFile::remove(archive);
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdCreate))
    {
        AddLogEntry(ZarvoLogError, QStringLiteral("Error occured while trying to create the service log zip file."));
        return 1;
    }
    for (const QString& member : members)
    {
        const QString name = QFileInfo(member).fileName();
        QFile in(member);
        if (!in.open(QIODevice::ReadOnly))
        {
            AddLogEntry(ZarvoLogError, QStringLiteral("Error occured while trying to open the file - %1.").arg(name));
            return 1;
        }
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(name, member), nullptr, 0, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION))
        {
            AddLogEntry(ZarvoLogError,
                        QStringLiteral("Error occured while trying to open the output file - %1.").arg(name));
            return 1;
        }
        bool written = true;
        // Copies in blocks of 65536 bytes: a file of 150000 bytes goes as 65536, 65536 and 18928.
        // An empty read before the end counts as a failure, which also keeps the loop from
        // spinning.
        while (written && !in.atEnd())
        {
            const QByteArray block = in.read(1 << 16);
            written = !block.isEmpty() && out.write(block) == block.size();
        }
        out.close();
        // Checked after close(), since finishing the entry can fail even when every write
        // succeeded.
        if (!written || out.getZipError() != UNZ_OK)
        {
            AddLogEntry(ZarvoLogError,
                        QStringLiteral("Error occured while trying to add file - %1 to ZIP file.").arg(name));
            return 1;
        }
    }
    // Closing writes the archive's central directory, without which the file is unreadable, so its
    // error has to be checked before the copy.
    zip.close();
    if (zip.getZipError() != UNZ_OK)
    {
        AddLogEntry(ZarvoLogError, QStringLiteral("Error occured while trying to close the ZIP file."));
        return 1;
    }
    // The old destination stays until the new copy is complete beside it.
    return CZarvoFile::CopyFile(archive, destination, false) ? 0 : 1;
}

// Maps an address to this engine's history file, or null when it belongs to something else. The
// address is only compared, never dereferenced.
CZarvoCSVFile* CZarvoCheckAssayEngine::OwnCSVFile(const void* address) const
{
    // Hosts hold the history file by its own address; the persistence engine by its base's.
    CZarvoCSVFile* base = m_pHistoryFile;
    // Converting to the base class may shift the pointer, so the same object can be known by two
    // addresses and both are accepted.
    if (!address || !m_pHistoryFile ||
        (address != static_cast<const void*>(m_pHistoryFile) && address != static_cast<const void*>(base)))
        return nullptr;
    return base;
}
