/*
 * Sets up an assay engine for two kinds of instrument and handles its data sets, including the
 * conversion of two older assay types. PrepareProtocols picks the protocol set by the connected
 * instrument, and later changes of run speed or step time are passed on to the plate's
 * adjust-settings protocol. For files, the assay type keyword decides the path:
 * DetermineFCSAssayCompatibility grades a file, BeginReadFCS and BeginWriteFCS carry the engine's
 * own keywords, and ConvertOldFCS rewrites older sets. A four-parameter set also has its
 * parameters renumbered in the names, the events and the plots, which must all follow the same
 * table.
 */
#include "CZarvoSallowmarAssayEngine.h"

#include "CZarvoMaybeCleanProtocol.h"
#include "CZarvoSallowmarPlateProtocols.h"
#include "CZarvoSolvaneProTubeProtocols.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "protocols/CZarvoBackFlushProtocol.h"
#include "protocols/CZarvoBackFlushProtocolTivan96.h"
#include "protocols/CZarvoQuickCleanProtocol.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "protocols/CZarvoSequencerProtocol.h"
#include "runner/ZarvoProtocolNames.h"
#include "generations/2011/CZarvoEventRepository2011.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Tables = Zarvo2011EngineTables;

namespace
{
// Shared by all engine objects in the process, and null until a call-back is registered;
// registering another replaces it, and registering null switches it off.
CZarvoSallowmarAssayEngine::GainAndVoltageCallback g_gainAndVoltageCallback = nullptr;
} // namespace

CZarvoSallowmarAssayEngine::CZarvoSallowmarAssayEngine()
    : CZarvo2011AssayEngine({Tables::Spelling::YEL, true, kStoredBaselines, "ZRV$CHANNEL%1BASELINE"})
{
}

int CZarvoSallowmarAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("SolvanePro");
    return 0;
}

int CZarvoSallowmarAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("PRO");
    return 0;
}

int CZarvoSallowmarAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    // Names CZarvoAssayEngine directly, so an Initialize in the class between would not run;
    // FinishInitialize follows only when this succeeds.
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    FinishInitialize(driver);
    return 0;
}

// ---- application record, times, counts ----------------------------------------------------------------

int CZarvoSallowmarAssayEngine::GetApplicationParams()
{
    CZarvo2011AssayEngine::GetApplicationParams();
    if (GetConnectedInstrumentType() == 7)
    {
        // Slots 6 to 11 come from block offsets 12, 14 and so on to 22, and slots 15 to 18 from
        // 54, 56, 58 and 60. It has to follow the base call, which fills the record first; other
        // instrument types keep the base's values.
        for (int i = 0; i < 6; ++i)
            m_AppParams[6 + i] = BlockWord(12 + 2 * i);
        // The base's record keeps the master and threshold at 13 and 14: these follow them.
        for (int i = 0; i < 4; ++i)
            m_AppParams[15 + i] = BlockWord(54 + 2 * i);
    }
    return 0;
}

long CZarvoSallowmarAssayEngine::GetMaxTimeToAcquire(bool extended, bool well)
{
    return CapillaryTimeLimit(extended, well);
}

int CZarvoSallowmarAssayEngine::SetCapillaryRunSpeed(int speed)
{
    // The base call goes first so that the refresh works from the new speed.
    CZarvoAssayEngine::SetCapillaryRunSpeed(speed);
    RefreshAdjustSettingsProtocol();
    return 0;
}

void CZarvoSallowmarAssayEngine::SetESFStepTime(long value)
{
    m_lnESFStepTime = value;
    RefreshAdjustSettingsProtocol();
}

void CZarvoSallowmarAssayEngine::RefreshAdjustSettingsProtocol()
{
    CZarvoProtocol* protocol = nullptr;
    // Does nothing when the protocol is not found, and the cast leaves an adjust-settings protocol
    // of another class alone. Both setters can therefore call this whichever protocol set is in
    // use.
    if (FindProtocol(ZarvoProtocolNames::kAdjustSettings, protocol) == 0)
        if (auto* plate = dynamic_cast<CZarvoSallowmarAdjustSettingsProtocol*>(protocol))
            plate->ApplyCapillarySpeed();
}

