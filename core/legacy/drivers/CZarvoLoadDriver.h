// A legacy tray or plate loader: its status word, connection and start-up, and the motions that load,
// mix, wash and unload a tube or well under the capillary. The early plate loader and its detached form
// are the library's loaders.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>

namespace ZarvoLegacy
{
// One plate format of a loader: a 256-character name, rows and columns.
struct ZarvoPlateInfo
{
    char name[256] = {};
    int32_t rows = 0;
    int32_t columns = 0;
};

class ZARVO_EXPORT CZarvoLoadDriver
{
public:
    CZarvoLoadDriver() = default;
    virtual ~CZarvoLoadDriver() = default;
    CZarvoLoadDriver(const CZarvoLoadDriver&) = delete;
    CZarvoLoadDriver& operator=(const CZarvoLoadDriver&) = delete;

    virtual int GetStatus(int& word) = 0;
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;
    virtual bool CanLoadEjectTray() = 0;
    virtual int EjectTray() = 0;
    virtual int HomeTray() = 0;
    virtual int GetNumTubes() = 0;
    // name holds 256 characters.
    virtual int GetTubeInfo(int index, char* name) = 0;
    virtual int GetNumPlates() = 0;
    virtual int GetPlateInfo(int index, ZarvoPlateInfo& info) = 0;
    virtual bool CanMixTube() = 0;
    virtual int SelectMixTube(int tube) = 0;
    virtual int MixTube(int tube, int speed, int time) = 0;
    virtual int GetLoadedTube(int& tube) = 0;
    virtual bool CanMixWell() = 0;
    virtual int SelectMixWell(int plate, int well) = 0;
    virtual int MixWell(int plate, int well, int speed, int time) = 0;
    virtual int GetLoadedWell(int& plate, int& well) = 0;
    virtual int SendZZ() = 0;
    virtual int SelectLoadTube(int tube) = 0;
    virtual int LoadTube(int tube) = 0;
    virtual int GetCurrentTube(int& tube) = 0;
    virtual int SelectLoadWell(int plate, int well) = 0;
    virtual int LoadWell(int plate, int well) = 0;
    virtual int GetCurrentWell(int& plate, int& well) = 0;
    // The same command as SendZZ, in a slot of its own.
    virtual int SendZZCommand() = 0;
    virtual int WashBoth(int tube, int speed, int time) = 0;
    virtual int WashCapillary(int tube) = 0;
    virtual int ResetWashCount() = 0;
    virtual int ReadLocation() = 0;
    virtual int GetTrayPosition(int& row, int& column, char& height) = 0;
    virtual int UnloadTray() = 0;
    // The tray link's restart (the queue emptied, the selections unknown, the position asked again) and the
    // stop of its polling; a loader without a link has neither to do.
    virtual int RestartTrayLink() { return 0; }
    virtual int StopTrayPolling() { return 0; }
};
} // namespace ZarvoLegacy
