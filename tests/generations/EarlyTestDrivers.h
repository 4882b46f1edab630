// Test stand-ins of the early generation's tests: a run driver whose pump and raw data the test scripts,
// an instrument driver around it, and an engine that keeps its log.
#pragma once

#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoKeywordWriter.h"
#include "platform/ZarvoClock.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A started library and the manual clock for every test.
class EarlyLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ASSERT_TRUE(CZarvoLibraryContext::Instance().Start());
        ZarvoClock::SetSource(&clock);
        ZarvoClock::SetTimeScale(1.0);
    }
    void TearDown() override
    {
        ZarvoClock::SetSource(nullptr);
        CZarvoLibraryContext::Instance().Reset();
    }

    CZarvoManualClock clock;
};

// What a command printed; status its exit status.
inline std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return output;
    }
    char line[512];
    while (fgets(line, sizeof line, pipe))
        output += line;
    status = pclose(pipe);
    return output;
}

// A data set at offset 0 of a new file at path: a HEADER and TEXT with the given pairs, then the
// repository's events. The repository's result.
inline int WriteEventsDataset(const QString& path, CZarvoEventRepository& r,
                              const std::vector<std::pair<QByteArray, QString>>& before)
{
    CZarvoFCSFile file;
    if (file.Open(path, ZarvoCreate) != 0)
        return -1;
    CZarvoKeywordWriter::Target target;
    if (CZarvoKeywordWriter::OpenTarget(&file, true, target) != 0)
        return -1;
    CZarvoKeywordWriter pairs;
    for (const auto& [key, value] : before)
        pairs.Add(key, value);
    if (!before.empty() && CZarvoKeywordWriter::AppendToText(&file, target, pairs.Text()) != 0)
        return -1;
    file.Seek(0, 0);
    return r.WriteEventsFCS(&file);
}
} // namespace early_test
