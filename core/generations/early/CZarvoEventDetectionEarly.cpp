/*
 * Turns interleaved detector samples into events along one of two paths. With upsampling off,
 * DetectRaw splits the samples by channel, finds the master channel's pulses above the threshold
 * and gives each to MakeEvent; with it on, the base class scans, and CreateZarvoEvent passes a
 * pulse to the same MakeEvent. Initialize must succeed first, since it sizes the channel buffers
 * and sets the widest pulse allowed. A raw pulse cut off by the end of a block is carried into the
 * next call, so blocks must arrive in sample order. FindBaseline estimates each channel's level
 * with the pulses left out.
 */
#include "generations/early/CZarvoEventDetectionEarly.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventRepository.h"
#include "events/IZarvoDetectionHost.h"
#include "generations/early/ZarvoPeakValues.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Coefficients 0 to 32 of the two symmetric tables (coefficient 64 - k equals coefficient k).
constexpr std::array<int, 33> kCutoff15 = {-106, -112, -120, -132, -145, -157, -163, -161, -146, -112, -54,
                                           32,   151,  306,  501,  737,  1014, 1331, 1686, 2073, 2488, 2921,
                                           3365, 3811, 4248, 4665, 5052, 5400, 5698, 5939, 6116, 6224, 6260};
constexpr std::array<int, 33> kCutoff10 = {0,    13,   29,   49,   78,   116,  166,  231,  313,  412,  531,
                                           671,  831,  1012, 1213, 1432, 1668, 1919, 2181, 2451, 2725, 2999,
                                           3270, 3531, 3780, 4012, 4222, 4407, 4563, 4688, 4779, 4834, 4853};

ZarvoUpsamplingFilters::FilterSet MakeFilter(const std::array<int, 33>& half)
{
    // The eight-fold set of the older list lends its steepness cap and derivative kernel.
    ZarvoUpsamplingFilters::FilterSet set = ZarvoUpsamplingFilters::ForOlderPosition(0);
    set.factor = 8;
    // Coefficients 31 and 33 both take entry 31, and the middle entry 32 is used once.
    for (int k = 0; k < ZarvoUpsamplingFilters::kTaps; ++k)
        set.taps[k] = float(half[size_t(k <= 32 ? k : 64 - k)]);
    return set;
}
} // namespace

CZarvoEventDetectionEarly::CZarvoEventDetectionEarly() : CZarvoEventDetectionOlder(EZarvoOlderForm::FiveParameter)
{
    // The base's setter is named outright because this class's own accepts only 10 and 15 and
    // would refuse 0.
    CZarvoEventDetection::SetUpsamplingCutoffFrequency(0);
    EnableUpsampling(false);
}

// Both sets are built once, on first use, and live until the program ends, so the returned
// reference stays valid. A cutoff other than 15 gets the set for 10.
const ZarvoUpsamplingFilters::FilterSet& CZarvoEventDetectionEarly::Filter(int cutoff)
{
    static const ZarvoUpsamplingFilters::FilterSet ten = MakeFilter(kCutoff10);
    static const ZarvoUpsamplingFilters::FilterSet fifteen = MakeFilter(kCutoff15);
    return cutoff == 15 ? fifteen : ten;
}

int CZarvoEventDetectionEarly::GetAlgorithmName(QString& name)
{
    name = QStringLiteral("Zarvo Default Event Detection Algorithm");
    return 0;
}

int CZarvoEventDetectionEarly::GetAlgorithmVersion(QString& version)
{
    version = QStringLiteral("0.1");
    return 0;
}

int CZarvoEventDetectionEarly::SetMasterThreshold(long threshold)
{
    // 65535 is a 16-bit -1: no threshold.
    return CZarvoEventDetectionOlder::SetMasterThreshold(threshold == 65535 ? 0 : threshold);
}

const ZarvoUpsamplingFilters::FilterSet& CZarvoEventDetectionEarly::FilterForPreset(int /*preset*/)
{
    return Filter(m_nCutoff);
}

int CZarvoEventDetectionEarly::SetUpsamplingCutoffFrequency(int cutoff)
{
    if (cutoff != 10 && cutoff != 15)
        return 6;
    // Stored before the base is called, because FilterForPreset ignores the preset number and
    // chooses by this value. The base is given 0 for either cutoff.
    m_nCutoff = cutoff;
    return CZarvoEventDetection::SetUpsamplingCutoffFrequency(0);
}

int CZarvoEventDetectionEarly::GetUpsamplingCutoffFrequency()
{
    return m_nCutoff;
}

int CZarvoEventDetectionEarly::SetMinConsecutiveSamples(int samples)
{
    if (samples < 1 || samples > 5)
        return 6;
    m_nMinSamples = samples;
    return 0;
}

