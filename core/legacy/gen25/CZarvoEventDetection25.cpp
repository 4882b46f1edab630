/*
 * Turns detected pulses into events under two build rules, chosen by the form given at
 * construction. Readings arrive interleaved by channel, so both rules walk them with a wrapping
 * channel counter and subtract the baselines that FindBaseline left in the shared array.
 * StoreEvent is the branching point: the 2004 rule hands heights and logarithms to the listener,
 * the 2003 rule writes straight into the repository's event. Initialize has to succeed first,
 * since it supplies the repository, the listener and the channel count these paths use.
 */
#include "legacy/gen25/CZarvoEventDetection25.h"

#include "generations/early/ZarvoPeakValues.h"
#include "legacy/events/CZarvoDither.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyBaseline.h"

#include <climits>
#include <string>

namespace ZarvoLegacy
{
namespace
{
// The 2003 form reports to nobody.
class CNoListener : public IZarvoEventListener
{
public:
    void SetEventParameters(const float*, const float*, int, float, float, float, CZarvoEvent*) override {}
};

// The 2003 rule's parameters by short name: peaks of channels 0-3, widths, areas, time, logs of 0-3.
enum EField
{
    // The order carries meaning: kPeak0 to kPeak3 and kLog0 to kLog3 must stay consecutive because
    // the writer adds the channel number to the first of them. The names below follow the same
    // order, and m_Fields in the header holds 15 entries to match kFieldCount.
    kPeak0, kPeak1, kPeak2, kPeak3, kWidthFs, kWidthFl1, kWidthFl2, kAreaFs, kAreaFl1, kAreaFl2, kTime,
    kLog0, kLog1, kLog2, kLog3, kFieldCount
};
constexpr const char* kFieldNames[kFieldCount] = {"SS-P", "FL2-P", "FL1-P", "FS-P", "FS-W", "FL1-W", "FL2-W", "FS-A",
                                                  "FL1-A", "FL2-A", "TIME", "SS-PL", "FL2-PL", "FL1-PL", "FS-PL"};

// Sizes the per-channel stack arrays below, which are indexed by channel without a further check.
constexpr int kMaxChannels = 64; // Initialize takes no more
} // namespace

CZarvoEventDetection25::CZarvoEventDetection25(EZarvoLegacyForm form) : m_form(form) {}

int CZarvoEventDetection25::Initialize(CZarvoEventRepository* repository, int channels, int colors,
                                       int maximumEventLength, int bitsPerSample, IZarvoEventListener* listener)
{
    // A new repository could show the same names generation as the old one, so the cached
    // positions are dropped here.
    m_bNamesKnown = false;
    if (m_form != EZarvoLegacyForm::Zarvo25_2003)
        return CZarvoEventDetection::Initialize(repository, channels, colors, maximumEventLength, bitsPerSample,
                                                listener);
    // Static, so the pointer handed to the base stays valid after this call; the object has no
    // state, so detectors can share it.
    static CNoListener nobody;
    (void)bitsPerSample;
    (void)listener;
    return CZarvoEventDetection::Initialize(repository, channels, colors, maximumEventLength, 12, &nobody);
}

int CZarvoEventDetection25::FindBaseline(const short* samples, int n)
{
    if (!m_bInitialized || (!samples && n > 0))
        return 1;
    const int C = m_nChannels;
    // A 16-bit reading is eight times as fine as a 12-bit one, so the fixed offset grows by the
    // same factor.
    const long long offset = m_nBits == 16 ? kRoughLevelOffset * 8 : kRoughLevelOffset;
    for (int c = 0; c < C; ++c)
    {
        // The sum starts from the old baseline while the divisor stays n: an old baseline of 200
        // and 100 readings of 200 give 20200 / 100 = 202 before the offset.
        long long sum = m_Baselines[size_t(c)];
        for (int i = 0; i < n; ++i)
            sum += samples[size_t(i) * size_t(C) + size_t(c)];
        const long long rough = (n > 0 ? sum / n : 0) + offset;
        m_Baselines[size_t(c)] = int32_t(BaselineOutsideSpans(samples, n, C, c, rough));
    }
    // A call without readings sets the levels but does not mark the baselines as known.
    if (n > 0)
        m_bBaselinesKnown = true;
    return 0;
}

int CZarvoEventDetection25::EnableUpsampling(bool on)
{
    return on ? 6 : 0;
}

int CZarvoEventDetection25::SetMinConsecutiveSamples(int samples)
{
    return samples == 3 ? 0 : 6;
}

int CZarvoEventDetection25::SetColorCorrectionMatrixElement(int, int, float)
{
    return 0;
}

void CZarvoEventDetection25::StoreEvent(const int32_t* entries, int count, long long firstFrame)
{
    if (!m_bInitialized || !entries || count <= 0)
        return;
    if (m_form == EZarvoLegacyForm::Zarvo25_2003)
        CreateZarvoEvent(entries, count, firstFrame);
    else
        Store2004(entries, count, firstFrame);
}

void CZarvoEventDetection25::Store2004(const int32_t* entries, int count, long long firstFrame)
{
    CZarvoEvent* event = nullptr;
    // A repository that has no event to give drops the pulse.
    if (m_pRepository->CreateEventA(event) != 0 || !event)
        return;
    const int C = m_nChannels;
    // Peaks start at 0, so a channel that stays at or below its baseline ends with height 0 and
    // value 0.
    long long peak[kMaxChannels] = {};
    int masterReading = 0;
    for (int i = 0, c = 0; i < count; ++i, c = c + 1 == C ? 0 : c + 1)
    {
        // Widened before subtracting, because the difference of two 32-bit values may not fit in
        // 32 bits.
        const long long d = (long long)entries[i] - m_Baselines[size_t(c)];
        if (d > peak[c])
        {
            peak[c] = d;
            // The frame of the master channel's peak; the strict comparison keeps the first of
            // equal peaks. With 4 channels, entry 9 is channel 1 of frame 2.
            if (c == m_nMaster)
                masterReading = i / C;
        }
    }
    float heights[kMaxChannels];
    float values[kMaxChannels];
    CZarvoDither& dither = CZarvoDither::ForThisThread();
    for (int c = 0; c < C; ++c)
    {
        heights[c] = float(peak[c]);
        if (peak[c] < 1)
            values[c] = 0.0f;
        else if (m_nBits == 16)
            // 16-bit heights in whole 12-bit counts, one up, undithered: (peak / 8 + 1) x 8 / 8.
            values[c] = ZarvoPeakValues::DitheredLog10(double((peak[c] / 8 + 1) * 8), true, false, dither);
        else
            values[c] = ZarvoPeakValues::DitheredLog10(double(peak[c]), false, false, dither);
    }
    // Counted from 1: a pulse starting at frame 100 with its master peak in frame 2 gets time 103.
    const float time = float(firstFrame + masterReading + 1);
    m_pListener->SetEventParameters(heights, values, C, float(count / C), 0.0f, time, event);
}

void CZarvoEventDetection25::LookUpNames()
{
    if (m_bNamesKnown && m_nNamesSeen == m_pRepository->NamesGeneration())
        return;
    // -1 marks a name the repository does not have; where a short name occurs twice, the first
    // parameter keeps the field.
    m_Fields.fill(-1);
    std::string name, shortName;
    for (int n = 0; n < m_pRepository->GetNumParams(); ++n)
        if (m_pRepository->GetParameterName(n, name, shortName) == 0)
            for (int f = 0; f < kFieldCount; ++f)
                if (m_Fields[size_t(f)] < 0 && shortName == kFieldNames[f])
                    m_Fields[size_t(f)] = n;
    m_nNamesSeen = m_pRepository->NamesGeneration();
    m_bNamesKnown = true;
}

int CZarvoEventDetection25::CreateZarvoEvent(const int32_t* pulse, int samples, long long frameOffset)
{
    if (!m_bInitialized || !pulse || samples <= 0)
        return 1;
    CZarvoEvent* event = nullptr;
    if (const int r = m_pRepository->CreateEventA(event))
        return r;
    if (!event)
        return 1;
    const int C = m_nChannels;
    long long maximum[kMaxChannels];
    // Below ordinary differences, so a channel's first reading is taken even when it lies under
    // the baseline.
    for (int c = 0; c < C; ++c)
        maximum[c] = INT_MIN;
    float time = 0.0f;
    for (int k = 0, c = 0; k < samples; ++k, c = c + 1 == C ? 0 : c + 1)
    {
        const long long d = (long long)pulse[k] - m_Baselines[size_t(c)];
        if (d > maximum[c])
        {
            // Differences of zero or less are stored as 1, unlike the 2004 rule's 0. Differences
            // -3, 1, 7 leave 1, then still 1, then 7, and the time moves with the first and the
            // third.
            maximum[c] = d > 0 ? d : 1;
            if (c == m_nMaster)
                time = float(k / C + frameOffset + 1);
        }
    }
    const float width = float(samples / C);
    float logarithm[4] = {};
    CZarvoDither& dither = CZarvoDither::ForThisThread();
    // Channels beyond the fourth have no field here. A channel that got no reading keeps its
    // negative start value, and the test spares it the logarithm.
    for (int c = 0; c < 4 && c < C; ++c)
        if (maximum[c] > 0)
            logarithm[c] = ZarvoPeakValues::DitheredLog10(double(maximum[c]), false, false, dither);
    LookUpNames();
    const auto set = [&](int field, float value)
    {
        // A parameter set without this name simply goes without the value.
        if (m_Fields[size_t(field)] >= 0)
            event->SetParamValue(m_Fields[size_t(field)], value);
    };
    for (int c = 0; c < 4 && c < C; ++c)
    {
        set(kPeak0 + c, float(maximum[c]));
        set(kLog0 + c, logarithm[c]);
    }
    for (int f : {kWidthFs, kWidthFl1, kWidthFl2})
        set(f, width);
    for (int f : {kAreaFs, kAreaFl1, kAreaFl2})
        set(f, 0.0f);
    set(kTime, time);
    return 0;
}
} // namespace ZarvoLegacy
