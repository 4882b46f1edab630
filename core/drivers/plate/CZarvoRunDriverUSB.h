// The plate run driver's command layer: one operation per instrument command over the shared USB link.
#pragma once

#include "platform/ZarvoExport.h"

class CZarvoUSBLink;

class ZARVO_EXPORT CZarvoRunDriverUSB
{
public:
    static constexpr int kNumVersionWords = 12;

    CZarvoRunDriverUSB();
    virtual ~CZarvoRunDriverUSB();
    CZarvoRunDriverUSB(const CZarvoRunDriverUSB&) = delete;
    CZarvoRunDriverUSB& operator=(const CZarvoRunDriverUSB&) = delete;

    // Takes a reference on the shared link (opening the device for the first holder).
    bool Open();
    bool IsOpen() const { return m_pLink != nullptr; }
    CZarvoUSBLink* GetLink() const { return m_pLink; }

    bool GetDeviceVersion(int index, unsigned long& version);
    bool WriteRegister(unsigned char reg, unsigned char value);
    bool ReadRegister(unsigned char reg, unsigned char& value);
    // True only when the register was read and the bit is set.
    bool ReadStatusBit(unsigned char reg, int bit);
    // Writes nothing when the read fails.
    bool WriteRegisterBit(unsigned char reg, int bit, bool on);
    bool SetHighVoltage(int channel, unsigned short code);
    bool GetMeasuredHighVoltage(int channel, short& value);
    bool ReadMonitor(int input, unsigned short& value);
    bool SetPumpDivider(unsigned short divider);
    bool SetAcquisitionParameters(unsigned char& a, unsigned char& b, unsigned long& c, unsigned long& d);
    bool GetAcquisitionParameters(unsigned char& a, unsigned char& b, unsigned long& c, unsigned long& d);
    bool StopAcquisition();
    bool RequestData();
    bool StartSettingsRead();
    bool WriteSettingsImage(const void* image, unsigned long size);
    bool SetGain(int detector, unsigned short divider);
    bool GetGain(int detector, unsigned short& divider);
    bool SetGainOffset(int detector, unsigned short offset);
    bool GetGainOffset(int detector, unsigned short& offset);

    bool StartDataRead(void* buffer, unsigned long size);
    bool GetDataReadResult(unsigned long& read, bool wait);
    bool CancelPendingIO();
    bool ReadDataBlock(void* buffer, unsigned long size, long& read);

private:
    bool Command(unsigned short command, const unsigned short* words, int count, unsigned char* reply);
    bool WordQuery(unsigned short command, int first, unsigned short& value);

    CZarvoUSBLink* m_pLink = nullptr;
};
