#include "generations/older/CZarvoEventDetectionOlder.h"

#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"

#include <algorithm>

namespace
{
long RoundHalfUp(long long numerator, long long denominator)
{
    return static_cast<long>((2 * numerator + denominator) / (2 * denominator));
}
} // namespace

CZarvoEventDetectionOlder::CZarvoEventDetectionOlder(EZarvoOlderForm form) : m_form(form)
{
    // The base's constructor chose its own preset 1 before this form existed.
    SetUpsamplingCutoffFrequency(1);
}

const ZarvoUpsamplingFilters::FilterSet& CZarvoEventDetectionOlder::FilterForPreset(int preset)
{
    return ZarvoUpsamplingFilters::ForOlderPosition(m_form == EZarvoOlderForm::FiveParameter ? 0 : preset);
}

int CZarvoEventDetectionOlder::SetUpsamplingCutoffFrequency(int preset)
{
    const int result = CZarvoEventDetection::SetUpsamplingCutoffFrequency(preset);
    if (result == 0)
        m_bHighPreset = preset >= 6;
    return result;
}

int CZarvoEventDetectionOlder::GetUpsamplingCutoffFrequency()
{
    const int position = CZarvoEventDetection::GetUpsamplingCutoffFrequency();
    return m_form == EZarvoOlderForm::Quantitation && m_bHighPreset ? position + 6 : position;
}

bool CZarvoEventDetectionOlder::UpsamplesInFull(int channel)
{
    return channel == GetMasterChannel() ||
           (m_form == EZarvoOlderForm::Quantitation && channel == GetChannelForAreaWidthCalc());
}

long CZarvoEventDetectionOlder::GetMasterThreshold()
{
    if (BitsPerSample() != 16)
        return m_nStoredThreshold;
    CZarvoEventRepository* repository = GetEventRepository();
    if (m_form == EZarvoOlderForm::Quantitation && repository && repository->GetLinearScale() == 10000)
        return RoundHalfUp(static_cast<long long>(m_nStoredThreshold) * 9998, 30567);
    return m_nStoredThreshold >> 3;
}

// The scan compares with the base's internal threshold, so the base is given the raw value this form
// stores, in the base's narrow-sample units (stored unchanged).
int CZarvoEventDetectionOlder::SetMasterThreshold(long threshold)
{
    // -1 is the hosts' "no threshold"; a negative threshold would make every sample a pulse.
    const long t = threshold < 0 ? 0 : threshold;
    if (BitsPerSample() != 16)
    {
        m_nStoredThreshold = std::min(t, 32767L);
    }
    else
    {
        CZarvoEventRepository* repository = GetEventRepository();
        if (m_form == EZarvoOlderForm::Quantitation && repository && repository->GetLinearScale() == 10000)
            m_nStoredThreshold = t < 9999 ? RoundHalfUp(static_cast<long long>(t) * 30567, 9998) : 32767;
        else
            m_nStoredThreshold = t < 4096 ? t * 8 : 32767;
    }
    return SetInternalThreshold(m_nStoredThreshold);
}

int CZarvoEventDetectionOlder::DetectEvents(short* samples, long samplesPerChannel)
{
    // The quantitation build always detects on the interpolated master, whatever the host set.
    if (m_form == EZarvoOlderForm::Quantitation)
        EnableUpsampling(true);
    // These builds sized their buffers from the first block, which a larger later one overran: they hold
    // the pool's blocks from the start.
    if (GetEventRepository())
        ReserveBlock(std::max(samplesPerChannel, CZarvoLibraryContext::kBufferSize));
    return CZarvoEventDetection::DetectEvents(samples, samplesPerChannel);
}
