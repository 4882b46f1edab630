#include "events/CZarvoEventDetection.h"

#include "base/ZarvoLibrary.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/IZarvoDetectionHost.h"
#include "events/CZarvoEventRepository.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// Amplitudes inside the detection are in Q14: 16384 times a raw sample value. Heights, areas and sums
// are carried in 64 bits: a 16-bit stream at 60 kHz already spans 65535 raw counts (about 1.07e9 in Q14),
// so a fine gain of 200 % or an area sum over a wide pulse would overflow 32 bits.
//
// Sample buffers keep a guard of kGuard samples in front, so that the filter history of a pulse carried
// over a full carry length never reads before the array.

namespace
{
constexpr long kGuard = 32;

long roundHalfDown(long long numerator, long long denominator)
{
    const long long q = numerator / denominator;
    const long long r = numerator % denominator;
    return static_cast<long>(2 * r > denominator ? q + 1 : q);
}
} // namespace

CZarvoEventDetection::CZarvoEventDetection()
    : m_strAlgorithmName(QStringLiteral("Zarvo Default Event Detection Algorithm")),
      m_strAlgorithmVersion(QStringLiteral("0.1"))
{
    SetUpsamplingCutoffFrequency(1);
}

CZarvoEventDetection::~CZarvoEventDetection()
{
    // The library's exports must not act on a detection that is gone.
    CZarvoLibraryContext::Instance().ForgetEventDetection(this);
}

int CZarvoEventDetection::GetAlgorithmName(QString& name)
{
    name = m_strAlgorithmName;
    return 0;
}

int CZarvoEventDetection::GetAlgorithmVersion(QString& version)
{
    version = m_strAlgorithmVersion;
    return 0;
}

int CZarvoEventDetection::Initialize(CZarvoEventRepository* repository, int channels, int colors,
                                     long maximumCarry, int bitsPerSample, IZarvoDetectionHost* host)
{
    if (!repository || !host || channels < 1 || colors < 1)
        return 1;
    // The per-channel scratch is sized here; more channels than any instrument has would only hide a
    // caller's mistake.
    if (channels > kMaxChannels || colors > kMaxChannels || maximumCarry < 1)
        return 6;
    m_pRepository = repository;
    m_pHost = host;
    m_nChannels = channels;
    m_nColors = colors;
    m_colorMatrix.assign(static_cast<size_t>(channels) * colors, 0.0f);
    for (int i = 0; i < std::min(channels, colors); ++i)
        m_colorMatrix[static_cast<size_t>(i) * colors + i] = 1.0f;
    m_baselines.assign(channels, 0);
    m_fineGains.assign(channels, 100);
    m_nAreaWidthChannel = -1;
    m_lnMaxCarry = maximumCarry;
    m_nBitsPerSample = bitsPerSample;
    m_heights.assign(channels, 0);
    m_saved.assign(channels, 0);
    m_linear.assign(channels, 0.0f);
    m_log.assign(channels, 0.0f);
    m_samples.assign(channels, {});
    m_upsampled.assign(channels, {});
    m_fullyUpsampled.assign(channels, 0);
    m_lnBufferBlock = 0;
    m_lnCarry = 0;
    return 0;
}

int CZarvoEventDetection::Shutdown()
{
    if (!m_pRepository)
        return 1;
    m_samples.clear();
    m_upsampled.clear();
    m_colorMatrix.clear();
    m_baselines.clear();
    m_fineGains.clear();
    m_lnBufferBlock = 0;
    m_nChannels = 0;
    m_nColors = 0;
    m_pHost = nullptr;
    m_pRepository = nullptr;
    return 0;
}

CZarvoEventRepository* CZarvoEventDetection::GetEventRepository()
{
    return m_pRepository;
}

int CZarvoEventDetection::GetNumChannels()
{
    return m_nChannels;
}

int CZarvoEventDetection::GetNumColors()
{
    return m_nColors;
}

int CZarvoEventDetection::GetColorCorrectionMatrix(float* matrix)
{
    if (!m_pRepository)
        return 1;
    if (matrix)
        std::copy(m_colorMatrix.begin(), m_colorMatrix.end(), matrix);
    return 0;
}

