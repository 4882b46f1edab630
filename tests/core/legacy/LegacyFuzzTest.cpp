// Seeded mutations of gate definitions, region keywords and recordings against the legacy detection and
// gating, built with the sanitizers whatever the build: every input gives a refusal or a result, never a
// fault.
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/gating/CZarvoCluster.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gating/ZarvoLegacyKeywords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// Listener handed to the detection: it checks that what arrives is usable, then stores it into the
// event so the regions later have values to work on.
class Listener : public IZarvoEventListener
{
public:
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float,
                            float time, CZarvoEvent* event) override
    {
        // EXPECT rather than ASSERT, so a bad value is reported and the event is still filled.
        for (int c = 0; c < channels; ++c)
        {
            EXPECT_TRUE(std::isfinite(linear[c]));
            EXPECT_TRUE(std::isfinite(logarithm[c]));
        }
        EXPECT_GE(width, 0.0f);
        StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
    }
};

// An ASSERT leaves only this helper, not the test that calls it. The names matter because regions
// find their parameters by name, as with "FSCLogMax" below.
void Name(CZarvoEventRepository& repository)
{
    ASSERT_EQ(repository.Create(kLegacyParameterCount), 0);
    for (int n = 0; n < kLegacyParameterCount; ++n)
        repository.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
}

// Makes one to four random edits on a copy, so the caller's seed text stays whole. All randomness
// comes from the caller's generator, so a fixed seed repeats the same run.
std::string Mutate(std::string text, std::mt19937& random)
{
    // Holds characters the definition language uses next to ones it refuses, such as & and a dot,
    // so that edits land on both sides of the border.
    static const std::string alphabet = "R0123456789 ANDORTNOT()!&|xyz/.Live";
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e)
    {
        // The position may equal the text's size. That is a valid place to insert, but the
        // overwrite below must skip it because no character stands there.
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 4)
        {
        case 0:
            text.insert(at, 1, c);
            break;
        case 1:
            if (at < text.size())
                text.erase(at, 1);
            break;
        case 2:
            if (at < text.size())
                text[at] = c;
            break;
        default:
            // Joins a prefix of the text to itself, which at most doubles it and adds five
            // characters: 22 can grow to 49, 103, 211 and 427 in four edits. This is how
            // definitions with too many operands arise.
            text += (random() % 2 ? " AND " : " OR ") + text.substr(0, random() % (text.size() + 1));
            break;
        }
    }
    return text;
}
} // namespace

TEST(LegacyFuzz, MutatedDefinitionsAreRefusedOrGiveAFullTable)
{
    CZarvoEventRepository repository;
    Name(repository);
    CZarvoRegionGatingEngine engine;
    engine.SetEventRepository(&repository);
    for (int i = 0; i < 7; ++i)
    {
        // The engine takes the region over and deletes it with its list, so the test never does.
        auto* region = new CZarvoHistogramMarker;
        // Region 2 carries the name that the seed "Live AND NOT R0" refers to; seven regions make
        // R0 to R6 valid.
        region->SetName(i == 2 ? "Live" : "");
        engine.AddRegion(region);
    }
    const std::vector<std::string> seeds = {"R0 AND (NOT R1) AND R2", "(R0 AND R1) OR (R0 AND R2)", "NOT (R3 OR R4 OR R5 OR R6)",
                                            "Live AND NOT R0", "TRUE", "R5 OR R6"};
    std::mt19937 random(9001);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round)
    {
        const std::string text = Mutate(seeds[random() % seeds.size()], random);
        // A new gate each round, so nothing of an earlier definition can hide in the result.
        CZarvoGate gate;
        gate.Create(&engine);
        const int result = gate.SetDefinition(text);
        ASSERT_TRUE(result == 0 || result == 1) << text;
        if (result != 0)
        {
            // A refusal must not leave a half-built table behind.
            EXPECT_TRUE(gate.GetTruthTable().empty()) << text;
            continue;
        }
        ++accepted;
        const size_t k = gate.GetReferences().size();
        ASSERT_LE(k, size_t(CZarvoGate::kMaxOperands)) << text;
        // The bare constants are accepted without a table. Any other accepted text with k
        // references needs one entry for each combination, so 3 references give 8 entries.
        if (text != "TRUE" && text != "FALSE")
        {
            ASSERT_EQ(gate.GetTruthTable().size(), size_t(1) << k) << text;
        }
        // References are indices into the engine's region list, so one outside 0 to 6 would name
        // no region.
        for (int r : gate.GetReferences())
            ASSERT_TRUE(r >= 0 && r < engine.GetNumRegions()) << text;
        // The second argument runs from -4 to 35, so negative and oversized values are tried too.
        // The answer is ignored, as only a fault counts here.
        for (int m = 0; m < 8; ++m)
            gate.Passes(std::uint32_t(random()), int(random() % 40) - 4);
    }
    // Guards the test itself: if nearly all mutations were refused, the checks on accepted
    // definitions would hardly run.
    EXPECT_GT(accepted, 100);
}

