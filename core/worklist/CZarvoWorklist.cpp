#include "worklist/CZarvoWorklist.h"

#include "worklist/CZarvoWorklistFile.h"
#include "worklist/ZarvoNarrowToFloat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Reads a zero-terminated field that may lack its terminator: never beyond the field.
QString FieldText(const char* field, size_t size)
{
    const void* end = std::memchr(field, '\0', size);
    const size_t length = end ? size_t(static_cast<const char*>(end) - field) : size;
    return QString::fromLatin1(field, qsizetype(length));
}

// Copies at most maxChars Latin-1 bytes and always leaves a terminator inside the field.
void PutFieldText(char* field, size_t size, const QString& text, size_t maxChars)
{
    const QByteArray bytes = text.toLatin1();
    const size_t length = std::min({size_t(bytes.size()), maxChars, size - 1});
    std::memcpy(field, bytes.constData(), length);
    field[length] = '\0';
}

// Row and column of a position text such as "A01", "T03" or "w1".
void ParsePosition(const QString& text, bool washForm, int defaultRow, int defaultColumn, int& row,
                   int& column)
{
    if (text.size() < 2)
    {
        row = defaultRow;
        column = defaultColumn;
        return;
    }
    const QChar first = text.at(0);
    const bool wash = washForm && (first == QLatin1Char('w') || first == QLatin1Char('W'));
    if (first == QLatin1Char('T') || wash)
        row = 0;
    else
        row = int(first.unicode()) - 64;
    bool ok = false;
    column = text.mid(1).toInt(&ok, 10);
    if (!ok)
        column = 0;
    if (wash)
        column += 10;
}
} // namespace

CZarvoWorklist::CZarvoWorklist() = default;

CZarvoWorklist::~CZarvoWorklist() = default;

CZarvoWorklist::TrayHolder::TrayHolder(const TrayHolder& other)
    : tray(other.tray ? std::make_unique<CZarvoTray>(*other.tray) : nullptr)
{
}

CZarvoWorklist::TrayHolder& CZarvoWorklist::TrayHolder::operator=(const TrayHolder& other)
{
    if (this != &other)
        tray = other.tray ? std::make_unique<CZarvoTray>(*other.tray) : nullptr;
    return *this;
}

int CZarvoWorklist::Create(CZarvoTray::ZarvoPlateFormat format, int tubeCount)
{
    m_tray.tray = std::make_unique<CZarvoTray>();
    m_tray.tray->Create(format, tubeCount);
    m_nTubeCount = tubeCount;
    return 0;
}

int CZarvoWorklist::ResetTray()
{
    m_tray.tray = std::make_unique<CZarvoTray>();
    m_tray.tray->Create(CZarvoTray::ZarvoPlate96, 10);
    return 0;
}

int CZarvoWorklist::GetTray(CZarvoTray*& tray)
{
    tray = m_tray.tray.get();
    return 0;
}

int CZarvoWorklist::SetAssayName(const QString& name)
{
    // Worklists of the assay's former name run under its current one.
    m_strAssayName = name == QLatin1String("Sallowmar") ? QStringLiteral("SolvanePro") : name;
    return 0;
}

int CZarvoWorklist::GetAssayName(QString& name) const
{
    name = m_strAssayName;
    return 0;
}

