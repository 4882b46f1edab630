#include "legacy/gen25/ZarvoLegacy25Forms.h"

#include "legacy/gen25/CZarvoEventDetection25.h"
#include "legacy/gen25/CZarvoEventRepository2003.h"
#include "legacy/gen25/CZarvoSequencerProtocol25.h"
#include "legacy/gen25/CZarvoWorklistFile25.h"

#include <new>

namespace ZarvoLegacy
{
CZarvoEventDetection* CZarvoLegacy25Classes::CreateEventDetection() const
{
    return new CZarvoEventDetection25(m_form);
}

ZarvoLegacyTraits CZarvoLegacy25Classes::Traits() const
{
    const bool build2003 = m_form == EZarvoLegacyForm::Zarvo25_2003;
    ZarvoLegacyTraits traits;
    traits.automation = false;
    traits.trigger = build2003 ? EZarvoTriggerRule::List2003 : EZarvoTriggerRule::List2004;
    traits.rawDataRecorder = !build2003;
    traits.keepsEmptyResultFiles = false;
    traits.clipsUpdateRange = true;
    traits.twoPhotomultipliers = true;
    traits.simulatedFlowConstant = false;
    traits.secondGain = build2003 ? "1.0" : "0";
    traits.simulatedGainIgnoresIndex = build2003;
    traits.plateFirmwareVersion = !build2003;
    traits.backFlushClearsPosition = !build2003;
    traits.trayFirmwareQuery = false;
    traits.washCount = false;
    traits.washPositions = false;
    traits.trayReadCountsReceived = false;
    traits.bitsPerSampleOperation = !build2003;
    traits.releaseRunDriverOperations = false;
    traits.plateLine6Operation = !build2003;
    return traits;
}

CZarvoEventRepository* CZarvoLegacy25Classes::CreateEventRepository() const
{
    if (m_form == EZarvoLegacyForm::Zarvo25_2003)
        return new CZarvoEventRepository2003;
    return new CZarvoEventRepository;
}

CZarvoProtocol* CZarvoLegacy25Classes::CreateSequencerProtocol() const
{
    return new (std::nothrow) CZarvoSequencerProtocol25(m_form);
}

const CZarvoWorklistFile* CZarvoLegacy25Classes::WorklistFile() const
{
    static const CZarvoWorklistFile25 build2004(EZarvoLegacyForm::Zarvo25);
    static const CZarvoWorklistFile25 build2003(EZarvoLegacyForm::Zarvo25_2003);
    return m_form == EZarvoLegacyForm::Zarvo25_2003 ? &build2003 : &build2004;
}

const CZarvoLegacyClasses& Zarvo25Classes(EZarvoLegacyForm form)
{
    static const CZarvoLegacy25Classes build2004(EZarvoLegacyForm::Zarvo25);
    static const CZarvoLegacy25Classes build2003(EZarvoLegacyForm::Zarvo25_2003);
    return form == EZarvoLegacyForm::Zarvo25_2003 ? build2003 : build2004;
}

void InstallZarvoLegacyForm(EZarvoLegacyForm form)
{
    const bool zarvo30 = form == EZarvoLegacyForm::Zarvo30;
    CZarvoLegacyClasses::Install(zarvo30 ? nullptr : &Zarvo25Classes(form));
    CZarvoWorklistFile::Install(
        zarvo30 ? nullptr : static_cast<const CZarvoLegacy25Classes&>(Zarvo25Classes(form)).WorklistFile());
}
} // namespace ZarvoLegacy
