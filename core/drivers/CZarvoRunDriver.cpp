/*
 * Forms the common base of the run drivers: default answers for operations an instrument lacks,
 * remembered settings, and the helpers real drivers build their acquisition on. A driver that
 * starts acquiring joins as a consumer of the shared buffer pool, number 0 for event detection and
 * 1 for raw data, and queued raw blocks are then copied out for the caller. The acquisition sink
 * and the pool live in the library context, not in the driver, and either may be absent. The
 * channel masks and the supported channel count decide which remembered detector values can be
 * reached and in which slot, so they have to be set before those values are used.
 */
#include "drivers/CZarvoRunDriver.h"

#include "acq/CAcqBuffMgr.h"
#include "acq/CAcqBuffer.h"
#include "base/ZarvoLibrary.h"
#include "drivers/IZarvoAcquisitionSink.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "platform/ZarvoClock.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// Channels 6, 7, 8, 9 and 12 are wired to the supply (and calibration line) of another detector.
int SharedSupplySlot(int channel)
{
    // The mapping is applied once and not followed further: 12 gives 6, although 6 itself gives 4.
    // Channels not listed keep their own number as slot, negative ones included, so callers must
    // check the range.
    switch (channel)
    {
    case 6:
        return 4;
    case 7:
        return 2;
    case 8:
        return 0;
    case 9:
        return 1;
    case 12:
        return 6;
    default:
        break;
    }
    return channel;
}

// Detectors that share a high-voltage calibration line share one flag; a channel outside the table
// (negative too) has none, so a bad channel number can never index past the flags.
int HighCalibrationSlot(int channel)
{
    // The range is checked on the channel before it is mapped. Mapping lowers the listed channels
    // and leaves the others alone, so the slot stays inside the table too.
    return channel >= 0 && channel < CZarvoRunDriver::kNumHighCalibrationSlots ? SharedSupplySlot(channel) : -1;
}
} // namespace

CZarvoRunDriver::CZarvoRunDriver(QObject* parent) : QObject(parent) {}

CZarvoRunDriver::~CZarvoRunDriver() = default;

int CZarvoRunDriver::GetStatus(long&)
{
    return kDriverNotSupported;
}

bool CZarvoRunDriver::CanConnect()
{
    return false;
}

int CZarvoRunDriver::Connect()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::Disconnect()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::Initialize()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::Shutdown()
{
    return kDriverNotSupported;
}

// With 0 lines, a loop over the laser lines ends before it asks for GetLaserLineInfo, which would
// leave its info argument unfilled.
int CZarvoRunDriver::GetNumLaserLines()
{
    return 0;
}

void CZarvoRunDriver::GetLaserLineInfo(int, CZarvoLaserLineInfo&)
{
}

