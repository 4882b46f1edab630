// Event detection of the 2011 builds: the core's detection plus the settings those builds expose (a
// minimum number of samples per event, the Gaussian-noise option, a peak-search mode chosen with the
// cut-off preset) and no detection properties. It always up-samples, up-samples only the master and the
// area/width channel in full, follows the baseline only while settings are adjusted, and takes area and
// width from the quarter points of the master pulse.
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

    CZarvoEventDetection2011() { EnableUpsampling(false); }

    int DetectEvents(short* samples, long samplesPerChannel) override;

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

protected:
    bool UpsamplesInFull(int channel) override;
    int BaselineRefreshesPerSecond() override;
    bool CreateZarvoEvent(long start, long end, long first, long limit) override;

private:
    int m_nMinSamples = 3;
    bool m_bGaussianNoise = true;
    PeakSearch m_peakSearch = PeakSearch::WholePulse;
};