int CZarvoEventDetectionEarly::Initialize(CZarvoEventRepository* repository, int channels, int colors,
                                          long maximumPulseWidth, int bitsPerSample, IZarvoDetectionHost* host)
{
    // Room for a pulse of the maximum width that still waits for the filter's look-ahead.
    const long carried = maximumPulseWidth >= 1 ? maximumPulseWidth + 8 : maximumPulseWidth;
    const int result =
        CZarvoEventDetectionOlder::Initialize(repository, channels, colors, carried, bitsPerSample, host);
    if (result != 0)
        return result;
    // The width without the extra 8 is kept here and in the policy, because MakeEvent judges
    // pulses by it. A failed base call returns before any of this state changes.
    m_nMaxWidth = maximumPulseWidth;
    ScanPolicy policy;
    policy.heldBack = 4;
    policy.carryLeadIn = false;
    policy.historyFromFirstSample = false;
    policy.longestCarried = maximumPulseWidth;
    policy.skipDropped = true;
    policy.integerFilter = true;
    SetScanPolicy(policy);
    m_raw.assign(size_t(channels), {});
    m_rawTraces.assign(size_t(channels), nullptr);
    m_nRawCarry = 0;
    m_bRawSkipping = false;
    return 0;
}

int CZarvoEventDetectionEarly::DetectEvents(short* samples, long samplesPerChannel)
{
    if (!GetEventRepository())
        return 1;
    if (IsUpsamplingEnabled())
        return CZarvoEventDetectionOlder::DetectEvents(samples, samplesPerChannel);
    return DetectRaw(samples, samplesPerChannel);
}

int CZarvoEventDetectionEarly::DetectRaw(const short* samples, long n)
{
    if (!samples || n < 1)
        return 6;
    const int C = GetNumChannels();
    const int master = GetMasterChannel();
    if (master < 0 || master >= C)
        return 3;
    CZarvoEventRepository* repository = GetEventRepository();
    const long W = m_nMaxWidth;
    // No readings processed yet means a new sample, so a pulse carried from the last one must not
    // be joined to it.
    if (repository->GetNumReadingsProcessed() == 0)
    {
        m_nRawCarry = 0;
        m_bRawSkipping = false;
    }
    // New samples at W .. W + n - 1, the carried ones just before them.
    const size_t size = size_t(W + std::max(n, CZarvoLibraryContext::kBufferSize));
    // Growing keeps the carried samples in front of W but may move the buffer, so the trace
    // pointers are fetched again on every call.
    for (int c = 0; c < C; ++c)
    {
        if (m_raw[size_t(c)].size() < size_t(W + n))
            m_raw[size_t(c)].resize(size);
        m_rawTraces[size_t(c)] = m_raw[size_t(c)].data();
    }
    // The four-channel case is the general loop below written out, with the same result.
    if (C == 4)
    {
        short* d0 = m_raw[0].data() + W;
        short* d1 = m_raw[1].data() + W;
        short* d2 = m_raw[2].data() + W;
        short* d3 = m_raw[3].data() + W;
        for (long i = 0; i < n; ++i)
        {
            const short* f = samples + 4 * i;
            d0[i] = f[0];
            d1[i] = f[1];
            d2[i] = f[2];
            d3[i] = f[3];
        }
    }
    else
    {
        for (int c = 0; c < C; ++c)
        {
            short* d = m_raw[size_t(c)].data() + W;
            for (long i = 0; i < n; ++i)
                d[i] = samples[i * C + c];
        }
    }

    const short* s = m_raw[size_t(master)].data();
    // The scan covers [b, e). With W = 100, 5 carried samples and 1000 new ones it runs from 95 up
    // to, but not including, 1100.
    const long b = W - m_nRawCarry;
    const long e = W + n;
    // The baseline is held in 1/16384 of a sample unit: 1638400 stands for 100, and with a
    // threshold of 50 the level is 150. A sample of exactly 150 is not above it.
    const long level = Baseline(master) / 16384 + GetStoredThreshold();
    long carry = 0;
    long u = b;
    if (m_bRawSkipping)
    {
        // The rest of a pulse given up in an earlier block is passed over up to its first sample
        // at or below the level. If none comes, the skipping goes on into the next block.
        while (u < e && s[u] > level)
            ++u;
        if (u < e)
        {
            m_bRawSkipping = false;
            ++u;
        }
    }
    while (u < e)
    {
        while (u < e && s[u] <= level)
            ++u;
        if (u >= e)
            break;
        const long start = u;
        while (u < e && s[u] > level)
            ++u;
        if (u < e)
        {
            MakeEvent(start, u, b, 1, m_rawTraces.data(), nullptr);
            ++u;
            continue;
        }
        // A pulse still open at the end of the block is carried if it fits in the W places before
        // the new samples: with W = 100, 100 samples are carried and 101 are given up. The next
        // call scans a carried pulse again from its start.
        if (e - start > W)
            m_bRawSkipping = true; // given up; its samples count as processed
        else
            carry = e - start;
        break;
    }
    // Carried samples count only once they are finished: 5 carried in, 1000 new and 20 carried out
    // add 985. This must follow the scan, because MakeEvent takes the old count as the time of
    // position b.
    repository->SetNumReadingsProcessed(repository->GetNumReadingsProcessed() + (e - b) - carry);
    for (int c = 0; c < C && carry > 0; ++c)
    {
        short* d = m_raw[size_t(c)].data();
        // The two ranges overlap when the carry is longer than the block, so memmove is needed.
        std::memmove(d + W - carry, d + e - carry, size_t(carry) * sizeof(short));
    }
    m_nRawCarry = carry;
    repository->SetTimeStamp(ZarvoClock::WallSeconds());
    return 0;
}

