// A stand-in run driver for protocol runs: pump runs and acquisitions that end by themselves after a
// set time on the suite's clock, raw data on request, chosen calls failing, every call reported.
#pragma once

#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QMap>
#include <QString>

#include <functional>

class CZarvoTraceRunDriver : public CTestRunDriver
{
public:
    using Sink = std::function<void(const QString& line)>;

    explicit CZarvoTraceRunDriver(int channels = 4);

    void SetSink(Sink sink) { m_sink = std::move(sink); }
    // 0: a pump run goes on until it is stopped; an acquisition until it is switched off.
    void SetPumpRunMs(qint64 ms) { m_pumpRunMs = ms; }
    void SetAcquisitionMs(qint64 ms) { m_acquisitionMs = ms; }
    // The call (by name, e.g. "StartWaste") answers this result from now on; 0 makes it succeed again.
    void FailCall(const QString& call, int result) { m_failures[call] = result; }
    // GetRawData then claims two bytes more than it was asked for.
    void OverstateRawData(bool on) { m_overstateRawData = on; }
    // GetRawData hands out at most this many samples a read, as a card does its half-buffers (0: none at all;
    // -1, the default: as many as asked for).
    void SetRawPieceSamples(long samples) { m_rawPieceSamples = samples; }
    // Ends the pump run and the acquisition that are due by the clock's time.
    void Advance();

    bool IsPumpRunning() const { return m_pumpRunning; }
    bool IsAcquiring() const { return m_bEventDetectionOn; }
    bool IsCollectingRawData() const { return m_bRawDataCollectionOn; }
    bool IsIntakeValveOpen();
    int GetFlowRateSet() const { return m_flowRateSet; }
    long GetRawReads() const { return m_rawReads; }
    void Reset();

    int GetStatus(long& status) override;
    int SetFlowRate(int rate) override;
    int PrepareForWaste() override { return Call("PrepareForWaste"); }
    int StartWaste() override { return StartPump("StartWaste"); }
    int PrepareForCapillaryRun() override { return Call("PrepareForCapillaryRun"); }
    int StartCapillaryRun() override { return StartPump("StartCapillaryRun"); }
    int PrepareForBackFlush() override { return Call("PrepareForBackFlush"); }
    int StartBackFlush() override { return StartPump("StartBackFlush"); }
    int PrepareForReset() override { return Call("PrepareForReset"); }
    int StartReset() override { return StartPump("StartReset"); }
    int Abort() override;
    int EnableEventDetection(CZarvoEventDetection* detection) override;
    int DisableEventDetection() override;
    void SetRawDataRate(long rate) override;
    int EnableRawDataCollection() override;
    int GetRawData(short* buffer, long size, long& bytes) override;
    int DisableRawDataCollection() override;
    int SetIntakeValveStatus(bool open) override;
    int SetLaserLineState(int line, bool on) override;
    int SetPMParameterState(int channel, bool supplyOn) override;

private:
    int Call(const QString& call);
    int StartPump(const QString& call);
    void Trace(const QString& line);

    Sink m_sink;
    QMap<QString, int> m_failures;
    qint64 m_pumpRunMs = 0;
    qint64 m_acquisitionMs = 0;
    bool m_pumpRunning = false;
    qint64 m_pumpStartMs = 0;
    qint64 m_acquisitionStartMs = 0;
    int m_flowRateSet = 0;
    long m_rawReads = 0;
    bool m_overstateRawData = false;
    long m_rawPieceSamples = -1;
};

// The stand-in instrument around a trace run driver (and the test tray of the test instrument).
class CZarvoTraceInstrument : public CTestInstrumentDriver
{
public:
    explicit CZarvoTraceInstrument(int channels = 4) : CTestInstrumentDriver(channels), m_trace(channels) {}
    CZarvoRunDriver* GetRunDriver() override { return &m_trace; }
    CZarvoTraceRunDriver& Trace() { return m_trace; }

private:
    CZarvoTraceRunDriver m_trace;
};
