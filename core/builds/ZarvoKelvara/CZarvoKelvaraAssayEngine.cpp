/*
 * Keeps the plate's wells in step with the data sets of the active session and turns each well's
 * events into the MFI that the standard curve is fitted to. Reading a data set replaces the
 * engine's current state, so the loops over a session work in a fixed order: read, point the plots
 * at the curve parameter, compute, store. The data set acquired last has the number sample counter
 * minus one. Setup text, from a settings file or from a session, is parsed into copies of map and
 * settings that replace the members only once parsing has succeeded.
 */
#include "CZarvoKelvaraAssayEngine.h"

#include "CZarvoKelvaraProtocols.h"

#include "generations/2011/CZarvo2011PlateProtocols.h"

#include "base/CZarvoUtility.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFile.h"
#include "files/CZarvoFileException.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/ZarvoPlotLayout.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/older/ZarvoOlderPlateProtocols.h"
#include "runner/ZarvoProtocolNames.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace Tables = Zarvo2011EngineTables;

namespace
{
constexpr char kFileHeader[] = "ZARVO Kelvara;ver=1.0;";
constexpr qint64 kFileHeaderSize = sizeof(kFileHeader) - 1; // 22
constexpr char kStart[] = "START;Length=";
constexpr qint64 kStartFieldSize = 23;                      // the start marker and the ten-character length
// The 1 is the semicolon behind the length and the 3 is "END". A payload of 120 bytes therefore
// makes a file of 169.
constexpr qint64 kFixedFileSize = kFileHeaderSize + kStartFieldSize + 1 + 3; // without the payload: 49
constexpr qint64 kSectionProbe = 258;

// A repository of another kind, or a parameter whose type cannot be read, counts as linear: the
// MFI then uses the parameter itself and looks for no linear partner.
bool ParameterIsLinear(CZarvoEventRepository* repository, int parameter)
{
    auto* r = CZarvoEventRepository2011::Of(repository);
    int linear = 1, kind = 0;
    return !r || r->GetParamType(parameter, linear, kind) != 0 || linear == 1;
}
} // namespace

CZarvoKelvaraAssayEngine::CZarvoKelvaraAssayEngine()
    : CZarvo2011AssayEngine({Tables::Spelling::YLW, false, kStoredBaselines, "ZRV$Channel%1Baseline"})
{
}

int CZarvoKelvaraAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Kelvara");
    return 0;
}

int CZarvoKelvaraAssayEngine::GetDisplayName(QString& name)
{
    name = QStringLiteral("Zarvo Kelvara") + QChar(0x2122);
    return 0;
}

int CZarvoKelvaraAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("KLV");
    return 0;
}

int CZarvoKelvaraAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    // A failed base start returns before the well map and the unit are touched.
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    FinishInitialize(driver);
    ResetWellMap();
    m_settings.unit = QStringLiteral("pg/µL");
    return 0;
}

// ---- layout and events ------------------------------------------------------------------------------

int CZarvoKelvaraAssayEngine::PrepareEventDetection()
{
    // A configuration outside the known range skips the base layout and the choice of a curve
    // parameter; an existing repository is then enough for success.
    const int configuration = GetInstrumentType();
    if (configuration < 1 || configuration > LastConfiguration())
        return GetActiveEventRepository() ? 0 : 1;
    if (const int result = CZarvo2011AssayEngine::PrepareEventDetection())
        return result;
    // The first fluorescence logarithmic height.
    CZarvoEventRepository* repository = GetActiveEventRepository();
    // Scatter heights are passed over by their prefix. If "FSC-HLog" and "SSC-HLog" come first and
    // a third "-HLog" name follows, the parameter becomes 2. Without a match the earlier setting
    // stays.
    for (int i = 0; i < repository->GetNumParameters(); ++i)
    {
        QString longName, name;
        if (repository->GetParameterName(i, longName, name) == 0 && name.endsWith(QLatin1String("-HLog")) &&
            !name.startsWith(QLatin1String("FSC")) && !name.startsWith(QLatin1String("SSC")))
        {
            m_settings.parameter = i;
            break;
        }
    }
    return 0;
}

