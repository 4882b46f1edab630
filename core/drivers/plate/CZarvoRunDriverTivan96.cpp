/*
 * Drives a plate instrument over USB: lasers, detector gains and voltages, pump, valves,
 * autoloader switch and the raw data stream. Connect creates the transport, and Initialize then
 * reads the firmware versions and the settings image, which decide the optional features and the
 * sample width. Three Qt timers carry the ongoing work: one reads data blocks into pool buffers
 * and queues them for event detection and raw data collection, one integrates the pump position,
 * one polls the autoloader. Values read from the instrument are cached until the connection
 * changes, and the PLD version chooses between register and divider access for the gains.
 */
#include "drivers/plate/CZarvoRunDriverTivan96.h"

#include "acq/CAcqBuffMgr.h"
#include "acq/CAcqBuffer.h"
#include "drivers/plate/CZarvoRunDriverUSB.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "drivers/plate/ZarvoTivan96Registers.h"
#include "platform/ZarvoClock.h"
#include "usb/CZarvoUSBLink.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

using namespace ZarvoTivan96;

namespace
{
// Pump positions are integrated as speed times seconds, with 0 at the waste end. The home end has
// no sensor here and counts as reached once the position passes this value.
constexpr float kHomeEndPosition = 1000.0f;
// Used while the pump runs down and its sensor does not report the waste end: past this position
// the end counts as reached anyway, so the pump cannot run on without limit.
constexpr float kWasteEndFallback = -1500.0f;

// The mask goes to the instrument with the acquisition parameters. A channel count that is not
// listed gets the default mask rather than an error.
unsigned char ChannelMask(int channels)
{
    switch (channels)
    {
    case 5:
        return 0x67;
    case 6:
        return 0x6F;
    case 8:
        return 0xFF;
    case 14:
        return 0x0E;
    default:
        return 0x63;
    }
}

// Gains of analog boards from PLD version 4 are 16-bit divisors of full scale: factor = 65535 / divider.
unsigned short DividerFromIndex(int index)
{
    // Sixteen index steps double the gain. Index 16 gives factor 2 and 65535 / 2 = 32767.5,
    // truncated to divider 32767. High indexes share dividers: 240 and 255 both end at 1.
    const float factor = std::pow(2.0f, static_cast<float>(index) / 16.0f);
    const float divider = 65535.0f / factor;
    return static_cast<unsigned short>(std::clamp(divider, 1.0f, 65535.0f));
}

int IndexFromDivider(unsigned short divider)
{
    // The inverse of DividerFromIndex: divider 32767 gives index 16. The divider must not be 0,
    // because the quotient would be infinite and its conversion to int undefined; the gain reads
    // reject 0 before they come here.
    const int index = static_cast<int>(16.0 * std::log10(65535.0 / divider) / std::log10(2.0));
    return index < 0 ? 1 : index;
}

// A fraction of one half or less rounds down, anything above rounds up.
int RoundHalfDown(double x)
{
    const double below = std::floor(x);
    return static_cast<int>(x - below <= 0.5 ? below : below + 1.0);
}

int LaserBit(int line)
{
    return line == 1 ? kBitLaserLine1 : line == 2 ? kBitLaserLine2 : kBitLaserLine0;
}

int LaserCombinedBit(int line)
{
    return line == 1 ? kBitLaserCombined1 : line == 2 ? kBitLaserCombined2 : kBitLaserCombined0;
}
} // namespace

CZarvoRunDriverTivan96::CZarvoRunDriverTivan96(QObject* parent) : CZarvoRunDriver(parent)
{
    m_nPMTstoUse = 15;
    m_nSupportedNumChannels = 5;
    m_bPDState = false;
    m_lnRawDataRate = 40000;
    m_bFiveDecadeMode = false;
    m_bCompensationState = false;
    m_bEventDetectionOn = false;
    m_bRawDataCollectionOn = false;
    // No real code is negative, since SetPMHighVoltage clamps its codes to 0 and above. With -1
    // cached, the first setting of each supply is therefore sent.
    std::fill(std::begin(m_nPMHighVoltageCode), std::end(m_nPMHighVoltageCode), -1);
}

// Never waits on the device: the read in flight is cancelled and its buffer handed back.
CZarvoRunDriverTivan96::~CZarvoRunDriverTivan96()
{
    StopTimer(m_nDataTimerId);
    StopTimer(m_nMotorTimerId);
    StopTimer(m_nAutoLoaderTimerId);
    StopDataTransfer();
}

// ---- timers ---------------------------------------------------------------------------------------------

// A timer started again replaces the one before.
int CZarvoRunDriverTivan96::StartTimer(int& id, int ms)
{
    // The id is a reference to the timer's member, and 0 in it is read elsewhere as "not running".
    // Without this stop the old timer would keep firing under an id that timerEvent no longer
    // recognises.
    StopTimer(id);
    id = startTimer(ScaledInterval(ms, 3600000));
    return id;
}

void CZarvoRunDriverTivan96::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    // The members of idle timers hold 0, so an id of 0 would match one of them below.
    if (id == 0)
        return;
    if (id == m_nDataTimerId)
    {
        // A timer cannot fire faster than every millisecond: under a fast demo or test clock each tick
        // makes the reads of the periods it stands for, or the host would fall behind the instrument and
        // a timed step (the thresholds' raw collection) would end before its data came in.
        const int period = DataTimerMs();
        const double tickMs = ScaledInterval(period, 3600000) * ZarvoClock::TimeScale();
        // If a 10 ms period were served by a 1 ms timer at time scale 50, one tick would stand for
        // 50 ms and make 5 reads. There is at least one read per tick, and the upper limit keeps a
        // single tick from holding the event loop for long.
        const int reads = std::clamp(static_cast<int>(tickMs / period), 1, kMaxReadsPerTick);
        // ReadDataStep can stop the acquisition on a fault. The id is compared before each read so
        // that the remaining reads of this tick are dropped once the timer is gone or replaced.
        for (int k = 0; k < reads && m_nDataTimerId == id; ++k)
            ReadDataStep();
    }
    else if (id == m_nMotorTimerId)
        MotorTimerProc();
    else if (id == m_nAutoLoaderTimerId && m_bConnectedToVimo2)
        AutoLoaderTimerProc();
}

// ---- connection and start-up ----------------------------------------------------------------------------

int CZarvoRunDriverTivan96::GetStatus(long& status)
{
    // The caller is given at least 1, even when clearing single bits has left the stored status at
    // 0.
    status = m_lnStatus < 1 ? 1 : m_lnStatus;
    return 0;
}

// Everything read from an instrument belongs to that instrument: the next connection may be another one.
void CZarvoRunDriverTivan96::ForgetInstrument()
{
    // 0 marks both versions as not read yet, so the next query goes to the new instrument.
    m_nFirmwareByte = 0;
    m_nDSPVersion = 0;
    m_settings.ClearCache();
    m_PDGain = SGain();
    std::fill(std::begin(m_PMGain), std::end(m_PMGain), SGain());
    std::fill(std::begin(m_nPMHighVoltageCode), std::end(m_nPMHighVoltageCode), -1);
}

int CZarvoRunDriverTivan96::Connect()
{
    if (m_pUSB)
        return 0;
    // The transport becomes a member only after Open has succeeded. A failed attempt leaves m_pUSB
    // null, which is what the other methods test for "not connected".
    auto usb = std::make_unique<CZarvoRunDriverUSB>();
    if (!usb->Open())
        return 1;
    ForgetInstrument();
    m_pUSB = std::move(usb);
    return 0;
}

