// The stand-in run driver of the legacy trace: a move holds its status bit for the script's pump time, an
// acquisition its detection bit for the acquisition time, the syringe falls while a capillary run goes on,
// raw data come in fixed reads, chosen calls fail (GetStatus included), and every call is reported.
#pragma once

#include "legacy/drivers/tivan/CZarvoRunDriverTivan.h"

#include <QMap>
#include <QString>

#include <functional>

class CZarvoLegacyTraceRunDriver : public ZarvoLegacy::CZarvoRunDriverTivan
{
public:
    using Sink = std::function<void(const QString& line)>;
    static constexpr float kSyringeFull = 150.0f;
    // Syringe units a millisecond of capillary run.
    static constexpr float kSyringePerMs = 0.001f;
    static constexpr int kRawReadBytes = 2000;

    void SetSink(Sink sink) { m_sink = std::move(sink); }
    void SetPumpRunMs(qint64 ms) { m_pumpRunMs = ms; }
    void SetAcquisitionMs(qint64 ms) { m_acquisitionMs = ms; }
    void FailCall(const QString& call, int result) { m_failures[call] = result; }
    // Ends the moves and the acquisition that are due, and moves the syringe, by the clock's time.
    void Advance(qint64 nowMs);

    int GetStatus(int& word) override;
    int SetLaserLineState(int line, bool on) override;
    int SetPMParameterState(int channel, bool on) override;
    int SetFlowRate(int rate) override;
    int GetMotorPosition(float& position) override;
    int PrepareForWaste() override { return Call("PrepareForWaste"); }
    int StartWaste() override { return Move("StartWaste", kWaste); }
    int PrepareForCapillaryRun() override { return Call("PrepareForCapillaryRun"); }
    int StartCapillaryRun() override { return Move("StartCapillaryRun", kCapillaryRun); }
    int PrepareForBackFlush() override { return Call("PrepareForBackFlush"); }
    int StartBackFlush() override { return Move("StartBackFlush", kBackFlush); }
    int PrepareForReset() override { return Call("PrepareForReset"); }
    int StartReset() override { return Move("StartReset", kReset); }
    int Abort() override;
    int SetValveStatus(bool open) override { return Call("SetValveStatus", open ? "open" : "closed"); }
    int EnableEventDetection(ZarvoLegacy::CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    void SetRawDataRate(int rate) override;
    int EnableRawDataCollection() override;
    int GetRawData(void* buffer, int size, int& bytes) override;
    int DisableRawDataCollection() override;

private:
    int Call(const QString& call, const QString& arguments = QString());
    int Move(const QString& call, int bit);
    void Trace(const QString& line);

    Sink m_sink;
    QMap<QString, int> m_failures;
    qint64 m_pumpRunMs = 0;
    qint64 m_acquisitionMs = 0;
    qint64 m_nowMs = 0;
    qint64 m_moveStartMs = 0;
    qint64 m_acquisitionStartMs = 0;
    qint64 m_lastAdvanceMs = -1;
    int m_word = kIdle;
    float m_position = kSyringeFull;
};