int CZarvoKelvaraAssayEngine::SetCapillaryRunSpeed(int speed)
{
    // Zero and negative speeds become 5. The protocol is refreshed afterwards because it has to
    // pick up the speed just stored.
    CZarvoAssayEngine::SetCapillaryRunSpeed(speed > 0 ? speed : 5);
    RefreshAdjustSettingsProtocol();
    return 0;
}

void CZarvoKelvaraAssayEngine::SetESFStepTime(long value)
{
    m_lnESFStepTime = value;
    RefreshAdjustSettingsProtocol();
}

// ---- data sets ------------------------------------------------------------------------------------------

int CZarvoKelvaraAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool sameConfiguration,
                                                             bool sameInstrument)
{
    if (!IsAssayCompatible(file, QStringLiteral("ZRV$ASSAYTYPE"), kAssayType, false))
        return 0;
    // A file from another instrument type passes only if the caller insists on neither the same
    // configuration nor the same instrument.
    if (DetermineFCSInstrumentType(file) != GetConnectedInstrumentType())
        return !sameConfiguration && !sameInstrument ? 1 : 0;
    if (!sameInstrument)
        return 1;
    CZarvoInstrumentDriver* driver = GetInstrumentDriver();
    QString serial;
    if (!driver || driver->GetSerialNumber(serial) != 0)
        return 0;
    // With no usable serial number on the connected instrument there is nothing to compare, so the
    // file is accepted. A serial number that could not be read at all was refused just above.
    if (serial.isEmpty() || serial == QLatin1String("N/A"))
        return 1;
    // A file just opened has no data set read yet: its first one tells.
    QString recorded;
    // The order of the conditions matters: the first data set is parsed only after the keyword was
    // not found, and then the keyword is asked for once more. A file still without it is refused.
    if (file->GetKeywordValue(QStringLiteral("$CYTSN"), recorded) != 0 &&
        (file->ParseDataset(0) != 0 || file->GetKeywordValue(QStringLiteral("$CYTSN"), recorded) != 0))
        return 0;
    return recorded == serial ? 1 : 0;
}

int CZarvoKelvaraAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), kAssayType);
    m_Sample.WriteErrorCount(*this, file);
    WriteCompensationMatrixFCS(file);
    m_Sample.WriteBaselines(*this, file);
    return 0;
}

int CZarvoKelvaraAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    // Reading a data set sets the counter as the data set has it: a relabel stays.
    m_nRelabelledWell = -1;
    if (const int result = CZarvoAssayEngine::BeginReadFCS(file))
        return result;
    // Data sets written before the channel map was stored: the map their configuration implies (the
    // six-channel numbering for every configuration past 4).
    const int configuration = GetInstrumentType();
    // A failed repair ends the read here, before the compensation matrix, the driver and the
    // sample values are taken from the data set.
    if (CZarvoEventRepository* repository = GetActiveEventRepository())
        if (const int result = Tables::RepairMissingChannelMap(
                *repository, *file, Tables::ImpliedChannelMap(configuration <= 4 ? configuration : 0)))
            return result;
    ReadCompensationMatrixFCS(file);
    UpdateInstrumentDriver(GetInstrumentDriver(), configuration, false);
    m_Sample.Read(*this, file);
    LayoutChanged();
    return 0;
}

// ---- the plate map ----------------------------------------------------------------------------------------

// The ID names the well of the data set acquired last. A host that gives the next sample's ID before its
// counter would so rename the previous well: when the counter then moves on, that well gets its label back.
int CZarvoKelvaraAssayEngine::SetSampleID(const QString& id)
{
    CZarvoAssayEngine::SetSampleID(id);
    if (!GetActiveFCSSession())
        return 0;
    const int well = m_map.WellOfDataset(GetSampleCounter() - 1);
    if (KVWellInfo* record = m_map.Well(well))
    {
        // The old label is saved only at the first relabelling of a well. A second ID given before
        // the counter moves would otherwise save the first new ID as if it were the original.
        if (m_nRelabelledWell != well)
        {
            m_nRelabelledWell = well;
            m_strLabelBefore = record->label;
        }
        record->label = id;
    }
    return 0;
}

