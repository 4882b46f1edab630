// The detection tool's assay engine: one height parameter per detector channel, plus time, width and
// area, so that every channel of a recording can be checked. Heights are named as the instrument's own
// assay engine names them ("FSC-HLin"), so that the main program's plots and its logarithmic partners
// find them in a demo session; width and area are the master channel's ("FSC-WLin", "FSC-ALin").
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"

#include <QStringList>

#include <cstring>

// A run driver that only reports what a recording says about its instrument.
class CZarvoRecordingRunDriver : public CZarvoRunDriver
{
public:
    CZarvoRecordingRunDriver(int channels, int rate, int bits);
    int GetRawDataRate() override { return m_rate; }
    void SetRawDataRate(long rate) override;
    int GetNumBitsPerSample() override { return m_bits; }
    void AnnounceLinearScale(int scale) { emit SignalSetLinearScale(scale); }

    // A recording drives no hardware: the base refuses the rest as not supported; these answer
    // otherwise than the base would.
    void GetFlowRateRange(int&, int&, int&) override {}
    int GetFlowConstant(float&) override { return kDriverNotSupported; }
    int SetFlowConstant(float) override { return kDriverNotSupported; }
    int PrepareForWaste() override { return kDriverNotSupported; }
    int PrepareForCapillaryRun() override { return kDriverNotSupported; }
    int PrepareForBackFlush() override { return kDriverNotSupported; }
    int PrepareForReset() override { return kDriverNotSupported; }
    int GetMaxRawDataRate() override { return m_rate; }
    int GetRawData(short*, long, long& bytes) override
    {
        bytes = 0;
        return kDriverNotSupported;
    }
    QString GetDataAcquisitionStartTime() override { return QString(); }
    QString GetDataAcquisitionEndTime() override { return QString(); }
    void SetDataAcquisitionStartTime(const QString&) override {}
    void SetDataAcquisitionEndTime(const QString&) override {}
    int SetCompensationPM1(float) override { return kDriverNotSupported; }
    float GetCompensationPM1() override { return 0.0f; }
    int SetCompensationPM3(float) override { return kDriverNotSupported; }
    float GetCompensationPM3() override { return 0.0f; }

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

    // Only the run driver's view of the recording is needed; the instrument itself is not there.
    void GetInstrumentName(char* buffer, int size) override
    {
        if (buffer && size > 0)
            buffer[0] = '\0';
    }
    bool CanConnect() override { return false; }
    int Connect() override { return kDriverNotSupported; }
    int Disconnect() override { return kDriverNotSupported; }
    int Initialize() override { return kDriverNotSupported; }
    int Shutdown() override { return kDriverNotSupported; }
    // A recording has no instrument memory: hand out a blank settings image with a valid marker, so the
    // engine applies its defaults.
    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override
    {
        length = 0;
        if (!buffer || size < 512)
            return 1;
        std::memset(buffer, 0, 512);
        std::memcpy(buffer + 416, "\x04" "EE02", 5);
        length = 512;
        return 0;
    }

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
    // The short name of a channel's height: "FSC" gives "FSC-HLin".
    static QString HeightName(const QString& channel) { return channel + QStringLiteral("-HLin"); }
    // Columns of the event rows: channels first, then these.
    int TimeColumn() const { return static_cast<int>(m_names.size()); }
    int WidthColumn() const { return TimeColumn() + 1; }
    int AreaColumn() const { return TimeColumn() + 2; }

private:
    QStringList m_names;
};