// The transfer in flight uses the link that goes away with the transport: it is cancelled first.
int CZarvoRunDriverTivan96::Disconnect()
{
    StopTimer(m_nDataTimerId);
    StopTimer(m_nMotorTimerId);
    StopTimer(m_nAutoLoaderTimerId);
    StopDataTransfer();
    m_pUSB.reset();
    ForgetInstrument();
    return 0;
}

int CZarvoRunDriverTivan96::QueryFirmwareVersion()
{
    unsigned char value = 0;
    // A failed read leaves the byte at 0, so the next call tries again; a nonzero byte is read
    // once per connection.
    if (m_nFirmwareByte == 0 && m_pUSB && m_pUSB->ReadRegister(kRegFirmware, value))
        m_nFirmwareByte = value;
    return m_nFirmwareByte;
}

int CZarvoRunDriverTivan96::PLDVersion()
{
    // The version is the upper half of the firmware byte: 0x42 means version 4. Without a readable
    // byte the result is 0, and callers then take the paths for the oldest boards.
    return (QueryFirmwareVersion() >> 4) & 0x0F;
}

int CZarvoRunDriverTivan96::GetAnalogPLDMajorVersion()
{
    return m_pUSB ? PLDVersion() : 0;
}

int CZarvoRunDriverTivan96::GetDSPVersion()
{
    unsigned long version = 0;
    // Limited to the largest int, so that a huge version cannot turn negative and fail the
    // minimum-version comparisons in Initialize.
    if (m_nDSPVersion == 0 && m_pUSB && m_pUSB->GetDeviceVersion(0, version))
        m_nDSPVersion = static_cast<int>(std::min<unsigned long>(version, 0x7FFFFFFF));
    return m_nDSPVersion;
}

int CZarvoRunDriverTivan96::RetrievePersistentSettings(char* buffer, long size, long& length)
{
    return m_settings.Retrieve(m_pUSB.get(), buffer, size, length);
}

int CZarvoRunDriverTivan96::StorePersistentSettings(char* image, long size)
{
    return m_settings.Store(m_pUSB.get(), image, size);
}

int CZarvoRunDriverTivan96::Initialize()
{
    m_lnStatus = kStatusReady;
    // Without a transport nothing can be configured: saying 0 here would report an instrument that was
    // never asked.
    if (!m_pUSB)
        return 1;
    const bool early = HasEarlySetUp();
    if (!early)
    {
        const int firmware = QueryFirmwareVersion();
        const QStringList arguments = QCoreApplication::arguments();
        const bool ignoreFirmware = std::any_of(
            arguments.begin(), arguments.end(),
            [](const QString& a) { return a.compare(QLatin1String("-IgnoreFWVer"), Qt::CaseInsensitive) == 0; });
        // A firmware byte that could not be read is 0 and is refused like an old version, unless
        // the command line carries the switch.
        if (!ignoreFirmware && ((firmware >> 4) & 0x0F) < 3)
            return kDriverRefused;
    }

    // A version that could not be read counts as 0. The start-up then goes on without the violet
    // laser and with 12-bit samples.
    const int dsp = GetDSPVersion();
    if (early)
        SetLaserLineState(0, true);
    m_pUSB->WriteRegisterBit(kRegControl, kBitIntakeValve, false);
    if (early)
        m_pUSB->WriteRegisterBit(kRegPhotodiode, kBitPhotodiode0, true);

    char image[CZarvoTivan96SettingsImage::kImageSize];
    long length = 0;
    // On failure the valve and the early laser and photodiode writes have already been made, but
    // nothing that depends on the image has changed.
    if (const int result = RetrievePersistentSettings(image, sizeof image, length))
        return result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image);

    // Cleared first, because Initialize may run again for another instrument and the branches
    // below only ever set these flags.
    m_bRedLaserAvailable = false;
    m_bVioletLaserAvailable = false;
    m_bBlueLaserOnlyAvailable = false;
    if (!early && PLDVersion() >= 3)
    {
        m_pUSB->WriteRegisterBit(kRegStartup, kBitStartup, true);
        SetLaserLineState(0, true);
        // The image stores absence, so a word of 0 means that the laser is fitted.
        if (CZarvoTivan96SettingsImage::Word(bytes, CZarvoTivan96SettingsImage::kOffsetRedLaserAbsent) == 0)
        {
            SetLaserLineState(1, true);
            m_bRedLaserAvailable = true;
            m_bBlueLaserOnlyAvailable = true;
        }
        // The violet line needs both a 0 in the image and a DSP version of at least 1000; with 999
        // it stays unavailable whatever the image says.
        if (CZarvoTivan96SettingsImage::Word(bytes, CZarvoTivan96SettingsImage::kOffsetVioletLaserAbsent) ==
                0 &&
            dsp >= 1000)
        {
            SetLaserLineState(2, true);
            m_bVioletLaserAvailable = true;
            m_bBlueLaserOnlyAvailable = true;
        }
    }
    else if (!early)
    {
        // Reached only when the command line switch let firmware below version 3 pass. These
        // boards have one laser bit, and SetPDChannelState writes its photodiode bit for them
        // alone.
        SetLaserLineState(0, true);
        SetPDChannelState(0, true);
    }

    m_fFlowConstant = CZarvoTivan96SettingsImage::FlowConstant(bytes);
    int channels = m_nSupportedNumChannels;
    bool vimo2 = m_bConnectedToVimo2;
    ChannelsFromImage(bytes, dsp, channels, vimo2);
    m_nSupportedNumChannels = channels;
    m_bConnectedToVimo2 = vimo2;
    // This byte also records absence: 0 switches side scatter on, any other value switches it off.
    if (ReadsSideScatterFromImage())
        SetSideScatterState(bytes[CZarvoTivan96SettingsImage::kOffsetSideScatterAbsent] == 0);
    if (m_bConnectedToVimo2 && !early)
    {
        // A failed read keeps the state known so far instead of reporting the loader as gone.
        bool present = false;
        if (ReadAutoLoaderSwitch(present))
            m_bAutoLoaderPresent = present;
    }
    // QueueBlock relies on this width: samples of a 12-bit instrument are shifted down before they
    // are queued, 16-bit ones are passed on as they come.
    m_nBitsPerSample = dsp >= 688 ? 16 : 12;
    return 0;
}

int CZarvoRunDriverTivan96::Shutdown()
{
    if (m_pUSB && PLDVersion() >= 3)
        m_pUSB->WriteRegisterBit(kRegStartup, kBitStartup, true);
    StopTimer(m_nAutoLoaderTimerId);
    return 0;
}

// ---- lasers ---------------------------------------------------------------------------------------------

int CZarvoRunDriverTivan96::GetLaserLineState(int line, bool& on)
{
    // Set before the checks, so that a caller who ignores the error code sees the laser as off.
    on = false;
    unsigned char value = 0;
    if (!m_pUSB)
        return 1;
    // Boards below version 3 have a single laser bit in the control register, so the line number
    // makes no difference there.
    if (PLDVersion() < 3)
    {
        if (!m_pUSB->ReadRegister(kRegControl, value))
            return 1;
        on = (value >> kBitLaserOn) & 1;
        return 0;
    }
    if (!m_pUSB->ReadRegister(kRegLasers, value))
        return 1;
    on = (value >> LaserBit(line)) & 1;
    return 0;
}

