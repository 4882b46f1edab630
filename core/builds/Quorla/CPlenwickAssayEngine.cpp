#include "CPlenwickAssayEngine.h"

#include "CPlenwickAdjustSettingsProtocol.h"
#include "CPlenwickSamplingProtocol.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/ZarvoRawFormat.h"
#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"

#include "files/CZarvoFCSFile.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// What tells this assay's data sets from other assays'.
const QString kAssayKeyword = QStringLiteral("ZRV$ASSAYTYPE");
const QString kAssayType = QStringLiteral("QUORLA");

// The detector behind each raw channel of an instrument type, in channel order: -1 the photodiode, else the
// photomultiplier; the gain panel shows the same detectors in the same columns.
const std::vector<int>& DetectorsOfChannels(int instrumentType)
{
    static const std::vector<int> nine = {12, 11, 10, 9, 8, 7, 6, 5, 4, 2, 1, 0, 3, -1};
    static const std::vector<int> small = {3, 1, 0, -1};
    static const std::vector<int> four = {2, 1, 0, 3, -1};
    static const std::vector<int> fiveSix = {4, 2, 1, 0, 3, -1};
    static const std::vector<int> other = {6, 5, 4, 2, 1, 0, 3, -1};
    switch (instrumentType)
    {
    case 9:
        return nine;
    case 1:
    case 2:
    case 8:
        return small;
    case 4:
        return four;
    case 5:
    case 6:
        return fiveSix;
    default:
        return other;
    }
}
} // namespace

CPlenwickAssayEngine::CPlenwickAssayEngine() = default;
CPlenwickAssayEngine::~CPlenwickAssayEngine() = default;

int CPlenwickAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Quorla");
    return 0;
}

int CPlenwickAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("QRL");
    return 0;
}

void CPlenwickAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CPlenwickAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    // The event log starts empty with every engine; a session's stored log replaces it when one is opened.
    return ResetLogFile();
}

// One height per detector channel of the instrument, then the time.
int CPlenwickAssayEngine::PrepareEventDetection()
{
    const QStringList names = ZarvoRawFormat::ChannelNames(GetInstrumentType());
    CZarvoEventRepository* repository = GetActiveEventRepository();
    const int channels = static_cast<int>(names.size());
    if (!repository || repository->Create(channels + 1, false) != 0)
        return 1;
    for (int c = 0; c < channels; ++c)
    {
        repository->SetParameterName(c, names[c] + QStringLiteral(" Height"),
                                     names[c] + QStringLiteral("-HLin"), false, false);
        repository->MapChannelToParam(c, c);
    }
    repository->SetParameterName(channels, QStringLiteral("Time"), QStringLiteral("TIME"), false, false);
    m_nHeightParameters = channels;

    // Each height's detector, so that data sets record its gain and voltage and reading one sets them again.
    if (m_pInstrumentDriver)
    {
        m_pInstrumentDriver->ClearPDParamMapping();
        m_pInstrumentDriver->ClearPMTParamMapping();
        const std::vector<int>& detectors = DetectorsOfChannels(GetInstrumentType());
        for (int c = 0; c < channels && c < int(detectors.size()); ++c)
        {
            if (names[c] == QLatin1String("UNUSED"))
                continue;
            if (detectors[size_t(c)] < 0)
                m_pInstrumentDriver->SetPDParamNo(0, c);
            else
                m_pInstrumentDriver->SetPMTParamNo(detectors[size_t(c)], c);
        }
    }
    return 0;
}

void CPlenwickAssayEngine::SetEventParameters(float* peaks, float*, int count, float, float, float time,
                                              float* values)
{
    if (!values)
        return;
    CZarvoRunDriver* run = GetRunDriver();
    // 16-bit streams carry eight counts per unit of the 13-bit scale the plots use.
    const float factor = run && run->GetNumBitsPerSample() == 16 ? 0.125f : 1.0f;
    const int heights = std::min(count, m_nHeightParameters);
    for (int c = 0; c < heights; ++c)
        values[c] = peaks[c] * factor;
    values[m_nHeightParameters] = time;
}

int CPlenwickAssayEngine::PrepareProtocols()
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    protocols.push_back(std::make_unique<CPlenwickSamplingProtocol>());
    protocols.push_back(std::make_unique<CPlenwickAdjustSettingsProtocol>());
    CZarvoRunDriver* run = GetRunDriver();
    const bool plate = m_pInstrumentDriver && m_pInstrumentDriver->GetLoadDriver() &&
                       !(run && run->IsConnectedToVimo2Instrument());
    if (plate)
    {
        protocols.push_back(std::make_unique<CZarvoQuickCleanProtocolTivan96>());
        protocols.push_back(std::make_unique<CZarvoBackFlushProtocolTivan96>());
        auto maybeClean = std::make_unique<CZarvoQuickCleanProtocolTivan96>();
        maybeClean->SetProtocolName(kMaybeClean);
        maybeClean->SetMaybeCleanFlag(true);
        protocols.push_back(std::move(maybeClean));
        protocols.push_back(std::make_unique<CZarvoSequencerProtocol>());
    }
    else
    {
        // The single-tube instrument has no tray: its cleaning runs in place, and it runs no worklists.
        protocols.push_back(std::make_unique<CZarvoQuickCleanProtocol>());
        protocols.push_back(std::make_unique<CZarvoBackFlushProtocol>());
        auto maybeClean = std::make_unique<CZarvoQuickCleanProtocol>();
        maybeClean->SetProtocolName(kMaybeClean);
        protocols.push_back(std::move(maybeClean));
    }
    for (std::unique_ptr<CZarvoProtocol>& protocol : protocols)
        if (protocol->Create(this) != 0)
            return 1;
    for (std::unique_ptr<CZarvoProtocol>& protocol : protocols)
        m_vecProtocols.push_back(protocol.release());
    return 0;
}

