#include "drivers/CZarvoRunDriver.h"

CZarvoRunDriver::CZarvoRunDriver() = default;
CZarvoRunDriver::~CZarvoRunDriver() = default;

int CZarvoRunDriver::GetSupportedNumChannels()
{
    return m_nSupportedNumChannels;
}

bool CZarvoRunDriver::CanUseSideScatter()
{
    return m_bSideScatterState;
}
