/*
 * Simulates the instrument: a pump moved by a timer, a status and a stored-settings image built in
 * memory. The Start methods go through StartPump, which sets direction, divisor and status bit and
 * starts the motor timer. The timer calls PumpTick until an end is reached, and PumpTick then ends
 * the run through Abort. Playback is left to the base class, and the instrument driver hands out
 * the run driver's image as its settings packet.
 */
#include "generations/blue/CZarvoDriversBlue.h"

#include "drivers/ZarvoDriverStatus.h"
#include "platform/ZarvoClock.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace
{
// Low byte first: 400 (0x0190) is stored as 0x90, 0x01. The caller must keep all the words inside
// the image, two bytes each.
void PutWords(QByteArray& image, int offset, std::initializer_list<int> words)
{
    for (const int w : words)
    {
        image[offset] = static_cast<char>(w & 0xFF);
        image[offset + 1] = static_cast<char>((w >> 8) & 0xFF);
        offset += 2;
    }
}
} // namespace

CZarvoRunDriverDetachedBlue::CZarvoRunDriverDetachedBlue()
{
    m_nPMTstoUse = 0x03;
    m_nPDstoUse = 0x01;
    m_nSupportedNumChannels = 5;
    m_bSideScatterState = true;
    m_fCompensationPM1 = 0.0f;
    m_fCompensationPM3 = 0.0f;
    m_fFlowConstant = 0.0f;
    // Both timers run on the host's thread, like the rest of the blue instrument.
    m_statusTimer.setInterval(500);
    m_motorTimer.setInterval(100);
    connect(&m_motorTimer, &QTimer::timeout, this, [this] { PumpTick(ZarvoClock::TickCount()); });
}