void CPlenwickAssayEngine::AddKeyPairToFCSDataset(const QString& keyword, const QString& value)
{
    auto same = [&keyword](const std::pair<QString, QString>& pair) { return pair.first == keyword; };
    const auto it = std::find_if(m_vecPendingKeywords.begin(), m_vecPendingKeywords.end(), same);
    if (it != m_vecPendingKeywords.end())
        it->second = value;
    else
        m_vecPendingKeywords.emplace_back(keyword, value);
}

// The host's keywords belong to one data set: they are given up once it was written, or failed to be.
int CPlenwickAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    int result = CZarvoAssayEngine::BeginWriteFCS(file);
    if (!WriteFCSKeywordValuePair(file, kAssayKeyword, kAssayType))
        result = 1;
    // A settings data set holds no events; FCS readers still need its event count.
    if (file && file->isSettingsFile() &&
        !WriteFCSKeywordValuePair(file, QStringLiteral("$TOT"), QStringLiteral("0")))
        result = 1;
    for (const auto& [keyword, value] : m_vecPendingKeywords)
        if (!WriteFCSKeywordValuePair(file, keyword, value))
            result = 1;
    m_vecPendingKeywords.clear();
    return result;
}

int CPlenwickAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    m_bStoredTermination = false;
    int result = CZarvoAssayEngine::EndReadFCS(file);
    if (result != 0 || !file)
        return result;
    // The persistence engine hands the driver its settings only from data sets read as data; a settings
    // file keeps the same gains, which are what the user saved it for.
    CZarvoInstrumentDriver* driver = GetInstrumentDriver();
    if (file->isSettingsFile() && driver)
    {
        const qint64 start = file->GetPosition();
        result = driver->ReadSettingsFCS(file);
        file->Seek(start, 0);
        if (result != 0)
            return result;
    }
    QString count;
    if (file->GetKeywordValue(QStringLiteral("ZRV$TERMCOUNT"), count) == 0)
    {
        QString gate;
        file->GetKeywordValue(QStringLiteral("ZRV$COUNTGATE"), gate);
        bool ok = false;
        m_lnStoredTerminationCount = count.trimmed().toLong(&ok);
        if (!ok)
            m_lnStoredTerminationCount = 0;
        m_strStoredCountGate = gate.trimmed();
        m_bStoredTermination = true;
    }
    return 0;
}

int CPlenwickAssayEngine::GetTerminationCount(long& count, QString& gateName)
{
    if (!m_bStoredTermination)
        return CZarvoAssayEngine::GetTerminationCount(count, gateName);
    count = m_lnStoredTerminationCount;
    gateName = m_strStoredCountGate;
    return 0;
}

int CPlenwickAssayEngine::SetTerminationCount(long count, CZarvoGate* gate)
{
    m_bStoredTermination = false;
    return CZarvoAssayEngine::SetTerminationCount(count, gate);
}

int CPlenwickAssayEngine::SetMasterChannel(int channel)
{
    return m_pEventDetection ? m_pEventDetection->SetMasterChannel(channel) : 1;
}

int CPlenwickAssayEngine::EnableAreaParameters(bool enable)
{
    return m_pEventDetection ? m_pEventDetection->EnableAreaParameters(enable) : 1;
}

bool CPlenwickAssayEngine::AreAreaParametersEnabled() const
{
    return m_pEventDetection && m_pEventDetection->AreAreaParametersEnabled();
}

void CPlenwickAssayEngine::SetCSVStatDetails(const QString& headers, const QString& values)
{
    m_strCSVHeaders = headers;
    m_strCSVValues = values;
}

void CPlenwickAssayEngine::GetAssaySpecificCSVStats(QString& titles, QString& values)
{
    titles = m_strCSVHeaders;
    values = m_strCSVValues;
}

void CPlenwickAssayEngine::ComputeConcForClogDetection()
{
    m_fLastConcentration = CZarvoAssayEngine::GetConcForClogDetection();
    m_bConcentrationComputed = true;
}

float CPlenwickAssayEngine::GetConcForClogDetection()
{
    return m_bConcentrationComputed ? m_fLastConcentration : CZarvoAssayEngine::GetConcForClogDetection();
}

int CPlenwickAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool, bool)
{
    if (!file || !IsAssayCompatible(file, kAssayKeyword, kAssayType, false))
        return 0;
    // A five-decade range needs the analog board that can acquire it.
    QString range;
    const bool fiveDecades = file->ParseDataset(0) == 0 &&
                             file->GetKeywordValue(QStringLiteral("$P1R"), range) == 0 &&
                             range.trimmed().toLongLong() >= 100000;
    CZarvoRunDriver* run = GetRunDriver();
    if (fiveDecades && !(run && run->GetAnalogPLDMajorVersion() >= 5))
        return 3;
    return IsAssayCompatible(file, kAssayKeyword, kAssayType, true) ? 1 : 2;
}
