// The plate instrument's command codes, registers and bits, and the numbering of its detectors.
#pragma once

namespace ZarvoTivan96
{
// Command codes of the command packets.
enum ECommand : unsigned short
{
    kCmdGetDeviceVersion = 2,
    kCmdTrayWrite = 3,
    kCmdTrayPrepareRead = 4,
    kCmdTrayRead = 5,
    kCmdWriteRegister = 6,
    kCmdReadRegister = 7,
    kCmdSetHighVoltage = 8,
    kCmdGetMeasuredHighVoltage = 9,
    kCmdPrepareSettingsRead = 10,
    kCmdPrepareSettingsWrite = 11,
    kCmdReadMonitor = 12,
    kCmdSetPumpDivider = 17,
    kCmdSetAcquisitionParameters = 18,
    kCmdGetAcquisitionParameters = 19,
    kCmdStopAcquisition = 20,
    kCmdTrayFlush = 24,
    kCmdRequestData = 26,
    kCmdSendSettings = 27,
    kCmdSetGain = 28,
    kCmdGetGain = 29,
    kCmdSetGainOffset = 30,
    kCmdGetGainOffset = 31,
};

// Registers and their bits.
constexpr unsigned char kRegPump = 0;
constexpr int kBitPumpStop = 0;
constexpr int kBitPumpDirection = 2;
constexpr int kBitMicrostep = 3;
constexpr int kBitHalfStep = 4;
constexpr int kBitSwitchInput = 5;
constexpr int kBitWasteEnd = 7; // clear = at the waste end

constexpr unsigned char kRegControl = 1;
constexpr int kBitLaserOn = 0; // analog PLD below 3
constexpr int kBitPmtSupply = 3;
constexpr int kBitPumpOption = 4;
constexpr int kBitIntakeValve = 5;
constexpr int kBitPumpEnable = 7;

constexpr unsigned char kRegPhotodiode = 6;
constexpr int kBitPhotodiode0 = 6;
constexpr int kBitPhotodiode1 = 7;

constexpr unsigned char kRegMonitorSource = 8;
constexpr unsigned char kMonitorSourceValue = 3;
constexpr int kMonitorInput = 9;

constexpr unsigned char kRegWastePulse = 11;
constexpr int kBitWastePulse = 7;

constexpr unsigned char kRegFirmware = 12; // high nibble major (analog PLD), low nibble minor

constexpr unsigned char kRegValves = 14;
constexpr int kBitVxlValve = 0;
constexpr int kBitWaterValve = 1;

constexpr unsigned char kRegPhotodiodeGain = 16; // PLD below 4

constexpr unsigned char kRegLasers = 24; // PLD 3 and above
constexpr int kBitLaserLine0 = 0;
constexpr int kBitLaserLine1 = 1;
constexpr int kBitLaserLine2 = 4;
constexpr int kBitLaserCombined0 = 2;
constexpr int kBitLaserCombined1 = 3;
constexpr int kBitLaserCombined2 = 5;
constexpr int kBitLasersMultiple = 6;

constexpr unsigned char kRegStartup = 25;
constexpr int kBitStartup = 0;

// PMT channels 0 to 12: the gain register (PLD below 4) and the detector number of the gain commands
// (PLD 4 and above). The photodiode is detector 0 (register 16).
constexpr int kNumPmtChannels = 13;
constexpr unsigned char kPmtGainRegister[kNumPmtChannels] = {19, 20, 18, 17, 22, 21, 23, 24, 25, 26, 27, 28, 29};
constexpr int kPmtDetector[kNumPmtChannels] = {3, 4, 2, 1, 6, 5, 7, 8, 9, 10, 11, 12, 13};
constexpr int kPhotodiodeDetector = 0;

// Gain offsets exist for PMT channels 3 and 6 to 11 only.
constexpr bool HasGainOffset(int pmtChannel)
{
    return pmtChannel == 3 || (pmtChannel >= 6 && pmtChannel <= 11);
}
} // namespace ZarvoTivan96