// Lines that are on together each carry a "combined" bit, and bit 6 says that two or more are on.
int CZarvoRunDriverTivan96::SetLaserLineState(int line, bool on)
{
    if (!m_pUSB)
        return 1;
    if (PLDVersion() < 3)
        return m_pUSB->WriteRegisterBit(kRegControl, kBitLaserOn, on) ? 0 : 1;
    const int self = line == 1 || line == 2 ? line : 0;
    const bool written = m_pUSB->WriteRegisterBit(kRegLasers, LaserBit(self), on);
    const int others[2] = {(self + 1) % 3, (self + 2) % 3};
    bool otherOn[2] = {};
    for (int i = 0; i < 2; ++i)
        otherOn[i] = m_pUSB->ReadStatusBit(kRegLasers, LaserBit(others[i]));
    if (on)
    {
        for (int i = 0; i < 2; ++i)
            if (otherOn[i])
                m_pUSB->WriteRegisterBit(kRegLasers, LaserCombinedBit(others[i]), true);
        if (otherOn[0] || otherOn[1])
        {
            m_pUSB->WriteRegisterBit(kRegLasers, LaserCombinedBit(self), true);
            m_pUSB->WriteRegisterBit(kRegLasers, kBitLasersMultiple, true);
        }
    }
    else
    {
        m_pUSB->WriteRegisterBit(kRegLasers, LaserCombinedBit(self), false);
        if (!(otherOn[0] && otherOn[1]))
        {
            for (int i = 0; i < 2; ++i)
                if (otherOn[i])
                    m_pUSB->WriteRegisterBit(kRegLasers, LaserCombinedBit(others[i]), false);
            m_pUSB->WriteRegisterBit(kRegLasers, kBitLasersMultiple, false);
        }
    }
    // The result is that of the laser bit's own write.
    return written ? 0 : 1;
}

void CZarvoRunDriverTivan96::SetBlueLaserOnlyAcquisition(bool on)
{
    if (!IsBlueLaserOnlyModeAvailable())
        return;
    if (m_pUSB)
    {
        for (const int bit : {kBitLaserLine1, kBitLaserCombined0, kBitLaserCombined1})
            m_pUSB->WriteRegisterBit(kRegLasers, bit, !on);
        m_pUSB->WriteRegisterBit(kRegLasers, kBitLasersMultiple, !on);
    }
    CZarvoRunDriver::SetBlueLaserOnlyAcquisition(on);
}

// ---- photodiode -----------------------------------------------------------------------------------------

bool CZarvoRunDriverTivan96::PDChannelOk(int channel) const
{
    // Gain operations exist for photodiode channel 0 alone, and only while bit 0 of the use mask
    // is set.
    return channel == 0 && (m_nPDstoUse & 1);
}

// Gain factors and offsets need an analog board from PLD version 4.
int CZarvoRunDriverTivan96::PDFactorAccess(int channel)
{
    // The result is 0 when access is allowed, so callers can return any other value as it is. The
    // order matters to them: a bad channel is reported even without a connection, and the version
    // is asked only once there is a transport.
    if (!PDChannelOk(channel))
        return kDriverInvalid;
    if (!m_pUSB)
        return 1;
    return PLDVersion() < 4 ? kDriverNotSupported : 0;
}

int CZarvoRunDriverTivan96::PMFactorAccess(int channel)
{
    if (!InPMMask(channel) || !m_pUSB)
        return 1;
    return PLDVersion() < 4 ? kDriverNotSupported : 0;
}

int CZarvoRunDriverTivan96::SetPDChannelState(int channel, bool on)
{
    // From version 3 there is nothing to switch, and the call succeeds without looking at the
    // channel.
    if (m_pUSB && PLDVersion() >= 3)
        return 0;
    if (!InPDMask(channel))
        return kDriverInvalid;
    if (!m_pUSB)
        return 1;
    return m_pUSB->WriteRegisterBit(kRegPhotodiode, channel == 0 ? kBitPhotodiode0 : kBitPhotodiode1, on) ? 0
                                                                                                          : 1;
}

// Each detector keeps two caches, the index and (from PLD version 4) the divider, and every operation keeps
// both true: index and factor operations then agree whichever set the gain last, and an index set is read
// back as set (the divider alone, truncated, may stand for the next index up).
void CZarvoRunDriverTivan96::CacheGainDivider(unsigned short value, SGain& gain)
{
    gain.usDivider = value;
    gain.nIndex = IndexFromDivider(value);
}

// A failed read, or a divider of 0 (no gain to convert), leaves the caches as they were.
bool CZarvoRunDriverTivan96::ReadGainDivider(int detector, SGain& gain)
{
    unsigned short value = 0;
    if (!m_pUSB->GetGain(detector, value) || value == 0)
        return false;
    CacheGainDivider(value, gain);
    return true;
}

// Read once and then kept. kDriverNotAvailable: the instrument holds a divider of 0, no gain to convert.
int CZarvoRunDriverTivan96::ReadGainIndex(int detector, unsigned char reg, SGain& gain)
{
    // An index of 0 or more is a cached one. Negative means not read yet, since 0 is itself a
    // valid gain index.
    if (gain.nIndex >= 0)
        return 0;
    if (PLDVersion() >= 4)
    {
        unsigned short value = 0;
        if (!m_pUSB->GetGain(detector, value))
            return 1;
        // Kept apart from a failed read because GetPMGain treats this case as success, while
        // GetPDGain reports both as a failure.
        if (value == 0)
            return kDriverNotAvailable;
        CacheGainDivider(value, gain);
        return 0;
    }
    // Older boards hold the index itself in a byte register, so there is no divider to cache.
    unsigned char value = 0;
    if (!m_pUSB->ReadRegister(reg, value))
        return 1;
    gain.nIndex = value;
    return 0;
}

// The index goes to the detector's gain register below PLD version 4, as a divider from version 4.
int CZarvoRunDriverTivan96::WriteGainIndex(int detector, unsigned char reg, int index, SGain& gain)
{
    if (PLDVersion() >= 4)
    {
        // The caches change only after the instrument has accepted the value; a refused write
        // leaves them describing the gain still in force.
        const unsigned short divider = DividerFromIndex(index);
        if (!m_pUSB->SetGain(detector, divider))
            return 1;
        gain.usDivider = divider;
    }
    else if (!m_pUSB->WriteRegister(reg, static_cast<unsigned char>(index)))
    {
        return 1;
    }
    // The requested index is kept, not one derived from the divider. Index 240 is sent as divider
    // 1, and converting that back would give 255.
    gain.nIndex = index;
    return 0;
}

int CZarvoRunDriverTivan96::ReadGainFactor(int detector, SGain& gain, float& factor)
{
    // A divider of 0 means not read yet. ReadGainDivider fails on a 0 from the instrument too,
    // which keeps the division below from ever meeting one.
    if (gain.usDivider == 0 && !ReadGainDivider(detector, gain))
        return 1;
    factor = 65535.0f / static_cast<float>(gain.usDivider);
    return 0;
}

int CZarvoRunDriverTivan96::WriteGainFactor(int detector, float factor, SGain& gain, float& actual)
{
    // Rounded, unlike DividerFromIndex: factor 2 gives 32768, whose cached index truncates to 15.
    // Factors from 1 to 65535 give a divider that fits 16 bits and is not 0; a smaller factor
    // would not fit.
    const auto divider = static_cast<unsigned short>(std::lround(65535.0f / factor));
    if (!m_pUSB->SetGain(detector, divider))
        return 1;
    CacheGainDivider(divider, gain);
    actual = factor;
    return 0;
}

