/*
 * Defines the pump reset as a fixed table of four XML steps. Create checks the host and fills the
 * table, and OnService hands each service call to the base class's XML stepping.
 */
#include "generations/older/CZarvoPumpResetProtocol.h"

#include "runner/IZarvoProtocolHost.h"
#include "runner/ZarvoStepTable.h"

CZarvoPumpResetProtocol::CZarvoPumpResetProtocol() : CZarvoProtocol(kName, QStringLiteral("1.3"))
{
    // Goes with OnServiceXML below: the steps are XML text.
    UseXML(true);
}

int CZarvoPumpResetProtocol::Create(IZarvoProtocolHost* host)
{
    // The host is tested first because the later checks use it. On failure the step table is not
    // touched.
    if (!host || !host->GetAssayEngine() || !TakeEngineObjects(host))
        return 1;
    // The order matters: acquisition and raw-data collection stop before the motor first moves,
    // and a stop step separates the reset move from the waste move. The last step stops the motor
    // again and logs the completion.
    m_vecSteps = ZarvoStepTable::Build({
        {"Pump Reset Cycle (Reset)", 10000, false,
         "<Step><DataAcq state='Stop' /><RawDataColl state='Stop' /><Motor speed='250' action='Reset' />"
         "<AssayLog str='Pump Reset Protocol Started' /><AssayLog str='' /></Step>"},
        {"Pump Reset Cycle", 100, false, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
        {"Pump Reset Cycle (Waste)", 10000, false,
         "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>"},
        {"End of Pump Reset Cycle", 100, false,
         "<Step><AssayLog str='Pump Reset Protocol Completed' /><Motor action='Stop' /></Step>"},
    });
    return 0;
}

int CZarvoPumpResetProtocol::OnService()
{
    return OnServiceXML();
}
