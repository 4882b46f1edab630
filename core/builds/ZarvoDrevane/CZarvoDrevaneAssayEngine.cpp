/*
 * Sets the engine up for the connected instrument, decides which data sets it can use, carries its
 * mode through them and rewrites the legacy engine's data sets. The compatibility check answers 2
 * for a legacy data set, and ConvertOldFCS then reads each data set of the session into memory,
 * renumbers its parameters and stores it back. The mode is written by BeginWriteFCS and restored
 * on reading. EndReadFCS copies it, with the state of the gate, into the layout memory that
 * WriteCSV compares against to decide whether a new block of titles is due.
 */
#include "CZarvoDrevaneAssayEngine.h"

#include "CZarvoDrevaneProtocols.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "runner/ZarvoProtocolNames.h"

#include <algorithm>
#include <memory>

namespace Tables = Zarvo2011EngineTables;

CZarvoDrevaneAssayEngine::CZarvoDrevaneAssayEngine()
    : CZarvo2011AssayEngine({Tables::Spelling::Reagents, false, kStoredBaselines, "ZRV$Channel%1Baseline"})
{
}

int CZarvoDrevaneAssayEngine::GetName(QString& name)
{
    // This name differs from the one displayed, and neither is the assay type stamped into data
    // sets, which is kAssayType.
    name = QStringLiteral("MultiDrevane");
    return 0;
}

int CZarvoDrevaneAssayEngine::GetDisplayName(QString& name)
{
    name = QStringLiteral("Drevane");
    return 0;
}

int CZarvoDrevaneAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("DVN");
    return 0;
}

int CZarvoDrevaneAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    // Larger instruments are driven as six-channel ones, so that the base finds one of configurations 1-6.
    if (driver && driver->GetSupportedNumChannels() > 6)
        if (CZarvoRunDriver* run = driver->GetRunDriver())
            run->SetSupportedNumChannels(6);
    // The limit of six has to be set before this call, which looks for the configuration. A
    // failure is returned as it is and FinishInitialize is skipped. A null driver passes the test
    // above untouched and is left to the base to judge.
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    FinishInitialize(driver);
    return 0;
}

// ---- times and protocols ------------------------------------------------------------------------------

long CZarvoDrevaneAssayEngine::GetMaxTimeToAcquire(bool, bool)
{
    // The same limits for tubes and wells, extended or not.
    return CapillaryTimeLimit(false, false);
}

int CZarvoDrevaneAssayEngine::SetCapillaryRunSpeed(int speed)
{
    // The base gets the speed first because ApplyCapillarySpeed below takes no argument. The cast
    // restricts that call to the plate protocol; another kind of protocol under the same name is
    // left alone.
    CZarvoAssayEngine::SetCapillaryRunSpeed(speed);
    CZarvoProtocol* protocol = nullptr;
    if (FindProtocol(ZarvoProtocolNames::kAdjustSettings, protocol) == 0)
        if (auto* plate = dynamic_cast<CZarvoDrevaneAdjustSettingsProtocol*>(protocol))
            plate->ApplyCapillarySpeed();
    return 0;
}

// Builds one of two protocol sets, and without a run driver it is the plate set. The vector owns
// the protocols until they are adopted, so those already built are freed if a later one throws.
int CZarvoDrevaneAssayEngine::PrepareProtocols()
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    CZarvoRunDriver* run = GetRunDriver();
    if (run && run->IsConnectedToVimo2Instrument())
    {
        protocols.push_back(std::make_unique<CZarvoDrevaneVimo2AdjustSettingsProtocol>());
        protocols.push_back(std::make_unique<CZarvoDrevaneVimo2SamplingProtocol>());
        protocols.push_back(std::make_unique<CZarvoQuickCleanProtocol>());
        protocols.push_back(std::make_unique<CZarvoBackFlushProtocol>());
        AdoptProtocols(protocols);
    }
    else
    {
        protocols.push_back(std::make_unique<CZarvoSequencerProtocol>());
        protocols.push_back(std::make_unique<CZarvoDrevaneAdjustSettingsProtocol>());
        protocols.push_back(std::make_unique<CZarvoDrevaneSamplingProtocol>());
        protocols.push_back(std::make_unique<CZarvoQuickCleanProtocolTivan96>());
        protocols.push_back(std::make_unique<CZarvoBackFlushProtocolTivan96>());
        AdoptProtocols(protocols, 3);
    }
    return 0;
}

// ---- data sets ------------------------------------------------------------------------------------------

int CZarvoDrevaneAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool forAppend, bool forSettings)
{
    // The current assay type is tried first and gives 1, the legacy type gives 2, and any other
    // ends with 0. The later tests can only lower that verdict to 0; none turns a 2 into a 1.
    const QString keyword = QStringLiteral("ZRV$ASSAYTYPE");
    int verdict = 0;
    if (IsAssayCompatible(file, keyword, kAssayType, forAppend))
        verdict = 1;
    else if (IsAssayCompatible(file, keyword, kOldAssayType, forAppend))
    {
        // The legacy engine's files are converted before anything is appended to them.
        if (forAppend)
            return 0;
        verdict = 2;
    }
    else
        return 0;
    // A data set from another configuration can still be opened for reading, but nothing may be
    // appended to it and no settings taken from it.
    if (DetermineFCSInstrumentType(file) != GetConnectedInstrumentType())
        return forAppend || forSettings ? 0 : verdict;
    // Reading and appending need no more than the same configuration. Only taking over settings
    // goes on to compare serial numbers.
    if (!forSettings)
        return verdict;
    QString serial;
    if (!GetInstrumentDriver() || GetInstrumentDriver()->GetSerialNumber(serial) != 0)
        return 0;
    // Without a usable serial number there is nothing to compare, so the matching configuration
    // decides. A driver that is absent or fails to answer gives 0 above instead.
    if (serial.isEmpty() || serial == QLatin1String("N/A"))
        return verdict;
    // An old file from this instrument still needs its conversion: it is 2 as on every other path.
    return IsAssayCompatible(file, QStringLiteral("$CYTSN"), serial, false) ? verdict : 0;
}

int CZarvoDrevaneAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), kAssayType);
    m_Sample.WriteErrorCount(*this, file);
    WriteCompensationMatrixFCS(file);
    m_Sample.WriteBaselines(*this, file);
    // Stored as a decimal number, the form ReadMode parses back.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$DREVANEMODE"), QString::number(m_nMode));
    return 0;
}

void CZarvoDrevaneAssayEngine::ReadMode(CZarvoFCSFile* file)
{
    // Reset first, so that a data set without the keyword does not inherit the mode of the one
    // read before. Text that is no number also gives 0, since toInt returns 0 on failure.
    m_nMode = 0;
    QString text;
    if (file && file->GetKeywordValue(QStringLiteral("ZRV$DREVANEMODE"), text) == 0)
        m_nMode = text.trimmed().toInt();
}

int CZarvoDrevaneAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    if (const int result = CZarvoAssayEngine::BeginReadFCS(file))
        return result;
    // Data sets written before the channel map was stored: the map their configuration implies (the
    // six-channel numbering for every configuration past 4).
    const int configuration = GetInstrumentType();
    // Configuration 3 passes 3 here, while 5 and 6 pass 0. A repair that fails ends the read
    // before the matrix, the sample values and the mode are taken over.
    if (CZarvoEventRepository* repository = GetActiveEventRepository())
        if (const int result = Tables::RepairMissingChannelMap(
                *repository, *file, Tables::ImpliedChannelMap(configuration <= 4 ? configuration : 0)))
            return result;
    ReadCompensationMatrixFCS(file);
    UpdateInstrumentDriver(GetInstrumentDriver(), configuration, false);
    m_Sample.Read(*this, file);
    ReadMode(file);
    // Called last, once the channel map, configuration and mode are those of the data set.
    LayoutChanged();
    return 0;
}

int CZarvoDrevaneAssayEngine::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    // Taking region settings from a data set also takes its mode, which becomes 0 if none is
    // stored.
    ReadMode(file);
    return 0;
}

void CZarvoDrevaneAssayEngine::GateAndRegionKind(bool& gated, int& kind)
{
    // Both results are set before the early return, so a caller without a gating engine gets no
    // gate and kind 0.
    gated = false;
    kind = 0;
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return;
    CZarvoGate* gate = nullptr;
    if (gating->FindGate(QStringLiteral("Plot 1"), gate) == 0 && gate)
        gate->GetState(gated);
    kind = gating->GetMarkerType(0, 0);
    // An active gate without a region counts as not gated. So gated being true implies a gating
    // engine and a kind of at least 1, and WriteCSV relies on this when it uses the gating engine
    // without testing it.
    if (kind < 1)
    {
        kind = 0;
        gated = false;
    }
}

int CZarvoDrevaneAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    if (file && file->isOpen())
    {
        // Remembers the layout this data set implies, so a result row written next with the same
        // gating gets no second block of titles. An unopened file leaves the memory as it was.
        m_nLastCSVMode = m_nMode;
        GateAndRegionKind(m_bLastCSVGated, m_nLastCSVMarkerType);
    }
    return CZarvoAssayEngine::EndReadFCS(file);
}

// ---- conversion of the legacy engine's data sets -----------------------------------------------------------

namespace
{
constexpr int kOldParameters = 10;
// Old parameter number -> number in the configuration-1 layout with the area/width parameters.
constexpr int kRenumber[kOldParameters] = {0, 7, 4, 8, 5, 9, 6, 3, 1, 2};

struct NewName
{
    const char* shortName;
    const char* longName;
    // False only for the three HLog rows; time and the widths count as linear.
    bool linear;
    bool width;
};
// By new number.
constexpr NewName kNewNames[kOldParameters] = {
    {"FSC-HLin", "Forward Scatter (FSC-HLin)", true, false},
    {"YLW-HLog", "SR-Peptide Fluor (YLW-HLog)", false, false},
    {"RED-HLog", "7-AAD Fluor (RED-HLog)", false, false},
    {"FSC-HLog", "Forward Scatter (FSC-HLog)", false, false},
    {"YLW-HLin", "SR-Peptide Fluor (YLW-HLin)", true, false},
    {"RED-HLin", "7-AAD Fluor (RED-HLin)", true, false},
    {"TIME", "Time", true, false},
    {"FSC-W", "Forward Scatter (FSC-W)", true, true},
    {"YLW-W", "SR-Peptide Fluor (YLW-W)", true, true},
    {"RED-W", "7-AAD Fluor (RED-W)", true, true},
};
} // namespace

