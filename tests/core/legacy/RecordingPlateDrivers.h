// A plate loader that records its commands, answers the status word the test sets and refuses the
// commands starting with failing (5); and a run driver that records its commands likewise.
#pragma once

#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"

#include <string>
#include <vector>

namespace ZarvoLegacyTest
{
using namespace ZarvoLegacy;

// Stands in for the plate loader, run driver and instrument, so that tests can drive code against
// them without hardware and compare the commands it sent. The test sets the public fields, the
// code under test reaches both drivers through the instrument, and the mixing, loading, washing
// and run commands end as text in the trace of their driver, in call order. Status queries answer
// from the fields and leave no trace. The two traces are separate, so they do not show the order
// between loader and run commands.
class CRecordingLoader : public CZarvoLoadDriver
{
public:
    int word = 0;
    // Returned by GetStatus, which fills in the word whatever this value is.
    int statusResult = 0;
    // 24 makes GetPlateInfo report 16 rows; any other value gives 8 rows with the columns as set.
    int columns = 12;
    // Compared with the start of the recorded text: "mix" refuses "mix tube 3 2 4" and "mix well 0
    // 5 2 4" but not "select mix tube 3". Empty refuses nothing.
    std::string failing;
    std::vector<std::string> trace;

    int GetStatus(int& w) override
    {
        w = word;
        return statusResult;
    }
    // The plate number is ignored, so each plate has the same size.
    int GetPlateInfo(int, ZarvoPlateInfo& info) override
    {
        info.rows = columns == 24 ? 16 : 8;
        info.columns = columns;
        return 0;
    }
    int SelectMixTube(int tube) override { return Record("select mix tube " + std::to_string(tube)); }
    int MixTube(int tube, int speed, int time) override
    {
        // The numbers follow in the order of the parameters, so tube 3, speed 2, time 4 is
        // recorded as "mix tube 3 2 4". Tests compare this text, so a change of wording or order
        // breaks them.
        return Record("mix tube " + std::to_string(tube) + " " + std::to_string(speed) + " " + std::to_string(time));
    }
    int SelectMixWell(int plate, int well) override
    {
        return Record("select mix well " + std::to_string(plate) + " " + std::to_string(well));
    }
    int MixWell(int plate, int well, int speed, int time) override
    {
        return Record("mix well " + std::to_string(plate) + " " + std::to_string(well) + " " +
                      std::to_string(speed) + " " + std::to_string(time));
    }
    int SelectLoadTube(int tube) override { return Record("select load tube " + std::to_string(tube)); }
    int LoadTube(int tube) override { return Record("load tube " + std::to_string(tube)); }
    int SelectLoadWell(int plate, int well) override
    {
        return Record("select load well " + std::to_string(plate) + " " + std::to_string(well));
    }
    int LoadWell(int plate, int well) override
    {
        return Record("load well " + std::to_string(plate) + " " + std::to_string(well));
    }
    int WashBoth(int tube, int speed, int time) override
    {
        return Record("wash both " + std::to_string(tube) + " " + std::to_string(speed) + " " + std::to_string(time));
    }
    int WashCapillary(int tube) override { return Record("wash capillary " + std::to_string(tube)); }

    // From here on come fixed answers that are neither recorded nor affected by failing; a derived
    // loader overrides those it needs to trace or change.
    bool CanConnect() override { return true; }
    int Connect() override { return 0; }
    int Disconnect() override { return 0; }
    int Initialize() override { return 0; }
    int Shutdown() override { return 0; }
    bool CanLoadEjectTray() override { return true; }
    int EjectTray() override { return 0; }
    int HomeTray() override { return 0; }
    int GetNumTubes() override { return 16; }
    // Reports success without writing to the buffer, which keeps what the caller had in it.
    int GetTubeInfo(int, char*) override { return 0; }
    int GetNumPlates() override { return 1; }
    bool CanMixTube() override { return true; }
    int GetLoadedTube(int& tube) override
    {
        // -1 here stands against the 0 of GetCurrentTube, so the two queries can be told apart.
        tube = -1;
        return 0;
    }
    bool CanMixWell() override { return true; }
    int GetLoadedWell(int& plate, int& well) override
    {
        plate = well = -1;
        return 0;
    }
    int SendZZ() override { return 0; }
    int GetCurrentTube(int& tube) override
    {
        tube = 0;
        return 0;
    }
    int GetCurrentWell(int& plate, int& well) override
    {
        plate = well = 0;
        return 0;
    }
    int SendZZCommand() override { return 0; }
    int ResetWashCount() override { return 0; }
    int ReadLocation() override { return 0; }
    // Row and column are 0; a test that needs the tray at A01 has to override this, as CTrayLoader
    // does with 1, 1.
    int GetTrayPosition(int& row, int& column, char& height) override
    {
        row = column = 0;
        height = 0;
        return 0;
    }
    int UnloadTray() override { return 0; }

private:
    int Record(const std::string& command)
    {
        // Recorded before the result is decided, so a refused command is in the trace as well.
        trace.push_back(command);
        // rfind with position 0 matches only at the start of the text. An empty prefix would match
        // every command, hence the check for empty.
        return command.rfind(failing, 0) == 0 && !failing.empty() ? 5 : 0;
    }
};

// Unlike the loader it cannot refuse: each recorded command answers 0. Overrides only what is
// listed; the rest is inherited from the detached driver.
class CRecordingRun : public CZarvoRunDriverDetached
{
public:
    // Stays idle until the test changes it; starting a run command does not move it, so a test
    // that waits for a busy state must set the word itself.
    int word = kIdle;
    std::vector<std::string> trace;

    int GetStatus(int& w) override
    {
        w = word;
        return 0;
    }
    int SetFlowRate(int rate) override { return Record("rate " + std::to_string(rate)); }
    int SetLaserLineState(int line, bool on) override
    {
        return Record("laser " + std::to_string(line) + (on ? " on" : " off"));
    }
    int PrepareForWaste() override { return Record("prepare waste"); }
    int PrepareForReset() override { return Record("prepare reset"); }
    int PrepareForBackFlush() override { return Record("prepare backflush"); }
    int PrepareForCapillaryRun() override { return Record("prepare capillary"); }
    int StartWaste() override { return Record("waste"); }
    int StartReset() override { return Record("reset"); }
    int StartBackFlush() override { return Record("backflush"); }
    int StartCapillaryRun() override { return Record("capillary"); }
    int Abort() override { return Record("abort"); }

private:
    int Record(const std::string& command)
    {
        trace.push_back(command);
        return 0;
    }
};

// The detached instrument with the recording drivers; a loader of none is a missing one.
class CRecordingPlateInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CRecordingRun run;
    CRecordingLoader loader;
    // Read at each GetLoadDriver call, so a test can take the loader away midway.
    bool hasLoader = true;
    // The drivers are members of the instrument: callers get plain pointers that are valid only
    // while it lives and must not delete them.
    CZarvoRunDriver* GetRunDriver() override { return &run; }
    // CTrayInstrument overrides this with its own loader, and there neither loader nor hasLoader
    // has an effect.
    CZarvoLoadDriver* GetLoadDriver() override { return hasLoader ? &loader : nullptr; }
};
} // namespace ZarvoLegacyTest
