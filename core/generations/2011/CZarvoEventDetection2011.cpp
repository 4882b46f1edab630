/*
 * Turns a stretch of the up-sampled master trace into an event with a height per channel, a width
 * and an area. CreateZarvoEvent relies on UpsamplesInFull: it walks the complete traces of the
 * master and area/width channels, and up-samples the others only around their raw peak. Heights
 * come first, because the quarter points and the choice of the trace to measure on depend on them.
 * The cut-off preset and the Gaussian-noise option change only how the heights of the other
 * channels are found.
 */
#include "generations/2011/CZarvoEventDetection2011.h"

#include "events/CZarvoEventRepository.h"
#include "events/IZarvoDetectionHost.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "runner/IZarvoProtocolHost.h"
#include "runner/ZarvoProtocolNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

int CZarvoEventDetection2011::SetUpsamplingCutoffFrequency(int preset)
{
    // The core decides first; a preset it refuses leaves the peak search as it was. Presets from 6
    // up search near the master peak.
    const int result = CZarvoEventDetection::SetUpsamplingCutoffFrequency(preset);
    if (result == 0)
        m_peakSearch = preset >= 6 ? PeakSearch::NearMasterPeak : PeakSearch::WholePulse;
    return result;
}

int CZarvoEventDetection2011::SetMinSamplesPerEvent(int samples)
{
    // A refused value leaves the present minimum in force.
    if (samples < kMinSamplesLow || samples > kMinSamplesHigh)
        return 6;
    m_nMinSamples = samples;
    return 0;
}

int CZarvoEventDetection2011::DetectEvents(short* samples, long samplesPerChannel)
{
    // These builds always detect on the up-sampled master trace, whatever the host set.
    EnableUpsampling(true);
    return CZarvoEventDetection::DetectEvents(samples, samplesPerChannel);
}

bool CZarvoEventDetection2011::UpsamplesInFull(int channel)
{
    return channel == GetMasterChannel() || channel == GetChannelForAreaWidthCalc();
}

// Twice per second of readings while the adjust-settings protocol runs, never otherwise: sampling keeps
// the baseline the adjustment found.
int CZarvoEventDetection2011::BaselineRefreshesPerSecond()
{
    // A host that runs no protocols, or has no protocol engine yet, gives no refreshes.
    auto* host = dynamic_cast<IZarvoProtocolHost*>(Host());
    CZarvoProtocolEngine* engine = host ? host->GetProtocolEngine() : nullptr;
    if (!engine)
        return 0;
    const int count = engine->GetServicedProtocolCount();
    for (int i = 0; i < count; ++i)
    {
        CZarvoProtocol* protocol = engine->GetServicedProtocol(i);
        if (protocol && protocol->GetProtocolName() == ZarvoProtocolNames::kAdjustSettings)
            return 2;
    }
    return 0;
}

namespace
{
// One side of a channel's pulse walked from its peak: the index where it ends and the baseline-subtracted
// sum of the values passed. The walk stops before two neighbouring values both below the quarter.
struct Walk
{
    // For an early stop this is the last index included in the sum.
    long end;
    long long sum;
    bool reachedLimit;
};

// Also reads the value before k, so limit must be at least one above the first index of the trace.
// Going left over 100, 60, 20, 10 above the baseline with a quarter of 25, it sums 160 and ends at
// the 60. A single low value between higher ones doesn't end the walk.
Walk WalkLeft(const int32_t* up, long long baseline, long from, long limit, long long quarter)
{
    long long sum = 0;
    for (long k = from; k >= limit; --k)
    {
        if (up[k] - baseline < quarter && up[k - 1] - baseline < quarter)
            return {k + 1, sum, false};
        sum += up[k] - baseline;
    }
    return {std::min(from + 1, limit), sum, true};
}

// Mirrors WalkLeft and reads the value after k, so limit must stay at least one below the last
// index.
Walk WalkRight(const int32_t* up, long long baseline, long from, long limit, long long quarter)
{
    long long sum = 0;
    for (long k = from; k <= limit; ++k)
    {
        if (up[k] - baseline < quarter && up[k + 1] - baseline < quarter)
            return {k - 1, sum, false};
        sum += up[k] - baseline;
    }
    return {std::max(from - 1, limit), sum, true};
}

// A pulse that rises and falls equally steeply gives 0; slopes 30 and -20 on a height of 100 give
// 0.1. A height of 0 or less gives a huge value, so that such a pulse doesn't pass for the cleaner
// one.
double Asymmetry(float largest, float smallest, long long height)
{
    if (height <= 0)
        return 2147483647.0;
    return std::fabs(static_cast<double>(largest) + smallest) / static_cast<double>(height);
}
} // namespace