int CZarvoDrevaneAssayEngine::ConvertOldFCS(CZarvoFCSSession* session)
{
    if (!session || !GetPersistenceEngine())
        return 1;
    // An exception from any data set becomes the same result 1 as an ordinary failure. Data sets
    // before the failing one have already been rewritten in the session by then.
    try
    {
        for (int dataset = 0; dataset < session->GetNumDatasets(); ++dataset)
            if (ConvertOldDataset(session, dataset) != 0)
                return 1;
    }
    catch (...)
    {
        return 1;
    }
    return 0;
}

int CZarvoDrevaneAssayEngine::ConvertOldDataset(CZarvoFCSSession* session, int dataset)
{
    QString text;
    CZarvoFCSFile* file = nullptr;
    if (session->PrepareToRead(dataset, file) != 0 || !file ||
        session->GetKeywordValue(dataset, QStringLiteral("ZRV$ASSAYTYPE"), text) != 0)
        return 1;
    CZarvoPersistenceEngine* files = GetPersistenceEngine();
    // Set before the read, because a configuration recorded in the data set must be able to
    // replace it; set afterwards it would hide that one.
    m_shInstrumentType = 1;
    if (files->ReadFCSDataset(session, dataset, true) != 0)
        return 1;
    // Data sets of the legacy engine record no configuration and stay at 1; another keeps its numbers.
    const bool renumber = GetInstrumentType() == 1;
    auto* repository = CZarvoEventRepository2011::Of(GetActiveEventRepository());
    if (!repository)
        return 1;
    const int parameters = repository->GetNumParameters();
    // The map covers the legacy engine's ten parameters: another count would move values past an event.
    if (renumber && parameters != kOldParameters)
        return 1;
    // Maps an old number to its new one and returns it unchanged when the layout is kept or the
    // number lies outside 0 to 9.
    const auto renumbered = [&](int parameter) {
        return renumber && parameter >= 0 && parameter < kOldParameters ? kRenumber[parameter] : parameter;
    };

    if (session->PrepareToRead(dataset, file) == 0 && file)
        Tables::ReadSolvanePlus10InstrumentSettings(GetInstrumentDriver(), file);
    if (renumber)
    {
        for (int number = 0; number < kOldParameters; ++number)
        {
            const NewName& name = kNewNames[number];
            repository->SetParameterName(number, QLatin1String(name.longName), QLatin1String(name.shortName),
                                         name.linear, name.width, false);
        }
        // The values go through a buffer because moving them in place would overwrite some still
        // needed: old 1 goes to 7 while old 7 has yet to go to 3. kRenumber holds each number from
        // 0 to 9 once, so every slot of the buffer is filled.
        float moved[kOldParameters];
        for (int event = 0; event < repository->GetNumEvents(); ++event)
        {
            float* row = nullptr;
            if (repository->GetEvent(event, row) != 0 || !row)
                continue;
            for (int p = 0; p < kOldParameters; ++p)
                moved[kRenumber[p]] = row[p];
            std::copy(std::begin(moved), std::end(moved), row);
        }
    }
    if (CZarvoRegionGatingEngine* gating = GetRegionGatingEngine())
    {
        quint16 mask = 0;
        // The legacy engine's two plots: FSC against YLW and YLW against RED, logarithmic (old numbers).
        gating->SetDotPlotParams(0, 7, 8, mask);
        gating->SetDotPlotParams(1, 8, 9, mask);
        // Both plots set above still hold old numbers and are translated here with the rest: 7 and
        // 8 become 3 and 1, 8 and 9 become 1 and 2. Each plot must pass through once only, as a
        // second pass would turn 3 into 8.
        for (int plot = 0; plot < CZarvoRegionGatingEngine::kPlotCount; ++plot)
        {
            int x = 0, y = 0, histogram = 0;
            if (gating->GetDotPlotParams(plot, x, y) == 0)
                gating->SetDotPlotParams(plot, renumbered(x), renumbered(y), mask);
            if (gating->GetHistogramParam(plot, histogram) == 0 && renumbered(histogram) != histogram)
                gating->SetHistogramParam(plot, renumbered(histogram), mask);
        }
    }
    LayoutChanged();
    if (files->UpdateFCSDataset(session, dataset) != 0)
        return 1;
    // The flag is cleared only after the data set has been stored, so a failed update does not
    // reach this line.
    SetDataModifiedFlag(false);
    return 0;
}