int CZarvoRunDriverTivan96::ReadGainOffset(int detector, SGain& gain, int& offset)
{
    // Negative means not read yet, as 0 is a valid offset. After one successful read or write the
    // value comes from the cache.
    if (gain.nOffset < 0)
    {
        unsigned short value = 0;
        if (!m_pUSB->GetGainOffset(detector, value))
            return 1;
        gain.nOffset = value;
    }
    offset = gain.nOffset;
    return 0;
}

int CZarvoRunDriverTivan96::WriteGainOffset(int detector, int offset, SGain& gain)
{
    // Out-of-range offsets are refused rather than clamped, and neither the instrument nor the
    // cache sees them.
    if (offset < 0 || offset > 255)
        return 1;
    if (!m_pUSB->SetGainOffset(detector, static_cast<unsigned short>(offset)))
        return 1;
    gain.nOffset = offset;
    return 0;
}

int CZarvoRunDriverTivan96::GetPDGain(int channel, int& index)
{
    if (!PDChannelOk(channel))
        return kDriverInvalid;
    // A failed read is a failure, not a gain of 0 to be cached.
    if (!m_pUSB || ReadGainIndex(kPhotodiodeDetector, kRegPhotodiodeGain, m_PDGain) != 0)
        return 1;
    // The converted scale runs from 1 to 16 over the indexes 0 to 255: index 32 is reported as 3.
    // The division drops the remainder, so index 47 is reported as 3 as well.
    index = m_bConvertFSCGain ? m_PDGain.nIndex / 16 + 1 : m_PDGain.nIndex;
    return 0;
}

int CZarvoRunDriverTivan96::SetPDGain(int channel, int index)
{
    if (!PDChannelOk(channel))
        return kDriverInvalid;
    // The reverse step: 3 becomes index 32. The range check comes afterwards and so limits the
    // converted scale too: 0 becomes -16 and 17 becomes 256, and both are refused.
    if (m_bConvertFSCGain)
        index = index * 16 - 16;
    if (index < 0 || index > 255 || !m_pUSB)
        return 1;
    return WriteGainIndex(kPhotodiodeDetector, kRegPhotodiodeGain, index, m_PDGain);
}

int CZarvoRunDriverTivan96::GetPDGainFloat(int channel, float& factor)
{
    if (const int refused = PDFactorAccess(channel))
        return refused;
    return ReadGainFactor(kPhotodiodeDetector, m_PDGain, factor);
}

int CZarvoRunDriverTivan96::SetPDGainFloat(int channel, float requested, float& actual)
{
    float factor = 0.0f;
    // The request is checked before the channel's access, so an impossible gain is reported as
    // invalid even without a connection. The caller's "actual" is written only after the
    // instrument has taken the divider.
    if (CalculateActualGainFloat(channel, requested, factor) != 0)
        return kDriverInvalid;
    if (const int refused = PDFactorAccess(channel))
        return refused;
    return WriteGainFactor(kPhotodiodeDetector, factor, m_PDGain, actual);
}

int CZarvoRunDriverTivan96::GetPDGainOffset(int channel, int& offset)
{
    if (!PDChannelOk(channel))
        return kDriverInvalid;
    if (!m_pUSB)
        return 1;
    // Boards without offsets report 0 as a success, whereas setting one on them is refused as not
    // supported.
    if (PLDVersion() < 4)
    {
        offset = 0;
        return 0;
    }
    return ReadGainOffset(kPhotodiodeDetector, m_PDGain, offset);
}

int CZarvoRunDriverTivan96::SetPDGainOffset(int channel, int offset)
{
    if (const int refused = PDFactorAccess(channel))
        return refused;
    return WriteGainOffset(kPhotodiodeDetector, offset, m_PDGain);
}

// ---- PMTs -----------------------------------------------------------------------------------------------

int CZarvoRunDriverTivan96::GetPMParameterState(int channel, bool& supplyOn)
{
    if (!InPMMask(channel))
    {
        supplyOn = false;
        return 1;
    }
    // The remembered state is returned; the instrument is not asked.
    supplyOn = m_bPMStates[channel];
    return 0;
}

int CZarvoRunDriverTivan96::SetPMParameterState(int channel, bool supplyOn)
{
    if (!InPMMask(channel) || !m_pUSB)
        return 1;
    // The supply bit is the same for every channel, so the latest call decides it whichever
    // channel it names.
    if (!m_pUSB->WriteRegisterBit(kRegControl, kBitPmtSupply, supplyOn))
        return 1;
    m_bPMStates[channel] = supplyOn;
    return 0;
}


// The code is clamped to the converter's range: a setting of 0 would otherwise give -1 (every bit set).
// Only a code the instrument accepted is remembered, so that a failed send is tried again next time.
int CZarvoRunDriverTivan96::SetPMHighVoltage(int channel, int setting)
{
    if (!InPMMask(channel))
        return 1;
    const int slot = HighVoltageSlot(channel);
    // The setting is remembered even if the send below fails; GetMeasuredPMHighVoltage falls back
    // to it when no measurement can be had.
    m_nPMHighVoltages[slot] = setting;
    // A setting of 500 gives 500 * 2048 / 5000 = 204 after truncation, less 1 is code 203. The
    // product is formed in 64 bits so that a large setting cannot overflow before the clamp.
    const int code =
        std::clamp(static_cast<int>(static_cast<long long>(setting) * 2048 / 5000) - 1, 0, 0x7FFF);
    // Channels that share a slot also share this cache, so a repeated setting costs no USB
    // traffic. ForgetInstrument resets the codes so that a new instrument is sent its voltages
    // again.
    if (code == m_nPMHighVoltageCode[slot])
        return 0;
    // The instrument numbers its supplies from 1, the slots start at 0. Bit 15 is added for the
    // send only and is not part of the cached code.
    if (!m_pUSB || !m_pUSB->SetHighVoltage(slot + 1, static_cast<unsigned short>(code | 0x8000)))
        return 1;
    m_nPMHighVoltageCode[slot] = code;
    return 0;
}

// Measured on the supply the setting went to (the same slot), not on the channel's own number.
int CZarvoRunDriverTivan96::GetMeasuredPMHighVoltage(int channel, int& voltage)
{
    if (!InPMMask(channel))
        return 1;
    const int slot = HighVoltageSlot(channel);
    short value = 0;
    if (!m_pUSB || !m_pUSB->GetMeasuredHighVoltage(slot + 1, value))
    {
        // The caller gets the last setting together with the error code, so the value must not be
        // taken for a measurement when the result is 1.
        voltage = m_nPMHighVoltages[slot];
        return 1;
    }
    // The scale of SetPMHighVoltage in reverse, without the step of 1: a reading of 204 gives 498.
    voltage = static_cast<int>(value) * 5000 / 2048;
    return 0;
}

int CZarvoRunDriverTivan96::GetPMGain(int channel, int& index)
{
    if (!InPMMask(channel) || !m_pUSB)
        return 1;
    const int read = ReadGainIndex(kPmtDetector[channel], kPmtGainRegister[channel], m_PMGain[channel]);
    if (read == kDriverNotAvailable)
        return 0; // no gain to convert: the caller's value stays
    if (read != 0)
        return 1;
    index = m_PMGain[channel].nIndex;
    return 0;
}

int CZarvoRunDriverTivan96::SetPMGain(int channel, int index)
{
    if (!InPMMask(channel) || index < 0 || index > 255 || !m_pUSB)
        return 1;
    return WriteGainIndex(kPmtDetector[channel], kPmtGainRegister[channel], index, m_PMGain[channel]);
}

