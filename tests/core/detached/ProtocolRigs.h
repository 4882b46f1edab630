// Stand-ins for the plate protocols' tests: the scripted test instrument (its tray's state word and
// answers set by the test), an engine that keeps its log and takes protocols, and the host's call-backs
// written down in one list.
#pragma once

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "worklist/CZarvoWorklist.h"

#include <QStringList>

#include <ostream>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

// Readable failures for QString and QStringList.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Keeps its log as "TYPE text" lines and owns the protocols handed to it.
class CLoggingEngine : public CTestAssayEngine
{
public:
    QStringList log;
    QString name = QStringLiteral("Test");
    float concentration = 100.0f;
    bool skipAdjustSettings = false;

    int GetName(QString& text) override
    {
        text = name;
        return 0;
    }
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        static const char* names[] = {"", "ACTION", "STATUS", "", "WARNING", "", "", "", "ERROR"};
        log << QString::fromLatin1(type >= 0 && type <= 8 ? names[type] : "ERROR") + " " + text;
        return CTestAssayEngine::AddLogEntry(type, text);
    }
    float GetConcForClogDetection() override { return concentration; }
    bool SkipsAdjustSettings() override { return skipAdjustSettings; }
    template <typename T> T* Add(std::unique_ptr<T> protocol)
    {
        T* raw = protocol.release();
        m_vecProtocols.push_back(raw);
        return raw;
    }
    void AllowCustomTimeToAcquire(bool on) { m_bCustomTimeToAcquireAllowed = on; }
};

// The host's call-backs, each written down with its arguments; answers the test can change.
struct HostLog
{
    QStringList calls;
    bool selectionAnswer = true;
    long selectRow = 0;
    long selectColumn = 0;
    bool loadSampleAnswer = true;
    bool newSessionAnswer = true;
    intptr_t session = 0;
    QByteArray worklistFile;
    int displaySettingsAnswer = 1;
    std::function<void()> onSamplingComplete;
    std::function<void(bool)> onPauseText;

    static HostLog*& Current()
    {
        static HostLog* current = nullptr;
        return current;
    }
    static void Add(const QString& call)
    {
        if (Current())
            Current()->calls << call;
    }
    void RegisterAll(CZarvoAssayEngine& engine);
};

QStringList& WorklistLines();
void RegisterWorklistLog();

// A protocol's start and end signals as "start <name>" and "end <text>".
struct ProtocolSignals
{
    QStringList seen;
    explicit ProtocolSignals(CZarvoProtocol* p)
    {
        QObject::connect(p, &CZarvoProtocol::StartProtocol,
                         [this](const QString& name, CZarvoProtocol*) { seen << "start " + name; });
        QObject::connect(p, &CZarvoProtocol::EndOfProtocol,
                         [this](const QString&, const QString& text) { seen << "end " + text; });
    }
};

// Engine, instrument, and a manual clock; ticks drive the protocol engine without an event loop.
class ProtocolRigTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // One protocol-engine tick after the clock moved on by ms.
    void Tick(qint64 ms = 100);
    // Ticks until done() or limit ticks.
    bool TickUntil(const std::function<bool()>& done, int limit = 2000, qint64 ms = 100);

    CZarvoManualClock clock;
    CTestInstrumentDriver instrument;
    std::unique_ptr<CLoggingEngine> engine;
    HostLog host;
};