int CZarvoRunDriver::GetLaserLineCurrent(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetLaserLineCurrent(int, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetMeasuredLaserLineCurrent(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetLaserLinePower(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetLaserLinePower(int, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetMeasuredLaserLinePower(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetLaserLineState(int, bool&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetLaserLineState(int, bool)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetLaserLineUsageCounter(int, long&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetNumPDParameters()
{
    return 0;
}

void CZarvoRunDriver::GetPDParameterInfo(int, CZarvoPDParameterInfo&)
{
}

int CZarvoRunDriver::GetPDParameterState(int, bool&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPDParameterState(int, bool)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPDGain(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPDGain(int, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetNumPMParameters()
{
    return 0;
}

void CZarvoRunDriver::GetPMParameterInfo(int, CZarvoPMParameterInfo&)
{
}

int CZarvoRunDriver::GetPMParameterState(int, bool&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPMParameterState(int, bool)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPMHighVoltage(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPMHighVoltage(int, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetMeasuredPMHighVoltage(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetFlowRate(int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetFlowRate(int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetMotorPosition(float&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetMotorActualSpeed(float&)
{
    return kDriverNotSupported;
}

// The return value is the status itself, so there is no room for kDriverNotSupported and the
// default is 0.
int CZarvoRunDriver::GetMotorHalfStepStatus()
{
    return 0;
}

int CZarvoRunDriver::SetMicrosteppingStatus(bool)
{
    return kDriverNotSupported;
}

bool CZarvoRunDriver::GetMicrosteppingStatus()
{
    return false;
}

bool CZarvoRunDriver::IsMotorAtHomeEOS()
{
    return false;
}

bool CZarvoRunDriver::IsMotorAtWasteEOS()
{
    return false;
}

int CZarvoRunDriver::StartWaste()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::StartCapillaryRun()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::StartBackFlush()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::StartReset()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::Abort()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::EnableEventDetection(CZarvoEventDetection*)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::DisableEventDetection()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::EnableRawDataCollection()
{
    return kDriverNotSupported;
}

// The length argument is not written here, so check the return code first. CopyQueuedRawData, in
// contrast, zeroes its count before anything else.
int CZarvoRunDriver::GetRawData(short*, long, long&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::DisableRawDataCollection()
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetLEDState(unsigned char, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetSwitchStatus(unsigned char)
{
    return 0;
}

int CZarvoRunDriver::SetIntakeValveStatus(bool)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetIntakeValveStatus(bool&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetVXLValveStatus(bool)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetVXLValveStatus(bool&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetWaterValveStatus(bool)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetWaterValveStatus(bool&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPDGainFloat(int, float&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPDGainFloat(int, float, float&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPDGainOffset(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPDGainOffset(int, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPMGain(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPMGain(int, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPMGainFloat(int, float&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPMGainFloat(int, float, float&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPMGainVoltageEquivalent(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPMGainVoltageEquivalent(int, int)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::GetPMGainOffset(int, int&)
{
    return kDriverNotSupported;
}

int CZarvoRunDriver::SetPMGainOffset(int, int)
{
    return kDriverNotSupported;
}

// No run driver offers a choice of flow rates: the range is reported empty.
void CZarvoRunDriver::GetFlowRateRange(int& minimum, int& maximum, int& step)
{
    minimum = maximum = step = 0;
}

// A constant that was never set (or read as zero from an unwritten settings memory) would stop every
// volume calculation; the instrument's nominal value stands in for it.
int CZarvoRunDriver::GetFlowConstant(float& constant)
{
    // The test for greater than zero also sends negative values and NaN to the default, since a
    // comparison with NaN is false.
    constant = m_fFlowConstant > 0.0f ? m_fFlowConstant : m_fDefaultFlowConstant;
    return 0;
}

// Stores any value unchecked; a zero or negative one is replaced on reading, in GetFlowConstant,
// and not here.
int CZarvoRunDriver::SetFlowConstant(float constant)
{
    m_fFlowConstant = constant;
    return 0;
}

int CZarvoRunDriver::SetCompensationPM1(float value)
{
    m_fCompensationPM1 = value;
    return 0;
}

int CZarvoRunDriver::SetCompensationPM3(float value)
{
    m_fCompensationPM3 = value;
    return 0;
}

// The detectors take a 16-bit divisor of full scale, so only factors 65535/divisor can be set.
int CZarvoRunDriver::CalculateActualGainFloat(int, float requested, float& actual)
{
    // Written so that NaN is refused too: converting it to an integer would be undefined.
    if (!(requested >= 1.0f && requested <= 2048.0f))
        return kDriverInvalid;
    // Adding 0.5 before the cut to an integer rounds to the nearest divisor. The accepted range
    // keeps the divisor between 32 and 65535, so the next division cannot be by zero. A request of
    // 1000 gives 65.535, hence divisor 66 and an actual gain of about 992.95; 2048 gives divisor
    // 32 and about 2047.97.
    const unsigned divisor = static_cast<unsigned>(65535.0f / requested + 0.5f) & 0xFFFFu;
    actual = 65535.0f / static_cast<float>(divisor);
    return 0;
}

// Bit n stands for PM channel n. A channel whose bit is clear is refused by the Recall and Keep
// helpers for PM values.
void CZarvoRunDriver::SetPMTstoUse(short mask)
{
    m_nPMTstoUse = mask;
}

void CZarvoRunDriver::SetPDstoUse(short mask)
{
    m_nPDstoUse = mask;
}

int CZarvoRunDriver::GetSupportedNumChannels()
{
    return m_nSupportedNumChannels;
}

// This count does more than report: HighVoltageSlot takes the supply wiring from it and
// HasTrailingWords the block layout, so changing it later can move a channel to another voltage
// slot.
void CZarvoRunDriver::SetSupportedNumChannels(int channels)
{
    m_nSupportedNumChannels = channels;
}

short CZarvoRunDriver::GetPDGainCorrectionFactor()
{
    return 0;
}

void CZarvoRunDriver::SetSideScatterState(bool on)
{
    m_bSideScatterState = on;
}

bool CZarvoRunDriver::CanUseSideScatter()
{
    return m_bSideScatterState;
}

void CZarvoRunDriver::SetCalibrationSettings(bool on)
{
    m_bCalibrationSettings = on;
}

void CZarvoRunDriver::SetConvertFSCGainFlag(bool on)
{
    m_bConvertFSCGain = on;
}

void CZarvoRunDriver::StartAutoLoaderTimer(bool) {}
bool CZarvoRunDriver::IsBlueLaserOnlyModeAvailable()
{
    return false;
}

// As long as a driver does not override this, the 0 makes SetFiveDecadeAcquisition return without
// doing anything.
int CZarvoRunDriver::GetAnalogPLDMajorVersion()
{
    return 0;
}

bool CZarvoRunDriver::IsRedLaserAvailable()
{
    return m_bRedLaserAvailable;
}

bool CZarvoRunDriver::IsVioletLaserAvailable()
{
    return m_bVioletLaserAvailable;
}

void CZarvoRunDriver::RecordDCLevelValues(bool) {}
int CZarvoRunDriver::ReadDCLevel(int)
{
    return 0;
}

// Only analog boards from PLD version 5 have the extended range.
void CZarvoRunDriver::SetFiveDecadeAcquisition(bool on)
{
    if (GetAnalogPLDMajorVersion() < 5)
        return;
    // There is no test for an unchanged mode: a repeated call sets the rate, restarts the running
    // acquisitions and emits the signals again.
    m_bFiveDecadeMode = on;
    if (on)
    {
        // The rate is set before the restarts below, because they are what makes a running
        // acquisition use it.
        SetRawDataRate(GetMaxRawDataRate());
        emit SignalSetLinearScale(100000);
    }
    else
    {
        SetRawDataRate(40000);
        emit SignalSetLinearScale(10000);
    }
    // A running acquisition picks the new rate up only when restarted. The detection is taken before
    // the disable, which a driver may use to forget it.
    if (m_bEventDetectionOn)
    {
        // Enabling with the member after the disable could pass a pointer that the driver has
        // already cleared.
        CZarvoEventDetection* detection = m_pEventDetection;
        DisableEventDetection();
        EnableEventDetection(detection);
    }
    if (m_bRawDataCollectionOn)
    {
        DisableRawDataCollection();
        EnableRawDataCollection();
    }
    // Comes last, so directly connected listeners find the mode, the rate and the restarted
    // acquisitions already in place.
    emit SignalFiveDecadeStateChanged();
}

// Drivers that override this switch their hardware first and then call the base.
void CZarvoRunDriver::SetBlueLaserOnlyAcquisition(bool on)
{
    // A repeated request ends here, so the signal marks real changes only. The base reports the
    // mode as unavailable, so a driver must override IsBlueLaserOnlyModeAvailable before the flag
    // can change.
    if (on == m_bBlueLaserOnlyMode || !IsBlueLaserOnlyModeAvailable())
        return;
    m_bBlueLaserOnlyMode = on;
    emit SignalBlueLaserOnlyStateChanged();
}

bool CZarvoRunDriver::IsHighCalibrationVoltageSet(int channel) const
{
    const int slot = HighCalibrationSlot(channel);
    // A channel without a slot reads as not set. The slot test has to come first, as -1 must not
    // be used as an index.
    return slot >= 0 && m_bHighCalibrationVoltage[slot];
}

// Switching one detector switches those on the same line: if the table reaches channel 7, setting
// 7 writes flag 2, and channel 2 then reads as set as well. A channel outside the table is
// ignored.
void CZarvoRunDriver::SetHighCalibrationVoltage(int channel, bool on)
{
    const int slot = HighCalibrationSlot(channel);
    if (slot >= 0)
        m_bHighCalibrationVoltage[slot] = on;
}

int CZarvoRunDriver::HighVoltageSlot(int channel) const
{
    // Supplies count as shared from 8 supported channels on: channel 7 then uses slot 2, while
    // with 6 supported channels it would use slot 7. The channel is not range-checked here, so the
    // caller must do that before indexing.
    return m_nSupportedNumChannels >= 8 ? SharedSupplySlot(channel) : channel;
}

void CZarvoRunDriver::StopTimer(int& timerId)
{
    if (timerId != 0)
        killTimer(timerId);
    // Zero is not a valid Qt timer id and stands for no timer. Clearing the caller's variable
    // makes a second stop harmless and keeps an old id from killing a later timer that reuses it.
    timerId = 0;
}

// A faster demo or test clock runs the timers as fast.
int CZarvoRunDriver::ScaledInterval(qint64 ms, qint64 longest)
{
    // The lower bound of 1 keeps a fast clock from producing a 0 ms timer, which Qt fires on every
    // pass of the event loop. The longest argument must be at least 1, as std::clamp requires, and
    // must fit into an int.
    return static_cast<int>(std::clamp<qint64>(ZarvoClock::ScaledMs(ms), 1, longest));
}

void CZarvoRunDriver::SetAcquisitionSink(IZarvoAcquisitionSink* sink)
{
    CZarvoLibraryContext::Instance().SetAcquisitionSink(sink);
}

IZarvoAcquisitionSink* CZarvoRunDriver::GetAcquisitionSink()
{
    return CZarvoLibraryContext::Instance().GetAcquisitionSink();
}

// Without a sink the notification is dropped, as in the two methods that follow.
void CZarvoRunDriver::NotifyAcquisitionStarting()
{
    if (IZarvoAcquisitionSink* sink = GetAcquisitionSink())
        sink->OnAcquisitionStarting();
}

void CZarvoRunDriver::NotifyRecordingStart()
{
    if (IZarvoAcquisitionSink* sink = GetAcquisitionSink())
        sink->OnRecordingStart();
}

void CZarvoRunDriver::NotifyBuffersFilled(unsigned timerId)
{
    if (IZarvoAcquisitionSink* sink = GetAcquisitionSink())
        sink->OnBuffersFilled(timerId);
}

void CZarvoRunDriver::ReportAcquisitionFault(const QString& text)
{
    // The sink hears of the fault before the signal's listeners do, and the signal goes out even
    // when there is no sink.
    if (IZarvoAcquisitionSink* sink = GetAcquisitionSink())
        sink->OnAcquisitionFault(text);
    emit AcquisitionError(text);
}

void CZarvoRunDriver::NoteLoaderSwitch(bool& kept, bool present)
{
    if (present == kept)
        return;
    // The caller's remembered state is updated before anyone is told, so a listener that leads
    // back here with the same state returns at once instead of announcing it twice.
    kept = present;
    emit AutoLoaderStateChanged(present);
    ZarvoDriverCallbacks::AutoLoaderStateChanged(present);
}

QString CZarvoRunDriver::LocalTimeText()
{
    // The trailing space lets the caller put a message straight after the time, as in "09:05:07
    // text".
    return QDateTime::fromSecsSinceEpoch(ZarvoClock::WallSeconds()).toString(QStringLiteral("HH:mm:ss "));
}

bool CZarvoRunDriver::InPDMask(int channel) const
{
    // The range test comes first because shifting by a negative or too large count is undefined.
    // With mask 2, channel 1 is in use and channel 0 is not.
    return channel >= 0 && channel < kNumPD && ((m_nPDstoUse >> channel) & 1);
}

bool CZarvoRunDriver::InPMMask(int channel) const
{
    return channel >= 0 && channel < kNumPM && ((m_nPMTstoUse >> channel) & 1);
}

int CZarvoRunDriver::CountPDsInUse() const
{
    // A negative short fills the upper bits when it is widened, so the mask trims the value to the
    // two PD channels before counting: -1 gives 2, not 32.
    return std::popcount(static_cast<unsigned>(m_nPDstoUse) & 0x3u);
}

int CZarvoRunDriver::CountPMsInUse() const
{
    // Keeps the low 13 bits, channels 0 to 12: a mask of 0x0105 has bits 0, 2 and 8 set and gives
    // 3.
    return std::popcount(static_cast<unsigned>(m_nPMTstoUse) & 0x1FFFu);
}

int CZarvoRunDriver::RecallPMHighVoltage(int channel, int& setting) const
{
    // The mask test guards the array index as well as the answer. A channel not in use returns 1
    // and leaves the setting untouched.
    return InPMMask(channel) ? Recall(m_nPMHighVoltages[HighVoltageSlot(channel)], setting) : 1;
}

int CZarvoRunDriver::RecallPDState(int channel, bool& on) const
{
    // The PD channels have one common state, so the channel only decides whether the request is
    // accepted; channels 0 and 1 read the same m_bPDState.
    return InPDMask(channel) ? Recall(m_bPDState, on) : 1;
}

int CZarvoRunDriver::KeepPDState(int channel, bool on)
{
    return InPDMask(channel) ? Keep(m_bPDState, on) : 1;
}

int CZarvoRunDriver::RecallPMState(int channel, bool& supplyOn) const
{
    // Indexed by the channel itself and not through HighVoltageSlot, so detectors on a shared
    // supply still have separate states.
    return InPMMask(channel) ? Recall(m_bPMStates[channel], supplyOn) : 1;
}

int CZarvoRunDriver::KeepPMState(int channel, bool supplyOn)
{
    return InPMMask(channel) ? Keep(m_bPMStates[channel], supplyOn) : 1;
}

bool CZarvoRunDriver::HasTrailingWords() const
{
    // These are exact counts and not a range: 8 or 13 channels answer false.
    return m_nSupportedNumChannels == 5 || m_nSupportedNumChannels == 6 || m_nSupportedNumChannels == 14;
}

void CZarvoRunDriver::StopAcquisitionUsers()
{
    // Each user is stopped only if its flag says it is running, so calling this on an idle driver
    // does nothing.
    if (m_bEventDetectionOn)
        DisableEventDetection();
    if (m_bRawDataCollectionOn)
        DisableRawDataCollection();
}

// Library-wide like the acquisition sink: every engine serves from that one pool, so the drivers need no
// knowledge of which engine, or how many, take the buffers.
CAcqBuffMgr* CZarvoRunDriver::BufferPool()
{
    return CZarvoLibraryContext::Instance().GetBufferPool();
}

void CZarvoRunDriver::SetPoolConsumer(int consumer, bool active)
{
    // Without a pool the request is dropped and not remembered, so a pool installed later does not
    // learn of it from here.
    if (CAcqBuffMgr* pool = BufferPool())
        pool->SetConsumerActive(consumer, active);
}

void CZarvoRunDriver::JoinEventDetection(CZarvoEventDetection* detection)
{
    // The pointer is kept so that SetFiveDecadeAcquisition can restart the detection with it; the
    // detection object must therefore outlive the running acquisition.
    m_pEventDetection = detection;
    m_bEventDetectionOn = true;
    SetPoolConsumer(0, true);
}

void CZarvoRunDriver::JoinRawDataCollection()
{
    m_bRawDataCollectionOn = true;
    // Consumer 1 is the number under which CopyQueuedRawData fetches and releases its blocks; the
    // two must stay equal.
    SetPoolConsumer(1, true);
}

// A block that no longer fits stays queued for the next call: blocks are never split.
int CZarvoRunDriver::CopyQueuedRawData(short* buffer, long size, long& bytes, long trailingWords)
{
    // Cleared before the checks, so a refused call reports no data as well as returning 1.
    bytes = 0;
    CAcqBuffMgr* pool = BufferPool();
    if (!m_bRawDataCollectionOn || !buffer || size < 1 || !pool)
        return 1;
    long copied = 0;
    while (CAcqBuffer* filled = pool->GetNextFilledBuffer(1))
    {
        // The trailing words at the end of a block are not passed on. A block with no more words
        // than that counts as empty, and is still released below instead of blocking the queue.
        const long count = std::max(filled->GetCount() - trailingWords, 0L);
        const long length = count * static_cast<long>(sizeof(short));
        // Sizes are in bytes, although the buffer is of shorts. With 1000 bytes of room and two
        // blocks of 258 words, 2 of them trailing, the first takes 512 bytes and the second stays
        // queued because only 488 are left. A buffer smaller than the first block gets 0 bytes and
        // still returns 0, so it must hold at least one whole block.
        if (length > size - copied)
            break;
        // The cast to char* makes the offset count bytes; added to a short pointer it would
        // advance twice as far.
        std::memcpy(reinterpret_cast<char*>(buffer) + copied, filled->GetData(), static_cast<size_t>(length));
        copied += length;
        // Released only after the copy, because the driver gives up its claim on the block's
        // contents here.
        pool->ReleaseBuffer(filled, 1);
    }
    bytes = copied;
    return 0;
}
