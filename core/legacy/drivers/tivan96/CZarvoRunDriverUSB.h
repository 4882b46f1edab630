// The plate run driver's command layer in this generation's form: ports, converters, stream and motor as
// command packets over the shared USB link, whose reference it holds from Open to its destruction.
#pragma once

#include "legacy/drivers/tivan96/CZarvoUSBIO.h"

#include "platform/ZarvoExport.h"

#include <cstdint>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoRunDriverUSB
{
public:
    // Command codes of this generation's firmware.
    enum ECode : unsigned short
    {
        kWritePort = 6,
        kReadPort = 7,
        kWriteHighVoltage = 8,
        kReadHighVoltage = 9,
        kRequestSettings = 10,
        kSetMotorPeriod = 17,
        kConfigureStream = 18,
        kGetStreamConfiguration = 19,
        kStopStream = 20,
        kArmTransfer = 26,
        kSendSettings = 27,
    };
    struct StreamConfiguration
    {
        uint8_t b1 = 0;
        uint8_t b2 = 0;
        int32_t i1 = 0;
        int32_t i2 = 0;
    };

    CZarvoRunDriverUSB() = default;
    virtual ~CZarvoRunDriverUSB();
    CZarvoRunDriverUSB(const CZarvoRunDriverUSB&) = delete;
    CZarvoRunDriverUSB& operator=(const CZarvoRunDriverUSB&) = delete;

    bool Open();
    CZarvoUSBIO* GetLink() const { return m_pLink; }

    bool ReadPort(int port, uint8_t& value);
    // 1 when the bit is set, 0 when clear or the read failed.
    int ReadPortBit(int port, int bit);
    bool WritePort(int port, int value);
    // Writes nothing when the read fails.
    bool SetPortBit(int port, int bit, bool on);
    bool WriteHighVoltage(int channel, int value);
    bool ReadHighVoltage(int channel, int16_t& value);
    bool ConfigureStream(StreamConfiguration& configuration);
    bool GetStreamConfiguration(StreamConfiguration& configuration);
    bool StopStream();
    bool ArmTransfer();
    bool RequestSettings();
    bool SetMotorPeriod(int period);

    bool BeginRead(void* buffer, unsigned long size);
    bool ReadWithTimeout(void* buffer, unsigned long size, long& read);
    // The read in flight's byte count, asked without waiting; false while it runs or when it failed.
    bool GetOverlappedResult(unsigned long& read);
    bool IsReadPending() const { return m_pLink && m_pLink->IsBulkReadInFlight(); }
    void CancelTransfers();

private:
    bool Words(unsigned short code, const uint16_t* words, int count, unsigned char* reply);

    CZarvoUSBIO* m_pLink = nullptr;
};
} // namespace ZarvoLegacy