int CZarvoRunDriverTivan96::GetPMGainFloat(int channel, float& factor)
{
    if (const int refused = PMFactorAccess(channel))
        return refused;
    return ReadGainFactor(kPmtDetector[channel], m_PMGain[channel], factor);
}

int CZarvoRunDriverTivan96::SetPMGainFloat(int channel, float requested, float& actual)
{
    float factor = 0.0f;
    if (CalculateActualGainFloat(channel, requested, factor) != 0)
        return kDriverInvalid;
    if (const int refused = PMFactorAccess(channel))
        return refused;
    return WriteGainFactor(kPmtDetector[channel], factor, m_PMGain[channel], actual);
}

int CZarvoRunDriverTivan96::GetPMGainVoltageEquivalent(int channel, int& value)
{
    if (!InPMMask(channel))
        return 1;
    value = m_nPMGainVoltageEquivalent[channel];
    return 0;
}

int CZarvoRunDriverTivan96::SetPMGainVoltageEquivalent(int channel, int value)
{
    if (!InPMMask(channel))
        return 1;
    // These limits keep the index within the gain table's range: 342 works out at about -0.09 and
    // gives index 0, 900 at about 159.9 and gives 160.
    const int volts = std::clamp(value, 342, 900);
    m_nPMGainVoltageEquivalent[channel] = volts;
    // At 500 the second term vanishes and log10(15) / 0.01875 = 62.7 rounds to index 63. Each
    // index step stands for 0.01875 in the logarithm of the gain.
    const double x = (std::log10(15.0) + 7.141 * (std::log10(volts) - std::log10(500.0))) / 0.01875;
    const int index = std::max(RoundHalfDown(x), 0);
    // The outcome of the gain write is not passed on: a result of 0 says that the equivalent was
    // recorded.
    if (index < 161)
        SetPMGain(channel, index);
    return 0;
}

int CZarvoRunDriverTivan96::GetPMGainOffset(int channel, int& offset)
{
    if (!InPMMask(channel) || !m_pUSB)
        return 1;
    // Channels without an offset answer 0 like old boards do, so a caller can read every channel
    // in the mask without special cases.
    if (PLDVersion() < 4 || !HasGainOffset(channel))
    {
        offset = 0;
        return 0;
    }
    return ReadGainOffset(kPmtDetector[channel], m_PMGain[channel], offset);
}

int CZarvoRunDriverTivan96::SetPMGainOffset(int channel, int offset)
{
    if (!InPMMask(channel) || !m_pUSB)
        return 1;
    if (PLDVersion() < 4 || !HasGainOffset(channel))
        return kDriverNotSupported;
    return WriteGainOffset(kPmtDetector[channel], offset, m_PMGain[channel]);
}

void CZarvoRunDriverTivan96::SetPMTstoUse(short mask)
{
    m_nPMTstoUse = mask;
    // Only channels in the mask are switched on; those left out are not switched off here.
    for (int channel = 0; channel < kNumPM; ++channel)
        if ((mask >> channel) & 1)
            SetPMParameterState(channel, true);
}

void CZarvoRunDriverTivan96::SetPDstoUse(short mask)
{
    m_nPDstoUse = mask;
    for (int channel = 0; channel < 2; ++channel)
    {
        if (!((mask >> channel) & 1))
            continue;
        SetPDParameterState(channel, true);
        SetPDChannelState(channel, true);
    }
}

// ---- fluidics -------------------------------------------------------------------------------------------

int CZarvoRunDriverTivan96::SetPumpSpeed(int speed)
{
    // The enable bit is written for a stop as well. The result is -1 for a failure, 0 for a
    // stopped pump and the divider for a running one.
    if (!m_pUSB || !m_pUSB->WriteRegisterBit(kRegControl, kBitPumpEnable, true))
        return -1;
    if (speed >= 1)
    {
        const int steps = speed * (m_bMicrostepping ? 4 : 1);
        // A larger divider means a slower pump: speed 100 gives 16384 / 100 = 163, and 40 with
        // microstepping. The lower limit of 1 keeps the result of a running pump above 0, which
        // MovePump takes as the sign of movement.
        const auto divider = static_cast<unsigned short>(std::clamp(16384 / steps, 1, 65535));
        // The divider goes first, so that releasing the stop bit starts the pump at the new speed
        // and not at the previous one.
        if (!m_pUSB->SetPumpDivider(divider) || !m_pUSB->WriteRegisterBit(kRegPump, kBitPumpStop, false))
            return -1;
        return divider;
    }
    return m_pUSB->WriteRegisterBit(kRegPump, kBitPumpStop, true) ? 0 : -1;
}

bool CZarvoRunDriverTivan96::MovePump(int speed, bool halfStep, int direction, bool option, int interval)
{
    if (!m_pUSB)
        return false;
    if (speed >= 1)
    {
        // MotorTimerProc halves the distance while this is set, so it has to match the step mode
        // written to the pump.
        m_bHalfStep = halfStep;
        m_pUSB->WriteRegisterBit(kRegPump, kBitHalfStep, halfStep);
        m_pUSB->WriteRegisterBit(kRegPump, kBitMicrostep, m_bMicrostepping && halfStep);
    }
    else
    {
        speed = 0;
        // Stopped before its step mode, valve and direction change: between those commands it would
        // otherwise run on at another speed or the other way.
        m_pUSB->WriteRegisterBit(kRegPump, kBitPumpStop, true);
        if (m_pUSB->ReadStatusBit(kRegControl, kBitIntakeValve))
            m_pUSB->WriteRegisterBit(kRegControl, kBitIntakeValve, false);
        m_bHalfStep = false;
        m_pUSB->WriteRegisterBit(kRegPump, kBitHalfStep, false);
        m_pUSB->WriteRegisterBit(kRegPump, kBitMicrostep, false);
    }
    const bool up = direction != 0;
    if (m_pUSB->ReadStatusBit(kRegPump, kBitPumpDirection) != up)
        m_pUSB->WriteRegisterBit(kRegPump, kBitPumpDirection, up);
    // The direction is read back from the instrument, because MotorTimerProc chooses by it which
    // end to watch for.
    m_bPumpDirection = m_pUSB->ReadStatusBit(kRegPump, kBitPumpDirection);
    m_pUSB->WriteRegisterBit(kRegControl, kBitPumpOption, option);
    m_bPumpOption = option;

    // A move towards the end already reached becomes a stop. The method then returns false, and
    // StartFluidicsRun reports the run as not started.
    if ((!up && m_bAtWasteEnd) || (up && m_bAtHomeEnd))
        speed = 0;
    // Up is towards the home end and raises the position, down lowers it towards the waste end.
    m_nPumpVelocity = up ? speed : -speed;
    const int result = SetPumpSpeed(speed);
    // A stopped or refused move is not a moving pump.
    m_bPumpMoving = result > 0;
    if (m_bPumpMoving)
    {
        // The first tick integrates from this moment; an older time would add distance that the
        // pump did not travel.
        m_llLastMotorTickMs = ZarvoClock::MonotonicMs();
        StartTimer(m_nMotorTimerId, interval);
    }
    return m_bPumpMoving;
}

