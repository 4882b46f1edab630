#include "generations/early/CZarvoEventDetectionEarly.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventRepository.h"
#include "events/IZarvoDetectionHost.h"

#include <array>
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
    for (int k = 0; k < ZarvoUpsamplingFilters::kTaps; ++k)
        set.taps[k] = float(half[size_t(k <= 32 ? k : 64 - k)]);
    return set;
}
} // namespace

CZarvoEventDetectionEarly::CZarvoEventDetectionEarly() : CZarvoEventDetectionOlder(EZarvoOlderForm::FiveParameter)
{
    CZarvoEventDetection::SetUpsamplingCutoffFrequency(0);
    EnableUpsampling(false);
}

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

bool CZarvoEventDetectionEarly::CreateZarvoEvent(long start, long end, long first, long limit)
{
    // The scan runs on the up-sampled master whatever the switch: positions are up-sampled ones.
    const long k = Factor();
    if (end - start < m_nMinSamples * k)
        return false;
    CZarvoEventRepository* repository = GetEventRepository();
    if (repository && repository->GetNumEvents() >= repository->GetCapacity())
    {
        // Events dropped without a word would make a full sample look complete.
        if (!m_bFullReported && Host())
        {
            m_bFullReported = true;
            Host()->AddLogEntry(ZarvoLogWarning,
                                QStringLiteral("The event list is full (%1 events): event detection was stopped.")
                                    .arg(repository->GetCapacity()));
            if (CZarvoInstrumentDriver* driver = Host()->GetInstrumentDriver())
                if (CZarvoRunDriver* run = driver->GetRunDriver())
                    run->DisableEventDetection();
        }
        return false;
    }
    if (repository && repository->GetNumEvents() == 0)
        m_bFullReported = false;
    return CZarvoEventDetectionOlder::CreateZarvoEvent(start, end, first, limit);
}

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
        long long sum = GetBaselineValue(c);
        for (long i = 0; i < n; ++i)
            sum += at(c, i);
        const long estimate = long(sum / n) + offset;

        // Spans [start, end]: six samples before a sample above the estimate to six after the last one.
        std::vector<std::pair<long, long>> spans;
        long i = 0;
        while (i < n && long(spans.size()) < n / 2)
        {
            if (at(c, i) <= estimate)
            {
                ++i;
                continue;
            }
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

        long long outside = 0;
        long count = 0;
        long long all = 0;
        size_t s = 0;
        for (long k = 0; k < n; ++k)
        {
            all += at(c, k);
            while (s < spans.size() && k > spans[s].second)
                ++s;
            if (s < spans.size() && k >= spans[s].first && k <= spans[s].second)
                continue;
            outside += at(c, k);
            ++count;
        }
        long baseline = 0;
        if (spans.empty())
            baseline = long(all / n);
        else if (count > 0)
            baseline = long(outside / count);
        SetBaselineValue(c, short(BitsPerSample() == 16 ? baseline / 8 : baseline));
    }
    return 0;
}
