#include "drivers/plate/CZarvoInstrumentDriverTivan96.h"

#include "drivers/plate/CZarvoLoadDriverTivan96.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "drivers/plate/CZarvoTivan96SettingsImage.h"
#include "drivers/plate/IZarvoTivan96RunDriver.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "usb/CZarvoUSBLink.h"

#include <QUuid>

#include <cstring>

// Both drivers talk to the instrument over the shared USB link; neither opens it before Connect.
CZarvoInstrumentDriverTivan96::CZarvoInstrumentDriverTivan96()
    : m_pRunDriver(std::make_shared<CZarvoRunDriverTivan96>()),
      m_pLoadDriver(std::make_shared<CZarvoLoadDriverTivan96>())
{
}

CZarvoInstrumentDriverTivan96::CZarvoInstrumentDriverTivan96(CZarvoRunDriver* runDriver,
                                                             CZarvoLoadDriver* loadDriver)
    : m_pRunDriver(runDriver), m_pLoadDriver(loadDriver)
{
}

CZarvoInstrumentDriverTivan96::CZarvoInstrumentDriverTivan96(const CZarvoInstrumentDriverTivan96& other) = default;
CZarvoInstrumentDriverTivan96&
CZarvoInstrumentDriverTivan96::operator=(const CZarvoInstrumentDriverTivan96& other) = default;

// The run driver goes first: its transport holds the USB link that the load driver shares.
CZarvoInstrumentDriverTivan96::~CZarvoInstrumentDriverTivan96()
{
    m_pRunDriver.reset();
    m_pLoadDriver.reset();
}

IZarvoTivan96RunDriver* CZarvoInstrumentDriverTivan96::PlateRunDriver() const
{
    return dynamic_cast<IZarvoTivan96RunDriver*>(m_pRunDriver.get());
}

void CZarvoInstrumentDriverTivan96::GetInstrumentName(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    std::memset(buffer, 0, static_cast<size_t>(size));
    const size_t length = std::strlen(kInstrumentName);
    if (static_cast<size_t>(size) > length)
        std::memcpy(buffer, kInstrumentName, length + 1);
}

// Built from the number, not from the first characters of its text: a version of fewer than three
// digits has no third character to take.
QString CZarvoInstrumentDriverTivan96::FormatDSPVersion(int version)
{
    if (version < 0)
        version = 0;
    while (version >= 1000)
        version /= 10;
    return QString::asprintf("%d.%d.%d", version / 100, (version / 10) % 10, version % 10);
}

int CZarvoInstrumentDriverTivan96::GetFirmwareVersion(char* buffer, int size)
{
    IZarvoTivan96RunDriver* plate = PlateRunDriver();
    if (!plate)
        return 1;
    const int firmware = plate->QueryFirmwareVersion();
    if (firmware < 1)
        return 2;
    const QByteArray text = QString::asprintf("V %d.%d {DSP v%s}", (firmware >> 4) & 0x0F, firmware & 0x0F,
                                              qPrintable(FormatDSPVersion(plate->GetDSPVersion())))
                                .toLatin1();
    if (!buffer || text.size() >= size)
        return 1;
    std::memcpy(buffer, text.constData(), static_cast<size_t>(text.size()) + 1);
    return 0;
}

int CZarvoInstrumentDriverTivan96::GetSerialNumber(QString& serial)
{
    if (!m_strSerialNumber.isEmpty())
    {
        serial = m_strSerialNumber;
        return 0;
    }
    char image[CZarvoTivan96SettingsImage::kImageSize] = {};
    long length = 0;
    serial.clear();
    const int result = RetrieveNextPersistentSettingsPacket(image, sizeof image, length);
    if (result != 0)
        return result;
    if (length < CZarvoTivan96SettingsImage::kMinSerialImageLength)
        return 1;
    serial = CZarvoTivan96SettingsImage::SerialNumber(reinterpret_cast<const unsigned char*>(image), length);
    return 0;
}

bool CZarvoInstrumentDriverTivan96::CanConnect()
{
    if (m_pRunDriver && !m_pRunDriver->CanConnect())
        return false;
    return m_pLoadDriver ? m_pLoadDriver->CanConnect() : false;
}

// The run driver first and the loader only after it succeeded; a missing driver is a failure, since the
// plate instrument has both.
int CZarvoInstrumentDriverTivan96::RunThenLoad(int (CZarvoRunDriver::*runStep)(),
                                               int (CZarvoLoadDriver::*loadStep)())
{
    if (!m_pRunDriver)
        return 1;
    if (const int result = (m_pRunDriver.get()->*runStep)())
        return result;
    return m_pLoadDriver ? (m_pLoadDriver.get()->*loadStep)() : 1;
}

int CZarvoInstrumentDriverTivan96::Connect()
{
    return RunThenLoad(&CZarvoRunDriver::Connect, &CZarvoLoadDriver::Connect);
}

int CZarvoInstrumentDriverTivan96::Disconnect()
{
    return RunThenLoad(&CZarvoRunDriver::Disconnect, &CZarvoLoadDriver::Disconnect);
}

// The small tube model (Vimo2) has no tray controller to start.
int CZarvoInstrumentDriverTivan96::Initialize()
{
    if (!m_pRunDriver)
        return 1;
    const int result = m_pRunDriver->Initialize();
    if (result != 0)
        return result;
    if (m_pLoadDriver && !m_pRunDriver->IsConnectedToVimo2Instrument())
        return m_pLoadDriver->Initialize();
    return result;
}

int CZarvoInstrumentDriverTivan96::Shutdown()
{
    return RunThenLoad(&CZarvoRunDriver::Shutdown, &CZarvoLoadDriver::Shutdown);
}

int CZarvoInstrumentDriverTivan96::RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length)
{
    IZarvoTivan96RunDriver* plate = PlateRunDriver();
    return plate ? plate->RetrievePersistentSettings(buffer, size, length) : 1;
}

int CZarvoInstrumentDriverTivan96::SendNextPersistentSettingsPacket(const char* packet, long size)
{
    IZarvoTivan96RunDriver* plate = PlateRunDriver();
    if (!plate)
        return 1;
    // The run driver stamps the CRC into the image it is given: it gets a copy, never the caller's data,
    // and only an image of exactly 512 bytes is copied.
    if (!packet || size != CZarvoTivan96SettingsImage::kImageSize)
        return plate->StorePersistentSettings(nullptr, size);
    char image[CZarvoTivan96SettingsImage::kImageSize];
    std::memcpy(image, packet, sizeof image);
    return plate->StorePersistentSettings(image, size);
}

int CZarvoInstrumentDriverTivan96::RegisterDvcNotification(long windowHandle)
{
    const QUuid interfaceId(QString::fromLatin1(CZarvoUSBLink::kInterfaceId));
    return CZarvoUsbRegistry::Instance().RegisterWindow(interfaceId, windowHandle) ? -1 : 0;
}
