// Under the thread sanitizer: the 2004 form's detection grows its event list past 200,000 events while
// another thread fetches events by index. The fetched events never move and their values, once a later
// event exists, are whole. Exits 0, or 1 with the first fault; the sanitizer's report fails it too.
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/gen25/CZarvoEventDetection25.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// Hands the detected values on to the event's parameters, which the reader thread later checks.
// The unnamed float is not used.
class CHeights : public IZarvoEventListener
{
public:
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float,
                            float time, CZarvoEvent* event) override
    {
        StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
    }
};
} // namespace

int main()
{
    constexpr int C = 4;
    constexpr int kPulses = 1000, kSpacing = 8, kReadings = kPulses * kSpacing;
    std::vector<short> samples(size_t(kReadings) * C, 100);
    // Each pulse fills readings 2 to 5 of its 8 with 400, 410, 420 and 430 on the four channels;
    // the rest stay at 100. The buffer thus starts and ends at the baseline, and passing it
    // repeatedly does not join two pulses.
    for (int p = 0; p < kPulses; ++p)
        for (int r = 2; r < 6; ++r)
            for (int c = 0; c < C; ++c)
                samples[size_t(p * kSpacing + r) * C + size_t(c)] = short(400 + 10 * c);
    CZarvoEventRepository repository;
    if (repository.Create(kLegacyParameterCount) != 0)
        return 1;
    for (int n = 0; n < kLegacyParameterCount; ++n)
        repository.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
    CHeights heights;
    CZarvoEventDetection25 detection(EZarvoLegacyForm::Zarvo25);
    if (detection.Initialize(&repository, C, C, 5000, 12, &heights) != 0)
        return 1;
    detection.SetMasterChannel(3);
    detection.SetMasterThreshold(50);
    for (int c = 0; c < C; ++c)
        detection.SetBaselineValue(c, 100);

    // The two flags are atomic so that the sanitizer has nothing to report about the test's own
    // signalling, only about the list and the detection.
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::thread reader(
        [&]
        {
            // Holds the first pointer seen for an index. The size must exceed the 260,000 events
            // made below, as the event index is used unchecked.
            std::vector<CZarvoEvent*> seen(300000, nullptr);
            while (!done.load())
            {
                const int count = repository.GetNumEvents();
                // Takes the first event, the middle one and the newest that already has a later
                // one behind it. With an empty list count - 2 is negative and is skipped before
                // GetEvent.
                for (int i : {0, count / 2, count - 2})
                {
                    CZarvoEvent* event = nullptr;
                    if (i < 0 || repository.GetEvent(i, event) != 0)
                        continue;
                    // Growth that moved the records would give another address for an index
                    // fetched earlier.
                    if (seen[size_t(i)] && seen[size_t(i)] != event)
                        faults.fetch_add(1);
                    seen[size_t(i)] = event;
                    // Starting from 0 makes a value that could not be read count as a fault too.
                    float fsc = 0.0f;
                    event->GetParamValue(0, fsc);
                    if (fsc != 330.0f) // the master channel 430 over its baseline 100
                        faults.fetch_add(1);
                }
            }
        });
    // 260 passes of 1000 pulses make 260,000 events, enough to force growth past 200,000 while the
    // reader runs.
    for (int round = 0; round < 260; ++round)
        detection.DetectEvents(samples.data(), kReadings);
    // The reader loops until this is set, so it must come before the join; after the join the
    // fault count is final.
    done.store(true);
    reader.join();
    const int events = repository.GetNumEvents();
    // The exact count also shows that no pulse was lost, split or joined where one pass meets the
    // next.
    if (events != 260 * kPulses || repository.GetCapacity() < events || faults.load() != 0)
    {
        std::printf("events %d capacity %d faults %d\n", events, repository.GetCapacity(), faults.load());
        return 1;
    }
    std::printf("events %d capacity %d: no fault\n", events, repository.GetCapacity());
    return 0;
}