// Undoes a premature relabelling. With the counter at 6, an ID "B" renames the well of data set 5
// from "A" to "B"; moving the counter to 7 finds that well still holding data set 5 and gives it
// "A" again. Setting the counter to 6 once more keeps "B" and forgets "A".
int CZarvoKelvaraAssayEngine::SetSampleCounter(int counter)
{
    if (counter != GetSampleCounter() && m_nRelabelledWell >= 0)
        if (KVWellInfo* record = m_map.Well(m_nRelabelledWell); record && record->dataset == GetSampleCounter() - 1)
            record->label = m_strLabelBefore;
    m_nRelabelledWell = -1;
    // The base setter comes last because the test above needs the counter's old value.
    return CZarvoAssayEngine::SetSampleCounter(counter);
}

void CZarvoKelvaraAssayEngine::SessionClosed()
{
    // The wells lose their acquired data only when no session is active any more.
    if (!GetActiveFCSSession())
        m_map.ClearAcquired();
}

void CZarvoKelvaraAssayEngine::SetWellInfo(int well, int pointType, float quantity, float dilution, int replicate)
{
    m_map.SetWellInfo(well, pointType, quantity, dilution, replicate);
}

void CZarvoKelvaraAssayEngine::GetKVWellInfo(int well, int* pointType, float* mfi, float* quantity, float* dilution,
                                             int* groupIndex, QString& label) const
{
    const KVWellInfo* record = m_map.Well(well);
    if (!record)
        return;
    label = record->label;
    if (pointType)
        *pointType = record->pointType;
    if (mfi)
        *mfi = record->mfi;
    if (quantity)
        *quantity = record->quantity;
    if (dilution)
        *dilution = record->dilution;
    // The group index has its own condition: a well that is on the map but yields a negative index
    // leaves the caller's value as it was.
    const int index = m_map.GroupIndex(well);
    if (groupIndex && index >= 0)
        *groupIndex = index;
}

int CZarvoKelvaraAssayEngine::GetDatasetForWell(int well) const
{
    const KVWellInfo* record = m_map.Well(well);
    // A result of -1 can mean no active session, a well the map does not have, or a well without a
    // data set.
    return GetActiveFCSSession() && record ? record->dataset : -1;
}

int CZarvoKelvaraAssayEngine::GetWellForCurrentDataset() const
{
    return GetActiveFCSSession() ? m_map.WellOfDataset(m_nSampleCounter - 1) : -1;
}

// Gives the linear mean of the curve parameter for the data set now loaded. Every failure returns
// 0, so a stored MFI of 0 does not tell an empty result from one that could not be computed.
float CZarvoKelvaraAssayEngine::ComputeCurrentMFI()
{
    const int parameter = m_settings.parameter;
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (parameter < 0 || !repository || parameter >= repository->GetNumParameters())
        return 0.0f;
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    const int gate = gating ? gating->GetPlotGateNumber(1) : -1;
    CZarvoGate* object = nullptr;
    if (gate >= 0)
    {
        // The regions are evaluated before the gate, which is built on their result. Without a
        // gate on plot 1 both steps are skipped and the mean is asked for with a null gate.
        gating->EvaluateAllEvents();
        if (gating->GetGateAt(gate, object) != 0 || !object)
            return 0.0f;
        gating->EvaluateGate(object);
    }
    int p = parameter;
    // Averaging logarithms would give another figure: events of 10 and 1000 have a linear mean of
    // 505, while their logarithms 1 and 3 average 2, which stands for 100. A missing partner shows
    // as a negative index and is caught below.
    if (!ParameterIsLinear(repository, parameter))
        if (auto* r2011 = CZarvoEventRepository2011::Of(repository))
            p = r2011->GetCorrespondingLinParam(parameter);
    QString longName, shortName;
    if (p < 0 || p >= repository->GetNumParameters() || repository->GetParameterName(p, longName, shortName) != 0)
        return 0.0f;
    // The engine's mean walks the gate words over batches of event rows: a well holds up to a million events.
    const float mean = CalculateMean(shortName, object);
    // The value -1 marks a mean that could not be had; it is turned into 0 so that it never enters
    // the map as a measurement.
    return mean == -1.0f ? 0.0f : mean;
}