int CZarvoSallowmarAssayEngine::PrepareProtocols()
{
    std::vector<std::unique_ptr<CZarvoProtocol>> protocols;
    CZarvoRunDriver* run = GetRunDriver();
    // Without a run driver the plate set below is chosen, not the tube set.
    if (run && run->IsConnectedToVimo2Instrument())
    {
        protocols.push_back(std::make_unique<CZarvoSolvaneProAdjustSettingsProtocolBlue>());
        protocols.push_back(std::make_unique<CZarvoSolvaneProSamplingProtocolBlue>());
        protocols.push_back(std::make_unique<CZarvoQuickCleanProtocol>());
        protocols.push_back(std::make_unique<CZarvoBackFlushProtocol>());
        AdoptProtocols(protocols);
    }
    else
    {
        protocols.push_back(std::make_unique<CZarvoSequencerProtocol>());
        protocols.push_back(std::make_unique<CZarvoSallowmarAdjustSettingsProtocol>());
        protocols.push_back(std::make_unique<CZarvoSallowmarSamplingProtocol>());
        // The clean-and-rinse chain looks up the quick clean and the backflush by name when it
        // runs and casts them to these Tivan96 classes. Another class under the same name would be
        // started without its tube and flags being set.
        protocols.push_back(std::make_unique<CZarvoQuickCleanProtocolTivan96>());
        protocols.push_back(std::make_unique<CZarvoBackFlushProtocolTivan96>());
        protocols.push_back(std::make_unique<CZarvoMaybeCleanProtocol>());
        AdoptProtocols(protocols, 3);
    }
    return 0;
}

void CZarvoSallowmarAssayEngine::RegisterUpdateGainAndVoltageCallback(GainAndVoltageCallback callback)
{
    g_gainAndVoltageCallback = callback;
}

void CZarvoSallowmarAssayEngine::ControlPageApplied()
{
    if (g_gainAndVoltageCallback)
        g_gainAndVoltageCallback();
}

CZarvoSallowmarAssayEngine::GainAndVoltageCallback CZarvoSallowmarAssayEngine::GetUpdateGainAndVoltageCallback()
{
    return g_gainAndVoltageCallback;
}

// ---- data sets ------------------------------------------------------------------------------------------

int CZarvoSallowmarAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool forAppend, bool forSettings)
{
    const QString keyword = QStringLiteral("ZRV$ASSAYTYPE");
    int verdict = 0;
    // The order of the tests matters, as the first match decides. This engine's own type can serve
    // every purpose, the related types of the second test only plain reading, and the older assays
    // reading or settings but never appending. An older file opened for reading gives 2, and the
    // same file offered for appending gives 0.
    if (IsAssayCompatible(file, keyword, kAssayType, forAppend))
        verdict = 1;
    else if (!forAppend && !forSettings &&
             IsAssayCompatible(file, keyword, QStringLiteral("SOLVANEPRO, SALLOWMAR, SOLVANEPRO80"), false))
        return 1;
    else if (!forAppend && IsAssayCompatible(file, keyword, QStringLiteral("SOLVANEPLUS20, 4PARAMSOLVANEPLUS"), false))
        verdict = 2;
    else
        return 0;
    if (!forAppend && !forSettings)
        return verdict;
    // Appending and taking settings also need the file's instrument type to equal the connected
    // one; plain reading has already returned above.
    return DetermineFCSInstrumentType(file) == GetConnectedInstrumentType() ? verdict : 0;
}

int CZarvoSallowmarAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    // This keyword is what DetermineFCSAssayCompatibility later compares, so changing its text
    // would change how stored files are graded.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), kAssayType);
    m_Sample.WriteErrorCount(*this, file);
    WriteCompensationMatrixFCS(file);
    m_Sample.WriteBaselines(*this, file);
    return 0;
}

int CZarvoSallowmarAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    if (const int result = CZarvoAssayEngine::BeginReadFCS(file))
        return result;
    // The channel map is repaired before the matrix and the sample values are read, and a failed
    // repair ends the read there. Without an active repository the repair is skipped.
    if (CZarvoEventRepository* repository = GetActiveEventRepository())
        if (const int result = Tables::RepairMissingChannelMap(*repository, *file, Tables::ImpliedChannelMap(GetInstrumentType())))
            return result;
    ReadCompensationMatrixFCS(file);
    UpdateInstrumentDriver(GetInstrumentDriver(), GetInstrumentType(), false);
    m_Sample.Read(*this, file);
    LayoutChanged();
    return 0;
}

// ---- conversion of the older expression assays ------------------------------------------------------------

namespace
{
constexpr int kFourParameterCount = 10;

// The two arrays are indexed differently: renumber by the old parameter number, names by the new
// one. In configuration 1 old parameter 1 becomes 4, and names[4] is YEL-HLin.
struct OldLayout
{
    int renumber[kFourParameterCount]; // old parameter number -> new
    struct
    {
        const char* shortName;
        const char* longName;
        bool linear;
        bool width;
    } names[kFourParameterCount]; // by new number
};

// Each renumber row must hold every number from 0 to 9 exactly once. A duplicate would make two
// old values share a slot and leave another slot of the event unset.
const OldLayout kFourParameter[2] = {
    // configuration 1
    {{0, 4, 5, 8, 7, 6, 3, 1, 2, 9},
     {{"FSC-HLin", "Forward Scatter (FSC-HLin)", true, false},
      {"YEL-HLog", "Yellow Fluorescence (YEL-HLog)", false, false},
      {"RED-HLog", "Red Fluorescence (RED-HLog)", false, false},
      {"FSC-HLog", "Forward Scatter (FSC-HLog)", false, false},
      {"YEL-HLin", "Yellow Fluorescence (YEL-HLin)", true, false},
      {"RED-HLin", "Red Fluorescence (RED-HLin)", true, false},
      {"TIME", "Time", true, false},
      {"FSC-W", "Forward Scatter (FSC-W)", true, true},
      {"YEL-W", "Yellow Fluorescence (YEL-W)", true, true},
      {"RED-W", "Red Fluorescence (RED-W)", true, true}}},
    // configuration 2
    {{0, 6, 7, 5, 9, 8, 4, 2, 3, 1},
     {{"FSC-HLin", "Forward Scatter (FSC-HLin)", true, false},
      {"GRN-HLog", "Green Fluorescence (GRN-HLog)", false, false},
      {"YEL-HLog", "Yellow Fluorescence (YEL-HLog)", false, false},
      {"RED-HLog", "Red Fluorescence (RED-HLog)", false, false},
      {"FSC-HLog", "Forward Scatter (FSC-HLog)", false, false},
      {"GRN-HLin", "Green Fluorescence (GRN-HLin)", true, false},
      {"YEL-HLin", "Yellow Fluorescence (YEL-HLin)", true, false},
      {"RED-HLin", "Red Fluorescence (RED-HLin)", true, false},
      {"TIME", "Time", true, false},
      {"FSC-W", "Forward Scatter (FSC-W)", true, true}}},
};

// Numbers outside 0 to 9 come back unchanged, so a plot parameter of -1 stays -1 and the table is
// not read out of bounds.
int Renumbered(const OldLayout& layout, int parameter)
{
    return parameter >= 0 && parameter < kFourParameterCount ? layout.renumber[parameter] : parameter;
}
} // namespace

// Works through the data sets in order and returns at the first failure, when earlier sets have
// already been updated in the session.
int CZarvoSallowmarAssayEngine::ConvertOldFCS(CZarvoFCSSession* session)
{
    CZarvoPersistenceEngine* files = GetPersistenceEngine();
    if (!session || !files)
        return 1;
    for (int dataset = 0; dataset < session->GetNumDatasets(); ++dataset)
    {
        QString assay;
        if (session->GetKeywordValue(dataset, QStringLiteral("ZRV$ASSAYTYPE"), assay) != 0)
            return 1;
        // This type needs no renumbering: reading the set and writing it back is the whole
        // conversion.
        if (assay == QLatin1String("SOLVANEPLUS20"))
        {
            if (files->ReadFCSDataset(session, dataset, true) != 0 || files->UpdateFCSDataset(session, dataset) != 0)
                return 1;
            SetDataModifiedFlag(false);
            continue;
        }
        // Any assay other than the two older ones ends here with 1, and the short circuit keeps
        // the four-parameter conversion from running on it.
        if (assay != QLatin1String("4PARAMSOLVANEPLUS") || ConvertFourParameterDataset(session, dataset) != 0)
            return 1;
    }
    return 0;
}