int CZarvoEventDetection::SetColorCorrectionMatrix(float* matrix)
{
    if (!m_pRepository)
        return 1;
    if (!matrix)
    {
        std::fill(m_colorMatrix.begin(), m_colorMatrix.end(), 0.0f);
        for (int i = 0; i < std::min(m_nChannels, m_nColors); ++i)
            m_colorMatrix[static_cast<size_t>(i) * m_nColors + i] = 1.0f;
        return 0;
    }
    std::copy(matrix, matrix + m_colorMatrix.size(), m_colorMatrix.begin());
    return 0;
}

int CZarvoEventDetection::SetColorCorrectionMatrixElement(int row, int column, float value)
{
    if (row < 0 || row >= m_nChannels || column < 0 || column >= m_nChannels || column >= m_nColors ||
        m_colorMatrix.empty())
        return 6;
    m_colorMatrix[static_cast<size_t>(row) * m_nChannels + column] = value;
    return 0;
}

float CZarvoEventDetection::GetColorCorrectionMatrixElement(int row, int column)
{
    if (row < 0 || row >= m_nChannels || column < 0 || column >= m_nChannels || column >= m_nColors ||
        m_colorMatrix.empty())
        return 0.0f;
    return m_colorMatrix[static_cast<size_t>(row) * m_nChannels + column];
}

int CZarvoEventDetection::GetMasterChannel()
{
    return m_nMasterChannel;
}

int CZarvoEventDetection::SetMasterChannel(int channel)
{
    m_nMasterChannel = channel;
    return 0;
}

long CZarvoEventDetection::GetMasterThreshold()
{
    return m_lnMasterThreshold;
}

int CZarvoEventDetection::SetMasterThreshold(long threshold)
{
    // -1 is the hosts' "no threshold"; no negative threshold has a meaning.
    const long t = threshold < 0 ? 0 : threshold;
    m_lnMasterThreshold = t;
    if (m_nBitsPerSample != 16)
    {
        m_lnInternalThreshold = t;
        return 0;
    }
    const int scale = m_pRepository ? m_pRepository->GetLinearScale() : 4095;
    if (scale == 10000)
        m_lnInternalThreshold = t >= 9999 ? 32767 : roundHalfDown(static_cast<long long>(t) * 30567, 9998);
    else if (scale == 100000)
        m_lnInternalThreshold = t >= 99999 ? 65535 : roundHalfDown(static_cast<long long>(t) * 63335, 99998);
    else
        // A threshold beyond the scale's range means "above every sample", like the other scales' caps;
        // dropping it to a low 4095 would count noise as events.
        m_lnInternalThreshold = t >= 4096 ? 32767 : t * 8;
    return 0;
}

short CZarvoEventDetection::GetBaselineValue(int channel)
{
    if (!m_pRepository || channel < 0 || channel >= m_nChannels)
        return 0;
    if (m_nBitsPerSample == 16)
        return static_cast<short>(m_baselines[channel] >> 17);
    return static_cast<short>(m_baselines[channel] / 16384);
}

int CZarvoEventDetection::SetBaselineValue(int channel, short value)
{
    if (!m_pRepository)
        return 1;
    if (channel < 0 || channel >= m_nChannels)
        return 3;
    // 16-bit streams exchange baselines in units of eight raw counts, narrower ones in raw counts.
    m_baselines[channel] = m_nBitsPerSample == 16 ? static_cast<int32_t>(value) * 131072
                                                  : static_cast<int32_t>(value) * 16384;
    return 0;
}

