#include "check/CZarvoCheckVimo2AdjustSettingsProtocol.h"

#include "check/ZarvoCheckStepTables.h"
#include "runner/ZarvoProtocolNames.h"

CZarvoCheckVimo2AdjustSettingsProtocol::CZarvoCheckVimo2AdjustSettingsProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

CZarvoCheckVimo2AdjustSettingsProtocol::~CZarvoCheckVimo2AdjustSettingsProtocol() = default;

int CZarvoCheckVimo2AdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    // The base leaves the run driver unchecked; every step here drives it.
    if (CZarvoProtocol::Create(host) != 0 || !m_pRunDriver)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCheckStepTables::AdjustSteps(false);
    return 0;
}