bool CZarvoEventDetectionEarly::CreateZarvoEvent(long start, long end, long first, long /*limit*/)
{
    const int C = GetNumChannels();
    const short* raw[kMaxChannels];
    for (int c = 0; c < C; ++c)
        raw[c] = RawTrace(c);
    return MakeEvent(start, end, first, Factor(), raw, UpsampledTrace(GetMasterChannel()));
}

bool CZarvoEventDetectionEarly::ReserveRow(float*& row)
{
    // An empty list marks a new start, so a full list may be reported again.
    CZarvoEventRepository* repository = GetEventRepository();
    if (repository->GetNumEvents() == 0)
        m_bFullReported = false;
    if (repository->GetNumEvents() < repository->GetCapacity() && repository->CreateEventA(row) == 0 && row)
        return true;
    // Events dropped without a word would make a full sample look complete.
    if (!m_bFullReported && Host())
    {
        m_bFullReported = true;
        Host()->AddLogEntry(ZarvoLogWarning,
                            QStringLiteral("The event list is full (%1 events): event detection was stopped.")
                                .arg(repository->GetCapacity()));
        // Detection is stopped in the driver together with the one warning; later calls on the
        // full list just return false.
        if (CZarvoInstrumentDriver* driver = Host()->GetInstrumentDriver())
            if (CZarvoRunDriver* run = driver->GetRunDriver())
                run->DisableEventDetection();
    }
    return false;
}

bool CZarvoEventDetectionEarly::MakeEvent(long s, long e, long first, int k, const short* const* raw,
                                          const int32_t* upMaster)
{
    // The pulse is [s, e) in steps of 1/k reading. With k = 8, a minimum of 2 and a maximum of
    // 100, widths from 16 to 800 pass. This is tested before a row is reserved, so a refused pulse
    // takes no place in the list.
    const long w = e - s;
    if (w < long(m_nMinSamples) * k || w > m_nMaxWidth * k)
        return false;
    float* row = nullptr;
    if (!ReserveRow(row))
        return false;

    const int C = GetNumChannels();
    const int m = GetMasterChannel();
    const bool up = upMaster != nullptr;
    // Upsampled values carry a factor of 16384, raw ones none, so the floor and the ceiling are
    // scaled to match.
    const long long scale = up ? 16384 : 1;
    const bool wide = BitsPerSample() == 16;
    const long long floorValue = (wide ? 8 : 1) * scale;
    const long long ceiling = (wide ? 32760 : 4095) * scale;
    long long h[kMaxChannels];
    long peak = s;
    if (up)
    {
        for (long x = s + 1; x < e; ++x)
            if (upMaster[x] > upMaster[peak])
                peak = x;
        int32_t local[8];
        for (int c = 0; c < C; ++c)
        {
            if (c == m)
            {
                h[c] = upMaster[peak] - (long long)Baseline(c);
                continue;
            }
            // The other channels are upsampled only around the master's peak: position 83 is
            // reading 10, phase 3. On the raw path each channel is instead searched for its own
            // maximum.
            Upsample8x(raw[c] + peak / 8, local, 1);
            h[c] = local[peak % 8] - (long long)Baseline(c);
        }
    }
    else
    {
        for (int c = 0; c < C; ++c)
        {
            const short* x = raw[c];
            long top = s;
            for (long i = s + 1; i < e; ++i)
                if (x[i] > x[top])
                    top = i;
            // The master's peak is kept because it sets the event's time; on equal samples the
            // first one wins.
            if (c == m)
                peak = top;
            h[c] = x[top] - (long long)(Baseline(c) / 16384);
        }
    }
    for (int c = 0; c < C; ++c)
    {
        h[c] = std::max(h[c], floorValue);
        const int gain = GetSoftwareFineGain(c);
        // A gain of 100 leaves the height alone. Otherwise it is a percentage held within the
        // range: a raw height of 3000 at gain 150 would be 4500 and becomes 4095 when samples are
        // not 16-bit.
        if (gain != 100)
            h[c] = std::clamp((long long)(double(h[c]) * gain * 0.01), floorValue, ceiling);
    }
    // Width and time are in readings on both paths: 20 upsampled steps are a width of 2.5.
    const float width = up ? float(w) / 8.0f : float(w);
    const float time = float(GetEventRepository()->GetNumReadingsProcessed() + (peak - first) / k);

    long long previous[kMaxChannels];
    // The correction gets the heights from before it as a separate copy, because h is where the
    // results go.
    std::copy(h, h + C, previous);
    ZarvoPeakValues::CorrectHeights(previous, h, C, floorValue,
                                    [this](int i, int j) { return GetColorCorrectionMatrixElement(i, j); });

    float linear[kMaxChannels];
    float logarithm[kMaxChannels];
    for (int c = 0; c < C; ++c)
    {
        // Dividing by the scale brings both paths back to sample units.
        const double v = double(h[c]) / double(scale);
        linear[c] = float(v);
        logarithm[c] = ZarvoPeakValues::DitheredLog10(v, wide, up, m_dither);
    }
    Host()->SetEventParameters(linear, logarithm, C, width, 0.0f, time, row);
    return true;
}

