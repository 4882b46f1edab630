// The simulated plate instrument's raw-data stream on the bulk-in pipe: while acquisition runs, rate x
// channels x 2 bytes per second in blocks of 32,768 bytes, from a recording or the generator; in the legacy
// firmware form one block for each data request (code 26) instead.
#pragma once

#include "sim/common/IZarvoSimSampleSource.h"
#include "sim/plate/IZarvoSimPlateExtension.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class CZarvoSimRawStream : public IZarvoSimPlateExtension
{
public:
    static constexpr int kBlockBytes = 32768;
    static constexpr int kBlockSamples = kBlockBytes / 2;
    // The instrument's FIFO: blocks beyond this many unread ones are lost (counted as overruns).
    static constexpr int kMaxQueuedBlocks = 32;
    static constexpr int kFaultBlockEvery = 64; // the doubled and the dropped block strike each 64th block
    static constexpr quint16 kTrailerMark = 0x5A5A;

    // The source is not owned; none uses a generated recording.
    explicit CZarvoSimRawStream(IZarvoSimSampleSource* source = nullptr);
    ~CZarvoSimRawStream() override;

    bool HandleCommand(CZarvoSimPlateDevice& device, quint16 code, const QByteArray& data,
                       QByteArray& replyData) override;
    void Service(CZarvoSimPlateDevice& device, qint64 nowMs) override;

    void SetSource(IZarvoSimSampleSource* source);
    // Off (the default): the stream runs in real time. On: it runs at the clock's time scale, as the
    // instrument waits do, and a host slower than that holds the stream back instead of losing blocks.
    void SetFollowTimeScale(bool follow) { m_followTimeScale = follow; }
    bool FollowsTimeScale() const { return m_followTimeScale; }
    // While an acquisition runs at the clock's time scale: the instrument ms (the clock's readings times the
    // time scale) that the blocks made so far, and the next one, reach; below 0 at other times. A clock that
    // keeps to it (SetHoldsClock) never runs the instrument (its pump, its steps) ahead of the data a slow host
    // has not taken yet, and a full FIFO then keeps the next block due instead of moving the stream's time back.
    double DataCeilingMs() const { return m_ceilingMs.load(); }
    void SetHoldsClock(bool on) { m_holdsClock = on; }
    // On: the source's samples are 12-bit counts already (the early instrument's recordings and cells),
    // sent as the converter's codes; off: 16-bit signals whose upper 12 bits a 12-bit DSP keeps.
    void SetTwelveBitSource(bool on) { m_twelveBitSource = on; }
    // Channels of the running (or last) acquisition, from the mask byte and the instrument's settings.
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    // Blocks of the running (or last) acquisition.
    qint64 BlocksQueued() const { return m_blocksQueued; }
    qint64 Overruns() const { return m_overruns; }
    // Why the source could not start (the stream then carries zeros); empty when it started.
    QString SourceError() const { return m_sourceError; }

    // 5, 6, 8 and 14 channels by their mask bytes; any other mask: the instrument's 3 or 4.
    static int ChannelsForMask(quint8 mask, int instrumentType, int dspVersion);
    // The high voltage at which the samples of the source stand at their own heights.
    static constexpr double kReferenceVoltage = 251.0;
    // What the device's gains and high voltages do to each channel's signal (1: as the source gives it).
    static std::vector<double> SignalFactors(CZarvoSimPlateDevice& device, int channels);
    // A baseline in counts as the instrument's 12-bit monitor input reads it.
    static quint16 MonitorReading(int baseline);
    static bool HasTrailingWords(int channels) { return channels == 5 || channels == 6 || channels == 14; }

private:
    void Begin(CZarvoSimPlateDevice& device);
    // The device log's note of the recording frames an acquisition played, at its start and its end.
    void NotePlayed(CZarvoSimPlateDevice& device, bool start);
    QByteArray NextBlock(CZarvoSimPlateDevice& device, bool twelveBits);
    void Deliver(CZarvoSimPlateDevice& device, const QByteArray& block);
    void ApplyDetectors(CZarvoSimPlateDevice& device, int frames);

    IZarvoSimSampleSource* m_source;
    std::unique_ptr<IZarvoSimSampleSource> m_ownSource;
    bool m_running = false;
    bool m_restart = false;
    qint64 m_startMs = 0;
    bool m_followTimeScale = false;
    bool m_holdsClock = false;
    std::atomic<double> m_ceilingMs{-1.0};
    bool m_twelveBitSource = false;
    qint64 m_lastMs = 0;     // when the scaled stream time last moved
    double m_streamMs = 0.0; // the stream's own time, scaled
    qint64 m_blocksDue = 0;
    int m_armed = 0; // legacy firmware form: transfers asked for by code 26 and not yet made
    qint64 m_blocksQueued = 0;
    qint64 m_overruns = 0;
    int m_channels = 0;
    int m_rate = 0;
    bool m_sourceReady = false;
    QString m_sourceError;
    std::vector<qint16> m_carry; // samples made but not yet sent: a frame may straddle two blocks
    std::vector<qint16> m_frames;
    std::vector<qint16> m_scratch;
};
