// The single-tube instrument's hardware layer over its data-acquisition card: board set-up, register bus,
// settings memory, syringe motor model, high voltages, power check and double-buffered acquisition.
#pragma once

#include "platform/ZarvoExport.h"

#include <QtGlobal>

#include <cstdint>

class CZarvoTivanInternalTimer;

// What stopped a transfer on the card's thread, for the host thread to report.
enum class ETivanAcquisitionFault
{
    None = 0,
    NoFreeBuffer = 1,
    OversizeTransfer = 2,
};

// The modelled syringe and the last motor commands; used on the host's thread only.
struct ZarvoTivanMotorState
{
    int nSpeedSetting = 0;
    bool bHalfStep = false;
    bool bDirection = false; // true towards home
    bool bPathBit = false;
    bool bRunning = false;
    float fSignedSpeed = 0.0f;
    float fPosition = 0.0f; // 0 home, 1000 waste end
    bool bAtHome = false;
    bool bAtWasteEnd = false;
    quint32 ulLastTick = 0;
    float fActualSpeed = 0.0f;
};

constexpr float kTivanWasteEnd = 1000.0f;
constexpr long kTivanMaxRate = 30000;
// Two halves of rate/8 scans of 4 channels at the highest rate.
constexpr long kTivanAcquisitionBufferSize = 2 * (kTivanMaxRate / 8) * 4;
constexpr int kTivanSettingsSize = 512;

// Card library and board.
ZARVO_EXPORT bool TivanLoadDAQLibrary();
ZARVO_EXPORT bool TivanUnloadDAQLibrary();
ZARVO_EXPORT bool TivanConfigureBoard();
ZARVO_EXPORT bool TivanIsDAQLibraryLoaded();
ZARVO_EXPORT bool TivanIsCardPresent();
ZARVO_EXPORT bool TivanIsPowered();
ZARVO_EXPORT bool CheckDevicePowerVoltages();
// The exported form: 1 when the instrument is powered, else 0.
extern "C" ZARVO_EXPORT int32_t CheckIfTheDeviceIsOn(void);

// Register bus.
ZARVO_EXPORT unsigned char ReadRegister(int reg);
ZARVO_EXPORT unsigned char WriteRegister(int reg, unsigned char value);
ZARVO_EXPORT bool ReadRegisterBit(int reg, int bit);
ZARVO_EXPORT bool WriteRegisterBit(int reg, int bit, bool state);
ZARVO_EXPORT void StrobeDigitalLine7();
ZARVO_EXPORT void TivanInitializeHardware();
ZARVO_EXPORT void TivanShutdownHardware();

// Simple registers (false or 0 without the card).
ZARVO_EXPORT void TivanSetLaserState(bool on);
ZARVO_EXPORT bool TivanGetLaserState();
ZARVO_EXPORT void TivanSetPD0Gain(int gain);
ZARVO_EXPORT int TivanGetPD0Gain();
ZARVO_EXPORT void TivanSetPD1Gain();
ZARVO_EXPORT int TivanGetPD1Gain();
ZARVO_EXPORT bool TivanSetLEDState(int led, bool on);
ZARVO_EXPORT bool TivanGetSwitchState(int switchNo);
ZARVO_EXPORT bool TivanGetHalfStepState();
ZARVO_EXPORT unsigned char TivanGetFirmwareVersion();
ZARVO_EXPORT bool TivanGetPMSupplyState();
ZARVO_EXPORT void SetPMSupplyBit(bool state);

// Syringe motor.
ZARVO_EXPORT ZarvoTivanMotorState& TivanMotor();
ZARVO_EXPORT bool TivanMotorControl(int speed, bool halfStep, bool direction, bool pathBit);
ZARVO_EXPORT void TivanSetStepClock(int divisor);
ZARVO_EXPORT bool TivanStartWasteStroke(int speed);
ZARVO_EXPORT bool TivanStartBackFlushStroke(int speed);
ZARVO_EXPORT bool TivanStartResetStroke(int speed);
ZARVO_EXPORT bool TivanStartCapillaryStroke(int speed);
ZARVO_EXPORT bool TivanStopMotor();
ZARVO_EXPORT void TivanUpdateMotorPosition(quint32 tick);
ZARVO_EXPORT bool TivanIsAtHomeEOS();
ZARVO_EXPORT void TivanIsAtWasteEOS();
// The position timer while a stroke runs, or nullptr.
ZARVO_EXPORT CZarvoTivanInternalTimer* TivanPositionTimer();
ZARVO_EXPORT int TivanPositionTimerId();

// Photomultiplier high voltages.
ZARVO_EXPORT bool TivanSetPMHighVoltage(int output, int value);
ZARVO_EXPORT int TivanReadPMHighVoltage(int input);

// Settings memory (512 bytes, CRC-16 in bytes 510 and 511).
ZARVO_EXPORT bool TivanRetrievePersistentSettings(unsigned char* buffer);
ZARVO_EXPORT bool TivanStorePersistentSettings(unsigned char* buffer);
ZARVO_EXPORT bool TivanReadSettingsEEPROM(unsigned char* buffer);
ZARVO_EXPORT bool TivanEnableEEPROMWrite();
ZARVO_EXPORT bool TivanWriteSettingsEEPROMByte(int address, unsigned char value);
ZARVO_EXPORT bool TivanWaitEEPROMReady();
ZARVO_EXPORT bool TivanVerifySettingsCRC(unsigned char* buffer);

// Double-buffered acquisition into the library's buffer pool.
ZARVO_EXPORT short* TivanAcquisitionBuffer();
ZARVO_EXPORT bool StartDoubleBufferedAcquisition(int channels, long rate, bool& acquiring, short* buffer,
                                                 long bufferSize);
ZARVO_EXPORT void StopDoubleBufferedAcquisition(bool& acquiring);
extern "C" ZARVO_EXPORT void TivanDAQEventCallback(int16_t board, int16_t event, uint32_t scans);
ZARVO_EXPORT bool TivanCheckAcquisition();
ZARVO_EXPORT int TivanGetActualRawDataRate(int channels, long rate);
ZARVO_EXPORT bool TivanIsAcquiring();
ZARVO_EXPORT long TivanGetEventCallCount();
ZARVO_EXPORT long TivanGetHalfBufferScans();
// The fault of the last stopped transfer, cleared by taking it; callCount gets the call count then.
ZARVO_EXPORT ETivanAcquisitionFault TivanTakeAcquisitionFault(long& callCount);

// Library-wide state of the one instrument shared with its run driver.
ZARVO_EXPORT long TivanGetDriverStatus();
ZARVO_EXPORT void TivanSetDriverStatus(long status);
ZARVO_EXPORT void TivanSetWatchdogFlag();
// True when a call-back arrived since the last call.
ZARVO_EXPORT bool TivanTestAndClearWatchdogFlag();

// Back to the state of a freshly loaded library: acquisition stopped, card library unloaded (tests).
ZARVO_EXPORT void TivanResetHardwareLayer();
