#include "generations/2011/CZarvoEventDetection2011.h"

int CZarvoEventDetection2011::SetUpsamplingCutoffFrequency(int preset)
{
    const int result = CZarvoEventDetection::SetUpsamplingCutoffFrequency(preset);
    if (result == 0)
        m_peakSearch = preset >= 6 ? PeakSearch::NearMasterPeak : PeakSearch::WholePulse;
    return result;
}

int CZarvoEventDetection2011::SetMinSamplesPerEvent(int samples)
{
    if (samples < kMinSamplesLow || samples > kMinSamplesHigh)
        return 6;
    m_nMinSamples = samples;
    return 0;
}