// The position is integrated from the commanded speed; the waste end also has its sensor.
void CZarvoRunDriverTivan96::MotorTimerProc()
{
    const qint64 now = ZarvoClock::MonotonicMs();
    // The real time since the last tick is used, not the timer's interval, so a late tick loses no
    // distance. At speed 100 downwards in half steps, 0.5 s moves the position by -100 * 0.5 / 2 =
    // -25.
    const double dt = std::max<qint64>(now - m_llLastMotorTickMs, 0) / 1000.0;
    m_llLastMotorTickMs = now;
    const double delta = m_nPumpVelocity * dt / (m_bHalfStep ? 2.0 : 1.0);
    m_fPumpPosition += static_cast<float>(delta);
    if (dt > 0.0)
        m_fActualPumpSpeed = static_cast<float>(delta / dt);

    if (!m_bPumpDirection)
    {
        unsigned char pump = 0;
        // The sensor bit is active low: 0 means that the waste end is reached.
        if (m_pUSB && m_pUSB->ReadRegister(kRegPump, pump))
            m_bAtWasteEnd = !((pump >> kBitWasteEnd) & 1);
        else if (EndSwitchFailsSafe())
            m_bAtWasteEnd = true;
        if (!m_bAtWasteEnd && m_fPumpPosition < kWasteEndFallback)
        {
            m_bAtWasteEnd = true;
            m_fPumpPosition = 0.0f;
        }
    }
    else
    {
        // On the way up the pump is at the waste end only until it first moves. The exact
        // comparison works because the position is assigned 0 there, not computed.
        m_bAtWasteEnd = m_fPumpPosition == 0.0f;
    }
    if (m_bAtWasteEnd)
        m_fPumpPosition = 0.0f;
    m_bAtHomeEnd = !m_bAtWasteEnd && m_fPumpPosition > kHomeEndPosition;

    const bool reached = m_bPumpDirection ? m_bAtHomeEnd : m_bAtWasteEnd;
    if (reached)
    {
        // The timer is stopped first, since MovePump starts it for a moving pump but does not stop
        // it. The stop also turns the pump's direction to up, away from the waste end.
        StopTimer(m_nMotorTimerId);
        MovePump(0, true, 1, false, 500);
        m_lnStatus = kStatusStopped;
    }
}

int CZarvoRunDriverTivan96::StartFluidicsRun(int direction, bool option, int interval, long statusBit)
{
    if (!MovePump(m_nFlowRate, true, direction, option, interval))
        return 1;
    // Only the ready bit is dropped, so the bits of an acquisition in progress survive the start
    // of a pump run.
    m_lnStatus = (m_lnStatus & ~static_cast<long>(kStatusReady)) | statusBit;
    return 0;
}

int CZarvoRunDriverTivan96::StartCapillaryRun()
{
    // Already past the home end there is nothing to run: the call succeeds without a pump command
    // and leaves the status as it is.
    if (m_fPumpPosition > kHomeEndPosition)
    {
        m_bAtHomeEnd = true;
        return 0;
    }
    return StartFluidicsRun(1, false, 500, kStatusCapillaryRun);
}

int CZarvoRunDriverTivan96::StartReset()
{
    if (m_fPumpPosition > kHomeEndPosition)
    {
        m_bAtHomeEnd = true;
        return 0;
    }
    return StartFluidicsRun(1, true, 200, kStatusReset);
}

int CZarvoRunDriverTivan96::StartWasteOrBackFlush(bool option, long statusBit)
{
    unsigned char pump = 0;
    if (!m_pUSB || !m_pUSB->ReadRegister(kRegPump, pump))
        return 1;
    if (!((pump >> kBitWasteEnd) & 1))
    {
        // Already at the waste end: the instrument's step counter is told so when the position disagrees.
        m_bAtHomeEnd = false;
        if (m_fPumpPosition != 0.0f)
        {
            // Set and cleared again, the bit makes one pulse.
            m_pUSB->WriteRegisterBit(kRegWastePulse, kBitWastePulse, true);
            m_pUSB->WriteRegisterBit(kRegWastePulse, kBitWastePulse, false);
        }
        m_fPumpPosition = 0.0f;
        return 0;
    }
    return StartFluidicsRun(0, option, 200, statusBit);
}

int CZarvoRunDriverTivan96::StartWaste()
{
    return StartWasteOrBackFlush(true, kStatusWaste);
}

int CZarvoRunDriverTivan96::StartBackFlush()
{
    return StartWasteOrBackFlush(false, kStatusBackFlush);
}

int CZarvoRunDriverTivan96::Abort()
{
    // Done before the status is assigned, because disabling the users changes single status bits,
    // and kStatusStopped has to be the final value.
    StopAcquisitionUsers();
    m_lnStatus = kStatusStopped;
    StopTimer(m_nMotorTimerId);
    MovePump(0, true, 1, false, 500);
    // StartAcquisition stops the autoloader timer. It is started again here if the caller had
    // asked for the watch; a timer that already runs is simply replaced.
    if (m_bConnectedToVimo2 && m_bAutoLoaderWatch)
        RestartAutoLoaderTimer();
    return 0;
}

// ---- valves, switch and monitor -------------------------------------------------------------------------

int CZarvoRunDriverTivan96::ValveSet(unsigned char reg, int bit, bool on)
{
    return m_pUSB && m_pUSB->WriteRegisterBit(reg, bit, on) ? 0 : 1;
}

int CZarvoRunDriverTivan96::ValveGet(unsigned char reg, int bit, bool& on)
{
    if (!m_pUSB)
        return 1;
    on = m_pUSB->ReadStatusBit(reg, bit);
    return 0;
}

int CZarvoRunDriverTivan96::SetIntakeValveStatus(bool open)
{
    return ValveSet(kRegControl, kBitIntakeValve, open);
}

int CZarvoRunDriverTivan96::GetIntakeValveStatus(bool& open)
{
    return ValveGet(kRegControl, kBitIntakeValve, open);
}

int CZarvoRunDriverTivan96::SetVXLValveStatus(bool open)
{
    return ValveSet(kRegValves, kBitVxlValve, open);
}

int CZarvoRunDriverTivan96::GetVXLValveStatus(bool& open)
{
    return ValveGet(kRegValves, kBitVxlValve, open);
}

int CZarvoRunDriverTivan96::SetWaterValveStatus(bool open)
{
    return ValveSet(kRegValves, kBitWaterValve, open);
}

int CZarvoRunDriverTivan96::GetWaterValveStatus(bool& open)
{
    return ValveGet(kRegValves, kBitWaterValve, open);
}

bool CZarvoRunDriverTivan96::ReadAutoLoaderSwitch(bool& present)
{
    unsigned char pump = 0;
    if (!m_pUSB || !m_pUSB->ReadRegister(kRegPump, pump))
        return false;
    // The input is active low, so a 0 means that the loader is there. On a failed read the
    // caller's variable is left alone, which lets callers keep the last known state.
    present = !((pump >> kBitSwitchInput) & 1);
    return true;
}

int CZarvoRunDriverTivan96::GetSwitchStatus(unsigned char)
{
    bool present = false;
    // The switch argument is not used, and a failed read gives the same 0 as an absent loader.
    return ReadAutoLoaderSwitch(present) && present ? 1 : 0;
}

bool CZarvoRunDriverTivan96::ReadMonitorChannel()
{
    if (!m_pUSB)
        return false;
    // The source has to be selected before the reading. If the reading then fails, the stored
    // value stays at 1 and the result is false.
    if (m_pUSB->WriteRegister(kRegMonitorSource, kMonitorSourceValue))
        m_usMonitorValue = 1;
    unsigned short value = 0;
    if (!m_pUSB->ReadMonitor(kMonitorInput, value))
        return false;
    m_usMonitorValue = value;
    return true;
}

void CZarvoRunDriverTivan96::RestartAutoLoaderTimer()
{
    StartTimer(m_nAutoLoaderTimerId, kAutoLoaderTimerMs);
}