int CZarvoWorklist::SetWorklistProperties(const ZarvoWorklistProperties& properties)
{
    m_eAcquisitionOrder = properties.acquisitionOrder == 1 ? ZarvoByColumn : ZarvoByRow;
    QString name = FieldText(properties.worklistName, sizeof(properties.worklistName));
    if (name.isEmpty())
        name = QStringLiteral("Temp file");
    m_strSampleGroupName = name;
    m_strWorklistFileName = name;
    m_bCapillaryWashState = properties.capillaryWashState != 0;
    m_bMixerWashState = properties.mixerWashState != 0;
    if (m_bCapillaryWashState && m_bMixerWashState)
        m_bCapillaryWashState = false;
    const int washTime = properties.capillaryWashTime;
    m_eCapillaryWashTime = ZarvoCapillaryWashTime(washTime >= 0 && washTime <= 9 ? washTime : 2);
    m_bMixerState = properties.mixerState != 0;
    const int mixTime = properties.mixTime;
    m_eMixTime = ZarvoMixTime(mixTime >= 0 && mixTime <= 9 ? mixTime : 2);
    const int mixSpeed = properties.mixSpeed;
    m_eMixSpeed = ZarvoMixSpeed(mixSpeed >= 0 && mixSpeed <= 5 ? mixSpeed : 2);
    m_nMaxAllowedTimeAfterMix = 120;
    m_nDocVersion = std::max<int>(properties.docVersion, 4);
    m_nQuickCleanFrequency = properties.quickCleanFrequency;
    m_bWellExtendedTimeOut = properties.wellExtendedTimeOut != 0;
    m_bTubeExtendedTimeOut = properties.tubeExtendedTimeOut != 0;
    m_shHighConcWarningLimit = properties.highConcWarningLimit;
    if (m_nDocVersion > 4)
    {
        m_strSettingsFileName = FieldText(properties.settingsFileName, sizeof(properties.settingsFileName));
        m_eAutomaticClog = ZarvoAutomaticClog(int(properties.automaticClogDetection));
        m_strAdjustSettingsWell =
            FieldText(properties.adjustSettingsWell, sizeof(properties.adjustSettingsWell));
        m_strBackflushWell = FieldText(properties.backflushWell, sizeof(properties.backflushWell));
        m_strQuickCleanWell = FieldText(properties.quickCleanWell, sizeof(properties.quickCleanWell));
        m_dClogThreshold = properties.clogThreshold;
    }
    if (m_nDocVersion >= 8)
    {
        m_bAppendAllowed = properties.appendAllowed != 0;
        m_nCapillaryWashTube = properties.capillaryWashTube;
    }
    if (m_nDocVersion >= 9)
        m_shCleanType = properties.cleanType;
    if (m_nDocVersion >= 11)
        m_shCleanAndShutdownTube = properties.cleanAndShutdownTube;
    return 0;
}

// Out-of-range values are reported as their replacements; the worklist itself is left as it is.
int CZarvoWorklist::GetWorklistProperties(ZarvoWorklistProperties* properties) const
{
    if (!properties)
        return 1;
    std::memset(properties, 0, sizeof(*properties));
    // The record has no "no code" value: an assay without one is reported as code 0.
    properties->assayType = int16_t(std::max(CZarvoWorklistFile::AssayCodeForName(m_strAssayName), 0));
    properties->acquisitionOrder = m_eAcquisitionOrder == ZarvoByColumn ? 1 : 0;
    PutFieldText(properties->worklistName, sizeof(properties->worklistName), m_strWorklistFileName, 1023);
    properties->capillaryWashState = m_bCapillaryWashState ? 1 : 0;
    properties->mixerWashState = m_bMixerWashState ? 1 : 0;
    const int washTime = m_eCapillaryWashTime;
    properties->capillaryWashTime = washTime >= 0 && washTime <= 5 ? washTime : 6;
    properties->mixerState = m_bMixerState ? 1 : 0;
    const int mixTime = m_eMixTime;
    properties->mixTime = mixTime >= 0 && mixTime <= 9 ? mixTime : 0;
    const int mixSpeed = m_eMixSpeed;
    properties->mixSpeed = mixSpeed >= 0 && mixSpeed <= 5 ? mixSpeed : 0;
    properties->maxAllowedTimeAfterMix = 120;
    properties->docVersion = m_nDocVersion;
    properties->quickCleanFrequency = m_nQuickCleanFrequency;
    properties->wellExtendedTimeOut = m_bWellExtendedTimeOut ? 1 : 0;
    properties->tubeExtendedTimeOut = m_bTubeExtendedTimeOut ? 1 : 0;
    properties->highConcWarningLimit = m_shHighConcWarningLimit;
    if (m_nDocVersion > 4)
    {
        PutFieldText(properties->settingsFileName, sizeof(properties->settingsFileName),
                     m_strSettingsFileName, 1023);
        properties->automaticClogDetection = int16_t(m_eAutomaticClog);
        PutFieldText(properties->adjustSettingsWell, sizeof(properties->adjustSettingsWell),
                     m_strAdjustSettingsWell, 4);
        PutFieldText(properties->backflushWell, sizeof(properties->backflushWell), m_strBackflushWell, 4);
        PutFieldText(properties->quickCleanWell, sizeof(properties->quickCleanWell), m_strQuickCleanWell, 4);
        properties->clogThreshold = ZarvoNarrowToFloat(m_dClogThreshold);
    }
    if (m_nDocVersion >= 8)
    {
        properties->appendAllowed = m_bAppendAllowed ? 1 : 0;
        properties->capillaryWashTube = m_nCapillaryWashTube;
    }
    // The clean type goes out too: a caller handing the record back would otherwise reset it to 0.
    if (m_nDocVersion >= 9)
        properties->cleanType = m_shCleanType;
    if (m_nDocVersion >= 11)
        properties->cleanAndShutdownTube = m_shCleanAndShutdownTube;
    return 0;
}

