#include "support/ZarvoTestDrivers.h"

CTestRunDriver::CTestRunDriver(int channels, int rate, int bits) : m_rate(rate), m_bits(bits)
{
    m_nSupportedNumChannels = channels;
}

long CTestRunDriver::SetRawDataRate(long rate)
{
    m_rate = static_cast<int>(rate);
    return rate;
}

int CTestAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Test");
    return 0;
}

int CTestAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("TST");
    return 0;
}

void CTestAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CTestAssayEngine::PrepareEventDetection()
{
    return prepareDetection ? prepareDetection(*this) : 0;
}