void CZarvoRunDriverTivan96::StartAutoLoaderTimer(bool on)
{
    if (!m_bConnectedToVimo2)
        return;
    // The wish is kept apart from the timer itself, so that the watch can resume after an
    // acquisition has suspended it.
    m_bAutoLoaderWatch = on;
    StopTimer(m_nAutoLoaderTimerId);
    if (!on)
        return;
    bool present = false;
    // The present state becomes the baseline, so the first tick reports a change since now and not
    // since some earlier time.
    if (ReadAutoLoaderSwitch(present))
        m_bAutoLoaderPresent = present;
    RestartAutoLoaderTimer();
}

void CZarvoRunDriverTivan96::AutoLoaderTimerProc()
{
    bool present = false;
    // A failed read is skipped, so a USB error is not announced as a removed loader. ReadDataStep
    // calls this too, as the timer is off during an acquisition.
    if (ReadAutoLoaderSwitch(present))
        NoteLoaderSwitch(m_bAutoLoaderPresent, present);
}

// ---- acquisition ----------------------------------------------------------------------------------------

int CZarvoRunDriverTivan96::GetMaxRawDataRate()
{
    // The higher rate needs both five decade mode and an analog board from version 5; a
    // disconnected instrument counts as version 0.
    if (GetAnalogPLDMajorVersion() < 5)
        return 40000;
    return m_bFiveDecadeMode ? 60000 : 40000;
}

// Starts the instrument's stream and the data timer unless the other user of the acquisition already
// did. 5 when a small tube instrument has no autoloader: nothing was started, and saying 0 would let the
// caller wait for data that never come.
int CZarvoRunDriverTivan96::StartAcquisition()
{
    if (m_bConnectedToVimo2)
    {
        bool present = false;
        // Here a failed read counts as no loader, unlike in the polling, because an acquisition
        // must not begin on an unknown state.
        m_bAutoLoaderPresent = ReadAutoLoaderSwitch(present) && present;
        if (!m_bAutoLoaderPresent)
        {
            ZarvoDriverCallbacks::AutoLoaderStateChanged(false);
            return kDriverRefused;
        }
        StopTimer(m_nAutoLoaderTimerId);
    }
    // A running data timer is the sign that the stream is already on. The second user then shares
    // it, and the parameters are not sent again.
    if (m_nDataTimerId != 0)
        return 0;
    unsigned char a = 1;
    unsigned char mask = ChannelMask(m_nSupportedNumChannels);
    unsigned long rate = static_cast<unsigned long>(std::max(m_lnRawDataRate, 0L));
    unsigned long block = kBlockBytes;
    // The transport is used without a check, so callers must have made sure that there is one;
    // both Enable methods do.
    if (!m_pUSB->SetAcquisitionParameters(a, mask, rate, block))
        return 1;
    m_lnOutstandingBytes = 0;
    m_lnFilledBytes = 0;
    m_nFailedStarts = 0;
    // The timer starts only after the instrument has answered this query as well, so no tick reads
    // from one that does not respond.
    if (!m_pUSB->GetAcquisitionParameters(a, mask, rate, block))
        return 1;
    StartTimer(m_nDataTimerId, DataTimerMs());
    return 0;
}

int CZarvoRunDriverTivan96::EnableEventDetection(CZarvoEventDetection* detection)
{
    if (m_bEventDetectionOn)
        return 0;
    if (!m_pUSB)
        return 1;
    NotifyAcquisitionStarting();
    // Must be taken before StartAcquisition, which sets the timer's id.
    const bool running = m_nDataTimerId != 0;
    if (const int result = StartAcquisition())
        return result;
    // Every sample's recording starts here, before the first tick hands a buffer to the engine: the file
    // of the sample before would otherwise receive the first samples of this one.
    if (!running)
        NotifyRecordingStart();
    // If raw data collection is already on, the start time it noted stays valid for the shared
    // stream.
    if (!m_bRawDataCollectionOn)
        m_strStartTime = LocalTimeText();
    JoinEventDetection(detection);
    m_lnStatus |= kStatusEventDetection;
    return 0;
}

int CZarvoRunDriverTivan96::EnableRawDataCollection()
{
    if (m_bRawDataCollectionOn)
        return 0;
    if (!m_pUSB)
        return 1;
    if (const int result = StartAcquisition())
        return result;
    m_strStartTime = LocalTimeText();
    JoinRawDataCollection();
    m_lnStatus |= kStatusRawData;
    return 0;
}

void CZarvoRunDriverTivan96::StopAcquisitionTimers()
{
    // After a fault the timer is already off when the users are disabled. Returning here keeps the
    // end time of the fault instead of overwriting it with that of the later call.
    if (m_nDataTimerId == 0)
        return;
    StopTimer(m_nDataTimerId);
    m_strEndTime = LocalTimeText();
    if (m_bConnectedToVimo2 && m_bAutoLoaderWatch)
        RestartAutoLoaderTimer();
}

void CZarvoRunDriverTivan96::StopStream()
{
    if (m_pUSB)
        m_pUSB->StopAcquisition();
    // With the timer gone no new read can begin, so the cancel that follows is final. The pool
    // hears of the stop last, when the unfinished buffer has been handed back.
    StopAcquisitionTimers();
    StopDataTransfer();
    if (CAcqBuffMgr* pool = BufferPool())
        pool->ProducerStopped();
}

// The acquisition stops only when its last user lets go: event detection and raw-data collection share
// one stream, and switching one of them off must not starve the other. Event detection gets one last
// tick with the buffers still queued (the newest included, now that the producer has stopped).
int CZarvoRunDriverTivan96::DisableEventDetection()
{
    if (!m_bEventDetectionOn)
        return 0;
    if (!m_bRawDataCollectionOn)
        StopStream();
    // Has to come before the flag is cleared and the pool forgets this consumer; the buffers still
    // queued would otherwise never reach event detection.
    NotifyBuffersFilled();
    m_lnStatus &= ~static_cast<long>(kStatusEventDetection);
    m_bEventDetectionOn = false;
    SetPoolConsumer(0, false);
    return 0;
}

int CZarvoRunDriverTivan96::DisableRawDataCollection()
{
    if (!m_bRawDataCollectionOn)
        return 0;
    if (!m_bEventDetectionOn)
        StopStream();
    m_lnStatus &= ~static_cast<long>(kStatusRawData);
    m_bRawDataCollectionOn = false;
    SetPoolConsumer(1, false);
    return 0;
}

void CZarvoRunDriverTivan96::StopDataTransfer()
{
    // The read must be cancelled before its buffer is released, or it could still write into
    // memory that the pool has given to someone else. Calling this with nothing in flight just
    // clears the counters.
    if (m_pUSB)
        m_pUSB->CancelPendingIO();
    // A buffer still held by the producer goes straight back to the free list, whichever consumer says so.
    if (m_pCurrentBuffer)
    {
        if (CAcqBuffMgr* pool = BufferPool())
            pool->ReleaseBuffer(m_pCurrentBuffer, 0);
    }
    m_pCurrentBuffer = nullptr;
    m_lnOutstandingBytes = 0;
    m_lnFilledBytes = 0;
}

// The acquisition cannot go on: it is stopped as far as it can be, the buffers already queued still reach
// event detection, and the host is told, in every engine's log and through AcquisitionError. The users'
// flags stay on: their owners switch them off as usual.
void CZarvoRunDriverTivan96::AcquisitionFault(const QString& text)
{
    // Clearing the timer also ends the read loop in timerEvent when the fault arises in the middle
    // of a tick.
    StopAcquisitionTimers();
    StopDataTransfer();
    if (m_pUSB)
        m_pUSB->StopAcquisition();
    if (CAcqBuffMgr* pool = BufferPool())
        pool->ProducerStopped();
    if (m_bEventDetectionOn)
        NotifyBuffersFilled();
    // Reported last, when timer, transfer and buffers are already settled, so that a listener may
    // react by switching the users off.
    ReportAcquisitionFault(text);
}