TEST(LegacyFuzz, MutatedRegionKeywordsAreReadOrRefused)
{
    CZarvoEventRepository repository;
    Name(repository);
    CZarvoRegionGatingEngine engine;
    engine.SetEventRepository(&repository);
    auto* rect = new CZarvoRectRegion;
    rect->Create(&engine, "FSCLogMax", "PM1LogMax");
    engine.AddRegion(rect);
    auto* marker = new CZarvoDotPlotMarker;
    marker->Create(&engine, "PM1LogMax", "PM2LogMax");
    engine.AddRegion(marker);
    auto* histogram = new CZarvoHistogramMarker;
    histogram->Create(&engine, "PM2Max");
    engine.AddRegion(histogram);
    auto* cluster = new CZarvoCluster;
    cluster->Create(&engine, 2);
    engine.AddRegion(cluster);
    ZarvoLegacyKeywords keywords;
    // Written once all regions are in the list, because the keys carry a region's 1-based place
    // there. That lets the four regions share one keyword set without clashing.
    for (int n = 0; n < engine.GetNumRegions(); ++n)
    {
        CZarvoRegion* region = nullptr;
        engine.GetRegion(n, region);
        ASSERT_EQ(region->WriteKeywordsFCS(keywords), 0);
    }
    std::mt19937 random(4242);
    for (int round = 0; round < 20000; ++round)
    {
        // Damage goes into a copy, so each round starts from the intact set and faults don't pile
        // up.
        ZarvoLegacyKeywords damaged = keywords;
        auto& entry = damaged.entries[random() % damaged.entries.size()];
        entry.second = Mutate(entry.second, random);
        // About one round in eight also loses a whole entry, so keys can be absent as well as
        // damaged.
        if (random() % 8 == 0)
            damaged.entries.erase(damaged.entries.begin() + long(random() % damaged.entries.size()));
        CZarvoRegion* region = nullptr;
        // The four regions live through all rounds, so each read meets whatever earlier reads left
        // in the region.
        engine.GetRegion(int(random() % 4), region);
        const int result = region->ReadKeywordsFCS(damaged);
        ASSERT_TRUE(result == 0 || result == 1);
    }
}

TEST(LegacyFuzz, MutatedRecordingsGiveEventsOrRefusals)
{
    std::mt19937 random(777);
    for (int round = 0; round < 120; ++round)
    {
        // Locals are destroyed in reverse order, so the detection goes before the listener and the
        // repository whose addresses it was given.
        CZarvoEventRepository repository;
        Name(repository);
        Listener listener;
        CZarvoEventDetection detection;
        const int bits = random() % 2 ? 12 : 16;
        ASSERT_EQ(detection.Initialize(&repository, 4, 4, 1 + int(random() % 6000), bits, &listener), 0);
        // Gives -1 to 4 for four channels, so both ends are one step outside the valid 0 to 3.
        detection.SetMasterChannel(int(random() % 6) - 1);
        // Gives -50 to 4149, which goes below zero and above the 12-bit maximum of 4095.
        detection.SetMasterThreshold(int(random() % 4200) - 50);
        detection.EnableUpsampling(random() % 2);
        detection.SetMinConsecutiveSamples(int(random() % 7));
        for (int c = 0; c < 4; ++c)
            detection.SetColorCorrectionMatrixElement(c, int(random() % 4), float(int(random() % 400) - 200) / 100.0f);
        const int frames = 1 + int(random() % 30000);
        // Samples are interleaved: channel c of frame f stands at f * 4 + c.
        std::vector<short> samples(size_t(frames) * 4);
        std::normal_distribution<double> noise(200.0, 5.0);
        for (short& s : samples)
            s = short(std::lround(noise(random)));
        for (int p = 0; p < 200; ++p)
        {
            const int at = int(random() % size_t(frames));
            const int length = 1 + int(random() % 7000);
            // Half the pulses stay within 12 bits. The others use the full 16, where values above
            // 32767 turn negative in a short: 40000 becomes -25536.
            const short height = short(random() % 2 ? random() % 4096 : random() % 65536);
            // The channel is drawn anew for each frame, so a pulse is scattered over all four. The
            // end is cut at the last frame to stay inside the buffer.
            for (int f = at; f < std::min(frames, at + length); ++f)
                samples[size_t(f) * 4 + random() % 4] = height;
        }
        // Channel 4 does not exist, and the values reach beyond the range of a short on both
        // sides.
        detection.SetBaselineValue(int(random() % 5), int(random() % 70000) - 35000);
        // The frame count can be 0 but never exceeds the recording.
        detection.FindBaseline(samples.data(), int(std::min<size_t>(frames, random() % 20000)));
        int first = 0;
        while (first < frames)
        {
            // Random block sizes let pulses straddle two calls, so state carried between buffers
            // is exercised.
            const int block = std::min(frames - first, 1 + int(random() % 15000));
            const int result = detection.DetectEvents(samples.data() + size_t(first) * 4, block);
            ASSERT_TRUE(result == 0 || result == 3) << result;
            // Advances whatever the result was, so the loop ends even when blocks return 3.
            first += block;
            // Now and then the events vanish between two blocks while the detection goes on.
            if (random() % 40 == 0)
                repository.ClearAllEvents();
        }
        EXPECT_LE(repository.GetNumReadingsProcessed(), frames);
        CZarvoRegionGatingEngine engine;
        engine.SetEventRepository(&repository);
        auto* rect = new CZarvoRectRegion;
        rect->Create(&engine, "FSCLogMax", "PM1LogMax");
        rect->SetRect(1, 1, 3, 3);
        engine.AddRegion(rect);
        auto* gate = new CZarvoGate;
        gate->Create(&engine);
        gate->SetDefinition("NOT R0");
        engine.AddGate(gate);
        const int count = repository.GetNumEvents();
        // The ranges below include their last index, so with no events 0 to -1 would not be a
        // valid one.
        if (count > 0)
        {
            // Regions come first because the gate "NOT R0" reads the region answers stored in the
            // events.
            EXPECT_EQ(engine.EvaluateRegionsForEvents(0, count - 1), 0);
            EXPECT_EQ(engine.EvaluateGatesForEvents(0, count - 1), 0);
        }
    }
}