// Carries the gate region of plot 0 over to the new scale of the y axis. It acts only if the plot
// has exactly one marker and that is a rectangle; with other layouts the markers stay where they
// are.
void CZarvoKelvaraAssayEngine::ConvertGateRegionScale(bool toLinear)
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating || gating->GetNumMarkersInPlot(0) != 1 || gating->GetMarkerType(0, 0) != ZarvoRectMarkerType)
        return;
    QString name;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (gating->GetMarkerName(0, 0, name) != 0 || gating->GetRectMarkerPos(0, name, x1, y1, x2, y2) != 0)
        return;
    // An edge at 3 becomes 1000 on the linear scale, and 1000 becomes 3 again. Zero and negative
    // edges have no logarithm and go to 0, so a linear edge at 0 comes back from a round trip as
    // 1.
    const auto convert = [toLinear](float y) {
        if (toLinear)
            return std::pow(10.0f, y);
        return y > 0.0f ? std::log10(y) : 0.0f;
    };
    quint16 mask = 0;
    // Only the y edges are converted, because the x parameter of the plot does not change.
    gating->SetRectMarkerPos(0, name, x1, convert(y1), x2, convert(y2), mask);
}

// Callers that save data sets use the result to decide whether the loaded one has to be written
// back. A plot that could not be read or set does not count as changed.
bool CZarvoKelvaraAssayEngine::AdjustPlots()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    const int parameter = m_settings.parameter;
    if (!gating || parameter < 0)
        return false;
    bool changed = false;
    quint16 mask = 0;
    int histogram = -1;
    if (gating->GetHistogramParam(1, histogram) == 0 && histogram != parameter &&
        gating->SetHistogramParam(1, parameter, mask) == 0)
        changed = true;
    int x = 0, y = 0;
    if (gating->GetDotPlotParams(0, x, y) == 0 && y != parameter && gating->SetDotPlotParams(0, x, parameter, mask) == 0)
    {
        changed = true;
        CZarvoEventRepository* repository = GetActiveEventRepository();
        const bool newLinear = ParameterIsLinear(repository, parameter);
        // Here y still holds the former parameter. The region is converted only if the two scales
        // differ; going from one logarithmic parameter to another leaves it alone.
        if (ParameterIsLinear(repository, y) != newLinear)
            ConvertGateRegionScale(newLinear);
    }
    return changed;
}

void CZarvoKelvaraAssayEngine::UpdateCurrentWellInfo()
{
    QString text;
    GetCurrentWellNo(text);
    KVWellInfo* record = m_map.Well(CZarvoKelvaraPlateMap::WellNumber(text));
    if (!record)
        return;
    // The sample counter is already one past the data set just taken: counter 6 records data set
    // 5.
    record->dataset = GetSampleCounter() - 1;
    record->mfi = ComputeCurrentMFI();
    GetSampleID(record->label);
    // The label now comes from the sample itself, so the one kept for a restore must not overwrite
    // it when the counter moves on.
    m_nRelabelledWell = -1;
}

void CZarvoKelvaraAssayEngine::UpdateLastDatasetInfo(bool adjustPlots)
{
    CZarvoFCSSession* session = GetActiveFCSSession();
    CZarvoPersistenceEngine* files = GetPersistenceEngine();
    if (!session || !files)
        return;
    // Rebuilds the wells from the whole session in ascending order, so if two data sets name the
    // same well, the later one wins. Unreadable data sets are skipped. No data set is loaded back
    // at the end: the engine stays on the last one read.
    for (int i = 0; i < session->GetNumDatasets(); ++i)
    {
        if (files->ReadFCSDataset(session, i, true) != 0)
            continue;
        // The plots are adjusted before the MFI is computed, since a converted region can change
        // which events the gate lets through.
        const bool changed = adjustPlots && AdjustPlots();
        QString text;
        GetCurrentWellNo(text);
        if (KVWellInfo* record = m_map.Well(CZarvoKelvaraPlateMap::WellNumber(text)))
        {
            record->dataset = i;
            GetSampleID(record->label);
            record->mfi = ComputeCurrentMFI();
        }
        // Changed plots are written back now, as the next read replaces them.
        if (changed)
            files->UpdateFCSDataset(session, i);
    }
}

