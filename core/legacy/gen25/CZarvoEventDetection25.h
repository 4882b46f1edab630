// The event detection of the Zarvo25 builds: the legacy walk over the raw samples (carry-over, readings
// processed, the skip of an over-long pulse) without up-sampling, with the older rules for the baseline's
// rough level and for making an event of a pulse. The 2004 form hands peak heights and their logarithms to
// its listener; the 2003 form fills the event itself by the parameters' short names.
#pragma once

#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/ZarvoLegacyForms.h"

#include <array>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoEventDetection25 : public CZarvoEventDetection
{
public:
    // form is Zarvo25 (2004) or Zarvo25_2003.
    explicit CZarvoEventDetection25(EZarvoLegacyForm form);
    EZarvoLegacyForm GetForm() const { return m_form; }

    // The 2003 form takes neither a listener nor a sample width (its thresholds are never scaled).
    int Initialize(CZarvoEventRepository* repository, int channels, int colors, int maximumEventLength,
                   int bitsPerSample, IZarvoEventListener* listener) override;
    // The rough level counts the channel's previous baseline into the mean.
    int FindBaseline(const short* samples, int samplesPerChannel) override;
    // No up-sampling and the fixed minimum of three readings: switching either answers 6.
    int EnableUpsampling(bool on) override;
    int SetMinConsecutiveSamples(int samples) override;
    // Answers 0 and changes nothing.
    int SetColorCorrectionMatrixElement(int row, int col, float value) override;

    void StoreEvent(const int32_t* entries, int count, long long firstFrame) override;
    // The 2003 rule: one event of the pulse's samples (frames interleaved, samples = frames x channels)
    // whose first frame is frameOffset readings into the acquisition. The repository's answer when it has
    // no event to give.
    int CreateZarvoEvent(const int32_t* pulse, int samples, long long frameOffset);

private:
    void Store2004(const int32_t* entries, int count, long long firstFrame);
    // The repository's parameter for each of the 2003 rule's short names, looked up when the names change.
    void LookUpNames();

    EZarvoLegacyForm m_form;
    std::array<int, 15> m_Fields{};
    unsigned m_nNamesSeen = 0;
    bool m_bNamesKnown = false;
};
} // namespace ZarvoLegacy
