#include "generations/blue/CZarvoEventDetectionBlue.h"

#include "events/CZarvoEventRepository.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

// Channel buffers: positions below H + 4 hold history, the block's samples start at H + 4, a carried
// pulse ends just before H + 4 with its four samples of filter history in front of it, and four zero
// samples follow the block for the filter's look-ahead. Amplitudes compared and measured are in Q14
// (16384 times a raw sample), like the core detection's baselines.

namespace
{
constexpr int kPhases = 8;
constexpr int kTaps = 2 * CZarvoEventDetectionBlue::kFilterHistory + 1;

// Lanczos-windowed interpolation weights of each phase over the samples -4 .. +4, scaled by 16384 and
// normalised so that a flat trace stays flat.
const std::array<std::array<float, kTaps>, kPhases>& Weights()
{
    static const auto table = [] {
        std::array<std::array<float, kTaps>, kPhases> w{};
        const double a = static_cast<double>(CZarvoEventDetectionBlue::kFilterHistory);
        const auto sinc = [](double x) { return x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); };
        for (int q = 0; q < kPhases; ++q)
        {
            double sum = 0.0;
            std::array<double, kTaps> raw{};
            for (int t = 0; t < kTaps; ++t)
            {
                const double x = (t - a) - q / static_cast<double>(kPhases);
                raw[t] = std::fabs(x) < a ? sinc(x) * sinc(x / a) : 0.0;
                sum += raw[t];
            }
            for (int t = 0; t < kTaps; ++t)
                w[q][t] = static_cast<float>(raw[t] / sum * 16384.0);
        }
        return w;
    }();
    return table;
}
} // namespace

int CZarvoEventDetectionBlue::Initialize(CZarvoEventRepository* repository, int channels, int colors,
                                         long maximumCarry, int bitsPerSample, IZarvoDetectionHost* host)
{
    const int result =
        CZarvoEventDetection::Initialize(repository, channels, colors, maximumCarry, bitsPerSample, host);
    if (result != 0)
        return result;
    m_buffers.assign(static_cast<size_t>(channels), {});
    m_up.clear();
    m_lnFrames = 0;
    m_lnCarry = 0;
    m_bStarted = false;
    return 0;
}

int CZarvoEventDetectionBlue::SetMinSamplesPerEvent(int samples)
{
    if (samples < kMinSamplesLow || samples > kMinSamplesHigh)
        return 6;
    m_nMinSamples = samples;
    return 0;
}

namespace
{
// Each phase's sums of its positive and of its negative weights: a window whose samples lie in [low, high]
// gives no value above positive * high + negative * low.
struct Bounds
{
    float positive[kPhases];
    float negative[kPhases];
};

const Bounds& WeightBounds()
{
    static const Bounds bounds = [] {
        Bounds b{};
        for (int q = 0; q < kPhases; ++q)
            for (float w : Weights()[q])
                (w > 0 ? b.positive[q] : b.negative[q]) += w;
        return b;
    }();
    return bounds;
}

int32_t Round(float value)
{
    return static_cast<int32_t>(value + (value >= 0.0f ? 0.5f : -0.5f));
}
} // namespace

void CZarvoEventDetectionBlue::Upsample8(const short* in, int32_t* out, long count)
{
    UpsampleAbove(in, out, count, std::numeric_limits<long long>::min());
}

void CZarvoEventDetectionBlue::UpsampleAbove(const short* in, int32_t* out, long count, long long threshold)
{
    const auto& w = Weights();
    const Bounds& bounds = WeightBounds();
    for (long i = 0; i < count; ++i)
    {
        const short* x = in + i - kFilterHistory;
        out[i * kPhases] = static_cast<int32_t>(in[i]) * 16384;
        // A quiet window cannot reach the threshold in any phase: its values are never looked at, so the
        // sample itself (no higher than the threshold either) stands for them.
        short high = x[0];
        short low = x[0];
        for (int t = 1; t < kTaps; ++t)
        {
            high = std::max(high, x[t]);
            low = std::min(low, x[t]);
        }
        bool quiet = threshold != std::numeric_limits<long long>::min();
        for (int q = 1; quiet && q < kPhases; ++q)
            quiet = static_cast<double>(bounds.positive[q]) * high + static_cast<double>(bounds.negative[q]) * low <=
                    static_cast<double>(threshold);
        if (quiet)
        {
            std::fill(out + i * kPhases + 1, out + i * kPhases + kPhases, out[i * kPhases]);
            continue;
        }
        for (int q = 1; q < kPhases; ++q)
        {
            float acc = 0.0f;
            for (int t = 0; t < kTaps; ++t)
                acc += w[q][t] * static_cast<float>(x[t]);
            out[i * kPhases + q] = Round(acc);
        }
    }
}

