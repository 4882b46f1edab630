// The simulated data-acquisition card and the single-tube instrument wired to it: register bus, settings
// memory, analog inputs and outputs, counters and the double-buffered acquisition with its call-back.
#pragma once

#include "drivers/tube/ZarvoTivanCardApi.h"
#include "sim/common/CZarvoSimFaultSwitches.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CZarvoSimGeneratorSource;
class CZarvoSimRecordingSource;
class IZarvoSimSampleSource;

class CZarvoSimCard
{
public:
    static constexpr int16_t kErrBoard = -10001;
    static constexpr int16_t kErrParameter = -10002;
    static constexpr int16_t kErrState = -10003;
    static constexpr int16_t kErrNoData = -10004;
    static constexpr int kSettingsSize = 512;
    // The command log keeps this many lines: reading the settings memory bit by bit at connect takes some
    // 120,000, and the syringe strokes after it must still be in the log at the end of a session.
    static constexpr size_t kMaxLogLines = 400000;
    // The control voltage at which the photomultiplier channels of the source stand at their own heights.
    static constexpr double kReferenceControlVolts = 0.4;
    // The syringe's travel in motor steps from its home (waste-end) switch, and where it stands at power-on:
    // wherever the last run left it, which is why every session begins with a pump reset.
    static constexpr double kSyringeTravelSteps = 1000.0;
    static constexpr double kSyringePowerOnSteps = 500.0;
    // The counters divide this clock: counter 0 by 200 and counter 2 by the period give the step rate,
    // 10000 / period steps a second (a half step moves half as far).
    static constexpr double kStepClockHz = 2.0e6;
    // Instrument milliseconds, as the host's clock tells them.
    using InstrumentClock = long long (*)();

    static CZarvoSimCard& Instance();
    // The settings memory's CRC-16 (polynomial 0x1021, start 0, no reflection, no final XOR).
    static uint16_t SettingsCrc(const uint8_t* data, int size);
    ~CZarvoSimCard();

    // Power-on state: registers cleared, the factory settings image, faults off, log empty, real-time pacing,
    // the card's own clock and the syringe at mid-travel.
    void Reset();
    // Named fault switches (ZarvoSimFault names); false for a name the card does not know.
    bool SetFault(const std::string& name, bool on);
    void SetDeviceCode(int16_t code);
    void SetSwitch(int index, bool on);
    // At home the syringe stands on its switch; away from it, at mid-travel.
    void SetHomeSensor(bool atHome);
    // Steps from home.
    double GetSyringePosition();
    // The instrument time the syringe moves in; null: the card's own, real time times the pacing speed.
    void SetClock(InstrumentClock clock);
    void SetFirmware(uint8_t version);
    // The supply monitor behind multiplexer channel 12 to 15 reads volts; below 0: its own value again
    // (12: 5.0, 13 and 14: 6.0, 15: 3.3). So a test can put a supply at a window's bound.
    void SetSupplyVoltage(int channel, double volts);
    int GetRegister(int reg);
    double GetAnalogOutput(int channel);
    void GetSettingsMemory(uint8_t* out, int size);
    void SetSettingsMemory(const uint8_t* in, int size);
    // Empty path: the generator.
    bool SetSampleSource(const QString& path, QString* error);
    // Stepped: a half buffer only when DeliverHalfBuffers asks; otherwise in real time times speed.
    void SetPacing(bool stepped, double speed);
    // While a scan runs on the host's clock: the instrument ms at which its next half-buffer is due, which
    // the host's clock must not pass before that half has been called back; below 0 at other times. Read
    // without the card's lock (the host's clock is read under it).
    double DataCeilingMs() const { return m_dataCeilingMs.load(); }
    // Returns the call-backs made; waits at most timeoutMs for the card's thread.
    int DeliverHalfBuffers(int count, int timeoutMs);
    long GetCallbackCount();
    std::string GetCommandLog();
    void ClearCommandLog();

