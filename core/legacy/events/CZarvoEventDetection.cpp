/*
 * Turns buffers of interleaved samples into event records. DetectEvents puts the stretch carried
 * from the previous buffer in front of the new samples, up-sampled or copied, and compares the
 * master channel of each frame with Level. StoreEvent reduces a finished stretch to one peak per
 * channel above its baseline, applies the colour matrix and passes linear and logarithmic heights
 * to the listener. Initialize has to come first, then the threshold and the baselines, since Level
 * is built from both. The repository's count of processed readings links one buffer to the next,
 * and a count of 0 starts a new acquisition.
 */
#include "legacy/events/CZarvoEventDetection.h"

#include "generations/early/ZarvoPeakValues.h"
#include "legacy/events/CZarvoDither.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyBaseline.h"
#include "legacy/events/IZarvoEventListener.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>

namespace ZarvoLegacy
{
// K(8), K(16) and K(24) are 0 and K(0) is 16384, so an output frame that falls on an input sample
// is that sample times 16384. The weights of the phases in between add up to nearly the same:
// phase 4 gives 16378, which keeps a flat signal almost flat.
const int CZarvoEventDetection::kKernel[32] = {
    16384, 15663, 14275, 12337, 9991, 7409, 4768, 2245, 0,   -1217, -1999, -2359, -2338, -2002, -1437, -737,
    0,     297,   511,   629,   647,  572,  423,  223,  0,   -48,   -85,   -106,  -111,  -100,  -75,   -39};

namespace
{
// Phase p (1..7) of an output frame weighs the eight samples x[q + 1 + t] with K(8 (3 - t) + p).
struct KernelPhases
{
    // Row 0 stays zero and unused, because Upsample writes phase 0 directly.
    int32_t coefficient[8][8] = {};
    KernelPhases()
    {
        for (int p = 1; p < 8; ++p)
            for (int t = 0; t < 8; ++t)
            {
                // The kernel is symmetric, so a negative m reads K(-m): phase 1 with t = 4 gives m
                // = -7 and takes K(7). m runs from -31 to 31, which stays inside the 32 entries.
                const int m = 8 * (3 - t) + p;
                coefficient[p][t] = CZarvoEventDetection::kKernel[m < 0 ? -m : m];
            }
    }
};
const KernelPhases& Phases()
{
    static const KernelPhases phases;
    return phases;
}
} // namespace

int CZarvoEventDetection::GetAlgorithmName(std::string& name) const
{
    name = "Zarvo Default Event Detection Algorithm";
    return 0;
}

int CZarvoEventDetection::GetAlgorithmVersion(std::string& version) const
{
    version = "0.1";
    return 0;
}

int CZarvoEventDetection::Initialize(CZarvoEventRepository* repository, int channels, int colors,
                                     int maximumEventLength, int bitsPerSample, IZarvoEventListener* listener)
{
    if (!repository || !listener || channels < 1 || colors < 1)
        return 1;
    // The carry-over buffer holds the longest event up-sampled; sizes beyond that are refused, not wrapped.
    const long long carry = (long long)std::max(maximumEventLength, 0) * kUpsampling * channels;
    if (channels > 64 || colors > 64 || carry > (1LL << 28))
        return 1;
    try
    {
        m_Carry.assign(size_t(carry), 0);
        m_Baselines.assign(size_t(channels), 0);
        m_bBaselinesKnown = false;
        // Sized for the larger count because the identity fills channels x channels while a host
        // matrix is copied as channels x colors. With 4 channels and 6 colors that is 24 entries.
        m_Matrix.assign(size_t(channels) * size_t(std::max(channels, colors)), 0.0f);
        m_Work.clear();
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
    // The master channel, threshold, up-sampling switch and minimum length are not touched here
    // and keep their values.
    m_pRepository = repository;
    m_nChannels = channels;
    m_nColors = colors;
    m_nMaxLength = maximumEventLength;
    m_nBits = bitsPerSample;
    m_pListener = listener;
    for (int i = 0; i < channels; ++i)
        m_Matrix[size_t(i) * size_t(channels) + size_t(i)] = 1.0f;
    m_nCarry = 0;
    m_bInitialized = true;
    m_bStopped = false;
    return 0;
}

int CZarvoEventDetection::Shutdown()
{
    if (!m_bInitialized)
        return 1;
    m_Carry = {};
    m_Work = {};
    m_Baselines = {};
    m_bBaselinesKnown = false;
    m_Matrix = {};
    m_Series = {};
    m_pRepository = nullptr;
    m_pListener = nullptr;
    m_nChannels = 0;
    m_nColors = 0;
    m_nCarry = 0;
    m_nMaster = 0;
    m_nThreshold = 0;
    m_bTruncated = false;
    m_bInitialized = false;
    return 0;
}

int CZarvoEventDetection::GetColorCorrectionMatrix(float* matrix) const
{
    if (!m_bInitialized)
        return 1;
    // A null target is accepted and copies nothing.
    if (matrix)
        std::copy_n(m_Matrix.begin(), size_t(m_nChannels) * size_t(m_nColors), matrix);
    return 0;
}

int CZarvoEventDetection::SetColorCorrectionMatrix(const float* matrix)
{
    if (!m_bInitialized)
        return 1;
    // Cleared first, because the copy may cover less than the whole vector when there are fewer
    // colors than channels. A null matrix restores the identity.
    std::fill(m_Matrix.begin(), m_Matrix.end(), 0.0f);
    if (matrix)
        std::copy_n(matrix, size_t(m_nChannels) * size_t(m_nColors), m_Matrix.begin());
    else
        for (int i = 0; i < m_nChannels; ++i)
            m_Matrix[size_t(i) * size_t(m_nChannels) + size_t(i)] = 1.0f;
    return 0;
}

int CZarvoEventDetection::SetColorCorrectionMatrixElement(int row, int col, float value)
{
    if (m_Matrix.empty() || row < 0 || row >= m_nChannels || col < 0 || col >= m_nChannels)
        return 6;
    m_Matrix[size_t(row) * size_t(m_nChannels) + size_t(col)] = value;
    return 0;
}

float CZarvoEventDetection::GetColorCorrectionMatrixElement(int row, int col) const
{
    if (m_Matrix.empty() || row < 0 || row >= m_nChannels || col < 0 || col >= m_nChannels)
        return 0.0f;
    return m_Matrix[size_t(row) * size_t(m_nChannels) + size_t(col)];
}

int CZarvoEventDetection::SetMasterChannel(int channel)
{
    // Any number is stored; DetectEvents answers 3 when it is not an existing channel.
    m_nMaster = channel;
    return 0;
}

int CZarvoEventDetection::GetMasterThreshold() const
{
    return m_nBits == 16 ? m_nThreshold >> 3 : m_nThreshold;
}

int CZarvoEventDetection::SetMasterThreshold(int threshold)
{
    if (threshold < -1 || threshold > 4095)
        return 6;
    // At 16 bits the threshold is held in eighths: 100 is stored as 800, and GetMasterThreshold
    // shifts it back to 100. The largest, 4095, becomes 32760 and still fits a short. The bit
    // depth is the one known at this call, so a threshold set before Initialize would keep the
    // scale of the old depth.
    const int value = threshold == -1 ? 0 : threshold;
    m_nThreshold = short(m_nBits == 16 ? value * 8 : value);
    return 0;
}

int CZarvoEventDetection::GetBaselineValue(int channel) const
{
    if (!m_bInitialized || channel < 0 || channel >= m_nChannels)
        return 0;
    return short(m_Baselines[size_t(channel)]);
}

int CZarvoEventDetection::SetBaselineValue(int channel, int value)
{
    if (!m_bInitialized)
        return 1;
    if (channel < 0 || channel >= m_nChannels)
        return 3;
    m_Baselines[size_t(channel)] = short(value);
    // Setting a single channel is enough to count the baselines as known.
    m_bBaselinesKnown = true;
    return 0;
}

int CZarvoEventDetection::EnableUpsampling(bool on)
{
    m_bUpsampling = on;
    return 0;
}

int CZarvoEventDetection::SetMinConsecutiveSamples(int samples)
{
    if (samples < 1 || samples > 5)
        return 6;
    m_nMinSamples = samples;
    return 0;
}

long long CZarvoEventDetection::Level() const
{
    // Threshold and baseline are in raw units while up-sampled data are 16384 times larger, so the
    // sum is scaled to match. A threshold of 800 on a baseline of 200 gives 1000, or 16,384,000
    // when up-sampling.
    const long long S = m_bUpsampling ? kUpsampledScale : 1;
    const long long baseline =
        m_nMaster >= 0 && m_nMaster < m_nChannels ? m_Baselines[size_t(m_nMaster)] : 0;
    return ((long long)m_nThreshold + baseline) * S;
}

int CZarvoEventDetection::FindBaseline(const short* samples, int n)
{
    if (!m_bInitialized)
        return 1;
    if (!samples && n > 0)
        return 1;
    const int C = m_nChannels;
    const long long offset = m_nBits == 16 ? kRoughLevelOffset * 8 : kRoughLevelOffset;
    for (int c = 0; c < C; ++c)
    {
        long long all = 0;
        for (int i = 0; i < n; ++i)
            all += samples[size_t(i) * size_t(C) + size_t(c)];
        // The rough level is the channel's plain mean plus 20 units, or 160 at 16 bits: a mean of
        // 100 gives 120 or 260. BaselineOutsideSpans then gets it to work out the baseline from
        // the same samples.
        const long long rough = (n > 0 ? all / n : 0) + offset;
        m_Baselines[size_t(c)] = int32_t(BaselineOutsideSpans(samples, n, C, c, rough));
    }
    if (n > 0)
        m_bBaselinesKnown = true;
    return 0;
}

void CZarvoEventDetection::Upsample(const short* samples, int n, int32_t* out)
{
    const int C = m_nChannels;
    // The history has room for four channels; later ones are filled with zeros at the end.
    const int up = std::min(C, 4);
    const KernelPhases& phases = Phases();
    m_Series.resize(size_t(n) + kHistory);
    for (int c = 0; c < up; ++c)
    {
        long long* x = m_Series.data();
        for (int k = 0; k < kHistory; ++k)
            x[k] = m_History[c][k];
        for (int i = 0; i < n; ++i)
            x[kHistory + i] = samples[size_t(i) * size_t(C) + size_t(c)];
        int32_t* o = out + c;
        const size_t stride = size_t(C);
        for (int q = 0; q < n; ++q)
        {
            // New sample i sits at x[8 + i], so w[3] is sample q - 4 and w[7] is sample q. The
            // output therefore lags the input by four samples and needs nothing beyond the
            // buffer's end.
            const long long* w = x + q + 1;
            int32_t* f = o + size_t(q) * 8 * stride;
            f[0] = int32_t(w[3] * kUpsampledScale);
            for (int p = 1; p < 8; ++p)
            {
                const int32_t* k = phases.coefficient[p];
                // The sum fits 32 bits: the absolute weights of the heaviest phase, 4, add up to
                // 26174, and times 32768 that is about 858 million.
                const long long sum = w[0] * k[0] + w[1] * k[1] + w[2] * k[2] + w[3] * k[3] + w[4] * k[4] +
                                      w[5] * k[5] + w[6] * k[6] + w[7] * k[7];
                f[size_t(p) * stride] = int32_t(sum);
            }
        }
        // The history is the series' last eight samples, old ones included when fewer new ones came.
        for (int k = 0; k < kHistory; ++k)
            m_History[c][k] = short(x[size_t(n) + size_t(k)]);
    }
    for (int c = up; c < C; ++c)
        for (int f = 0; f < n * kUpsampling; ++f)
            out[size_t(f) * size_t(C) + size_t(c)] = 0;
}

int CZarvoEventDetection::DetectEvents(const short* samples, int n)
{
    if (!m_bInitialized)
        return 1;
    if (!samples && n > 0)
        return 1;
    const int C = m_nChannels;
    if (m_nMaster < 0 || m_nMaster >= C)
        return 3;
    if (n <= 0)
        return 0;
    const int U = m_bUpsampling ? kUpsampling : 1;
    const long long total = (long long)n * C * U + m_nCarry;
    if (total > (1LL << 30))
        return 6;
    const int R = m_pRepository->GetNumReadingsProcessed();
    if (R == 0)
    {
        // A new acquisition: nothing carried, detection running again, the history from the first samples.
        std::fill_n(m_Carry.begin(), std::min<size_t>(size_t(m_nCarry), m_Carry.size()), 0);
        m_nCarry = 0;
        m_bStopped = false;
        // Filling the history with each channel's first sample makes the signal look flat before
        // the start, so the kernel sees no step up from zero.
        for (int c = 0; c < std::min(C, 4); ++c)
            std::fill_n(m_History[c], kHistory, samples[size_t(c)]);
    }
    // Counted again because a new acquisition has just dropped the carry. The limit of 2^30 above
    // keeps it within an int.
    const int T = int((long long)n * C * U + m_nCarry);
    if (m_Work.size() < size_t(T))
    {
        try
        {
            m_Work.resize(size_t(T));
        }
        catch (const std::bad_alloc&)
        {
            return 1;
        }
    }
    int32_t* w = m_Work.data();
    if (m_nCarry > 0)
    {
        std::copy_n(m_Carry.begin(), size_t(m_nCarry), w);
        std::fill_n(m_Carry.begin(), size_t(m_nCarry), 0);
    }
    if (m_bUpsampling)
        Upsample(samples, n, w + m_nCarry);
    else
        for (size_t k = 0; k < size_t(n) * size_t(C); ++k)
            w[size_t(m_nCarry) + k] = samples[k];
    // Cleared this late because the carry's length is the offset at which the new samples were
    // written.
    m_nCarry = 0;

    const long long level = Level();
    const int M = m_nMaster;
    // The rest of an overlong stretch is not an event of its own. If the signal is already down in
    // the first frame, there is no rest to skip.
    if (m_bTruncated && w[M] <= level)
        m_bTruncated = false;
    const long long longest = (long long)m_nMaxLength * U * C;
    const long long shortest = (long long)m_nMinSamples * U * C;
    bool open = false;
    int start = 0;
    for (int i = 0; i < T; i += C)
    {
        if (w[i + M] > level)
        {
            if (!open)
            {
                open = true;
                // The frame just before the rise belongs to the stretch when it lies exactly on
                // the level.
                start = i - C >= 0 && w[i - C + M] == level ? i - C : i;
            }
            continue;
        }
        if (!open)
            continue;
        open = false;
        // The length runs into the frame that ended the stretch: with 4 channels, start 40 and i
        // 60 it is 63 - 40 = 23, and 23 / 4 gives the 5 frames above the level. With a minimum of
        // 3 samples the limit is 12, so two frames (11) fail and three (15) pass.
        const int end = i + C - 1;
        if (m_bTruncated)
        {
            m_bTruncated = false;
            continue;
        }
        const int length = end - start;
        if (length < longest && length >= shortest)
            StoreEvent(w + start, length, (long long)R * U + start / C);
    }
    if (open)
    {
        // A stretch still open at the end waits for the next buffer. One that has reached the
        // maximum length is given up, and the flag makes the next buffer discard its remainder.
        if (T - start < longest && size_t(T - start) <= m_Carry.size())
        {
            std::copy(w + start, w + T, m_Carry.begin());
            m_nCarry = T - start;
        }
        else
            m_bTruncated = true;
    }
    // Carried frames are left out of the count because they are scanned again. Without
    // up-sampling, 1000 readings with a stretch open from reading 950 add 950.
    m_pRepository->SetNumReadingsProcessed((T - m_nCarry) / C / U + R);
    m_pRepository->SetTimeStamp(std::time(nullptr));
    return 0;
}

void CZarvoEventDetection::StoreEvent(const int32_t* entries, int count, long long firstFrame)
{
    // After a refused event this returns at once, so the log gets one entry while DetectEvents
    // goes on counting readings.
    if (m_bStopped || !entries || count <= 0 || !m_bInitialized)
        return;
    CZarvoEvent* event = nullptr;
    if (m_pRepository->CreateEventA(event) != 0 || !event)
    {
        // Events dropped without a word would make a full sample look complete.
        m_bStopped = true;
        m_pListener->AddLogEntry(8, "The event list is full (" + std::to_string(m_pRepository->GetNumEvents()) +
                                        " events): event detection was stopped.");
        return;
    }
    const int C = m_nChannels;
    const int U = m_bUpsampling ? kUpsampling : 1;
    const long long S = m_bUpsampling ? kUpsampledScale : 1;
    // Up to 16 channels need no heap allocation per event.
    constexpr int kStack = 16;
    long long peakStack[kStack], correctedStack[kStack];
    float linearStack[kStack], logStack[kStack];
    std::vector<long long> peakHeap, correctedHeap;
    std::vector<float> linearHeap, logHeap;
    long long* peak = peakStack;
    long long* corrected = correctedStack;
    float* linear = linearStack;
    float* logarithm = logStack;
    if (C > kStack)
    {
        peakHeap.resize(size_t(C));
        correctedHeap.resize(size_t(C));
        linearHeap.resize(size_t(C));
        logHeap.resize(size_t(C));
        peak = peakHeap.data();
        corrected = correctedHeap.data();
        linear = linearHeap.data();
        logarithm = logHeap.data();
    }
    std::fill_n(peak, C, LLONG_MIN);
    long long baseline[64]; // Initialize takes at most 64 channels
    for (int c = 0; c < C; ++c)
        baseline[c] = (long long)m_Baselines[size_t(c)] * S;
    int masterFrame = 0;
    for (int i = 0, c = 0; i < count; ++i, c = c + 1 == C ? 0 : c + 1)
    {
        const long long v = entries[i] - baseline[c];
        if (v > peak[c])
        {
            // A peak is at least one raw unit, which is S in scaled data. The strict comparison
            // keeps the first of equal maxima, and that frame gives the event its time.
            peak[c] = std::max(v, S);
            if (c == m_nMaster)
                masterFrame = i / C;
        }
    }
    // A stretch shorter than one frame leaves channels without an entry; they get the same floor
    // of one unit.
    for (int c = 0; c < C; ++c)
        if (peak[c] == LLONG_MIN)
            peak[c] = S;
    // The time is a reading number counted from 1: with up-sampling, first frame 8040 and master
    // frame 12 give 8052 / 8 + 1 = 1007.
    const float time = float((firstFrame + masterFrame) / U + 1);
    ZarvoPeakValues::CorrectHeights(peak, corrected, C, S,
                                    [this](int i, int j) { return GetColorCorrectionMatrixElement(i, j); });
    // Detectors on one thread share this generator, so the order of events and channels decides
    // which dither a value gets.
    CZarvoDither& dither = CZarvoDither::ForThisThread();
    for (int c = 0; c < C; ++c)
    {
        const double v = double(corrected[c]) / double(S);
        linear[c] = float(v);
        logarithm[c] = ZarvoPeakValues::DitheredLog10(v, m_nBits == 16, m_bUpsampling, dither);
    }
    // The width is in work-buffer frames, so with up-sampling it counts eighths of a reading.
    m_pListener->SetEventParameters(linear, logarithm, C, float(count / C), 0.0f, time, event);
}
} // namespace ZarvoLegacy
