#include "generations/early/CZarvoRunDriverDetachedEarly.h"

CZarvoRunDriverDetachedEarly::CZarvoRunDriverDetachedEarly(QObject* parent) : CZarvoRunDriverDetached(parent)
{
    m_nPDstoUse = 1;
    m_nPMTstoUse = 3;
    m_nSupportedNumChannels = kChannels;
    CZarvoRunDriverDetached::SetRawDataRate(kDefaultRate);
}

// The plate instrument these builds simulate has four channels whatever the recording's header says; its
// playback interval counts eight bytes a frame.
int CZarvoRunDriverDetachedEarly::Initialize()
{
    const long rate = m_lnRawDataRate;
    const int result = CZarvoRunDriverDetached::Initialize();
    m_nSupportedNumChannels = kChannels;
    CZarvoRunDriverDetached::SetRawDataRate(rate);
    return result;
}

void CZarvoRunDriverDetachedEarly::SetRawDataRate(long rate)
{
    if (rate > 0)
        CZarvoRunDriverDetached::SetRawDataRate(rate);
}