int CZarvoSallowmarAssayEngine::ConvertFourParameterDataset(CZarvoFCSSession* session, int dataset)
{
    // The maps and names cover ten parameters: another count would move values past the event's end.
    QString text;
    // Text that is not a number gives 0 from toInt and is refused as well.
    if (session->GetKeywordValue(dataset, QStringLiteral("$PAR"), text) != 0 || text.trimmed().toInt() != kFourParameterCount)
        return 1;
    // Configuration 1 is assumed, and a single parameter named PM3Max makes it 2. A keyword that
    // cannot be read is passed over.
    m_shInstrumentType = 1;
    for (int n = 1; n <= 11; ++n)
        if (session->GetKeywordValue(dataset, QStringLiteral("$P%1S").arg(n), text) == 0 &&
            text == QLatin1String("PM3Max"))
            m_shInstrumentType = 2;
    CZarvoPersistenceEngine* files = GetPersistenceEngine();
    files->ReadFCSDataset(session, dataset, true);
    // The type must be 1 or 2 here, as the table has just two rows.
    const OldLayout& layout = kFourParameter[m_shInstrumentType - 1];

    CZarvoFCSFile* file = nullptr;
    if (session->PrepareToRead(dataset, file) == 0 && file)
        Tables::ReadSolvanePlus10InstrumentSettings(GetInstrumentDriver(), file);

    auto* repository = CZarvoEventRepository2011::Of(GetActiveEventRepository());
    // The repository's own count is checked besides the $PAR keyword, because the event loop reads
    // and writes ten floats through each row pointer.
    if (!repository || repository->GetNumParameters() != kFourParameterCount)
        return 1;
    for (int number = 0; number < kFourParameterCount; ++number)
    {
        const auto& name = layout.names[number];
        repository->SetParameterName(number, QLatin1String(name.longName), QLatin1String(name.shortName),
                                     name.linear, name.width, false);
    }
    float scratch[kFourParameterCount];
    for (int event = 0; event < repository->GetNumEvents(); ++event)
    {
        float* row = nullptr;
        if (repository->GetEvent(event, row) != 0 || !row)
            continue;
        // The values go through scratch because moving them within the row would overwrite some
        // not yet read. In configuration 1 old 1 goes to 4, old 4 to 7 and old 7 to 1.
        for (int p = 0; p < kFourParameterCount; ++p)
            scratch[Renumbered(layout, p)] = row[p];
        std::copy(std::begin(scratch), std::end(scratch), row);
    }
    // The plots refer to parameters by number, so without this step they would show other
    // parameters after the events are rearranged.
    if (CZarvoRegionGatingEngine* gating = GetRegionGatingEngine())
        for (int plot = 0; plot < CZarvoRegionGatingEngine::kPlotCount; ++plot)
        {
            quint16 mask = 0;
            int x = 0, y = 0, histogram = 0;
            if (gating->GetDotPlotParams(plot, x, y) == 0)
                gating->SetDotPlotParams(plot, Renumbered(layout, x), Renumbered(layout, y), mask);
            // Unlike the dot plot's pair, a histogram parameter outside 0 to 9 is not set again at
            // all.
            if (gating->GetHistogramParam(plot, histogram) == 0 && histogram >= 0 && histogram < kFourParameterCount)
                gating->SetHistogramParam(plot, Renumbered(layout, histogram), mask);
        }
    LayoutChanged();
    // Written back only after names, events and plots all use the new numbers, so the stored set
    // does not mix the two numberings.
    if (files->UpdateFCSDataset(session, dataset) != 0)
        return 1;
    SetDataModifiedFlag(false);
    return 0;
}
