// Event detection of the 2011 builds: the core's detection plus the settings those builds expose (a
// minimum number of samples per event, the Gaussian-noise option, a peak-search mode chosen with the
// cut-off preset) and no detection properties.
#pragma once

#include "events/CZarvoEventDetection.h"

class ZARVO_EXPORT CZarvoEventDetection2011 : public CZarvoEventDetection
{
public:
    enum class PeakSearch
    {
        WholePulse,
        NearMasterPeak,
    };

    static constexpr int kMinSamplesLow = 2;
    static constexpr int kMinSamplesHigh = 5;

    int GetNumProperties() const { return 0; }
    int GetPropertyName(int, QString&) const { return 3; }
    int GetPropertyValue(int, QString&) const { return 3; }
    int SetPropertyValue(int, const QString&) { return 3; }
    long GetDefaultMasterThreshold() const { return 0; }

    int SetUpsamplingCutoffFrequency(int preset) override;
    PeakSearch GetPeakSearch() const { return m_peakSearch; }

    int GetMinSamplesPerEvent() const { return m_nMinSamples; }
    int SetMinSamplesPerEvent(int samples);
    bool IsGaussianNoiseEnabled() const { return m_bGaussianNoise; }
    void EnableGaussianNoise(bool on) { m_bGaussianNoise = on; }

private:
    int m_nMinSamples = 3;
    bool m_bGaussianNoise = true;
    PeakSearch m_peakSearch = PeakSearch::WholePulse;
};