int CZarvoEventDetection::CompareInt(const void* a, const void* b)
{
    const int32_t x = *static_cast<const int32_t*>(a);
    const int32_t y = *static_cast<const int32_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CZarvoEventDetection::CompareMedians(const void* a, const void* b)
{
    const int32_t x = static_cast<const BlockMedian*>(a)->median;
    const int32_t y = static_cast<const BlockMedian*>(b)->median;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CZarvoEventDetection::RawDataRate()
{
    CZarvoInstrumentDriver* driver = m_pHost ? m_pHost->GetInstrumentDriver() : nullptr;
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    return run ? run->GetRawDataRate() : 0;
}

int CZarvoEventDetection::FindBaseline(short* samples, long n)
{
    if (!m_pRepository || !samples || n < 16)
        return 1;
    const long L = std::min(n, 2048L) - 15;
    m_baselineSums.resize(static_cast<size_t>(L));
    m_baselineSorted.resize(static_cast<size_t>(L));
    const bool rate60k = RawDataRate() == 60000;
    const int C = m_nChannels;
    for (int c = 0; c < C; ++c)
    {
        int32_t* sums = m_baselineSums.data();
        int32_t sum = 0;
        for (int i = 0; i < 16; ++i)
            sum += 1024 * samples[static_cast<long>(i) * C + c];
        sums[0] = sum;
        for (long k = 1; k < L; ++k)
            sums[k] = sums[k - 1] + 1024 * (samples[(k + 15) * C + c] - samples[(k - 1) * C + c]);

        // Blocks of 32 sums ordered by their medians; the baseline is the median of the middle half of
        // the sums taken in that order, which keeps pulses (high blocks) out of it.
        const long blocks = L / 32;
        m_blockMedians.resize(static_cast<size_t>(blocks));
        int32_t scratch[32];
        for (long b = 0; b < blocks; ++b)
        {
            std::copy(sums + b * 32, sums + b * 32 + 32, scratch);
            std::nth_element(scratch, scratch + 16, scratch + 32);
            const int32_t upper = scratch[16];
            const int32_t lower = *std::max_element(scratch, scratch + 16);
            m_blockMedians[b] = {lower + upper, sums + b * 32};
        }
        if (blocks > 0)
            std::qsort(m_blockMedians.data(), static_cast<size_t>(blocks), sizeof(BlockMedian), CompareMedians);
        long filled = 0;
        for (long b = 0; b < blocks; ++b, filled += 32)
            std::copy(m_blockMedians[b].sums, m_blockMedians[b].sums + 32, m_baselineSorted.data() + filled);
        // Fewer sums than one block (or than the middle half needs): use the sums as they come, so
        // the baseline never reads values this call did not compute.
        if (filled == 0)
        {
            std::copy(sums, sums + L, m_baselineSorted.data());
            filled = L;
        }
        const long span = L / 4 + L / 2 > filled ? filled : L;
        int32_t* middle = m_baselineSorted.data() + span / 4;
        // The value the middle half has at span / 2 once in order: selected, not the whole half sorted.
        int32_t* nth = m_baselineSorted.data() + span / 2;
        std::nth_element(middle, nth, middle + span / 2);
        int32_t baseline = *nth;
        if (rate60k)
            baseline = std::min(baseline, static_cast<int32_t>(-501235712));
        else
            baseline = std::min(baseline, static_cast<int32_t>(35635200));
        m_baselines[c] = baseline;
    }
    return 0;
}

bool CZarvoEventDetection::IsUpsamplingEnabled()
{
    return m_bUpsampling;
}

int CZarvoEventDetection::EnableUpsampling(bool enable)
{
    m_bUpsampling = enable;
    return 0;
}

int CZarvoEventDetection::SetUpsamplingCutoffFrequency(int preset)
{
    if (preset < 0 || preset > 11)
        return 6;
    m_nCutoffPreset = preset % 6;
    m_pFilters = &FilterForPreset(m_nCutoffPreset);
    m_nFactor = m_pFilters->factor;
    m_fSteepnessLimit = m_pFilters->steepnessLimit;
    const int P = m_nFactor;
    const int K = 16 / P;
    for (auto& taps : m_phaseTaps)
        taps.clear();
    for (auto& taps : m_phaseTapsInt)
        taps.clear();
    for (int q = 0; q < P; ++q)
    {
        std::vector<float>& taps = m_phaseTaps[q];
        for (int w = 0; w < 4 * K; ++w)
            taps.push_back(m_pFilters->taps[w * P + ((P - q) % P)]);
        if (q == 0)
            taps.push_back(m_pFilters->taps[64]);
        for (float tap : taps)
            m_phaseTapsInt[q].push_back(static_cast<int32_t>(std::lround(tap)));
    }
    m_eightPhaseTaps.assign(64, 0);
    if (P == 8)
    {
        // Row w holds each phase's coefficient of in[i - 3 + w].
        for (int w = 0; w < 8; ++w)
            for (int q = 0; q < 8; ++q)
                m_eightPhaseTaps[size_t(w * 8 + q)] = q == 0 ? m_phaseTapsInt[0][size_t(w + 1)] : m_phaseTapsInt[q][size_t(w)];
    }
    return 0;
}

const ZarvoUpsamplingFilters::FilterSet& CZarvoEventDetection::FilterForPreset(int preset)
{
    return ZarvoUpsamplingFilters::ForPreset(preset, RawDataRate() == 60000);
}

int CZarvoEventDetection::GetUpsamplingCutoffFrequency()
{
    return m_nCutoffPreset;
}

int CZarvoEventDetection::GetSoftwareFineGain(int channel)
{
    if (channel < 0 || channel >= static_cast<int>(m_fineGains.size()))
        return 100;
    return m_fineGains[channel];
}

int CZarvoEventDetection::SetSoftwareFineGain(int channel, int percent)
{
    if (channel < 0 || channel >= m_nChannels || percent < 100 || percent > 200)
        return 6;
    m_fineGains[channel] = percent;
    return 0;
}

int CZarvoEventDetection::EnableAreaParameters(bool enable)
{
    m_bAreaParameters = enable;
    return 0;
}

namespace
{
// Beyond this the setting would overflow on its way to the factor, or not read back unchanged.
bool isScaleSetting(int s)
{
    return s >= -1000000 && s <= 1000000;
}

float factorFromScale(int s)
{
    return s >= 500 ? 1.0f + (s - 500) / 250.0f : 1.0f / (1.0f - (s - 500) / 250.0f);
}

int scaleFromFactor(float factor)
{
    const double x = (factor >= 1.0f ? factor - 1.0 : 1.0 - 1.0 / factor) * 250.0 + 500.0;
    // Nearest, an exact half rounding down.
    const double f = std::floor(x);
    return static_cast<int>(x - f > 0.5 ? f + 1 : f);
}
} // namespace

int CZarvoEventDetection::SetAreaScale(int scale)
{
    if (!isScaleSetting(scale))
        return 6;
    m_fAreaScale = factorFromScale(scale);
    return 0;
}

int CZarvoEventDetection::GetAreaScale()
{
    return scaleFromFactor(m_fAreaScale);
}

int CZarvoEventDetection::SetWidthScale(int scale)
{
    if (!isScaleSetting(scale))
        return 6;
    m_fWidthScale = factorFromScale(scale);
    return 0;
}

int CZarvoEventDetection::GetWidthScale()
{
    return scaleFromFactor(m_fWidthScale);
}

int CZarvoEventDetection::SetChannelForAreaWidthCalc(int channel)
{
    m_nAreaWidthChannel = channel;
    return 0;
}

void CZarvoEventDetection::Upsample8x(const short* in, int32_t* out, long count)
{
    const int P = m_nFactor;
    const int K = 16 / P;
    const int taps = 4 * K;
    if (m_policy.integerFilter && P == 8)
    {
        // All eight phases of input i at once: phases 1 to 7 read in[i - 3 .. i + 4], phase 0 one sample
        // earlier as well (its tap 0).
        const int32_t* lanes = m_eightPhaseTaps.data();
        const int32_t first = m_phaseTapsInt[0][0];
        for (long i = 0; i < count; ++i)
        {
            const short* x = in + i - 3;
            int32_t acc[8] = {first * in[i - 4], 0, 0, 0, 0, 0, 0, 0};
            for (int w = 0; w < 8; ++w)
            {
                const int32_t v = x[w];
                for (int q = 0; q < 8; ++q)
                    acc[q] += lanes[w * 8 + q] * v;
            }
            std::copy(acc, acc + 8, out + i * 8);
        }
        return;
    }
    if (m_policy.integerFilter)
    {
        for (long i = 0; i < count; ++i)
        {
            for (int q = 0; q < P; ++q)
            {
                const int32_t* c = m_phaseTapsInt[q].data();
                const short* x = q == 0 ? in + i - 2 * K : in + i - 2 * K + 1;
                int32_t sum = 0;
                for (int w = 0; w < taps; ++w)
                    sum += c[w] * x[w];
                if (q == 0)
                    sum += c[taps] * x[taps];
                out[i * P + q] = sum;
            }
        }
        return;
    }
    for (long i = 0; i < count; ++i)
    {
        for (int q = 0; q < P; ++q)
        {
            const float* c = m_phaseTaps[q].data();
            const short* x = q == 0 ? in + i - 2 * K : in + i - 2 * K + 1;
            float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int w = 0; w < taps; w += 4)
            {
                acc[0] += c[w] * x[w];
                acc[1] += c[w + 1] * x[w + 1];
                acc[2] += c[w + 2] * x[w + 2];
                acc[3] += c[w + 3] * x[w + 3];
            }
            float sum = (acc[0] + acc[1]) + (acc[2] + acc[3]);
            if (q == 0)
                sum += c[taps] * x[taps];
            out[i * P + q] = static_cast<int32_t>(sum);
        }
    }
}

void CZarvoEventDetection::EnsureBuffers(long n)
{
    if (n <= m_lnBufferBlock)
        return;
    // Growing keeps what the buffers hold (the carried samples of the previous block).
    m_lnBufferBlock = n;
    const size_t sampleSize = static_cast<size_t>(kGuard + n + 16 + m_lnMaxCarry + kGuard);
    const size_t upSize = static_cast<size_t>((m_lnMaxCarry + n) * 8 + 128);
    for (int c = 0; c < m_nChannels; ++c)
    {
        m_samples[c].resize(sampleSize, 0);
        m_upsampled[c].resize(upSize, 0);
    }
}

void CZarvoEventDetection::UpsampleChannel(int channel, long fromPosition, long toPosition)
{
    if (toPosition <= fromPosition)
        return;
    Upsample8x(m_samples[channel].data() + kGuard + fromPosition,
               m_upsampled[channel].data() + static_cast<long>(m_nFactor) * fromPosition, toPosition - fromPosition);
}

int CZarvoEventDetection::DetectEvents(short* samples, long n)
{
    if (!m_pRepository)
        return 1;
    if (!samples || n < 1)
        return 6;
    const int C = m_nChannels;
    const long H = m_lnMaxCarry;
    EnsureBuffers(n);

    CZarvoEventRepository* repository = m_pRepository;
    if (repository->GetNumReadingsProcessed() == 0)
    {
        // First block of an acquisition.
        m_lnCarry = 0;
        repository->SetBoundedVelocityEventCount(0);
        m_lnBaselineCounter = 0;
        m_bDropWarned = false;
        m_bSkipping = false;
        // The filters for the rate now in force; a generation's own form of the setter must not read
        // the stored filter number as the preset the host chose.
        CZarvoEventDetection::SetUpsamplingCutoffFrequency(m_nCutoffPreset);
    }
    const int P = m_nFactor;
    const long M = 65 / (2 * P);
    // The last R raw samples are scanned with the next block: the interpolator needs M of look-ahead, and
    // a pulse that rises just before the next scan's start must still have its quarter point inside it
    // (at eight-fold up-sampling M alone is too short for that).
    const bool ownEnds = m_policy.heldBack >= 0;
    const long R = ownEnds ? m_policy.heldBack : std::max(M, 8L);
    if (repository->GetNumReadingsProcessed() == 0)
    {
        for (int c = 0; c < C; ++c)
        {
            short* s = m_samples[c].data() + kGuard;
            std::fill(s + H, s + M + H, m_policy.historyFromFirstSample ? samples[c] : short(0));
        }
    }
    const long start = M + H - m_lnCarry;

    // The engine decides when the baseline follows the signal (while its acquisition protocols run).
    if (repository->GetNumReadingsProcessed() >= m_lnBaselineCounter)
    {
        const int perSecond = BaselineRefreshesPerSecond();
        if (perSecond > 0)
        {
            FindBaseline(samples, n);
            const long rate = RawDataRate();
            m_lnBaselineCounter += rate / perSecond;
        }
    }

    for (int c = 0; c < C; ++c)
    {
        short* s = m_samples[c].data() + kGuard + M + H;
        for (long i = 0; i < n; ++i)
            s[i] = samples[i * C + c];
    }
    m_lnCarry = 0;

    const int master = m_nMasterChannel;
    if (master < 0 || master >= C)
        return 3;
    for (int c = 0; c < C; ++c)
    {
        const bool full = UpsamplesInFull(c);
        m_fullyUpsampled[c] = full;
        if (full)
            UpsampleChannel(c, start, H + n);
    }

    m_lnBlockStart = start;
    m_lnBlockLength = n;
    const long long threshold = static_cast<long long>(m_lnInternalThreshold) * 16384 + m_baselines[master];
    const int32_t* up = m_upsampled[master].data();
    const long first = P * start;
    const long limit = P * (M + H + n - R);
    // A pulse is measured in this block only when its quarter-height edges and its derivative window
    // lie inside the scanned range; one that ends closer to the block's end is carried into the next
    // block like an open pulse, and so is a margin of signal before it, so that it is measured whole.
    const long endMargin = ownEnds ? 0 : P * M;
    long consumedTo = limit; // up-sampled index up to which the block's readings are used up
    long lastEnd = first;    // no carried margin reaches back into the previous pulse
    long u = first;
    if (m_bSkipping)
    {
        while (u < limit && up[u] > threshold)
            ++u;
        if (u < limit)
        {
            m_bSkipping = false;
            ++u;
        }
    }
    while (u < limit)
    {
        if (up[u] <= threshold)
        {
            ++u;
            continue;
        }
        const long pulseStart = u;
        long end = u + 1;
        while (end < limit && up[end] > threshold)
            ++end;
        if (end < limit - endMargin)
        {
            CreateZarvoEvent(pulseStart, end, first, limit);
            lastEnd = end + 1;
            u = end + 1;
            continue;
        }
        const long carryStart = m_policy.carryLeadIn
                                    ? std::max({start, pulseStart / P - M, (lastEnd + P - 1) / P})
                                    : std::max(start, pulseStart / P);
        const long carry = (M + H + n) - carryStart;
        const bool tooLong = m_policy.longestCarried > 0 && limit - pulseStart > m_policy.longestCarried * P;
        if (carry <= H && !tooLong)
        {
            m_lnCarry = carry;
            consumedTo = P * carryStart;
        }
        else if (m_policy.skipDropped)
        {
            // Given up for its length; what follows of it is no pulse of its own.
            m_bSkipping = true;
        }
        break;
    }
    // Every up-sampled point is elapsed time, whether its pulse became an event or not.
    // A first block shorter than the look-ahead scans nothing.
    if (consumedTo > first)
        repository->SetNumReadingsProcessed(repository->GetNumReadingsProcessed() + (consumedTo - first) / P);

    if (m_lnCarry == 0)
        m_lnCarry = R;
    for (int c = 0; c < C; ++c)
    {
        short* s = m_samples[c].data() + kGuard;
        std::memmove(s + M + H - m_lnCarry - M, s + M + H + n - m_lnCarry - M,
                     static_cast<size_t>(m_lnCarry + M) * sizeof(short));
    }
    repository->SetTimeStamp(ZarvoClock::WallSeconds());
    return 0;
}

// Only the channels whose whole trace is read are up-sampled in full; the other channels' heights are
// interpolated around each peak, which gives the same values at a fraction of the work.
bool CZarvoEventDetection::UpsamplesInFull(int channel)
{
    return channel == m_nMasterChannel || m_bAreaParameters || channel == m_nAreaWidthChannel;
}

int CZarvoEventDetection::BaselineRefreshesPerSecond()
{
    return m_baselineRefreshesPerSecond ? m_baselineRefreshesPerSecond() : 0;
}

const short* CZarvoEventDetection::RawTrace(int channel) const
{
    return m_samples[channel].data() + kGuard;
}

void CZarvoEventDetection::Slopes(const int32_t* up, long from, long to, long first, long limit, float& largest,
                                  float& smallest) const
{
    largest = 0.0f;
    smallest = 0.0f;
    const float* kernel = m_pFilters->kernel;
    for (long k = std::max(from, first + 8); k <= to && k < limit - 8; ++k)
    {
        float d = 0.0f;
        for (int t = 0; t < ZarvoUpsamplingFilters::kKernelTaps; ++t)
            d += static_cast<float>(up[k - 8 + t]) * kernel[t];
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
}

double CZarvoEventDetection::PulseWidth(double steepness, double rate, double span)
{
    return std::max(0.0, 2.0 * (steepness * 1066680000.0 / rate * span - 200000000.0) / 16384.0);
}

double CZarvoEventDetection::ScaleWidthOrArea(double value) const
{
    const int scale = m_pRepository->GetLinearScale();
    if (scale == 10000)
        return std::min(value * 2.44099235534668, 79984.0);
    if (scale == 100000)
        return std::min(value * 12.2069730758667, 799984.0);
    return value;
}

long long CZarvoEventDetection::ChannelArea(int channel, long left, long right, float steepness, double rate,
                                            long long* signedSum)
{
    const int32_t* up = m_upsampled[channel].data();
    const long long b = m_baselines[channel];
    long long sum = 0;
    for (long k = left + 1; k < right; ++k)
        sum += up[k] - b;
    const double area = static_cast<double>(sum) / m_nFactor * steepness * 97659.2265625 / rate;
    if (signedSum)
        *signedSum = static_cast<long long>(area);
    return static_cast<long long>(std::fabs(area));
}

bool CZarvoEventDetection::CreateZarvoEvent(long s, long e, long first, long limit)
{
    const int P = m_nFactor;
    const long H = m_lnMaxCarry;
    if (e - s < 3 || e - s > H * P)
        return false;
    const int C = m_nChannels;
    const int m = m_nMasterChannel;
    const int32_t* up = m_upsampled[m].data();
    const long long bm = m_baselines[m];

    long p = s;
    for (long k = s + 1; k < e; ++k)
        if (up[k] > up[p])
            p = k;
    std::vector<long long>& h = m_heights;
    h[m] = up[p] - bm;

    for (int c = 0; c < C; ++c)
    {
        if (c == m)
            continue;
        const short* raw = m_samples[c].data() + kGuard;
        long q = s / P;
        for (long x = s / P + 1; x <= (e - 1) / P; ++x)
            if (raw[x] > raw[q])
                q = x;
        const long count = q == e / P ? 2 : 3;
        int32_t local[24]; // three samples at up to eight-fold
        Upsample8x(raw + q - 1, local, count);
        int32_t best = local[0];
        for (long k = 1; k < count * P; ++k)
            best = std::max(best, local[k]);
        h[c] = best - static_cast<long long>(m_baselines[c]);
    }

    const double rate = RawDataRate();

    const long long quarter = h[m] / 4;
    long left = -1;
    for (long k = p; k >= first + 1; --k)
    {
        if (up[k] - bm < quarter && up[k - 1] - bm < quarter)
        {
            left = k;
            break;
        }
    }
    if (left < 0)
        return false;
    long right = -1;
    for (long k = p + 1; k < limit - 1; ++k)
    {
        if (up[k] - bm < quarter && up[k + 1] - bm < quarter)
        {
            right = k;
            break;
        }
    }
    if (right < 0)
        return false;

    float dMax = 0.0f;
    float dMin = 0.0f;
    Slopes(up, left, right, first, limit, dMax, dMin);
    float steepness = static_cast<float>((dMax - dMin) / (2.0 * static_cast<double>(h[m])));
    if (steepness > m_fSteepnessLimit)
    {
        steepness = m_fSteepnessLimit;
        m_pRepository->SetBoundedVelocityEventCount(m_pRepository->GetBoundedVelocityEventCount() + 1);
    }
    const double safeRate = rate > 0 ? rate : 1.0;
    const long W = right - left;
    const double width = ScaleWidthOrArea(PulseWidth(steepness, safeRate, W * 16384.0 / P));

    long long lastSigned = 0;
    if (m_bAreaParameters)
        for (int c = 0; c < C; ++c)
            h[c] = ChannelArea(c, left, right, steepness, safeRate, &lastSigned);

    double area = 0.0;
    const int aw = m_nAreaWidthChannel;
    if (aw >= 0 && aw < C)
    {
        if (m_bAreaParameters && lastSigned != 0)
            area = static_cast<double>(h[aw]);
        else
            area = static_cast<double>(ChannelArea(aw, left, right, steepness, safeRate, nullptr));
    }
    else
    {
        area = static_cast<double>(lastSigned);
    }
    area = ScaleWidthOrArea(area / 16384.0);
    area = std::max(area, m_nBitsPerSample == 16 ? 8.0 : 1.0);
    return FinishEvent(p, first, width, area);
}

bool CZarvoEventDetection::FinishEvent(long p, long first, double width, double area)
{
    const int C = m_nChannels;
    std::vector<long long>& h = m_heights;
    const double rate = RawDataRate();
    const double safeRate = rate > 0 ? rate : 1.0;
    const float time0 = static_cast<float>(m_pRepository->GetNumReadingsProcessed() + (p - first) / m_nFactor);
    float time = time0;
    if (m_pHost->IsTimeInSeconds())
        time = static_cast<float>(time0 / safeRate);

    for (int c = 0; c < C; ++c)
        if (m_fineGains[c] != 100)
            h[c] = m_fineGains[c] * h[c] / 100;

    std::copy(h.begin(), h.begin() + C, m_saved.begin());
    for (int i = 0; i < C; ++i)
    {
        long long sum = 0;
        for (int j = 0; j < C && j < m_nColors; ++j)
            sum += static_cast<long long>(static_cast<double>(m_colorMatrix[static_cast<size_t>(i) * C + j]) *
                                          static_cast<double>(m_saved[j]));
        h[i] = sum;
    }

    const int scale = m_pRepository->GetLinearScale();
    const bool wide = m_nBitsPerSample == 16;
    const float floorValue = wide ? 8.0f : 1.0f;
    for (int c = 0; c < C; ++c)
    {
        const double x = static_cast<double>(h[c]) / 16384.0;
        double v = x;
        double linear = x;
        if (wide)
        {
            if (scale == 10000)
                v = std::min(x * 9998.0 / 30567.0, 9998.0);
            else if (scale == 100000)
                v = std::min(x * 99998.0 / 63335.0, 99998.0);
            else
                v = std::min(x / 8.0, 4095.0);
        }
        if (scale == 10000)
            linear = std::min(x * 9998.0 / 30567.0, 9998.0) * 8.0;
        else if (scale == 100000)
            linear = std::min(x * 99998.0 / 63335.0, 99998.0) * 8.0;
        m_log[c] = static_cast<float>(std::log10(std::max(v, 1.0)));
        m_linear[c] = static_cast<float>(std::max(linear, static_cast<double>(floorValue)));
    }

    float* row = nullptr;
    if (m_pRepository->CreateEventA(row) != 0 || !row)
    {
        if (!m_bDropWarned)
        {
            m_bDropWarned = true;
            m_pHost->AddLogEntry(ZarvoLogWarning,
                                   QStringLiteral("The event list is full: further events of this acquisition "
                                                  "are not recorded."));
        }
        return false;
    }
    m_pHost->SetEventParameters(m_linear.data(), m_log.data(), C, static_cast<float>(width),
                                  static_cast<float>(area), time, row);
    return true;
}