    // The entry points.
    int16_t InitBoards(int16_t board, int16_t* deviceCode);
    int16_t AOConfigure(int16_t board, int16_t channel, int16_t polarity, int16_t reference, double volts,
                        int16_t updateMode);
    int16_t AIConfigure(int16_t board, int16_t channel, int16_t mode, int16_t range, int16_t polarity,
                        int16_t driveAIS);
    int16_t AIVRead(int16_t board, int16_t channel, int16_t gain, double* volts);
    int16_t AOVWrite(int16_t board, int16_t channel, double volts);
    int16_t DAQClear(int16_t board);
    int16_t DAQConfig(int16_t board, int16_t startTrigger, int16_t externalConversion);
    int16_t DAQCheck(int16_t board, int16_t* stopped, uint32_t* retrieved);
    int16_t DAQRate(double rate, int16_t units, int16_t* timebase, uint16_t* interval);
    int16_t DAQDBConfig(int16_t board, int16_t doubleBuffered);
    int16_t DAQDBTransfer(int16_t board, int16_t* samples, uint32_t capacity, uint32_t* points,
                          int16_t* stopped);
    int16_t DIGPrtConfig(int16_t board, int16_t port, int16_t latchMode, int16_t direction);
    int16_t ICTRReset(int16_t board, int16_t counter, int16_t state);
    int16_t ICTRSetup(int16_t board, int16_t counter, int16_t mode, uint16_t count, int16_t binary);
    int16_t SetDeviceInfo(int16_t board, uint32_t type, uint32_t value);
    int16_t DIGInPort(int16_t board, int16_t port, int16_t* pattern);
    int16_t DIGOutPort(int16_t board, int16_t port, int16_t pattern);
    int16_t DIGOutLine(int16_t board, int16_t port, int16_t line, int16_t state);
    int16_t DIGInLine(int16_t board, int16_t port, int16_t line, int16_t* state);
    int16_t ConfigEventMessage(int16_t board, int16_t mode, const char* channels, int16_t event,
                               int32_t trigger0, ZarvoDAQEventCallback callback);
    int16_t LabISCANStart(int16_t board, int16_t channels, int16_t gain, int16_t* buffer, uint32_t count,
                          int16_t timebase, uint16_t interval, uint16_t scanInterval);

private:
    CZarvoSimCard();

    struct Eeprom
    {
        enum class Phase
        {
            Idle,
            Command,
            Reading,
            WriteData,
            WriteReady,
            Done,
            Status
        };
        uint8_t memory[kSettingsSize];
        Phase phase = Phase::Idle;
        bool chipSelect = false;
        bool clock = false;
        bool dataOut = false;
        bool writeEnabled = false;
        bool programming = false;
        int busyPolls = 0;
        int bits = 0;
        uint32_t shift = 0;
        int address = 0;
        int bitIndex = 8;
    };

    void Log(const std::string& line);
    void LogCall(const char* name, std::initializer_list<double> args);
    bool BoardOk(int16_t board) const { return board == ZarvoTivanCard::kBoard; }
    void WritePort2(uint8_t value);
    void Latch();
    void EepromSignal(uint8_t value);
    void EepromClockBit(bool bit);
    uint8_t InputPort();
    double NowMs();
    double OwnMs() const;
    // Instrument ms a half-buffer of the running scan takes.
    double HalfMs() const { return m_scanRate > 0.0 ? m_halfScans / m_scanRate * 1000.0 : 0.0; }
    // Moves the syringe on to now at the step rate the motor register and counters give; called before
    // any of them changes and before the home switch is read.
    void AdvanceSyringe();
    void StopThread(std::unique_lock<std::mutex>& lock);
    void ThreadMain();
    IZarvoSimSampleSource* Source();
    void ApplyDetectors(int16_t* frames, uint32_t scans, int channels);

    std::mutex m_lock;
    std::mutex m_callbackLock; // held while the call-back runs
    std::condition_variable m_wake;
    std::thread m_thread;

    // Board.
    int16_t m_deviceCode = ZarvoTivanCard::kDeviceCodeA;
    uint8_t m_registers[16] = {};
    uint8_t m_port1 = 0;
    uint8_t m_port2 = 0;
    uint8_t m_firmware = 0x23;
    double m_analogOut[2] = {0.0, 0.0};
    double m_supply[4] = {5.0, 6.0, 6.0, 3.3}; // multiplexer channels 12 to 15
    double m_syringeSteps = kSyringePowerOnSteps;
    double m_syringeMs = 0.0;
    InstrumentClock m_clock = nullptr;
    double m_ownBaseMs = 0.0;
    std::chrono::steady_clock::time_point m_ownRealBase = std::chrono::steady_clock::now();
    bool m_switches[2] = {false, false};
    int m_counterCount[3] = {0, 0, 0};
    Eeprom m_eeprom;

    CZarvoSimFaultSwitches m_faults;

    // Acquisition.
    ZarvoDAQEventCallback m_callback = nullptr;
    int32_t m_eventScans = 0;
    bool m_doubleBuffered = false;
    bool m_running = false;
    bool m_stopThread = false;
    int16_t* m_buffer = nullptr;
    uint32_t m_count = 0;
    int m_channels = 0;
    uint32_t m_halfScans = 0;
    double m_scanRate = 0.0;
    bool m_halfReady = false;
    int m_readyHalf = 0;
    long m_halves = 0;
    long m_halvesDone = 0;
    long m_callbacks = 0;
    bool m_stepped = false;
    double m_speed = 1.0;
    int m_credits = 0;
    double m_scanStartMs = 0.0; // the host clock's instrument ms at the scan's start
    std::atomic<double> m_dataCeilingMs{-1.0};
    std::unique_ptr<CZarvoSimRecordingSource> m_recording;
    std::unique_ptr<CZarvoSimGeneratorSource> m_generator;
    std::vector<int16_t> m_scratch;

    std::deque<std::string> m_log;
};