bool CZarvoEventDetection2011::CreateZarvoEvent(long s, long e, long first, long limit)
{
    // Positions here count up-sampled values, and e is exclusive. Dividing by the factor gives the
    // raw sample index.
    const int P = Factor();
    if (e - s < 3 || e - s > MaxCarry() * P)
        return false;
    const int C = GetNumChannels();
    const int m = GetMasterChannel();
    const int32_t* up = UpsampledTrace(m);
    const long long bm = Baseline(m);
    std::vector<long long>& h = Heights();

    // The strict comparison keeps the earliest of equal peaks.
    long p = s;
    for (long k = s + 1; k < e; ++k)
        if (up[k] > up[p])
            p = k;
    h[m] = up[p] - bm;

    for (int c = 0; c < C; ++c)
    {
        if (c == m)
            continue;
        const short* raw = RawTrace(c);
        // With a factor of 8, s = 80 and e = 121 search raw samples 10 to 15. Near a master peak
        // at p = 100 the search covers only 11 to 13.
        long from = s / P;
        long to = (e - 1) / P;
        if (m_peakSearch == PeakSearch::NearMasterPeak)
        {
            from = p / P - 1;
            to = p / P + 1;
        }
        long k = from;
        for (long x = from + 1; x <= to; ++x)
            if (raw[x] > raw[k])
                k = x;
        const long count = k == e / P ? 2 : 3;
        int32_t local[12];
        Upsample8x(raw + k - 1, local, count);
        const long long b = Baseline(c);
        long long best = std::numeric_limits<long long>::min();
        for (long i = 0; i < count * P; ++i)
        {
            const long long v = local[i] - b;
            // With Gaussian noise on, only the signed maximum counts; with it off, a dip of 50
            // below the baseline counts as a height of 50.
            best = std::max(best, m_bGaussianNoise ? v : std::llabs(v));
        }
        h[c] = best;
    }

    // Without such a channel the width is the event's length in whole raw samples, 41 values at a
    // factor of 8 giving 5, and the area is 0.
    const int aw = GetChannelForAreaWidthCalc();
    // A channel the instrument does not have counts as none: its trace does not exist.
    if (aw < 0 || aw >= C)
        return FinishEvent(p, first, static_cast<double>((e - s) / P), 0.0);

    // Quarter points of the master pulse.
    const long long quarter = h[m] / 4;
    // May leave the event's own range and run down to first + 1, the lowest index whose left
    // neighbour is still in the trace. Two neighbours must be below the quarter, so one noisy
    // value doesn't end the pulse; -1 means that no such pair was found.
    long left = -1;
    for (long k = p; k >= first + 1; --k)
        if (up[k] - bm < quarter && up[k - 1] - bm < quarter)
        {
            left = k;
            break;
        }
    // Stops at limit - 2 because the right neighbour is read too.
    long right = -1;
    for (long k = p + 1; k < limit - 1; ++k)
        if (up[k] - bm < quarter && up[k + 1] - bm < quarter)
        {
            right = k;
            break;
        }
    // A pulse that doesn't fall to its quarter on both sides within the trace can't be measured
    // and gives no event.
    if (left < 0 || right < 0)
        return false;
    const long q = right - left;

    // The area/width channel's pulse, summed from its peak out to a quarter of its height.
    const int32_t* upAw = UpsampledTrace(aw);
    const long long bAw = Baseline(aw);
    long pAw = s;
    for (long k = s + 1; k < e; ++k)
        if (upAw[k] > upAw[pAw])
            pAw = k;
    const long long quarterAw = h[aw] / 4;
    // The area/width pulse may reach a quarter of the master's width beyond each quarter point:
    // left 200 and right 240 allow 190 to 250, within the trace.
    const Walk toLeft = WalkLeft(upAw, bAw, pAw, std::max(left - q / 4, first + 1), quarterAw);
    // Starts one past the peak, which the left walk has already summed.
    const Walk toRight = WalkRight(upAw, bAw, pAw + 1, std::min(right + q / 4, limit - 2), quarterAw);
    const bool awLimited = toLeft.reachedLimit || toRight.reachedLimit;

    float awLargest = 0.0f, awSmallest = 0.0f, mLargest = 0.0f, mSmallest = 0.0f;
    Slopes(upAw, toLeft.end, toRight.end, first, limit, awLargest, awSmallest);
    Slopes(up, left, right, first, limit, mLargest, mSmallest);

    double w = 0.0;
    double S = 0.0;
    double T = 0.0;
    // A high area/width pulse is measured on itself; a lower one on the master when the master's pulse
    // is the cleaner of the two or its own summed range was cut short.
    const bool useMaster =
        h[aw] <= 40960000 &&
        (Asymmetry(mLargest, mSmallest, h[m]) < Asymmetry(awLargest, awSmallest, h[aw]) || awLimited);
    if (useMaster)
    {
        // The mean of the steepest rise and fall relative to the height: slopes 30 and -20 on a
        // height of 100 give 0.25.
        w = (static_cast<double>(mLargest) - mSmallest) / (2.0 * static_cast<double>(h[m]));
        // Even when the master supplies the times, the summed values are those of the area/width
        // channel, strictly between the master's quarter points.
        long long sum = 0;
        for (long k = left + 1; k < right; ++k)
            sum += upAw[k] - bAw;
        S = static_cast<double>(sum) / P;
        T = static_cast<double>(q) / P * 16384.0;
    }
    else
    {
        w = (static_cast<double>(awLargest) - awSmallest) / (2.0 * static_cast<double>(h[aw]));
        S = static_cast<double>(toLeft.sum + toRight.sum) / P;
        T = static_cast<double>(toRight.end - toLeft.end) / P * 16384.0;
    }
    // The steepness is capped before width and area are derived from it, and the repository counts
    // how many events were capped.
    if (w > SteepnessLimit())
    {
        w = SteepnessLimit();
        CZarvoEventRepository* repository = GetEventRepository();
        repository->SetBoundedVelocityEventCount(repository->GetBoundedVelocityEventCount() + 1);
    }
    // A rate that isn't set falls back to 1 so that the area below doesn't divide by 0.
    const double rate = RawDataRate();
    const double R = rate > 0 ? rate : 1.0;
    const double areaGain = 1.0;
    const double widthGain = 1.0;
    double area = ScaleWidthOrArea(w * 97659.2265625 / R * S / 16384.0 * areaGain);
    const double width = ScaleWidthOrArea(PulseWidth(w, R, T) * widthGain);
    // A measured area is at least 8 with 16-bit samples and at least 1 otherwise, so it differs
    // from the 0 given without an area/width channel.
    area = std::max(area, BitsPerSample() == 16 ? 8.0 : 1.0);
    return FinishEvent(p, first, width, area);
}
