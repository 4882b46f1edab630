#include "CZarvoQuenmorAssayEngine.h"

#include "ZarvoQuenmorSteps.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoQuenmorAssay.h"
#include "gating/CZarvoRegionGatingEngine.h"

namespace
{
using Dye = CZarvoQuenmorAssayEngine::Dye;
const Dye kPM1Orange{"FL1", "PM1", "Orange", "Orange (PM1)", 2, 0};
const Dye kPM2Red{"FL2", "PM2", "Red", "Red (PM2)", 1, 1};
const Dye kPM3Green{"FL3", "PM3", "Green", "Green (PM3)", 0, 2};
const CZarvoQuenmorAssayEngine::Dyes kThreeChannels{kPM1Orange, kPM2Red, 0x03};
const CZarvoQuenmorAssayEngine::Dyes kGreenAndOrange{kPM3Green, kPM1Orange, 0x05};
// A type the engine does not know reads the dyes as three channels do and leaves the PMT selection.
const CZarvoQuenmorAssayEngine::Dyes kOtherType{kPM1Orange, kPM2Red, 0};

// The first of the caller's flags checks the version and switches on the instrument-type check.
const ZarvoBlueCompatibility::Rule kCompatibility{"QUENMOR", ZarvoBlueCompatibility::Check::InstrumentType, 1, 1};

using namespace ZarvoBlueLayout;

using ZarvoQuenmorAssay::kFirstGating;
using ZarvoQuenmorAssay::kGates;
using ZarvoQuenmorAssay::kParameters;
using ZarvoQuenmorAssay::kRegions;
using ZarvoQuenmorAssay::kSecondGating;

TextFilter Dyed(const CZarvoQuenmorAssayEngine::Dyes& dyes)
{
    return [&dyes](const char* text)
    {
        QString s = QString::fromLatin1(text);
        s.replace(QLatin1String("dye1"), QLatin1String(dyes.first.channel));
        s.replace(QLatin1String("dye2"), QLatin1String(dyes.second.channel));
        s.replace(QLatin1String("DYE1"), QLatin1String(dyes.first.pm));
        s.replace(QLatin1String("DYE2"), QLatin1String(dyes.second.pm));
        return s;
    };
}

} // namespace

const CZarvoQuenmorAssayEngine::Dyes& CZarvoQuenmorAssayEngine::DyesOf(short dataInstrumentType)
{
    switch (dataInstrumentType)
    {
    case 1:
        return kThreeChannels;
    case 2:
    case 4:
        return kGreenAndOrange;
    default:
        return kOtherType;
    }
}

CZarvoQuenmorAssayEngine::CZarvoQuenmorAssayEngine() = default;

int CZarvoQuenmorAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Quenmor");
    return 0;
}

int CZarvoQuenmorAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("QNM");
    return 0;
}

int CZarvoQuenmorAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second)
{
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, second);
}

void CZarvoQuenmorAssayEngine::MapDetectors()
{
    // Each dye's PMT names its parameters, so that "$PnV" is written for the detector that read them.
    const Dyes& dyes = CurrentDyes();
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{dyes.second.pmt, 4, 9}, {dyes.first.pmt, 2, 8}},
                               {{0, 0, 7}});
}

void CZarvoQuenmorAssayEngine::SelectDetectors()
{
    CZarvoRunDriver* run = GetRunDriver();
    if (run && CurrentDyes().pmtMask != 0)
        run->SetPMTstoUse(static_cast<short>(CurrentDyes().pmtMask));
    MapDetectors();
}

int CZarvoQuenmorAssayEngine::PrepareEventDetection()
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!repository)
        return 1;
    const Dyes& dyes = CurrentDyes();
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver());
    if (const int result = SetParameters(
            repository, kParameters,
            {{fsc, 0, 7}, {dyes.first.detectionChannel, 2, 8}, {dyes.second.detectionChannel, 4, 9}}, Dyed(dyes)))
        return result;
    // By the data's type: a three-channel instrument reads its dyes on PMT 0 and 1.
    MapDetectors();
    return 0;
}

int CZarvoQuenmorAssayEngine::PrepareRegions()
{
    return AddRegions(GetRegionGatingEngine(), kRegions, Dyed(CurrentDyes()));
}

int CZarvoQuenmorAssayEngine::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), kGates);
}

int CZarvoQuenmorAssayEngine::PrepareProtocols()
{
    return ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoQuenmorSteps::Steps().TubePair(),
                                       ZarvoQuenmorSteps::Steps().BluePair());
}

int CZarvoQuenmorAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    QString value;
    if (Keyword(file, "ZRV$SOLVANEDOTPLOTAXIS", value) && !value.trimmed().isEmpty())
        SetDotPlotAxis(static_cast<short>(Decimal(value)));
    PrepareEventDetection();
    SelectDetectors();
    ReadCompensationMatrixFCS(file);
    return 0;
}

int CZarvoQuenmorAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::EndReadFCS(file);
    // Without both gating regions their states stay.
    ChooseGatingRegion(file, kFirstGating, kSecondGating);
    CallDisplayUpdate(GetInstrumentType());
    return 0;
}

int CZarvoQuenmorAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("QUENMOR"));
    WriteCompensationMatrixFCS(file);
    return 0;
}

void CZarvoQuenmorAssayEngine::FollowDataInstrumentType()
{
    PrepareEventDetection();
    SelectDetectors();
    RetargetRegions(GetRegionGatingEngine(), kRegions, Dyed(CurrentDyes()));
}