int CZarvoKelvaraAssayEngine::UpdateMFI()
{
    CZarvoFCSSession* session = GetActiveFCSSession();
    CZarvoPersistenceEngine* files = GetPersistenceEngine();
    if (!session || !files)
        return 1;
    // Each read takes the sample counter from its data set: the newest sample is the one before them.
    const int newest = GetSampleCounter() - 1;
    for (int well = 0; well < CZarvoKelvaraPlateMap::kWells; ++well)
    {
        KVWellInfo* record = m_map.Well(well);
        // A data set of -1 marks a well not acquired. After a failed read the well keeps its
        // former MFI and label.
        if (record->dataset == -1 || files->ReadFCSDataset(session, record->dataset, true) != 0)
            continue;
        // The adjusted plots serve only the computation that follows; this loop writes no data set
        // back.
        AdjustPlots();
        record->mfi = ComputeCurrentMFI();
        GetSampleID(record->label);
    }
    return files->ReadFCSDataset(session, newest, true);
}

// ---- the standard curve -------------------------------------------------------------------------------------

void CZarvoKelvaraAssayEngine::SetStdCurveParameter(int parameter, bool allDatasets)
{
    // The parameter is stored first because AdjustPlots and ComputeCurrentMFI read it from the
    // settings. It stays set even if there is no session to apply it to.
    m_settings.parameter = parameter;
    CZarvoFCSSession* session = GetActiveFCSSession();
    // In this branch only the current data set is adjusted and only its well gets a new MFI; the
    // other wells keep the values computed for the earlier parameter.
    if (!allDatasets)
    {
        AdjustPlots();
        if (session)
            UpdateCurrentWellInfo();
        return;
    }
    CZarvoPersistenceEngine* files = GetPersistenceEngine();
    if (!session || !files)
        return;
    const int current = GetCurrentDatasetNum();
    // Pending edits live only in the loaded state, which the first read of the loop replaces, so
    // they are written out beforehand.
    if (GetDataModifiedFlag())
        files->UpdateFCSDataset(session, current);
    for (int i = 0; i < session->GetNumDatasets(); ++i)
    {
        files->ReadFCSDataset(session, i, true);
        const bool changed = AdjustPlots();
        // The search goes from data set to well by the recorded number, so a data set that no well
        // refers to still has its plots adjusted but yields no MFI.
        for (int well = 0; well < CZarvoKelvaraPlateMap::kWells; ++well)
            if (KVWellInfo* record = m_map.Well(well); record->dataset == i)
                record->mfi = ComputeCurrentMFI();
        if (changed)
            files->UpdateFCSDataset(session, i);
    }
    // The caller gets back the data set it was on. Its edits were saved before the loop and any
    // plot change inside it, so the modified flag can be cleared.
    files->ReadFCSDataset(session, current, true);
    SetDataModifiedFlag(false);
}

bool CZarvoKelvaraAssayEngine::AcceptSetupText(const QString& text, const char* forbidden, const char* what)
{
    // The first forbidden character found ends the test and is the one named in the log.
    for (const char* c = forbidden; *c; ++c)
        if (text.contains(QLatin1Char(*c)))
        {
            AddLogEntry(ZarvoLogWarning, QStringLiteral("The %1 \"%2\" cannot hold \"%3\": kept as it was.")
                                             .arg(QLatin1String(what), text, QString(QLatin1Char(*c))));
            return false;
        }
    return true;
}

bool CZarvoKelvaraAssayEngine::SetStdCurveUnit(const QString& unit)
{
    if (!AcceptSetupText(unit, ",;$", "unit"))
        return false;
    m_settings.unit = unit;
    return true;
}

bool CZarvoKelvaraAssayEngine::SetStdQtys(const QString& text)
{
    // Unlike a unit, a list may contain commas; only the semicolon and the dollar sign are
    // refused.
    if (!AcceptSetupText(text, ";$", "list of standard quantities"))
        return false;
    m_settings.quantities = text;
    return true;
}

bool CZarvoKelvaraAssayEngine::SetDilutionFactors(const QString& text)
{
    if (!AcceptSetupText(text, ";$", "list of dilution factors"))
        return false;
    m_settings.dilutions = text;
    return true;
}