// For each channel a first mean plus an offset separates pulses from background. Samples in and
// around pulses are gathered into spans, and the baseline is the mean of what lies outside them.
// Empty input returns 0 and leaves the baselines as they were.
int CZarvoEventDetectionEarly::FindBaseline(short* samples, long samplesPerChannel)
{
    if (!GetEventRepository())
        return 1;
    const int channels = GetNumChannels();
    if (!samples || samplesPerChannel <= 0 || channels <= 0)
        return 0;
    const long offset = BitsPerSample() == 16 ? kBaselineOffset * 8 : kBaselineOffset;
    const long n = samplesPerChannel;
    const auto at = [&](int c, long i) { return long(samples[size_t(i) * size_t(channels) + size_t(c)]); };
    for (int c = 0; c < channels; ++c)
    {
        long long all = 0;
        for (long i = 0; i < n; ++i)
            all += at(c, i);
        const long estimate = long((all + GetBaselineValue(c)) / n) + offset;

        // Spans [start, end]: six samples before a sample above the estimate to six after the last one.
        std::vector<std::pair<long, long>> spans;
        long i = 0;
        // Once n / 2 spans are found the search stops, and the samples after them count as
        // background.
        while (i < n && long(spans.size()) < n / 2)
        {
            if (at(c, i) <= estimate)
            {
                ++i;
                continue;
            }
            // A start that would reach into the previous span is moved just behind it, since each
            // sample may be subtracted only once below.
            long start = std::max(0L, i - kSpanMargin);
            if (!spans.empty() && start <= spans.back().second)
                start = spans.back().second + 1;
            long end = n - 1;
            long j = i;
            for (;;)
            {
                while (j < n && at(c, j) > estimate)
                    ++j;
                if (j >= n)
                {
                    end = n - 1;
                    break;
                }
                end = std::min(n - 1, j + kSpanMargin);
                // If the margin ends on a sample at or above the estimate, another pulse has begun
                // and the span goes on from there. Requiring end > j makes each round advance, so
                // the loop also ends at the last sample.
                if (at(c, end) >= estimate && end > j)
                {
                    j = end;
                    continue;
                }
                break;
            }
            spans.emplace_back(start, end);
            i = end + 1;
        }

        // The spans are disjoint and in order: what lies outside them is the whole less what lies inside.
        long long outside = all;
        long count = n;
        for (const auto& [start, end] : spans)
        {
            for (long k = start; k <= end; ++k)
                outside -= at(c, k);
            count -= end - start + 1;
        }
        long baseline = 0;
        // Without spans the plain mean is used; if the spans cover every sample, the baseline
        // stays 0.
        if (spans.empty())
            baseline = long(all / n);
        else if (count > 0)
            baseline = long(outside / count);
        // 16-bit samples are eight times finer, so the mean is divided by 8 before storing,
        // matching the offset multiplied by 8 above.
        SetBaselineValue(c, short(BitsPerSample() == 16 ? baseline / 8 : baseline));
    }
    return 0;
}
