// The oldest generation's single-tube instrument over its data-acquisition card: the card library loaded
// by name, the board configured, and on the core's register bus and settings-memory routines this
// generation's own syringe model, power windows and acquisition. All state is library-wide (one instrument
// per process), in the library context. Without a loaded card every operation fails and none reaches it.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoTivanDaq
{
public:
    static constexpr float kFarEnd = 1000.0f;
    static constexpr int kMaxMoveRate = 5000;
    static constexpr int kMaxScanRate = 30000;
    static constexpr int kSettingsSize = 512;
    // Instrument time a settings write may take before it gives up.
    static constexpr int kSettingsWriteBudgetMs = 10000;
    // What a move's start answers.
    enum EMove : int
    {
        kMoveRunning = 0,
        kMoveNotStarted = 1, // no card, no power, or the motor did not start
        kMoveAtEnd = 2,      // the syringe already stands at the move's end
    };
    // What stopped a transfer on the card's thread, for the host's thread to report.
    enum EFault : int
    {
        kNoFault = 0,
        kNoFreeBuffer = 1,
        kOversizeTransfer = 2,
    };

    // Loads and configures the card; 1 when that fails.
    static int Open();
    // 0 also when nothing was loaded.
    static int Close();
    static bool IsBoardReady();
    static bool IsInstrumentPowered();
    static int ResetOutputs();
    static int Shutdown();
    static int GetLaserState(bool& on);
    static int SetLaserState(bool on);
    static int GetPDGain(int& code);
    static int SetPDGain(int code);
    // Volts on diagnostic input channel (0-15, through the multiplexer of register 3), -1 for another channel
    // (the card is not asked) or a failed read.
    static double GetDiagnosticVoltage(int channel);
    // Register 5 (the high-voltage select): register 2 bit 5 set for 1-4 and cleared otherwise, the value
    // written with bit 3 set; true when it reads back so. 0-7 only.
    static bool SetHighVoltageSelect(int value);
    static int GetHighVoltageSelect();
    // The bit writes answer whether the bit reads as written.
    static bool SetPMSupplyBit(bool on);
    static int SetPMHighVoltage(int channel, int millivolts);
    static int GetMeasuredPMHighVoltage(int channel, int& millivolts);
    static int SetFlowRate(int rate);
    static int GetFlowRate(int& rate);
    static float GetMotorSpeed();
    static float GetMotorPosition();
    static bool GetHalfStepState();
    static bool IsMotorRunning();
    static EMove StartCapillaryRunMove();
    static EMove StartWasteMove();
    static EMove StartBackFlushMove();
    static EMove StartResetMove();
    static int StopMotor();
    static bool SetIndicatorLine(int line, bool on);
    static bool IsSwitchPressed(int number);
    static int GetFirmwareVersionByte(unsigned char& version);
    static int ReadSettingsMemory(unsigned char* buffer, int size, int& count);
    // Bytes 0-509 with their CRC-16/XMODEM in 510-511 (high byte first), then the block read back and
    // checked; 1 also when the memory takes longer than kSettingsWriteBudgetMs.
    static int WriteSettingsMemory(const unsigned char* data, int size);

    // The run driver's status word, process-wide; the move timer sets it to idle (keeping the
    // acquisition bits) when a move reaches its end.
    static int StatusWord();
    static void SetStatusWord(int word);

    // The card's real rate for rate per channel over channels; 0 without card or rate.
    static int GetActualScanRate(int channels, int rate);
    // Starts the scan of channels at rate into the layer's double buffer, rate / 8 scans per half. The
    // pool is reset only when resetPool is set (never while an acquisition goes on).
    static bool StartDoubleBufferedAcquisition(int channels, int rate, bool resetPool);
    static void StopDoubleBufferedAcquisition();
    static bool IsAcquiring();
    static int CheckScan();
    static long CallbackCount();
    // The fault of the last stopped transfer, cleared by taking it; calls gets the call count then.
    static EFault TakeFault(long& calls);
    // True when a call-back came since the last call.
    static bool TakeCallbackSeen();

    // Back to a freshly loaded library (tests).
    static void ResetLayer();
};
} // namespace ZarvoLegacy