// The detection's life without its shutdown, under the leak checker of this build: deleted fresh, deleted
// after Initialize and a few buffers, and shut down twice before it is initialised again.
TEST(LegacyFuzz, ADetectionDeletedWithoutItsShutdownLeavesNothingBehind)
{
    CZarvoEventRepository repository;
    Name(repository);
    Listener listener;
    std::vector<short> samples(4 * 4000, 200);
    // Ten frames of 3000 over a level of 200, in channel 3, which is made the master channel
    // below.
    for (int f = 1000; f < 1010; ++f)
        samples[size_t(f) * 4 + 3] = 3000;
    delete new CZarvoEventDetection; // never initialised
    for (const bool upsampling : {false, true})
    {
        auto* detection = new CZarvoEventDetection;
        ASSERT_EQ(detection->Initialize(&repository, 4, 4, 5000, 12, &listener), 0);
        detection->SetMasterChannel(3);
        detection->EnableUpsampling(upsampling);
        ASSERT_EQ(detection->FindBaseline(samples.data(), 4000), 0);
        ASSERT_EQ(detection->DetectEvents(samples.data(), 4000), 0);
        delete detection; // without Shutdown
    }
    CZarvoEventDetection again;
    ASSERT_EQ(again.Initialize(&repository, 4, 4, 5000, 16, &listener), 0);
    EXPECT_EQ(again.Shutdown(), 0);
    again.Shutdown(); // nothing left to release
    // After a shutdown the channel count is back to 0, and the object can be initialised again
    // with another bit depth.
    EXPECT_EQ(again.GetNumChannels(), 0);
    ASSERT_EQ(again.Initialize(&repository, 4, 4, 5000, 12, &listener), 0);
    // The object ends its life initialised, so its destructor has to release everything here as
    // well.
    EXPECT_EQ(again.GetNumChannels(), 4);
}

// Appends, growth included, while another thread counts and fetches: every fetched event is a live record
// with its values (the sanitizer sees any read of a list or pool given up).
TEST(LegacyFuzz, ReadersRunWhileThePoolGrows)
{
    CZarvoEventRepository repository;
    Name(repository);
    std::atomic<bool> done{false};
    std::atomic<long> fetched{0};
    std::thread reader(
        [&]
        {
            std::mt19937 random(5);
            while (!done.load())
            {
                const int count = repository.GetNumEvents();
                CZarvoEvent* event = nullptr;
                // The count is tested first because a remainder by 0 is undefined. Events are only
                // added during the run, so an index below the count stays valid.
                if (count > 0 && repository.GetEvent(int(random() % unsigned(count)), event) == 0)
                {
                    EXPECT_EQ(event->GetNumParams(), kLegacyParameterCount);
                    // Proves at the end that the reader really fetched events.
                    ++fetched;
                }
            }
        });
    CZarvoEvent* event = nullptr;
    for (int i = 0; i < 320000; ++i)
    {
        ASSERT_EQ(repository.CreateEventA(event), 0);
        event->SetParamValue(0, float(i));
    }
    // Must come before the join, since the reader loops until it sees this flag.
    done = true;
    reader.join();
    // Pins the pool's size after 320000 appends, so a change to its growth steps shows up here.
    EXPECT_EQ(repository.GetCapacity(), 350000);
    EXPECT_GT(fetched.load(), 0);
}
