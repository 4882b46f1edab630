// Event detection of the early plate builds: the older five-parameter form's eight-fold scan, carry-over
// and threshold rule (65535 sets 0) with the early builds' two 65-tap filters (cut-off 10 or 15) summed in
// integers, a minimum pulse width of 1 to 5 samples, and baselines measured outside the pulses' spans.
// Without up-sampling the raw master is scanned. An event's heights are the pulse's peaks (the other
// channels interpolated at the master's peak), with fine gain, colour correction and a dithered logarithm.
//
// Events never depend on where the blocks are cut: the last four samples wait for the samples the filter
// reads after them, a carried pulse is scanned again from its first up-sampled position, and the rest of
// a pulse given up for its length is no pulse of its own in the next block.
#pragma once

#include "generations/older/CZarvoEventDetectionOlder.h"

#include <random>

class ZARVO_EXPORT CZarvoEventDetectionEarly : public CZarvoEventDetectionOlder
{
public:
    static constexpr int kBaselineOffset = 20;
    static constexpr int kSpanMargin = 6;

    CZarvoEventDetectionEarly();

    // The maximum pulse width bounds the events and the carried samples; the buffers hold a few more, the
    // samples waiting for the filter's look-ahead.
    int Initialize(CZarvoEventRepository* repository, int channels, int colors, long maximumPulseWidth,
                   int bitsPerSample, IZarvoDetectionHost* host) override;
    int DetectEvents(short* samples, long samplesPerChannel) override;
    int GetAlgorithmName(QString& name) override;
    int GetAlgorithmVersion(QString& version) override;
    int SetMasterThreshold(long threshold) override;
    // 10 or 15; 6 for any other value, the table kept.
    int SetUpsamplingCutoffFrequency(int cutoff) override;
    int GetUpsamplingCutoffFrequency() override;
    int GetMinConsecutiveSamples() const { return m_nMinSamples; }
    // 1 to 5; 6 otherwise.
    int SetMinConsecutiveSamples(int samples);
    // Per channel: the mean outside the spans of the samples above a first estimate (the channel's
    // baseline plus the mean plus 20 counts, 160 with 16-bit samples), six samples around each. 1 before
    // Initialize.
    int FindBaseline(short* samples, long samplesPerChannel) override;

    // The early filter of a cut-off, 65 taps, phases summing to about 16384.
    static const ZarvoUpsamplingFilters::FilterSet& Filter(int cutoff);

protected:
    const ZarvoUpsamplingFilters::FilterSet& FilterForPreset(int preset) override;
    // Baselines are measured only when asked (FindBaseline), never while blocks are detected.
    int BaselineRefreshesPerSecond() override { return 0; }
    // Pulses narrower than the minimum are no events; a full repository stops detection with a warning.
    bool CreateZarvoEvent(long start, long end, long first, long limit) override;

private:
    // The raw master scanned in this form's own buffers; positions are raw positions.
    int DetectRaw(const short* samples, long samplesPerChannel);
    // One pulse [start, end) of the scan begun at first, k = 8 on the up-sampled master, 1 on raw data.
    bool MakeEvent(long start, long end, long first, int k, const short* const* raw, const int32_t* upMaster);
    bool ReserveRow(float*& row);

    long m_nMaxWidth = 0;
    std::vector<std::vector<short>> m_raw;
    std::vector<const short*> m_rawTraces;
    long m_nRawCarry = 0;
    bool m_bRawSkipping = false;
    std::minstd_rand m_dither{18101};
    int m_nCutoff = 10;
    int m_nMinSamples = 3;
    bool m_bFullReported = false;
};