void CZarvoKelvaraAssayEngine::LinearRegression()
{
    if (m_settings.parameter == -1)
        return;
    // The current well is brought up to date first, so that the fit uses its present gate and
    // label rather than those of the last update.
    UpdateCurrentWellInfo();
    m_map.LinearRegression(m_curve);
}

void CZarvoKelvaraAssayEngine::GetStdCurveProperties(float* slope, float* intercept, float* residualSumOfSquares,
                                                     float* rSquared) const
{
    if (slope)
        *slope = m_curve.slope;
    if (intercept)
        *intercept = m_curve.intercept;
    if (residualSumOfSquares)
        *residualSumOfSquares = m_curve.residualSumOfSquares;
    if (rSquared)
        *rSquared = m_curve.rSquared;
}

// ---- the analysis setup, the settings file and the session section ----------------------------------------------

int CZarvoKelvaraAssayEngine::GetAssaySpecificSectionText(QString& text)
{
    text = m_map.SetupText(m_settings);
    return 0;
}

bool CZarvoKelvaraAssayEngine::ParseAnalysisSetup(const QString& text, bool takeParameter)
{
    return m_map.ParseSetup(text, takeParameter, m_settings);
}

int CZarvoKelvaraAssayEngine::WriteStdCurveSettings(const QString& path, QString& message)
{
    CZarvoFile file;
    if (file.Open(path, ZarvoCreate) != 0)
    {
        message = kCannotCreate;
        return 1;
    }
    try
    {
        // The text is converted to bytes before it is measured: the length field counts bytes, and
        // the reader checks it against the file size.
        const QByteArray payload = CZarvoUtility::ToEightBit(m_map.SetupText(m_settings));
        const QByteArray bytes = QByteArray("ZARVO Kelvara;") + "ver=1.0;" +
                                 QString::asprintf("START;Length=% 010d;", int(payload.size())).toLatin1() + payload +
                                 "END";
        file.WriteBlock(bytes.constData(), quint32(bytes.size()));
        file.close();
    }
    catch (const CZarvoFileException& error)
    {
        file.close();
        message = error.GetErrorText();
        return 1;
    }
    message = QStringLiteral("No Error");
    return 0;
}

int CZarvoKelvaraAssayEngine::ReadStdCurveSettings(const QString& path, QString& message)
{
    CZarvoFile file;
    if (file.Open(path, ZarvoRead) != 0)
    {
        message = kCannotOpen;
        return 1;
    }
    try
    {
        const qint64 size = file.GetLength();
        QByteArray head(kFileHeaderSize + kStartFieldSize, Qt::Uninitialized);
        // The integer thrown here and below stands for a malformed file and ends in the fixed
        // "corrupt" message, while file errors bring their own text.
        if (size < head.size())
            throw 1;
        file.ReadBlock(head.data(), quint32(head.size()));
        const qsizetype start = head.indexOf(kStart, kFileHeaderSize);
        // The head is 45 bytes and the search begins at 22, so the marker with its 13 characters
        // and the ten of the length fits only if it starts exactly at 22.
        if (!head.startsWith(kFileHeader) || start < 0 || start + qsizetype(sizeof(kStart) - 1) + 10 > head.size())
            throw 1;
        bool ok = false;
        const qint64 length = head.mid(start + qsizetype(sizeof(kStart) - 1), 10).trimmed().toLongLong(&ok);
        // The length must fit into the file; a larger one is a damaged file, not a reason to read on.
        if (!ok || length < 0 || length > size - kFixedFileSize)
            throw 1;
        // Parsing works on a fresh map and a copy of the settings. A failure at any later step
        // leaves the members as they were.
        CZarvoKelvaraPlateMap map;
        CZarvoKelvaraPlateMap::Settings settings = m_settings;
        // A length of 0 is valid: it skips the payload and the end marker, and the engine gets a
        // fresh map with its present settings.
        if (length != 0)
        {
            // One byte more than the length is read, because the semicolon that closes the length
            // field comes first; it is removed below.
            QByteArray payload(length + 1, Qt::Uninitialized);
            file.ReadBlock(payload.data(), quint32(payload.size()));
            payload.remove(0, 1);
            if (const qsizetype nul = payload.indexOf('\0'); nul >= 0)
                payload.truncate(nul);
            char end[3];
            file.ReadBlock(end, 3);
            // The end marker confirms that the length led to the right place. The false asks the
            // parser not to take the curve parameter from a settings file.
            if (QByteArray(end, 3) != "END" || !map.ParseSetup(QString::fromLatin1(payload), false, settings))
                throw 1;
        }
        file.close();
        m_map = map;
        m_settings = settings;
        return 0;
    }
    catch (const CZarvoFileException& error)
    {
        file.close();
        message = error.GetErrorText();
    }
    catch (int)
    {
        file.close();
        message = kCorrupt;
    }
    return 1;
}