// Works bit by bit from the top, starting at 0. A single byte 0x01 is shifted up to 0x8000 and on
// the eighth round becomes 0x1021.
unsigned CZarvoRunDriverDetachedBlue::Crc16(const unsigned char* bytes, int count)
{
    unsigned crc = 0;
    for (int i = 0; i < count; ++i)
    {
        crc ^= static_cast<unsigned>(bytes[i]) << 8;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

QByteArray CZarvoRunDriverDetachedBlue::Image()
{
    QByteArray image(kImageSize, '\0');
    PutWords(image, 0, {2, 400, 400, 100, 150, 50});
    PutWords(image, 40, {2, 250, 400});
    PutWords(image, 80, {2, 400, 400, 123});
    PutWords(image, 120, {255, 250, 400, 0, 200, 11});
    // A length byte of 4, then four characters ending at byte 420. The literal is split because E
    // is a hex digit and would otherwise join the escape.
    std::memcpy(image.data() + 416, "\x04" "EE03", 5);
    const float flow = 0.118f;
    std::memcpy(image.data() + 440, &flow, sizeof flow);
    image[476] = 13;
    std::memcpy(image.data() + 477, "\x08" "DemoMode", 9);
    // The checksum of bytes 0 to 509, high byte first (CRC-16/XMODEM).
    const unsigned crc = Crc16(reinterpret_cast<const unsigned char*>(image.constData()), 510);
    // With the high byte stored first, Crc16 over all 512 bytes comes to 0.
    image[510] = static_cast<char>((crc >> 8) & 0xFF);
    image[511] = static_cast<char>(crc & 0xFF);
    return image;
}

int CZarvoRunDriverDetachedBlue::GetBlueSettings(char* buffer, long size, long& length) const
{
    length = 0;
    if (!buffer || size < kImageSize)
        return 1;
    const QByteArray image = Image();
    std::memcpy(buffer, image.constData(), kImageSize);
    length = kImageSize;
    return 0;
}

QString CZarvoRunDriverDetachedBlue::LoaderMarkerPath()
{
    return QDir(SamplesFolder()).filePath(QStringLiteral("loaderdown.txt"));
}

int CZarvoRunDriverDetachedBlue::Initialize()
{
    // The playback itself (recordings, buffers) is the core's; the instrument it plays is this one.
    const int channels = m_nSupportedNumChannels;
    const bool sideScatter = m_bSideScatterState;
    CZarvoRunDriverDetached::Initialize();
    m_nSupportedNumChannels = channels;
    m_bSideScatterState = sideScatter;
    m_lnBlueStatus = kStatusReady;
    m_fFlowConstant = 0.0995f;
    // Sampled once here, while GetSwitchStatus looks for the file on each call, so the two can
    // differ later.
    m_bLoader = GetSwitchStatus(0) > 0;
    m_statusTimer.stop();
    m_statusTimer.start();
    return 0;
}

int CZarvoRunDriverDetachedBlue::Shutdown()
{
    m_statusTimer.stop();
    m_motorTimer.stop();
    return CZarvoRunDriverDetached::Shutdown();
}

int CZarvoRunDriverDetachedBlue::GetStatus(long& status)
{
    long core = 0;
    CZarvoRunDriverDetached::GetStatus(core);
    // Only these two bits are taken from the playback; whatever else it reports cannot disturb the
    // pump's state.
    status = m_lnBlueStatus | (core & (kStatusEventDetection | kStatusRawData));
    return 0;
}

int CZarvoRunDriverDetachedBlue::GetSwitchStatus(unsigned char)
{
    return QFileInfo::exists(LoaderMarkerPath()) ? 0 : 1;
}

int CZarvoRunDriverDetachedBlue::SetLaserLineState(int, bool on)
{
    m_bLaserOn = on;
    return 0;
}

int CZarvoRunDriverDetachedBlue::GetLaserLineState(int, bool& on)
{
    on = m_bLaserOn;
    return 0;
}

// The status shows the run until the pump stops: the protocols end a pump step when it no longer does.
int CZarvoRunDriverDetachedBlue::StartPump(bool towardsWaste, int divisor, long run)
{
    m_bTowardsWaste = towardsWaste;
    m_nDivisor = divisor;
    // Without this the first tick would count the idle time since the last run as pump movement.
    m_ulLastTick = ZarvoClock::TickCount();
    constexpr long kRuns = kStatusReady | kStatusBackFlush | kStatusCapillaryRun | kStatusWaste | kStatusReset;
    m_lnBlueStatus = (m_lnBlueStatus & ~(kRuns | kPumpStopped)) | run;
    m_motorTimer.start();
    return 0;
}

// Capillary runs draw the pump towards the waste end; waste cycles, back flushes and resets bring it home
// again, so that the next sample's runs have a stroke left.
int CZarvoRunDriverDetachedBlue::StartWaste()
{
    return StartPump(false, 1, kStatusWaste);
}

int CZarvoRunDriverDetachedBlue::StartCapillaryRun()
{
    return StartPump(true, 2, kStatusCapillaryRun);
}

int CZarvoRunDriverDetachedBlue::StartBackFlush()
{
    return StartPump(false, 1, kStatusBackFlush);
}

int CZarvoRunDriverDetachedBlue::StartReset()
{
    return StartPump(false, 1, kStatusReset);
}

// Also the normal end of a run, called from PumpTick. The pump position is kept, so the next run
// goes on from there.
int CZarvoRunDriverDetachedBlue::Abort()
{
    m_motorTimer.stop();
    m_fMeasuredSpeed = 0.0f;
    m_lnBlueStatus = kStatusReady | kPumpStopped;
    return CZarvoRunDriverDetached::Abort();
}

void CZarvoRunDriverDetachedBlue::SetPumpState(float position, bool towardsWaste, int divisor, quint32 lastTick)
{
    m_fPumpPosition = position;
    m_bTowardsWaste = towardsWaste;
    // PumpTick divides by this, so 0 or less becomes 1.
    m_nDivisor = divisor < 1 ? 1 : divisor;
    m_ulLastTick = lastTick;
}

void CZarvoRunDriverDetachedBlue::PumpTick(quint32 now)
{
    // The 32-bit subtraction survives a wrap of the counter: from 4294967246 to 50 is 100 ms.
    const double elapsed = static_cast<double>(static_cast<quint32>(now - m_ulLastTick)) * 0.001;
    int speed = 0;
    GetFlowRate(speed);
    // At speed 20, 100 ms and divisor 2, the pump moves 20 * 0.1 / 2 = 1 towards the waste end.
    const double delta = (m_bTowardsWaste ? 1.0 : -1.0) * speed * elapsed / m_nDivisor;
    m_fPumpPosition = static_cast<float>(std::max(0.0, m_fPumpPosition + delta));
    if (elapsed > 0)
        m_fMeasuredSpeed = static_cast<float>(delta / elapsed);
    m_ulLastTick = now;
    // The direction counts, or a run leaving position 0 towards the waste end could stop at once.
    // The clamp above gives an exact 0 at home, while the waste end may be overshot: 999.5 plus 1
    // stops at 1000.5.
    if ((m_fPumpPosition == 0.0f && !m_bTowardsWaste) || (m_fPumpPosition > kWasteEnd && m_bTowardsWaste))
    {
        Abort();
    }
}

CZarvoInstrumentDriverDetachedBlue::CZarvoInstrumentDriverDetachedBlue()
    : CZarvoInstrumentDriverDetached(std::make_unique<CZarvoRunDriverDetachedBlue>())
{
}

CZarvoRunDriverDetachedBlue* CZarvoInstrumentDriverDetachedBlue::GetBlueRunDriver() const
{
    // Valid because the constructor installs exactly this type of run driver; the cast itself
    // checks nothing.
    return static_cast<CZarvoRunDriverDetachedBlue*>(GetDetachedRunDriver());
}

void CZarvoInstrumentDriverDetachedBlue::SetInstrumentInDemoMode(int mode)
{
    m_nDemoMode = mode;
    // Other modes leave side scatter as it is: going from 2 to 1 does not turn it off.
    if (mode == 2 && GetBlueRunDriver())
        GetBlueRunDriver()->SetSideScatterState(true);
}

int CZarvoInstrumentDriverDetachedBlue::RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length)
{
    length = 0;
    CZarvoRunDriverDetachedBlue* run = GetBlueRunDriver();
    return run ? run->GetBlueSettings(buffer, size, length) : 1;
}