void CZarvoEventDetectionBlue::EnsureBuffers(long frames)
{
    // Sized by the largest block so far: a later, larger block grows them (keeping the carried samples)
    // instead of being written past their end.
    if (frames <= m_lnFrames)
        return;
    m_lnFrames = frames;
    const size_t size = static_cast<size_t>(MaxCarry() + kFilterHistory + frames + kFilterHistory);
    for (std::vector<short>& buffer : m_buffers)
        buffer.resize(size, 0);
    if (IsUpsamplingEnabled())
        m_up.resize(size * kPhases, 0);
}

void CZarvoEventDetectionBlue::KeepCarry(long end, long carry)
{
    // History and carry move as one run: moving the carry first could overwrite the history's source.
    const long H = MaxCarry();
    for (std::vector<short>& buffer : m_buffers)
        std::memmove(buffer.data() + H - carry, buffer.data() + end - carry - kFilterHistory,
                     static_cast<size_t>(carry + kFilterHistory) * sizeof(short));
}

int CZarvoEventDetectionBlue::DetectEvents(short* samples, long n)
{
    CZarvoEventRepository* repository = GetEventRepository();
    if (!repository)
        return 1;
    if (!samples || n < 1)
        return 6;
    const int N = GetNumChannels();
    const int m = GetMasterChannel();
    if (m < 0 || m >= N)
        return 3;
    const bool upsampling = IsUpsamplingEnabled();
    EnsureBuffers(n);
    if (upsampling && m_up.size() < m_buffers[0].size() * kPhases)
        m_up.resize(m_buffers[0].size() * kPhases, 0);
    const long H = MaxCarry();

    // A new acquisition starts when the events were cleared (or the readings count was set back), not
    // merely while the count is 0: a first block that is one open pulse leaves the count at 0 and its
    // carry must survive into the next block.
    if (!m_bStarted || repository->GetClearCount() != m_nClearsSeen ||
        repository->GetNumReadingsProcessed() < m_lnLeftReadings)
    {
        m_bStarted = true;
        m_nClearsSeen = repository->GetClearCount();
        m_lnCarry = 0;
        for (std::vector<short>& buffer : m_buffers)
            std::fill(buffer.begin() + H, buffer.begin() + H + kFilterHistory, 0);
    }

    const long s = H + kFilterHistory - m_lnCarry;
    const long e = H + kFilterHistory + n;
    for (int c = 0; c < N; ++c)
    {
        short* buffer = m_buffers[static_cast<size_t>(c)].data();
        for (long i = 0; i < n; ++i)
            buffer[H + kFilterHistory + i] = samples[i * N + c];
        std::fill(buffer + e, buffer + e + kFilterHistory, 0);
    }

    const long long T = static_cast<long long>(Baseline(m)) + static_cast<long long>(GetInternalThreshold()) * 16384;
    const short* master = m_buffers[static_cast<size_t>(m)].data();
    long carry = 0;
    long long k = 0;
    if (!upsampling)
    {
        for (long i = s; i < e; ++i)
        {
            if (static_cast<long long>(master[i]) * 16384 <= T)
            {
                ++k;
                continue;
            }
            const long p = i;
            while (i < e && static_cast<long long>(master[i]) * 16384 > T)
                ++i;
            if (i == e)
            {
                carry = e - p;
                if (carry > H)
                {
                    k += carry;
                    carry = 0;
                }
                break;
            }
            CreateBlueEvent(p, i, s, false);
            k += i - p + 1;
        }
        repository->SetNumReadingsProcessed(repository->GetNumReadingsProcessed() + static_cast<long>(k));
    }
    else
    {
        UpsampleAbove(master + s, m_up.data() + kPhases * s, e - s, T);
        const int32_t* up = m_up.data();
        const long end = kPhases * e;
        const long openFrom = kPhases * (e - kFilterHistory);
        for (long j = kPhases * s; j < end; ++j)
        {
            if (up[j] <= T)
            {
                ++k;
                continue;
            }
            const long p = j;
            while (j < end && up[j] > T)
                ++j;
            // Values of the last four samples read the zeros past the block: a pulse that seems to end
            // there is still open, and is measured whole with the next block's samples.
            if (j >= openFrom)
            {
                // The readings up to the sample the carry starts at are used up, whichever phase the
                // pulse began at: counting only the phases scanned lost up to a reading at each carry,
                // so that event times fell behind the instrument's by some 50 readings in two minutes
                // at 300 cells a second.
                const long r = (p + kPhases - 1) / kPhases;
                carry = e - r;
                k = static_cast<long long>(kPhases) * (r - s);
                if (carry > H)
                {
                    k = static_cast<long long>(kPhases) * (e - s);
                    carry = 0;
                }
                break;
            }
            CreateBlueEvent(p, j, kPhases * s, true);
            k += j - p + 1;
        }
        repository->SetNumReadingsProcessed(repository->GetNumReadingsProcessed() + static_cast<long>(k / kPhases));
    }
    KeepCarry(e, carry);
    m_lnCarry = carry;
    m_lnLeftReadings = repository->GetNumReadingsProcessed();
    repository->SetTimeStamp(ZarvoClock::WallSeconds());
    return 0;
}