int CZarvoWorklist::SetGeneralProperties(const QString& assayName, short acquisitionOrder, short washChoice,
                                         bool mixerState, bool unused, int docVersion,
                                         int quickCleanFrequency, int highConcWarningLimit, short cleanType)
{
    Q_UNUSED(unused);
    m_strAssayName = assayName;
    m_eAcquisitionOrder = acquisitionOrder != 0 ? ZarvoByColumn : ZarvoByRow;
    m_bMixerWashState = washChoice == 1;
    m_bCapillaryWashState = washChoice == 0;
    m_bMixerState = mixerState;
    m_nDocVersion = docVersion;
    m_nQuickCleanFrequency = quickCleanFrequency;
    m_shHighConcWarningLimit = short(highConcWarningLimit);
    m_shCleanType = cleanType;
    return 0;
}

int CZarvoWorklist::SetSampleProperties(int row, int column, bool acquisitionState, const QString& sampleID,
                                        int eventsToAcquire, int timeToAcquire, float dilutionFactor,
                                        float originalVolume, bool autoSaveFCS20, int numReplicates,
                                        int mixSpeed, int mixTime)
{
    if (!m_tray.tray)
        return -1;
    CZarvoSampleContainer* container = nullptr;
    m_tray.tray->GetContainer(row + 1, column + 1, container);
    if (!container)
        return -1;
    container->SetAcquisitionState(acquisitionState);
    container->SetSampleID(sampleID);
    container->SetEventsToAcquire(eventsToAcquire);
    container->SetTimeToAcquire(timeToAcquire);
    container->SetDilutionFactor(dilutionFactor);
    container->SetOriginalVolume(originalVolume);
    container->SetAutoSaveFCS20Flag(autoSaveFCS20);
    container->SetNumReplicates(numReplicates);
    container->SetMixSpeed(mixSpeed);
    container->SetMixTime(mixTime);
    return 0;
}

int CZarvoWorklist::GetAdjustSettingsWellName(int& row, int& column) const
{
    ParsePosition(m_strAdjustSettingsWell, false, 1, 1, row, column);
    return 0;
}

int CZarvoWorklist::GetBackflushWell(int& row, int& column) const
{
    ParsePosition(m_strBackflushWell, true, 0, 11, row, column);
    return 0;
}

int CZarvoWorklist::GetQuickCleanWell(int& row, int& column) const
{
    ParsePosition(m_strQuickCleanWell, true, 0, 14, row, column);
    return 0;
}

void CZarvoWorklist::SetAdjustSettingsWellName(const QString& position)
{
    m_strAdjustSettingsWell = position;
}

void CZarvoWorklist::SetBackflushWell(const QString& position)
{
    m_strBackflushWell = position;
}

void CZarvoWorklist::SetQuickCleanWell(const QString& position)
{
    m_strQuickCleanWell = position;
}

