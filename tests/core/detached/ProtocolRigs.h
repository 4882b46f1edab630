// Stand-ins for the plate protocols' tests: a tray whose state word and answers the test sets, an
// instrument around it, an engine that keeps its log and takes protocols, and the host's call-backs
// written down in one list.
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"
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

// Every call is written down as "Name(arguments)" and answers results[Name] (0 when not set).
class CFakeTray : public CZarvoLoadDriver
{
public:
    QStringList calls;
    std::map<QString, int> results;
    long state = 0;
    int locationRow = 0;
    int locationColumn = 0;
    // Called after every logged call, so a test can change the state word as the tray would.
    std::function<void(const QString&)> onCall;

    int GetStatus(long& value) override
    {
        value = state;
        return Answer("GetStatus");
    }
    bool CanConnect() override { return true; }
    int Connect() override { return Log("Connect"); }
    int Disconnect() override { return Log("Disconnect"); }
    int Initialize() override { return Log("Initialize"); }
    int Shutdown() override { return Log("Shutdown"); }
    bool CanLoadEjectTray() override { return true; }
    int EjectTray() override { return Log("EjectTray"); }
    int HomeTray() override { return Log("HomeTray"); }
    int GetNumTubePositions() override { return 16; }
    int GetTubePositionName(int, char* name, int size) override
    {
        if (name && size > 0)
            name[0] = '\0';
        return 0;
    }
    int GetNumPlateFormats() override { return 1; }
    void GetPlateFormatInfo(int, CZarvoPlateFormatInfo* info) override
    {
        if (info)
            *info = CZarvoPlateFormatInfo{};
    }
    bool CanMixTube() override { return true; }
    int SetMixTubePosition(int position) override { return Log("SetMixTubePosition", position); }
    int MixTube(int tube, int speed, int time) override { return Log("MixTube", tube, speed, time); }
    int GetCurrentTubePosition(int& tube) override
    {
        tube = -1;
        return 0;
    }
    bool CanMixWell() override { return true; }
    int SetMixWellPosition(int plate, int well) override { return Log("SetMixWellPosition", plate, well); }
    int MixWell(int plate, int well, int speed, int time) override
    {
        return Log("MixWell", plate, well, speed, time);
    }
    int GetCurrentWellPosition(int& plate, int& well) override
    {
        plate = well = -1;
        return 0;
    }
    int QueueZZCommand() override { return Log("QueueZZCommand"); }
    int SetLoadTubePosition(int position) override { return Log("SetLoadTubePosition", position); }
    int LoadTube(int tube) override { return Log("LoadTube", tube); }
    int GetLoadedTubePosition(int& tube) override
    {
        tube = -1;
        return 0;
    }
    int SetLoadWellPosition(int plate, int well) override { return Log("SetLoadWellPosition", plate, well); }
    int LoadWell(int plate, int well) override { return Log("LoadWell", plate, well); }
    int GetLoadedWellPosition(int& plate, int& well) override
    {
        plate = well = -1;
        return 0;
    }
    int QueueZZCommandAlt() override { return Log("QueueZZCommandAlt"); }
    int WashCapillaryAndMixer(int a, int b, int c, int tube) override
    {
        return Log("WashCapillaryAndMixer", a, b, c, tube);
    }
    int WashCapillary(int a, int tube) override { return Log("WashCapillary", a, tube); }
    int ResetWellCount() override { return Log("ResetWellCount"); }
    int RequestTrayLocation() override { return Log("RequestTrayLocation"); }
    int GetTrayLocation(int& row, int& column, char& where) override
    {
        row = locationRow;
        column = locationColumn;
        where = 'X';
        return Answer("GetTrayLocation");
    }
    int PlaceCapillaryInTube(int tube) override { return Log("PlaceCapillaryInTube", tube); }
    int PlaceCapillaryInWell(int plate, int well) override
    {
        return Log("PlaceCapillaryInWell", plate, well);
    }
    int UnloadTray() override { return Log("UnloadTray"); }

    // The calls that move or mix, without the queries.
    QStringList Commands() const { return calls; }

private:
    int Answer(const char* name)
    {
        const auto it = results.find(QString::fromLatin1(name));
        return it == results.end() ? 0 : it->second;
    }
    template <typename... Args> int Log(const char* name, Args... args)
    {
        QStringList parts{QString::number(args)...};
        const QString call = QString::fromLatin1(name) + "(" + parts.join(",") + ")";
        calls << call;
        const auto it = results.find(QString::fromLatin1(name));
        const int result = it == results.end() ? 0 : it->second;
        if (onCall)
            onCall(call);
        return result;
    }
};

class CFakeInstrument : public CZarvoInstrumentDriver
{
public:
    CTestRunDriver run{4, 40000, 16};
    CFakeTray tray;

    void GetInstrumentName(char* buffer, int size) override
    {
        if (buffer && size > 0)
            buffer[0] = '\0';
    }
    int GetFirmwareVersion(char*, int) override { return 4; }
    bool CanConnect() override { return true; }
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    CZarvoRunDriver* GetRunDriver() override { return &run; }
    CZarvoLoadDriver* GetLoadDriver() override { return &tray; }
    bool CanDownloadFirmware() override { return false; }
    long GetMaxFirmwarePacketSize() override { return 0; }
    int BeginFirmwareDownload() override { return 4; }
    int SendNextFirmwarePacket(const char*, long) override { return 4; }
    int EndFirmwareDownload() override { return 4; }
    bool HasPersistentSettings() override { return false; }
    long GetMaxPersistentSettingsPacketSize() override { return 0; }
    int BeginPersistentSettingsDownload() override { return 4; }
    // A blank image with a valid marker: the engine keeps its defaults.
    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override
    {
        length = 0;
        if (!buffer || size < 512)
            return 1;
        std::memset(buffer, 0, 512);
        std::memcpy(buffer + 416,
                    "\x04"
                    "EE02",
                    5);
        length = 512;
        return 0;
    }
    int EndPersistentSettingsDownload() override { return 4; }
    int BeginPersistentSettingsUpload() override { return 4; }
    int SendNextPersistentSettingsPacket(const char*, long) override { return 4; }
    int EndPersistentSettingsUpload() override { return 4; }
    int WriteSettingsCSV(CZarvoCSVFile*) override { return 0; }
    int RegisterDvcNotification(long) override { return 0; }
};

// Keeps its log as "TYPE text" lines and owns the protocols handed to it.
class CLoggingEngine : public CTestAssayEngine
{
public:
    QStringList log;
    QString name = QStringLiteral("Test");
    float concentration = 100.0f;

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
    CFakeInstrument instrument;
    std::unique_ptr<CLoggingEngine> engine;
    HostLog host;
};
