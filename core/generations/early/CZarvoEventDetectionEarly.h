// Event detection of the early plate builds: the older five-parameter form's eight-fold scan, carry-over
// and threshold rule (65535 sets 0) with the early builds' two 65-tap filters (cut-off 10 or 15), a minimum
// pulse width of 1 to 5 samples, and baselines measured outside the pulses' spans.
#pragma once

#include "generations/older/CZarvoEventDetectionOlder.h"

class ZARVO_EXPORT CZarvoEventDetectionEarly : public CZarvoEventDetectionOlder
{
public:
    static constexpr int kBaselineOffset = 20;
    static constexpr int kSpanMargin = 6;

    CZarvoEventDetectionEarly();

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
    // Pulses narrower than the minimum are no events; a full repository stops detection with a warning.
    bool CreateZarvoEvent(long start, long end, long first, long limit) override;

private:
    int m_nCutoff = 10;
    int m_nMinSamples = 3;
    bool m_bFullReported = false;
};