// An unknown stored frequency reads as 0 (quick clean at the end of the plate only) and stays stored.
int CZarvoWorklist::GetQuickCleanFrequency() const
{
    switch (m_nQuickCleanFrequency)
    {
    case 12:
    case 24:
    case 48:
    case 96:
        return m_nQuickCleanFrequency;
    default:
        return 0;
    }
}

int CZarvoWorklist::GetOperationAfterClog() const
{
    if (m_eAutomaticClog == ZarvoClogBackflush || m_eAutomaticClog == ZarvoClogQuickClean)
        return m_eAutomaticClog;
    return ZarvoClogAbort;
}

int CZarvoWorklist::GetClogThreshold(float& threshold) const
{
    threshold = ZarvoNarrowToFloat(m_dClogThreshold);
    return 0;
}

int CZarvoWorklist::CreateFromFile(const QString& path)
{
    return CZarvoWorklistFile::Read(path, *this);
}

int CZarvoWorklist::SaveToFile(const QString& path)
{
    return CZarvoWorklistFile::Write(path, *this);
}

int CZarvoWorklist::SetAcquisitionOrder(ZarvoAcquisitionOrder order)
{
    m_eAcquisitionOrder = order;
    return 0;
}

int CZarvoWorklist::GetSampleGroupName(QString& name) const
{
    name = m_strSampleGroupName;
    return 0;
}

int CZarvoWorklist::SetSampleGroupName(const QString& name)
{
    m_strSampleGroupName = name;
    return 0;
}

int CZarvoWorklist::GetWorklistFileName(QString& name) const
{
    name = m_strWorklistFileName;
    return 0;
}

int CZarvoWorklist::SetWorklistFileName(const QString& name)
{
    m_strWorklistFileName = name;
    return 0;
}

int CZarvoWorklist::SetCapillaryWashState(bool state)
{
    m_bCapillaryWashState = state;
    return 0;
}

int CZarvoWorklist::SetMixerWashState(bool state)
{
    m_bMixerWashState = state;
    return 0;
}

int CZarvoWorklist::SetCapillaryWashTime(ZarvoCapillaryWashTime time)
{
    m_eCapillaryWashTime = time;
    return 0;
}

int CZarvoWorklist::SetMixerState(bool state)
{
    m_bMixerState = state;
    return 0;
}

int CZarvoWorklist::SetMixTime(ZarvoMixTime time)
{
    m_eMixTime = time;
    return 0;
}

int CZarvoWorklist::SetMixSpeed(ZarvoMixSpeed speed)
{
    m_eMixSpeed = speed;
    return 0;
}

int CZarvoWorklist::SetMaxAllowedTimeAfterMix(int seconds)
{
    m_nMaxAllowedTimeAfterMix = seconds;
    return 0;
}

int CZarvoWorklist::GetDocVersion(int& version) const
{
    version = m_nDocVersion;
    return 0;
}

int CZarvoWorklist::GetSettingsFileName(QString& name) const
{
    name = m_strSettingsFileName;
    return 0;
}

void CZarvoWorklist::SetAutomaticClogDetection(ZarvoAutomaticClog clog)
{
    m_eAutomaticClog = clog;
}

void CZarvoWorklist::SetClogThreshold(double threshold)
{
    m_dClogThreshold = threshold;
}

int CZarvoWorklist::GetHighConcWarningLimit(short& limit) const
{
    limit = m_shHighConcWarningLimit;
    return 0;
}

int CZarvoWorklist::SetWorklistLoaded(bool loaded)
{
    m_bLoaded = loaded;
    return 0;
}

int CZarvoWorklist::StartLoadedWorklist(bool start)
{
    m_bStartLoaded = start;
    return 0;
}

void CZarvoWorklist::SetCapillaryWashTube(short tube)
{
    m_nCapillaryWashTube = tube;
}

int CZarvoWorklist::GetExpectedParticles(int& particles) const
{
    particles = m_nExpectedParticles;
    return 0;
}

int CZarvoWorklist::GetBeadlotNumber(QString& lot) const
{
    lot = m_strBeadlotNumber;
    return 0;
}

int CZarvoWorklist::GetExpirationDate(QString& date) const
{
    date = m_strExpirationDate;
    return 0;
}
