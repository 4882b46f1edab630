// The single-tube instrument: its run driver over the data-acquisition card, no load driver, and the
// 512-byte settings memory.
#pragma once

#include "drivers/CZarvoSettingsMemoryInstrumentDriver.h"

#include <memory>

class CZarvoRunDriverTivan;

class ZARVO_EXPORT CZarvoInstrumentDriverTivan : public CZarvoSettingsMemoryInstrumentDriver
{
public:
    CZarvoInstrumentDriverTivan();
    // With a generation's form of the run driver.
    explicit CZarvoInstrumentDriverTivan(std::unique_ptr<CZarvoRunDriverTivan> run);
    ~CZarvoInstrumentDriverTivan() override;
    CZarvoInstrumentDriverTivan(const CZarvoInstrumentDriverTivan&) = delete;
    CZarvoInstrumentDriverTivan& operator=(const CZarvoInstrumentDriverTivan&) = delete;

    void GetInstrumentName(char* buffer, int size) override;
    int GetFirmwareVersion(char* buffer, int size) override;
    int GetSerialNumber(QString& serial) override;
    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;
    CZarvoRunDriver* GetRunDriver() override;

    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override;
    int SendNextPersistentSettingsPacket(const char* packet, long size) override;

private:
    std::unique_ptr<CZarvoRunDriverTivan> m_pRunDriver;
};
