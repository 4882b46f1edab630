/*
 * Sets up the Fynlore assay around one label that is read on PM1 or PM3, depending on the
 * instrument type of the data. The label record supplies detector numbers and the words put into
 * the parameter and region tables, so one set of tables serves both. When the type changes, these
 * have to follow together: BeginReadFCS sets the type and redoes parameters and detectors, and
 * FollowDataInstrumentType redoes the regions as well.
 */
#include "CZarvoFynloreAssayEngine.h"

#include "ZarvoFynloreSteps.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "files/CZarvoFCSFile.h"
#include "events/CZarvoEventRepository.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoFynloreAssay.h"
#include "gating/CZarvoRegionGatingEngine.h"

namespace
{
// LabelOf hands out references to these two records and the filter from Labelled keeps one, so
// they have to outlive both; as constants at namespace scope they do.
const CZarvoFynloreAssayEngine::Label kPM1{"FL1", "PM1", 2, 0, 0x03};
const CZarvoFynloreAssayEngine::Label kPM3{"FL3", "PM3", 0, 2, 0x06};

const ZarvoBlueCompatibility::Rule kCompatibility{"FYNLORE", ZarvoBlueCompatibility::Check::InstrumentType, 1, 1};

using namespace ZarvoBlueLayout;

using ZarvoFynloreAssay::kGates;
using ZarvoFynloreAssay::kParameters;
using ZarvoFynloreAssay::kRegions;

TextFilter Labelled(const CZarvoFynloreAssayEngine::Label& label)
{
    return [&label](const char* text)
    {
        QString s = QString::fromLatin1(text);
        // The replacement is case-sensitive, so this pass leaves "LABEL" alone for the next one.
        s.replace(QLatin1String("label"), QLatin1String(label.channel));
        s.replace(QLatin1String("LABEL"), QLatin1String(label.text));
        return s;
    };
}

} // namespace

const CZarvoFynloreAssayEngine::Label& CZarvoFynloreAssayEngine::LabelOf(short dataInstrumentType)
{
    // Types 2 and 4 take the label on PM3; every other value, unknown ones included, falls back to
    // PM1.
    return dataInstrumentType == 2 || dataInstrumentType == 4 ? kPM3 : kPM1;
}

CZarvoFynloreAssayEngine::CZarvoFynloreAssayEngine()
{
    // LabelOf maps type 2 to PM3; BeginReadFCS replaces the type with that of the data set.
    m_shInstrumentType = 2;
    m_shConnectedInstrumentType = 2;
}

int CZarvoFynloreAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Fynlore");
    return 0;
}

int CZarvoFynloreAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("FYN");
    return 0;
}

int CZarvoFynloreAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    return CZarvoAssayEngine::Initialize(driver);
}

int CZarvoFynloreAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second)
{
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, second);
}

void CZarvoFynloreAssayEngine::SelectDetectors()
{
    const Label& label = CurrentLabel();
    // Without a run driver only the PMT mask is skipped; the detector mapping below is still done.
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPMTstoUse(static_cast<short>(label.pmtMask));
    MapDetectors();
}

void CZarvoFynloreAssayEngine::MapDetectors()
{
    // Only the label's PMT names the label parameters, so that "$PnV" is written for the detector that
    // read them.
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{1, 4, 9}, {CurrentLabel().pmt, 2, 8}}, {{0, 0, 7}});
}

int CZarvoFynloreAssayEngine::PrepareEventDetection()
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!repository)
        return 1;
    const Label& label = CurrentLabel();
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver());
    // The pairs 0, 7 and 2, 8 and 4, 9 occur again in MapDetectors, so the two lists have to be
    // changed together. A failure here returns before the detectors are mapped.
    if (const int result = SetParameters(repository, kParameters,
                                         {{fsc, 0, 7}, {label.detectionChannel, 2, 8}, {1, 4, 9}}, Labelled(label)))
        return result;
    MapDetectors();
    return 0;
}

int CZarvoFynloreAssayEngine::PrepareRegions()
{
    if (!GetRegionGatingEngine())
        return 1;
    SetDisplayEventsOption(0);
    return AddRegions(GetRegionGatingEngine(), kRegions, Labelled(CurrentLabel()));
}

int CZarvoFynloreAssayEngine::PrepareGates()
{
    // No label filter is passed, unlike for the regions, so the gate names are the same for both
    // labels and can be looked up as fixed texts.
    return AddGates(GetRegionGatingEngine(), kGates);
}

int CZarvoFynloreAssayEngine::PrepareProtocols()
{
    return ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoFynloreSteps::Steps().TubePair(),
                                       ZarvoFynloreSteps::Steps().BluePair());
}

int CZarvoFynloreAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    // Put back to 0 first, so a file whose keyword is missing or blank does not inherit the
    // setting in force before.
    SetDisplayEventsOption(0);
    QString value;
    if (Keyword(file, "ZRV$DISPLAYEVENTSOPTION", value) && !value.trimmed().isEmpty())
        SetDisplayEventsOption(static_cast<short>(Decimal(value)));
    // A file without the keyword counts as type 1 and so gets the PM1 label. The type is set ahead
    // of the two calls below, which work with the current label.
    m_shInstrumentType = Keyword(file, "ZRV$INSTRUMENTTYPE", value) ? static_cast<short>(Decimal(value)) : 1;
    PrepareEventDetection();
    SelectDetectors();
    return 0;
}

int CZarvoFynloreAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::EndReadFCS(file);
    // If no gating region can be settled, the read ends with 3 and the display is not updated.
    if (ChooseGatingRegion(file, "FSCvsPM1 Orange", "FSCvsPM2 Red") != 0)
        return 3;
    CallDisplayUpdate(GetInstrumentType());
    return 0;
}

int CZarvoFynloreAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("FYNLORE"));
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$DISPLAYEVENTSOPTION"),
                             QString::number(GetDisplayEventsOption()));
    return 0;
}

void CZarvoFynloreAssayEngine::FollowDataInstrumentType()
{
    PrepareEventDetection();
    SelectDetectors();
    // Comes after the detectors and uses the same table and filter as PrepareRegions, so the
    // regions go by the new label too.
    RetargetRegions(GetRegionGatingEngine(), kRegions, Labelled(CurrentLabel()));
}

int CZarvoFynloreAssayEngine::GetTerminationCountGateName(QString& name, bool gated)
{
    if (!gated)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, gated);
    name.clear();
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 0;
    // The first active gate wins, so "FSCvsPM1 Orange" is named when both are on. With neither on,
    // the name stays empty and the result is still 0.
    for (const char* candidate : {"FSCvsPM1 Orange", "FSCvsPM2 Red"})
    {
        CZarvoGate* gate = nullptr;
        if (gating->FindGate(QLatin1String(candidate), gate) == 0 && gate && gate->IsActive())
        {
            name = QLatin1String(candidate);
            break;
        }
    }
    return 0;
}
