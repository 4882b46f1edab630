// The early plate's loader: each motion checks the loader's state, formats a tray command, takes a record
// from the tray link's pool and queues it; the tray controller sends it and, on completion, updates the
// position and status word that the queries read. The tray state is the process-wide tray link's.
#pragma once

#include "legacy/drivers/CZarvoLoadDriver.h"

#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoLoadDriverKemwa : public CZarvoLoadDriver
{
public:
    static constexpr int kNoRecord = 1;
    static constexpr int kNotReady = 5;
    static constexpr int kOutOfRange = 6;
    static constexpr int kNoWashTube = 4;

    CZarvoLoadDriverKemwa();
    ~CZarvoLoadDriverKemwa() override;

    int GetStatus(int& word) override;
    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;
    bool CanLoadEjectTray() override { return true; }
    int EjectTray() override;
    int HomeTray() override;
    int GetNumTubes() override { return 16; }
    int GetTubeInfo(int index, char* name) override;
    int GetNumPlates() override { return 1; }
    int GetPlateInfo(int index, ZarvoPlateInfo& info) override;
    bool CanMixTube() override { return true; }
    int SelectMixTube(int tube) override;
    int MixTube(int tube, int speed, int time) override;
    int GetLoadedTube(int& tube) override;
    bool CanMixWell() override { return true; }
    int SelectMixWell(int plate, int well) override;
    int MixWell(int plate, int well, int speed, int time) override;
    int GetLoadedWell(int& plate, int& well) override;
    int SendZZ() override;
    int SelectLoadTube(int tube) override;
    int LoadTube(int tube) override;
    int GetCurrentTube(int& tube) override;
    int SelectLoadWell(int plate, int well) override;
    int LoadWell(int plate, int well) override;
    int GetCurrentWell(int& plate, int& well) override;
    int SendZZCommand() override { return SendZZ(); }
    int WashBoth(int tube, int speed, int time) override;
    int WashCapillary(int tube) override;
    int ResetWashCount() override;
    int ReadLocation() override;
    int GetTrayPosition(int& row, int& column, char& height) override;
    int UnloadTray() override;
    int RestartTrayLink() override;
    int StopTrayPolling() override;

    static bool FormatWellPosition(int well, std::string& text);
    static bool FormatTubePosition(int tube, std::string& text);
    static bool FormatMixParameters(int speed, int time, std::string& text);
    // This loader has no wash tube: 4, the output unset.
    static int FindWashTube(int& tube);
    // position becomes the worklist's wash tube where the form names it and the worklist has one (else it
    // is left); 7 and 6 as FindWashTube and FormatTubePosition fail.
    static int WashTubePosition(std::string& position);
    int QueueFirmwareQuery();
    int GetPositionIndex(int& index, bool& isTube);

    bool WashBothNext() const { return m_bWashBothNext; }
    int GetWashCount() const { return m_nWashCount; }

private:
    // A record of the type and text appended to the queue; false without a free record.
    static bool Append(int type, const std::string& text, int mode = 1);
    static long& Word();
    static bool Ready();
    int Mix(bool tube, int index, int speed, int time);
    int Load(bool tube, int index);

    int m_nSelectedMixTube = -1;
    int m_nSelectedMixWell = -1;
    int m_nSelectedLoadTube = -1;
    int m_nSelectedLoadWell = -1;
    bool m_bWashBothNext = true;
    int m_nWashCount = 0;
};

// The loader without an instrument: its link is the base transport, which takes every text and answers
// every read with the placeholder, so every command completes.
class ZARVO_EXPORT CZarvoLoadDriverDetached : public CZarvoLoadDriverKemwa
{
public:
    ~CZarvoLoadDriverDetached() override;
    int Connect() override;
};
} // namespace ZarvoLegacy
