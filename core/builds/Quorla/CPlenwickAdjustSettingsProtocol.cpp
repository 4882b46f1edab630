#include "CPlenwickAdjustSettingsProtocol.h"

#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "runner/ZarvoProtocolNames.h"

namespace
{
struct StepRow
{
    const char* description;
    long ms;
    const char* xml;
};

const StepRow kSteps[] = {
    {"Establishing Steady Flow", 3000,
     "<Step><DataAcq state='Stop' /><RawDataRate freq='40000' /><Motor speed='5' capSpeed='yes' "
     "action='Capillary' /></Step>"},
    {"Setting Thresholds...", 2000, "<Step><RawDataColl state='Start' /></Step>"},
    {"Thresholds Set", 100,
     "<Step><RawDataColl state='Stop' /><ComputeBaseline /><AssayLog str='Baseline Calculated.' /></Step>"},
    {"Adjusting Settings...", 600000, "<Step><DataAcq state='Start' /></Step>"},
    {"Adjust Settings Complete", 0,
     "<Step><DataAcq state='Stop' /><Motor action='Stop' /><AssayLog str='AdjustSettings Protocol Completed' "
     "/></Step>"},
};
} // namespace

CPlenwickAdjustSettingsProtocol::CPlenwickAdjustSettingsProtocol()
    : CZarvoAdjustSettingsProtocolTivan96(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.0"))
{
}

CPlenwickAdjustSettingsProtocol::~CPlenwickAdjustSettingsProtocol() = default;

int CPlenwickAdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0 || !m_pRunDriver)
        return 1;
    // The single-tube instrument is loaded by hand: no tray preparation.
    if (m_pRunDriver->IsConnectedToVimo2Instrument())
        m_pLoadDriver = nullptr;
    m_vecSteps.clear();
    for (const StepRow& row : kSteps)
    {
        ProtocolStep step;
        step.nStepNumber = static_cast<int>(m_vecSteps.size()) + 1;
        step.strDescription = QString::fromLatin1(row.description);
        step.lnTimeAllocated = row.ms;
        step.bAllowForcedNextStep = true;
        step.strXML = QString::fromLatin1(row.xml);
        m_vecSteps.push_back(step);
    }
    // OnService runs the steps itself, after the tray preparation: the base tick must not start them first.
    return 0;
}

// The tray preparation runs only where there is a tray; the steps follow on the same tick it ends.
int CPlenwickAdjustSettingsProtocol::OnService()
{
    return ServicePreparationThenSteps();
}

int CPlenwickAdjustSettingsProtocol::OnComplete()
{
    if (m_pEngine)
        if (ZarvoAdjustSettingsCompleteCallback complete = m_pEngine->CallAdjustSettingsComplete())
            complete(CZarvoAssayEngine::GetHostContext());
    return CZarvoAdjustSettingsProtocolTivan96::OnComplete();
}