void CZarvoRunDriverTivan96::QueueBlock()
{
    short* samples = m_pCurrentBuffer->GetData();
    // The counter is in bytes, a sample takes two: a whole block of 32,768 bytes holds 16,384
    // words.
    const long count = m_lnFilledBytes / 2;
    if (m_nBitsPerSample != 16)
    {
        // The 12-bit converter's value stands in the word's upper bits.
        for (long i = 0; i < count; ++i)
            samples[i] = static_cast<short>(static_cast<unsigned short>(samples[i]) >> 3);
    }
    m_pCurrentBuffer->SetCount(count);
    if (CAcqBuffMgr* pool = BufferPool())
        pool->QueueFilledBuffer(m_pCurrentBuffer);
    // The buffer now belongs to the pool. Were the pointer kept, StopDataTransfer would release a
    // buffer that consumers are still reading.
    m_pCurrentBuffer = nullptr;
    m_lnFilledBytes = 0;
}

// One block of 32,768 bytes is requested and read at a time. A read that brings less than the block is
// continued into the same buffer (the block's trailing words must stay at its end), and the buffer is
// queued only once the block is whole.
void CZarvoRunDriverTivan96::ReadDataStep()
{
    // Counts read steps, of which a single timer tick may make several.
    ++m_nDataTimerTicks;
    const bool detection = m_bEventDetectionOn;
    if (!m_pUSB)
    {
        AcquisitionFault(QStringLiteral("The instrument is not connected. DAQ Stopped!!!"));
        return;
    }

    // Outstanding bytes mean that a read started by an earlier step is still to be collected; no
    // new block is requested until it is complete.
    if (m_lnOutstandingBytes > 0)
    {
        unsigned long read = 0;
        bool done = m_pUSB->GetDataReadResult(read, false);
        bool inFlight = false;
        if (!done)
        {
            // The read may end between the two looks at it: once it is no longer in flight its result
            // decides, and only a failed one stops the acquisition.
            CZarvoUSBLink* link = m_pUSB->GetLink();
            inFlight = link && link->IsBulkReadInFlight();
            if (link && !inFlight)
                done = m_pUSB->GetDataReadResult(read, false);
        }
        if (!done)
        {
            if (!inFlight)
            {
                AcquisitionFault(
                    QStringLiteral("Raw data transfer from the instrument failed. DAQ Stopped!!!"));
                return;
            }
            // The time counts from the latest start of a read, so each continued part of a block
            // gets the full waiting time again.
            const qint64 waited = ZarvoClock::MonotonicMs() - m_llReadStartMs;
            if (waited >= ZarvoClock::ScaledMs(kDataStallMs))
            {
                AcquisitionFault(QStringLiteral("No raw data from the instrument for %1 ms. DAQ Stopped!!!")
                                     .arg(kDataStallMs));
                return;
            }
            if (detection)
                NotifyBuffersFilled(static_cast<unsigned>(m_nDataTimerId));
            return;
        }
        // More bytes than requested would make the outstanding count negative and the fill count
        // exceed the block.
        if (static_cast<long long>(read) > m_lnOutstandingBytes)
        {
            AcquisitionFault(QStringLiteral("Number of bytes returned by the instrument (%1) is greater than "
                                            "the buffer size. DAQ Stopped!!!")
                                 .arg(read));
            return;
        }
        // If 20,000 of 32,768 bytes arrive, 12,768 stay outstanding and the next read continues at
        // byte 20,000 of the same buffer.
        m_lnOutstandingBytes -= static_cast<long>(read);
        m_lnFilledBytes += static_cast<long>(read);
        if (m_lnOutstandingBytes > 0)
        {
            // The offset is in bytes, so it is added to a char pointer; added to the short pointer
            // it would land twice as far on.
            auto* rest = reinterpret_cast<char*>(m_pCurrentBuffer->GetData()) + m_lnFilledBytes;
            // If the rest cannot be requested, the partial block is dropped with its buffer, and
            // the next step asks for a new block.
            if (!m_pUSB->StartDataRead(rest, static_cast<unsigned long>(m_lnOutstandingBytes)))
                StopDataTransfer();
            else
                m_llReadStartMs = ZarvoClock::MonotonicMs();
            if (detection)
                NotifyBuffersFilled(static_cast<unsigned>(m_nDataTimerId));
            return;
        }
        QueueBlock();
    }
    else if (m_pCurrentBuffer)
    {
        // A buffer held with nothing outstanding goes back to the pool here, since the pointer is
        // about to be overwritten and the buffer would be lost.
        StopDataTransfer();
    }

    m_lnOutstandingBytes = kBlockBytes;
    // The loader's own timer is stopped during an acquisition, so the switch is polled here, once
    // for each block requested.
    if (m_bConnectedToVimo2)
        AutoLoaderTimerProc();
    if (!m_pUSB->RequestData())
    {
        AcquisitionFault(QStringLiteral("Raw data request to the instrument failed. DAQ Stopped!!!"));
        return;
    }
    CAcqBuffMgr* pool = BufferPool();
    CAcqBuffer* buffer = pool ? pool->GetFreeBuffer() : nullptr;
    if (!buffer)
    {
        AcquisitionFault(
            QStringLiteral("No Free buffers available in the ACQ Manager after %1 Calls. DAQ for "
                           "Detached Run Driver Stopped!!!")
                .arg(m_nDataTimerTicks));
        return;
    }
    // Taken over before the size check, so that the fault below finds the buffer and returns it to
    // the pool.
    m_pCurrentBuffer = buffer;
    m_lnFilledBytes = 0;
    // Capacity is in samples and the block in bytes: the buffer needs room for at least 16,384
    // samples, or the read would write past its end.
    if (buffer->GetCapacity() * 2 < kBlockBytes)
    {
        AcquisitionFault(
            QStringLiteral("A raw data block of %1 bytes does not fit a buffer of %2 samples. DAQ "
                           "Stopped!!!")
                .arg(kBlockBytes)
                .arg(buffer->GetCapacity()));
        return;
    }
    if (m_pUSB->StartDataRead(buffer->GetData(), kBlockBytes))
    {
        m_llReadStartMs = ZarvoClock::MonotonicMs();
        m_nFailedStarts = 0;
    }
    else
    {
        // This also clears the outstanding count, so the next step starts over with a new request
        // instead of waiting for a read that never began.
        StopDataTransfer();
        // Only failures in a row add up, because a successful start sets the count back to 0.
        // Single failures are simply tried again.
        if (++m_nFailedStarts >= kMaxFailedStarts)
        {
            AcquisitionFault(QStringLiteral("Raw data transfer from the instrument could not be started. DAQ "
                                            "Stopped!!!"));
            return;
        }
    }
    if (detection)
        NotifyBuffersFilled(static_cast<unsigned>(m_nDataTimerId));
}

int CZarvoRunDriverTivan96::GetRawData(short* buffer, long size, long& bytes)
{
    // The number of trailing words goes along with the request; it is 0 where HasTrailingWords
    // says that blocks carry none.
    return CopyQueuedRawData(buffer, size, bytes, HasTrailingWords() ? kTrailingWords : 0);
}
