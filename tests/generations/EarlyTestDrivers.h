// Test stand-ins of the early generation's tests: a run driver whose pump and raw data the test scripts,
// an instrument driver around it, and an engine that keeps its log.
#pragma once

#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace early_test
{
// A run driver whose pump runs until the test stops it and whose raw data come in blocks of the test's
// size.
class CScriptedRun : public CTestRunDriver
{
public:
    CScriptedRun() : CTestRunDriver(4, 20000, 12) {}
    bool pumpBusy = false;
    long rawBlock = 0;
    short rawValue = 200;
    int enableRawResult = 0;
    int reportedRate = -1; // -1: the rate last set

    int GetStatus(long& status) override
    {
        CTestRunDriver::GetStatus(status);
        if (pumpBusy)
            status |= 8;
        return 0;
    }
    int StartWaste() override
    {
        pumpBusy = true;
        return CTestRunDriver::StartWaste();
    }
    int EnableRawDataCollection() override
    {
        return enableRawResult != 0 ? enableRawResult : CTestRunDriver::EnableRawDataCollection();
    }
    int GetRawDataRate() override { return reportedRate >= 0 ? reportedRate : CTestRunDriver::GetRawDataRate(); }
    int GetRawData(short* buffer, long size, long& bytes) override
    {
        bytes = std::min(size, rawBlock) & ~1L;
        std::fill(buffer, buffer + bytes / 2, rawValue);
        return 0;
    }
};

class CScriptedInstrument : public CTestInstrumentDriver
{
public:
    CScriptedInstrument() : CTestInstrumentDriver(4, 20000, 12) {}
    CScriptedRun run;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
};

class CLogEngine : public CTestAssayEngine
{
public:
    QStringList log;
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        log << QString::number(int(type)) + " " + text;
        return 0;
    }
    template <typename T> T* Add(std::unique_ptr<T> protocol)
    {
        T* raw = protocol.release();
        m_vecProtocols.push_back(raw);
        return raw;
    }
};

} // namespace early_test
