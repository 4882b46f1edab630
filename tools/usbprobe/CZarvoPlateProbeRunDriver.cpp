/*
 * Answers the plate driver's calls from a USB command layer held in m_usb, which exists only
 * between a successful Connect and Disconnect. Initialize checks the firmware, reads the DSP
 * version, and from the stored settings image sets channels, model, side scatter and sample bits.
 * Image reads and writes go through m_settings, which has a cache that Disconnect clears.
 */
#include "CZarvoPlateProbeRunDriver.h"

#include "drivers/CZarvoRunDriverUSB.h"
#include "drivers/ZarvoTivan96Registers.h"

CZarvoPlateProbeRunDriver::CZarvoPlateProbeRunDriver() = default;
CZarvoPlateProbeRunDriver::~CZarvoPlateProbeRunDriver() = default;

int CZarvoPlateProbeRunDriver::Connect()
{
    if (m_usb)
        return 0;
    m_usb = std::make_unique<CZarvoRunDriverUSB>();
    if (!m_usb->Open())
    {
        // A transport that failed to open is dropped, because the test at the top takes a non-null
        // m_usb as connected.
        m_usb.reset();
        return 1;
    }
    return 0;
}

int CZarvoPlateProbeRunDriver::Disconnect()
{
    // The next instrument may be another one: nothing read from this one is kept.
    m_usb.reset();
    m_dspVersion = 0;
    m_settings.ClearCache();
    return 0;
}

int CZarvoPlateProbeRunDriver::Initialize()
{
    // The high four bits are the major version: 0x2F gives 2 and is refused. A failed read gives 0
    // and ends here too.
    if ((QueryFirmwareVersion() >> 4) < 3)
        return 5;
    const int dsp = GetDSPVersion();
    char image[CZarvoTivan96SettingsImage::kImageSize];
    long length = 0;
    if (const int result = RetrievePersistentSettings(image, sizeof image, length))
        return result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image);
    int channels = GetSupportedNumChannels();
    bool vimo2 = m_bConnectedToVimo2;
    CZarvoTivan96SettingsImage::ChannelsAndModel(bytes, dsp, channels, vimo2);
    SetChannels(channels);
    m_bConnectedToVimo2 = vimo2;
    SetSideScatter(bytes[CZarvoTivan96SettingsImage::kOffsetSideScatterAbsent] == 0);
    SetBits(dsp >= 688 ? 16 : 12);
    return 0;
}

int CZarvoPlateProbeRunDriver::RetrievePersistentSettings(char* buffer, long size, long& length)
{
    return m_settings.Retrieve(m_usb.get(), buffer, size, length);
}

int CZarvoPlateProbeRunDriver::StorePersistentSettings(char* image, long size)
{
    return m_settings.Store(m_usb.get(), image, size);
}

int CZarvoPlateProbeRunDriver::QueryFirmwareVersion()
{
    unsigned char value = 0;
    return m_usb && m_usb->ReadRegister(ZarvoTivan96::kRegFirmware, value) ? value : 0;
}

int CZarvoPlateProbeRunDriver::GetDSPVersion()
{
    unsigned long version = 0;
    // Zero means not read yet, so a failed read is tried again on the next call.
    if (m_dspVersion == 0 && m_usb && m_usb->GetDeviceVersion(0, version))
        m_dspVersion = static_cast<int>(version);
    return m_dspVersion;
}
