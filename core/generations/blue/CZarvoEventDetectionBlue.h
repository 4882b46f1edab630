// Event detection of the blue-laser builds: the core's set-up, thresholds and event construction with a
// pulse search of their own. Only the master channel is looked at (and, with up-sampling on, up-sampled
// eight times with four samples of filter history); a pulse still open at a block's end is carried into
// the next block, and every pulse counts towards the readings processed whether or not it became an event.
#pragma once

#include "events/CZarvoEventDetection.h"

#include <cstdint>
#include <vector>

class ZARVO_EXPORT CZarvoEventDetectionBlue : public CZarvoEventDetection
{
public:
    static constexpr int kMinSamplesLow = 2;
    static constexpr int kMinSamplesHigh = 5;
    // Samples of filter history kept before the scan start, and read past the block's end.
    static constexpr long kFilterHistory = 4;

    int Initialize(CZarvoEventRepository* repository, int channels, int colors, long maximumCarry,
                   int bitsPerSample, IZarvoDetectionHost* host) override;
    int DetectEvents(short* samples, long frames) override;
    // Each channel's baseline becomes the median of its samples in the block.
    int FindBaseline(short* samples, long frames) override;

    int GetNumProperties() const { return 0; }
    int GetPropertyName(int, QString&) const { return 3; }
    int GetPropertyValue(int, QString&) const { return 3; }
    int SetPropertyValue(int, const QString&) { return 3; }
    long GetDefaultMasterThreshold() const { return 0; }

    int GetMinSamplesPerEvent() const { return m_nMinSamples; }
    // 2 to 5; any other value gives 6 and changes nothing.
    int SetMinSamplesPerEvent(int samples);

    // Samples of an unfinished pulse kept from the previous block.
    long GetCarry() const { return m_lnCarry; }
    // Frames the channel buffers hold beyond the history.
    long GetBufferFrames() const { return m_lnFrames; }

    // Eight values per sample (scaled by 16384) from a window of four samples on either side.
    static void Upsample8(const short* in, int32_t* out, long count);
    // The same, but a window that cannot rise above threshold (Q14) in any phase gets its sample's value.
    static void UpsampleAbove(const short* in, int32_t* out, long count, long long threshold);

private:
    void EnsureBuffers(long frames);
    // One pulse [start, end) of the master trace (up-sampled units when up-sampling is on); false when
    // refused (too short, too long, the repository full).
    bool CreateBlueEvent(long start, long end, long scanStart, bool upsampled);
    // Moves the last `carry` samples before `end`, with the filter history in front of them, so that they
    // end just before the block's first position.
    void KeepCarry(long end, long carry);

    std::vector<std::vector<short>> m_buffers;
    std::vector<int32_t> m_up;
    long m_lnFrames = 0;
    long m_lnCarry = 0;
    int m_nMinSamples = 3;
    unsigned m_nClearsSeen = 0;
    long m_lnLeftReadings = 0;
    bool m_bStarted = false;
    std::vector<short> m_median;
};
