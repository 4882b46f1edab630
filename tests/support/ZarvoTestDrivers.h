// Small stand-ins for an instrument and an assay engine, for tests of the core below the real drivers.
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"

#include <functional>

class CTestRunDriver : public CZarvoRunDriver
{
public:
    explicit CTestRunDriver(int channels = 4, int rate = 40000, int bits = 16);
    int GetRawDataRate() override { return m_rate; }
    long SetRawDataRate(long rate) override;
    int GetNumBitsPerSample() override { return m_bits; }
    void SetChannels(int channels) { m_nSupportedNumChannels = channels; }
    void SetSideScatter(bool on) { m_bSideScatterState = on; }
    void SetBits(int bits) { m_bits = bits; }
    void EmitLinearScale(int scale) { emit SignalSetLinearScale(scale); }

private:
    int m_rate;
    int m_bits;
};

class CTestInstrumentDriver : public CZarvoInstrumentDriver
{
public:
    explicit CTestInstrumentDriver(int channels = 4, int rate = 40000, int bits = 16)
        : m_run(channels, rate, bits)
    {
    }
    CZarvoRunDriver* GetRunDriver() override { return &m_run; }
    CTestRunDriver& Run() { return m_run; }

private:
    CTestRunDriver m_run;
};

// An engine with the base behaviour; prepareDetection, when set, runs as PrepareEventDetection.
class CTestAssayEngine : public CZarvoAssayEngine
{
public:
    std::function<int(CTestAssayEngine&)> prepareDetection;

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    int PrepareEventDetection() override;
};