bool CZarvoEventDetectionBlue::CreateBlueEvent(long start, long end, long scanStart, bool upsampled)
{
    const long f = upsampled ? kPhases : 1;
    const long length = (end - start + f - 1) / f;
    if (length < m_nMinSamples || length > MaxCarry())
        return false;
    const int N = GetNumChannels();
    const int m = GetMasterChannel();
    const short* master = m_buffers[static_cast<size_t>(m)].data();
    const auto value = [&](long at) -> long long {
        return upsampled ? static_cast<long long>(m_up[static_cast<size_t>(at)])
                         : static_cast<long long>(master[at]) * 16384;
    };
    long peak = start;
    long long area = 0;
    for (long at = start; at < end; ++at)
    {
        if (value(at) > value(peak))
            peak = at;
        area += value(at) - Baseline(m);
    }
    std::vector<long long>& h = Heights();
    h[static_cast<size_t>(m)] = value(peak) - Baseline(m);
    const long first = start / f;
    const long last = (end - 1) / f;
    for (int c = 0; c < N; ++c)
    {
        if (c == m)
            continue;
        const short* raw = m_buffers[static_cast<size_t>(c)].data();
        const short highest = *std::max_element(raw + first, raw + last + 1);
        h[static_cast<size_t>(c)] = static_cast<long long>(highest) * 16384 - Baseline(c);
    }
    const double areaRaw = static_cast<double>(area) / 16384.0 / static_cast<double>(f);
    // The event's time is the readings processed before this block plus the peak's place in the scan.
    const long offset = (peak - scanStart) / f;
    return FinishEvent(static_cast<long>(offset) * Factor(), 0, static_cast<double>(length),
                       std::max(areaRaw, 1.0));
}

int CZarvoEventDetectionBlue::FindBaseline(short* samples, long frames)
{
    if (!GetEventRepository() || !samples || frames < 1)
        return 1;
    const int N = GetNumChannels();
    m_median.resize(static_cast<size_t>(frames));
    for (int c = 0; c < N; ++c)
    {
        for (long i = 0; i < frames; ++i)
            m_median[static_cast<size_t>(i)] = samples[i * N + c];
        auto middle = m_median.begin() + frames / 2;
        std::nth_element(m_median.begin(), middle, m_median.end());
        // 16-bit streams exchange baselines in units of eight raw counts.
        SetBaselineValue(c, BitsPerSample() == 16 ? static_cast<short>(*middle / 8) : *middle);
    }
    return 0;
}
