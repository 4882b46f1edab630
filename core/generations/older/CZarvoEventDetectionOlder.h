// Event detection of the quantitation and five-parameter builds: the core's detection with the master
// threshold kept in sample units by these builds' rules, the older filter list (eight-fold up-sampling
// only in the five-parameter form; the chosen list filter's factor, 2, 4 or 8, in the quantitation form,
// which always up-samples), and only the master and the area/width channel up-sampled in full.
#pragma once

#include "events/CZarvoEventDetection.h"
#include "generations/older/ZarvoOlderForm.h"

class ZARVO_EXPORT CZarvoEventDetectionOlder : public CZarvoEventDetection
{
public:
    explicit CZarvoEventDetectionOlder(EZarvoOlderForm form);

    EZarvoOlderForm GetForm() const { return m_form; }

    long GetMasterThreshold() override;
    int SetMasterThreshold(long threshold) override;
    // The threshold above the baseline in raw sample units, as the scan compares it.
    long GetStoredThreshold() const { return m_nStoredThreshold; }
    int DetectEvents(short* samples, long samplesPerChannel) override;
    // Quantitation form: preset 0..11 picks position preset % 6 of the older filter list. The
    // five-parameter form keeps its eight-fold filter whatever the preset.
    int SetUpsamplingCutoffFrequency(int preset) override;
    // Quantitation form: the list position, plus 6 when it was picked with 6..11.
    int GetUpsamplingCutoffFrequency() override;

    int GetFactor() const { return Factor(); }
    // Lead-in of raw samples the interpolator reads before a position: 65 / (2 x factor).
    int GetLeadIn() const { return 65 / (2 * Factor()); }
    // Interpolates count raw samples from in (in[-lead-in] .. in[count - 1 + lead-in] are read) into
    // factor x count outputs: out[k] is the sum of h[j] x in[(k + j) / f - L] over the taps j with
    // (k + j) % f == 0.
    void Upsample(const short* in, int32_t* out, long count) { Upsample8x(in, out, count); }

protected:
    const ZarvoUpsamplingFilters::FilterSet& FilterForPreset(int preset) override;
    bool UpsamplesInFull(int channel) override;

private:
    EZarvoOlderForm m_form;
    bool m_bHighPreset = false;
    long m_nStoredThreshold = 0;
};
