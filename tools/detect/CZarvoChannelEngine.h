// The detection tool's assay engine: one height parameter per detector channel, plus time, width and
// area, so that every channel of a recording can be checked.
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"

#include <QStringList>

// A run driver that only reports what a recording says about its instrument.
class CZarvoRecordingRunDriver : public CZarvoRunDriver
{
public:
    CZarvoRecordingRunDriver(int channels, int rate, int bits);
    int GetRawDataRate() override { return m_rate; }
    long SetRawDataRate(long rate) override;
    int GetNumBitsPerSample() override { return m_bits; }
    void AnnounceLinearScale(int scale) { emit SignalSetLinearScale(scale); }

private:
    int m_rate;
    int m_bits;
};

class CZarvoRecordingInstrumentDriver : public CZarvoInstrumentDriver
{
public:
    CZarvoRecordingInstrumentDriver(int channels, int rate, int bits) : m_run(channels, rate, bits) {}
    CZarvoRunDriver* GetRunDriver() override { return &m_run; }
    CZarvoRecordingRunDriver& Run() { return m_run; }

private:
    CZarvoRecordingRunDriver m_run;
};

class CZarvoChannelEngine : public CZarvoAssayEngine
{
public:
    explicit CZarvoChannelEngine(const QStringList& channelNames);

    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    int PrepareEventDetection() override;
    void SetEventParameters(float* peaks, float* peakLevels, int count, float width, float area, float time,
                            float* values) override;

    const QStringList& ChannelNames() const { return m_names; }
    // Columns of the event rows: channels first, then these.
    int TimeColumn() const { return static_cast<int>(m_names.size()); }
    int WidthColumn() const { return TimeColumn() + 1; }
    int AreaColumn() const { return TimeColumn() + 2; }

private:
    QStringList m_names;
};