int CZarvoKelvaraAssayEngine::ExtractAssaySpecificSection(const QString& fileName)
{
    CZarvoFile file;
    // Each outcome returns 0. A file that does not open or has no usable section leaves the map
    // and settings unchanged.
    if (file.Open(fileName, ZarvoRead) != 0)
        return 0;
    try
    {
        const qint64 size = file.GetLength();
        // Only the first 258 bytes are searched, or the whole file if it is shorter, so both
        // keywords and their values must lie within them.
        QByteArray probe(static_cast<qsizetype>(std::min(size, kSectionProbe)), Qt::Uninitialized);
        file.ReadBlock(probe.data(), quint32(probe.size()));
        // The ten characters behind a keyword and its delimiter.
        const auto offset = [&probe](const char* keyword, qint64& value) {
            const qsizetype at = probe.indexOf(keyword);
            if (at < 0)
                return false;
            // The keyword's length and one delimiter are skipped. The 22 characters of the begin
            // keyword, found at 58, put its value at 81 to 90. A value cut off by the end of the
            // probe counts as missing.
            const qsizetype from = at + qsizetype(qstrlen(keyword)) + 1;
            if (from + 10 > probe.size())
                return false;
            bool ok = false;
            value = probe.mid(from, 10).trimmed().toLongLong(&ok);
            return ok;
        };
        qint64 begin = 0, end = 0;
        // The end offset is exclusive: 300 and 420 describe 120 bytes. Checking the order and the
        // file size first keeps the buffer below from a negative or excessive length.
        if (offset("ZRV$ANALYSISSETUPBEGIN", begin) && offset("ZRV$ANALYSISSETUPEND", end) && begin >= 0 &&
            begin <= end && end <= size)
        {
            CZarvoKelvaraPlateMap map;
            CZarvoKelvaraPlateMap::Settings settings = m_settings;
            bool read = true;
            // Equal offsets mean an empty section. Nothing is parsed then, but the fresh map is
            // still taken over, which clears the wells.
            if (end > begin)
            {
                QByteArray text(end - begin, Qt::Uninitialized);
                file.Seek(begin, 0);
                file.ReadBlock(text.data(), quint32(text.size()));
                // Here the curve parameter is asked for too, unlike when a settings file is read.
                read = map.ParseSetup(QString::fromLatin1(text), true, settings);
            }
            if (read)
            {
                m_map = map;
                m_settings = settings;
            }
        }
    }
    catch (const CZarvoFileException&)
    {
    }
    // A read error ends up here as well, so the file is closed on either path, and the members
    // change only after a successful parse.
    file.close();
    return 0;
}

// ---- protocols ------------------------------------------------------------------------------------------------

void CZarvoKelvaraAssayEngine::RefreshAdjustSettingsProtocol()
{
    CZarvoProtocol* protocol = nullptr;
    // Speed and step time can be set before the protocols exist; if the protocol is not found or
    // is of another class, nothing happens.
    if (FindProtocol(ZarvoProtocolNames::kAdjustSettings, protocol) == 0)
        if (auto* adjust = dynamic_cast<CZarvo2011PlateAdjustSettingsProtocol*>(protocol))
            adjust->ApplyCapillarySpeed();
}

// The plate instrument's set only: this build has no small-tube protocols.
int CZarvoKelvaraAssayEngine::PrepareProtocols()
{
    ZarvoOlderPlateProtocols::Prepare(*this, m_vecProtocols, std::make_unique<CZarvoKelvaraAdjustSettingsProtocol>(),
                                      std::make_unique<CZarvoKelvaraSamplingProtocol>());
    return 0;
}
