/*
 * Checks the repository in memory: appending, clearing and truncating events, region and gate
 * bits, parameter names, channel map, scales and time stamps, and then the mode in which the
 * matrix lies in shared memory. A pool size set beforehand takes effect when Create() allocates;
 * events are then appended row by row until the pool is full. In the return codes tested, 0 is
 * success, 1 a refusal, 3 an index or entry that doesn't exist and 6 a setting out of range.
 * Shared counts are read through a segment attached by name, as another process would do it.
 */
#include "events/CZarvoEventRepository.h"

#include "platform/ZarvoClock.h"
#include "platform/ZarvoIpc.h"


#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The count segment as a watching process sees it: event count, parameter count.
std::optional<std::pair<qint32, qint32>> readSharedCounts()
{
    CZarvoSharedSegment segment(QStringLiteral("ZarvoLastEventCount"));
    // No segment, or one too small for the two counts, gives no value. A test can thus tell "never
    // made" from counts of 0.
    if (!segment.Attach(true) || segment.Size() < 8)
        return std::nullopt;
    qint32 words[2] = {0, 0};
    // Both words are copied under the lock, so they belong to the same update.
    segment.Lock();
    std::memcpy(words, segment.Data(), sizeof(words));
    segment.Unlock();
    return std::make_pair(words[0], words[1]);
}

// Appends events whose values encode event and parameter, so misplaced rows show.
void appendEvents(CZarvoEventRepository& repository, int events, int first = 0)
{
    // Event 2, parameter 1 gets 201. A caller can start at another event number to make its rows
    // differ from those of a second repository: first = 7 begins with 700.
    const int parameters = repository.GetNumParameters();
    for (int e = first; e < first + events; ++e)
    {
        float* row = nullptr;
        // Ends this helper only; the test that called it goes on.
        ASSERT_EQ(repository.CreateEventA(row), 0);
        for (int p = 0; p < parameters; ++p)
            row[p] = static_cast<float>(e * 100 + p);
    }
}

// SetUp runs before the test body, so the manual clock is in place when a repository takes its
// first time stamp on construction.
struct EventRepositoryTest : ::testing::Test
{
    CZarvoManualClock clock{1000, 1700000000};
    void SetUp() override { ZarvoClock::SetSource(&clock); }
    void TearDown() override { ZarvoClock::SetSource(nullptr); }
};
} // namespace

TEST_F(EventRepositoryTest, PrivatePoolIsZeroFilledAndRowsFollowTheMatrixLayout)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.SetPoolSize(8), 0);
    ASSERT_EQ(repository.Create(3, false), 0);
    EXPECT_EQ(repository.GetNumParameters(), 3);
    const float* list = repository.GetEventList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(repository.GetRegionBits(), nullptr);
    // The whole capacity of 8 rows must be zero, not just the rows in use, of which there are none
    // yet.
    for (int i = 0; i < 8 * 3; ++i)
        ASSERT_EQ(list[i], 0.0f) << i;
    for (int e = 0; e < 8; ++e)
        ASSERT_EQ(repository.GetRegionBits()[e], 0u) << e;

    appendEvents(repository, 4);
    float* row = nullptr;
    ASSERT_EQ(repository.GetEvent(2, row), 0);
    // Row e starts at e x parameters, and the matrix address taken before the appends is still
    // valid.
    EXPECT_EQ(row, list + 2 * 3);
    EXPECT_EQ(row[0], 200.0f);
    EXPECT_EQ(row[2], 202.0f);
    // Event 3, parameter 1.
    EXPECT_EQ(list[3 * 3 + 1], 301.0f);
}

TEST_F(EventRepositoryTest, FullRepositoryRefusesAndCountsDroppedEvents)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(3);
    ASSERT_EQ(repository.Create(2, false), 0);
    std::vector<int> results;
    // The row pointer starts out valid, so a null after a refusal shows that the call reset it.
    float sentinel = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        float* row = &sentinel;
        results.push_back(repository.CreateEventA(row));
        if (results.back() != 0)
        {
            EXPECT_EQ(row, nullptr);
        }
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(repository.GetNumEvents(), 3);
    EXPECT_EQ(repository.GetDroppedEventCount(), 2);

    // Clearing resets the dropped count and makes the rows available again, with the capacity
    // still at 3.
    EXPECT_EQ(repository.ClearAllEvents(), 0);
    EXPECT_EQ(repository.GetDroppedEventCount(), 0);
    EXPECT_EQ(repository.GetNumEvents(), 0);
    appendEvents(repository, 3);
    float* row = nullptr;
    EXPECT_EQ(repository.CreateEventA(row), 1);
    EXPECT_EQ(repository.GetDroppedEventCount(), 1);
    // A new allocation resets the dropped count too.
    ASSERT_EQ(repository.Create(2, false), 0);
    EXPECT_EQ(repository.GetDroppedEventCount(), 0);
}

TEST_F(EventRepositoryTest, DefaultCapacityRefusesTheMillionAndFirstEvent)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(2, false), 0);
    float* row = nullptr;
    int refused = 0;
    for (int i = 0; i < 1000000; ++i)
        refused += repository.CreateEventA(row);
    EXPECT_EQ(refused, 0);
    // The last row of the matrix, at two values per event.
    EXPECT_EQ(row, repository.GetEventList() + 999999 * 2);
    EXPECT_EQ(repository.CreateEventA(row), 1);
    EXPECT_EQ(repository.GetNumEvents(), 1000000);
    EXPECT_EQ(repository.GetDroppedEventCount(), 1);
}

TEST_F(EventRepositoryTest, ConcurrentAppendsHandOutEachRowOnce)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(30000);
    ASSERT_EQ(repository.Create(1, false), 0);
    // Sized before the threads start, so the references they hold stay valid. Each thread appends
    // to its own list, which leaves the repository as the one object they share.
    std::vector<std::vector<float*>> rows(4);
    std::vector<std::thread> threads;
    for (auto& mine : rows)
        threads.emplace_back(
            [&repository, &mine]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    float* row = nullptr;
                    if (repository.CreateEventA(row) == 0)
                        mine.push_back(row);
                }
            });
    for (auto& thread : threads)
        thread.join();
    std::set<float*> distinct;
    // A row handed out twice would be merged in the set and leave fewer than 30,000. The four
    // threads ask for 40,000 rows, so 10,000 must be counted as dropped.
    for (const auto& mine : rows)
        distinct.insert(mine.begin(), mine.end());
    EXPECT_EQ(distinct.size(), 30000u);
    EXPECT_EQ(repository.GetNumEvents(), 30000);
    EXPECT_EQ(repository.GetDroppedEventCount(), 10000);
}

TEST_F(EventRepositoryTest, PoolSizeAppliesOnlyToTheNextAllocationAndMustBePositive)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(2);
    ASSERT_EQ(repository.Create(2, false), 0);
    EXPECT_EQ(repository.SetPoolSize(5), 0);
    appendEvents(repository, 2);
    float* row = nullptr;
    // The live pool still holds two rows: a third must not be written past its end.
    EXPECT_EQ(repository.CreateEventA(row), 1);
    // Truncation also goes by the live capacity of 2, not by the 5 requested for later.
    EXPECT_EQ(repository.TruncateEvents(3), 3);

    // A rejected size leaves the earlier request of 5 standing, as the next allocation shows.
    EXPECT_EQ(repository.SetPoolSize(0), 6);
    EXPECT_EQ(repository.SetPoolSize(-7), 6);
    ASSERT_EQ(repository.Create(2, false), 0);
    appendEvents(repository, 5);
    EXPECT_EQ(repository.CreateEventA(row), 1);
}

TEST_F(EventRepositoryTest, CreateStartsEmptyEvenWhenThePoolShrinks)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(10);
    ASSERT_EQ(repository.Create(4, false), 0);
    appendEvents(repository, 7);
    repository.MapChannelToParam(1, 0);
    ASSERT_EQ(repository.SetParameterName(0, "Forward Scatter", "FSC", false, false), 0);

    // Seven events are held and the new pool has room for four, so a count carried over would
    // point past its end.
    repository.SetPoolSize(4);
    ASSERT_EQ(repository.Create(4, false), 0);
    EXPECT_EQ(repository.GetNumEvents(), 0);
    float* row = nullptr;
    // Event 6 existed before. The name and the channel entry must be gone as well.
    EXPECT_EQ(repository.GetEvent(6, row), 3);
    EXPECT_EQ(repository.FindParameterNum("FSC"), -1);
    int parameter = 0;
    EXPECT_EQ(repository.GetParamsForChannel(1, parameter), 3);
    appendEvents(repository, 4);
    EXPECT_EQ(repository.CreateEventA(row), 1);
}

TEST_F(EventRepositoryTest, RefusedAllocationLeavesNothingToWriteInto)
{
    struct Case
    {
        int parameters;
        int poolSize;
    };
    // A negative column count, and a layout whose byte size overflows 64 bits.
    for (const Case& c : {Case{-1, 1000}, Case{INT_MAX, INT_MAX}})
    {
        SCOPED_TRACE(c.parameters);
        CZarvoEventRepository repository(false);
        repository.SetPoolSize(4);
        ASSERT_EQ(repository.Create(2, false), 0);
        ASSERT_EQ(repository.SetParameterName(0, "Time", "TIME", false, false), 0);
        appendEvents(repository, 2);

        // The repository holds a working pool at this point. A failed Create() gives that up too
        // and doesn't fall back on it.
        repository.SetPoolSize(c.poolSize);
        EXPECT_EQ(repository.Create(c.parameters, false), 1);
        EXPECT_EQ(repository.GetEventList(), nullptr);
        EXPECT_EQ(repository.GetNumEvents(), 0);
        // Filled beforehand to show that the strings are emptied when the name isn't found.
        QString longName = "x", shortName = "x";
        EXPECT_EQ(repository.GetParameterName(0, longName, shortName), 3);
        EXPECT_TRUE(shortName.isEmpty());
        float* row = nullptr;
        EXPECT_EQ(repository.CreateEventA(row), 1);
        EXPECT_EQ(row, nullptr);
        // An event offered while there is no pool counts as dropped.
        EXPECT_EQ(repository.GetDroppedEventCount(), 1);
        // Without a pool the capacity is 0, so 0 is the one count that is accepted.
        EXPECT_EQ(repository.TruncateEvents(1), 3);
        EXPECT_EQ(repository.TruncateEvents(0), 0);
    }
}

TEST_F(EventRepositoryTest, GetEventChecksTheIndexAgainstTheEventCount)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(10);
    ASSERT_EQ(repository.Create(2, false), 0);
    appendEvents(repository, 3);
    // Index 9 lies within the pool of 10 rows but past the 3 events, and must be refused like any
    // other index out of range.
    const std::pair<int, int> cases[] = {{-1, 3}, {0, 0}, {2, 0}, {3, 3}, {9, 3}, {INT_MAX, 3}, {INT_MIN, 3}};
    float sentinel = 0.0f;
    for (const auto& [index, expected] : cases)
    {
        float* row = &sentinel;
        EXPECT_EQ(repository.GetEvent(index, row), expected) << index;
        if (expected == 0)
        {
            EXPECT_EQ(row[1], static_cast<float>(index * 100 + 1)) << index;
        }
        else
        {
            EXPECT_EQ(row, nullptr) << index;
        }
    }
}

namespace
{
// Region and gate words behave alike; each family is tested through the same table.
struct BitFamily
{
    // Pointers to the methods of one family, and with other the getter of the opposite one, which
    // shows that a bit set here doesn't turn up there.
    const char* name;
    bool (CZarvoEventRepository::*get)(int, int) const;
    int (CZarvoEventRepository::*set)(int, int, bool);
    int (CZarvoEventRepository::*clear)(int, int);
    int (CZarvoEventRepository::*clearAll)(int);
    bool (CZarvoEventRepository::*other)(int, int) const;
};

// GoogleTest finds this by argument lookup and prints the name; otherwise a failure would show the
// bytes of the struct.
void PrintTo(const BitFamily& family, std::ostream* os)
{
    *os << family.name;
}

struct BitConditionTest : EventRepositoryTest, ::testing::WithParamInterface<BitFamily>
{
};
} // namespace

TEST_P(BitConditionTest, BitsAreKeptPerEventWithinRange)
{
    const BitFamily& f = GetParam();
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(10);
    ASSERT_EQ(repository.Create(1, false), 0);
    appendEvents(repository, 3);

    struct Case
    {
        int event;
        int bit;
        int expected;
    };
    // Events 0 to 2 and bits 0 to 31 are valid. 3 is the first event past the count and 32 the
    // first bit past the word.
    const Case cases[] = {{0, 0, 0},  {2, 31, 0}, {1, 7, 0},       {3, 0, 3},      {-1, 0, 3},
                          {0, 32, 3}, {0, -1, 3}, {INT_MAX, 1, 3}, {0, INT_MIN, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << f.name << " event " << c.event << " bit " << c.bit);
        EXPECT_EQ((repository.*f.set)(c.event, c.bit, true), c.expected);
        // Asking out of range is answered with false, so a caller can't tell it from a bit that
        // isn't set.
        EXPECT_EQ((repository.*f.get)(c.event, c.bit), c.expected == 0);
        EXPECT_FALSE((repository.*f.other)(c.event, c.bit));
    }
    // Neighbouring bits and events are untouched.
    EXPECT_FALSE((repository.*f.get)(2, 30));
    EXPECT_FALSE((repository.*f.get)(1, 0));

    EXPECT_EQ((repository.*f.clear)(2, 31), 0);
    EXPECT_FALSE((repository.*f.get)(2, 31));
    EXPECT_EQ((repository.*f.clear)(2, 32), 3);
    // Event 0 now has bits 0 and 5, so clearing all of them differs from clearing one.
    EXPECT_EQ((repository.*f.set)(0, 5, true), 0);
    EXPECT_EQ((repository.*f.clearAll)(0), 0);
    EXPECT_FALSE((repository.*f.get)(0, 0));
    EXPECT_FALSE((repository.*f.get)(0, 5));
    EXPECT_EQ((repository.*f.clearAll)(3), 3);
    // Setting a bit to false has the effect of clearing it.
    EXPECT_EQ((repository.*f.set)(1, 7, false), 0);
    EXPECT_FALSE((repository.*f.get)(1, 7));
}

// Each entry names the other family's getter last. The lambda puts the name into the test's name,
// so a failure shows which family it was.
INSTANTIATE_TEST_SUITE_P(Families, BitConditionTest,
                         ::testing::Values(BitFamily{"region", &CZarvoEventRepository::GetRegionCondition,
                                                     &CZarvoEventRepository::SetRegionCondition,
                                                     &CZarvoEventRepository::ClearRegionCondition,
                                                     &CZarvoEventRepository::ClearAllRegionConditions,
                                                     &CZarvoEventRepository::GetGateCondition},
                                           BitFamily{"gate", &CZarvoEventRepository::GetGateCondition,
                                                     &CZarvoEventRepository::SetGateCondition,
                                                     &CZarvoEventRepository::ClearGateCondition,
                                                     &CZarvoEventRepository::ClearAllGateConditions,
                                                     &CZarvoEventRepository::GetRegionCondition}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventRepositoryTest, RegionWordsAreExposedAsThirtyTwoBitWords)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(4);
    ASSERT_EQ(repository.Create(1, false), 0);
    appendEvents(repository, 2);
    repository.SetRegionCondition(1, 31, true);
    repository.SetRegionCondition(1, 0, true);
    // Bit n is the bit of value 2^n, so bits 31 and 0 give 0x80000001.
    EXPECT_EQ(repository.GetRegionBits()[1], 0x80000001u);
    EXPECT_EQ(repository.GetRegionBits()[0], 0u);
}

// A row handed out again after the events were cleared starts outside every region and gate.
TEST_F(EventRepositoryTest, ReusedRowsCarryNoRegionsOrGatesOfTheirOldEvents)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(4);
    ASSERT_EQ(repository.Create(1, false), 0);
    appendEvents(repository, 2);
    repository.SetRegionCondition(1, 5, true);
    repository.SetGateCondition(1, 7, true);
    ASSERT_EQ(repository.ClearAllEvents(), 0);
    // The pool isn't allocated anew, so these are the same two rows and event 1 is the one that
    // carried the bits.
    appendEvents(repository, 2);
    EXPECT_FALSE(repository.GetRegionCondition(1, 5));
    EXPECT_FALSE(repository.GetGateCondition(1, 7));
    // The raw words are checked too, because code that reads them directly bypasses the getters.
    EXPECT_EQ(repository.GetRegionBits()[1], 0u);
    EXPECT_EQ(repository.GetGateBits()[1], 0u);
}

TEST_F(EventRepositoryTest, ParameterTypesFollowNameAndFlags)
{
    struct Case
    {
        const char* shortName;
        bool area;
        bool width;
        int type;
    };
    // The name TIME, in capitals, gives type 1, and time is an ordinary parameter. With both flags
    // set, area wins over width, as SSC-AW shows.
    const Case cases[] = {{"FSC-HLin", false, false, 0}, {"TIME", false, false, 1},
                          {"FSC-A", true, false, 2},     {"FSC-W", false, true, 3},
                          {"SSC-AW", true, true, 2},     {"time", false, false, 0}};
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(static_cast<int>(std::size(cases)), false), 0);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        ASSERT_EQ(repository.SetParameterName(i, QString("Long %1").arg(i), cases[i].shortName, cases[i].area,
                                              cases[i].width),
                  0);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    {
        int type = -1;
        EXPECT_EQ(repository.GetParamType(i, type), 0);
        EXPECT_EQ(type, cases[i].type) << cases[i].shortName;
        EXPECT_EQ(repository.FindParameterNum(cases[i].shortName), i);
    }
    int type = -1;
    EXPECT_EQ(repository.GetParamType(static_cast<int>(std::size(cases)), type), 3);
    EXPECT_EQ(repository.GetParamType(-1, type), 3);
}

TEST_F(EventRepositoryTest, ParameterNamesAreCheckedAndKeptAtTheirIndex)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(4, false), 0);
    // Both names are required. An empty one gives 1 and a bad index 3.
    EXPECT_EQ(repository.SetParameterName(0, "", "FSC", false, false), 1);
    EXPECT_EQ(repository.SetParameterName(0, "Forward", "", false, false), 1);
    EXPECT_EQ(repository.SetParameterName(4, "Forward", "FSC", false, false), 3);
    EXPECT_EQ(repository.SetParameterName(-1, "Forward", "FSC", false, false), 3);

    ASSERT_EQ(repository.SetParameterName(0, "Forward Scatter (FSC-HLin)", "FSC-HLin", false, false), 0);
    // Named out of order: the description belongs to index 2, not to the end of the list.
    ASSERT_EQ(repository.SetParameterName(2, "Time", "TIME", false, false), 0);
    EXPECT_EQ(repository.FindParameterNum("TIME"), 2);
    QString longName, shortName;
    // Index 1 lies in range but was never named, which is reported like an index that doesn't
    // exist.
    EXPECT_EQ(repository.GetParameterName(1, longName, shortName), 3);
    // Unnamed parameters must not be found by searching for an empty name.
    EXPECT_EQ(repository.FindParameterNum(""), -1);

    // Naming a parameter again replaces the entry, so its old short name can no longer be found.
    // The search also respects case.
    ASSERT_EQ(repository.SetParameterName(0, "Side Scatter", "SSC-HLin", true, false), 0);
    EXPECT_EQ(repository.GetParameterName(0, longName, shortName), 0);
    EXPECT_EQ(longName, "Side Scatter");
    EXPECT_EQ(shortName, "SSC-HLin");
    EXPECT_EQ(repository.FindParameterNum("FSC-HLin"), -1);
    EXPECT_EQ(repository.FindParameterNum("ssc-hlin"), -1);
    EXPECT_EQ(repository.GetParameterName(7, longName, shortName), 3);
    EXPECT_TRUE(longName.isEmpty());
}

TEST_F(EventRepositoryTest, ChannelMapGivesTheLowestChannelOfAParameter)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(4, false), 0);
    // Mapped before channel 2, so returning the first entry made would give 5, not the lowest
    // channel.
    EXPECT_EQ(repository.MapChannelToParam(5, 1), 0);
    repository.MapChannelToParam(2, 1);
    repository.MapChannelToParam(7, 0);
    int channel = -1;
    EXPECT_EQ(repository.GetChannelForParam(1, channel), 0);
    EXPECT_EQ(channel, 2);

    // Remapping a channel replaces its entry.
    repository.MapChannelToParam(2, 3);
    EXPECT_EQ(repository.GetChannelForParam(1, channel), 0);
    // Channel 2 now belongs to parameter 3, which leaves 5 as the lowest channel of parameter 1.
    EXPECT_EQ(channel, 5);
    int parameter = -1;
    EXPECT_EQ(repository.GetParamsForChannel(2, parameter), 0);
    EXPECT_EQ(parameter, 3);
    EXPECT_EQ(repository.GetParamsForChannel(4, parameter), 3);
    // Parameter 2 exists but no channel leads to it.
    EXPECT_EQ(repository.GetChannelForParam(2, channel), 3);
}

TEST_F(EventRepositoryTest, TimeScaleAcceptsOneToSixHundred)
{
    CZarvoEventRepository repository(false);
    EXPECT_EQ(repository.GetTimeScale(), 60);
    // The order matters, since a rejected value must leave the last accepted one: after 600 the
    // final INT_MIN still finds 600.
    const std::pair<int, int> cases[] = {{0, 6}, {601, 6}, {-1, 6}, {1, 0}, {600, 0}, {INT_MIN, 6}};
    int expectedScale = 60;
    for (const auto& [scale, result] : cases)
    {
        EXPECT_EQ(repository.SetTimeScale(scale), result) << scale;
        if (result == 0)
            expectedScale = scale;
        EXPECT_EQ(repository.GetTimeScale(), expectedScale) << scale;
    }
}

TEST_F(EventRepositoryTest, LinearScaleReportsFullTwelveBitScaleAsOneLess)
{
    CZarvoEventRepository repository(false);
    EXPECT_EQ(repository.GetLinearScale(), 4095);
    // Just 4096 is reported as one less; 65536 stays as it is. 4096 comes last, so the 4095 it
    // gives can't be left over from the default.
    const std::pair<int, int> cases[] = {{1024, 1024}, {4095, 4095}, {65536, 65536}, {4096, 4095}};
    for (const auto& [scale, reported] : cases)
    {
        // Set the way a run driver's signal reaches it.
        ASSERT_TRUE(QMetaObject::invokeMethod(&repository, "SetLinearScale", Q_ARG(int, scale)));
        EXPECT_EQ(repository.GetLinearScale(), reported) << scale;
    }
}

namespace
{
// lastTime is the TIME value of the last event kept, in seconds or readings depending on
// timeInSeconds. readings is the count expected to be derived from it.
struct TruncateCase
{
    const char* name;
    bool timeInSeconds;
    double timeStepFactor;
    float lastTime;
    long readings;
};

void PrintTo(const TruncateCase& c, std::ostream* os)
{
    *os << c.name;
}

struct TruncateTest : EventRepositoryTest, ::testing::WithParamInterface<TruncateCase>
{
};
} // namespace

TEST_P(TruncateTest, ReadingsComeFromTheTimeOfTheLastKeptEvent)
{
    const TruncateCase& c = GetParam();
    CZarvoEventRepository repository(c.timeInSeconds);
    repository.SetPoolSize(10);
    ASSERT_EQ(repository.Create(2, false), 0);
    ASSERT_EQ(repository.SetParameterName(0, "Forward Scatter", "FSC", false, false), 0);
    ASSERT_EQ(repository.SetParameterName(1, "Time", "TIME", false, false), 0);
    repository.SetTimeStepFactor(c.timeStepFactor);
    // Two events are kept, so the second time decides. The large values behind it would give a
    // very different count if a dropped row were used.
    const float times[] = {1.0f, c.lastTime, 1.0e6f, 2.0e6f};
    for (float time : times)
    {
        float* row = nullptr;
        ASSERT_EQ(repository.CreateEventA(row), 0);
        row[0] = 5.0f;
        row[1] = time;
    }
    // A value that no case expects, so the count has to be computed by the truncation.
    repository.SetNumReadingsProcessed(99999999);

    EXPECT_EQ(repository.TruncateEvents(2), 0);
    EXPECT_EQ(repository.GetNumEvents(), 2);
    EXPECT_EQ(repository.GetNumReadingsProcessed(), c.readings);
}

// With time in seconds the readings are time / factor: 10.5 / 0.125 = 84, and 15 seconds at 40,000
// readings per second are 600,000. With time in readings the fraction is cut off, so 1234.9 gives
// 1234. A negative time gives 0, and one too large for a long gives LONG_MAX, because converting
// such a float directly is undefined.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruncateTest,
    ::testing::Values(TruncateCase{"ReadingsTruncated", false, 0.125, 1234.9f, 1234},
                      TruncateCase{"ReadingsIgnoreFactor", false, 0.0, 77.0f, 77},
                      TruncateCase{"SecondsDividedByFactor", true, 0.125, 10.5f, 84},
                      TruncateCase{"SecondsAtFortyKiloHertz", true, 1.0 / 40000.0, 15.0f, 600000},
                      // No factor yet: there is no way to convert, and no division by zero either.
                      TruncateCase{"SecondsWithoutFactor", true, 0.0, 10.5f, 0},
                      TruncateCase{"NegativeTime", false, 0.0, -5.0f, 0},
                      TruncateCase{"HugeTime", false, 0.0, 3.0e38f, LONG_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventRepositoryTest, TruncateChecksTheCountAgainstTheCapacity)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(10);
    ASSERT_EQ(repository.Create(2, false), 0);
    ASSERT_EQ(repository.SetParameterName(1, "Time", "TIME", false, false), 0);
    appendEvents(repository, 5);
    repository.SetNumReadingsProcessed(1234);

    // A refused truncation changes neither the events nor the readings.
    EXPECT_EQ(repository.TruncateEvents(11), 3);
    EXPECT_EQ(repository.TruncateEvents(-1), 3);
    EXPECT_EQ(repository.GetNumEvents(), 5);
    EXPECT_EQ(repository.GetNumReadingsProcessed(), 1234);

    EXPECT_EQ(repository.TruncateEvents(0), 0);
    EXPECT_EQ(repository.GetNumEvents(), 0);
    // With no event left there is no time to go by.
    EXPECT_EQ(repository.GetNumReadingsProcessed(), 0);
    // The call sets the count and can raise it as well, up to the capacity.
    EXPECT_EQ(repository.TruncateEvents(10), 0);
    EXPECT_EQ(repository.GetNumEvents(), 10);
}

TEST_F(EventRepositoryTest, TruncateWithoutTimeParameterZeroesReadings)
{
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(10);
    ASSERT_EQ(repository.Create(2, false), 0);
    // No parameter has the short name TIME, so there is nothing to derive the readings from and
    // the old count must not stay.
    ASSERT_EQ(repository.SetParameterName(1, "Area", "FSC-A", true, false), 0);
    appendEvents(repository, 5);
    repository.SetNumReadingsProcessed(1234);
    EXPECT_EQ(repository.TruncateEvents(3), 0);
    EXPECT_EQ(repository.GetNumReadingsProcessed(), 0);
}

TEST_F(EventRepositoryTest, TimeStampsComeFromTheClock)
{
    CZarvoEventRepository repository(false);
    qint64 stamp = 0;
    EXPECT_EQ(repository.GetTimeStamp(stamp), 0);
    // Construction alone takes a stamp, before any pool exists.
    EXPECT_EQ(stamp, 1700000000);

    // The clock advances in milliseconds and the stamp is in seconds, so 5000 adds 5.
    clock.Advance(5000);
    ASSERT_EQ(repository.Create(2, false), 0);
    repository.GetTimeStamp(stamp);
    EXPECT_EQ(stamp, 1700000005);

    // A stamp set by hand lasts until the events are cleared: 5 + 60 seconds after the start gives
    // ...065.
    EXPECT_EQ(repository.SetTimeStamp(42), 0);
    repository.SetNumReadingsProcessed(500);
    clock.Advance(60000);
    EXPECT_EQ(repository.ClearAllEvents(), 0);
    repository.GetTimeStamp(stamp);
    EXPECT_EQ(stamp, 1700000065);
    EXPECT_EQ(repository.GetNumReadingsProcessed(), 0);
}

TEST_F(EventRepositoryTest, SecondRepositoryAttachesToTheSameSharedMatrix)
{
    CZarvoEventRepository writer(false);
    CZarvoEventRepository watcher(false);
    // Both ask for the same layout and get the same matrix behind the segments' fixed names.
    ASSERT_EQ(writer.Create(4, true), 0);
    ASSERT_EQ(watcher.Create(4, true), 0);
    EXPECT_EQ(readSharedCounts(), std::make_pair(0, 4));

    appendEvents(writer, 3);
    // Appending doesn't publish the count; this call does.
    writer.WriteSharedEventCount();
    EXPECT_EQ(readSharedCounts(), std::make_pair(3, 4));
    const float* seen = watcher.GetEventList();
    ASSERT_NE(seen, nullptr);
    // The watcher reads the writer's values through its own pointer, without a copy being made.
    for (int e = 0; e < 3; ++e)
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(seen[e * 4 + p], static_cast<float>(e * 100 + p));
    // Event counts and bits stay per repository; only the matrix is shared.
    EXPECT_EQ(watcher.GetNumEvents(), 0);
}

TEST_F(EventRepositoryTest, SharedCountIsWrittenOnlyByAllocationClearAndTheTick)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, true), 0);
    EXPECT_EQ(readSharedCounts(), std::make_pair(0, 3));
    appendEvents(repository, 5);
    EXPECT_EQ(readSharedCounts(), std::make_pair(0, 3));
    repository.WriteSharedEventCount();
    EXPECT_EQ(readSharedCounts(), std::make_pair(5, 3));
    repository.ClearAllEvents();
    EXPECT_EQ(readSharedCounts(), std::make_pair(0, 3));
}

TEST_F(EventRepositoryTest, PrivateRepositoryNeverMakesSharedSegments)
{
    CZarvoEventRepository repository(false);
    ASSERT_EQ(repository.Create(3, false), 0);
    appendEvents(repository, 2);
    repository.WriteSharedEventCount();
    repository.ClearAllEvents();
    // Also depends on no segment of this name being left behind by a repository of another test.
    EXPECT_FALSE(readSharedCounts().has_value());
}

TEST_F(EventRepositoryTest, LeavingSharedModeStopsWritingIntoTheSegments)
{
    // The watcher keeps the segments in existence after the repository below has left them, so
    // they can be checked.
    CZarvoEventRepository watcher(false);
    ASSERT_EQ(watcher.Create(2, true), 0);
    {
        CZarvoEventRepository repository(false);
        ASSERT_EQ(repository.Create(2, true), 0);
        appendEvents(watcher, 3);
        watcher.WriteSharedEventCount();
        // Same layout, other mode: the shared pool must not be kept (nor later freed) as a private one.
        ASSERT_EQ(repository.Create(2, false), 0);
        // Event numbers from 7 on give values from 700, which would stand out if they landed in
        // the shared matrix.
        appendEvents(repository, 2, 7);
        repository.WriteSharedEventCount();
        repository.ClearAllEvents();
        // Neither the write nor the clear of the repository that is now private may change the 3
        // events published by the watcher.
        EXPECT_EQ(readSharedCounts(), std::make_pair(3, 2));
    }
    // Checked after the other repository has been destroyed, so its end must not have harmed the
    // shared matrix either.
    for (int e = 0; e < 3; ++e)
        EXPECT_EQ(watcher.GetEventList()[e * 2 + 1], static_cast<float>(e * 100 + 1)) << e;
}

namespace
{
// result is the code expected from Create(): 0 if parameters x poolSize floats fit the segment, 1
// if they don't.
struct SharedSizeCase
{
    const char* name;
    int parameters;
    int poolSize;
    int result;
};

void PrintTo(const SharedSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

struct SharedSizeTest : EventRepositoryTest, ::testing::WithParamInterface<SharedSizeCase>
{
};
} // namespace

TEST_P(SharedSizeTest, LayoutMustFitTheEightyMillionByteSegment)
{
    const SharedSizeCase& c = GetParam();
    CZarvoEventRepository repository(false);
    repository.SetPoolSize(c.poolSize);
    ASSERT_EQ(repository.Create(c.parameters, true), c.result);
    float* row = nullptr;
    if (c.result == 0)
    {
        // Raises the count to one below the capacity without filling up to two million rows, so
        // the next event gets the last row.
        ASSERT_EQ(repository.TruncateEvents(c.poolSize - 1), 0);
        ASSERT_EQ(repository.CreateEventA(row), 0);
        // The last value of the last row is the segment's last float.
        row[c.parameters - 1] = 1.5f;
        // Widened before multiplying, so the index isn't computed as an int.
        EXPECT_EQ(repository.GetEventList()[static_cast<std::size_t>(c.parameters) * c.poolSize - 1], 1.5f);
        EXPECT_EQ(repository.CreateEventA(row), 1);
        return;
    }
    EXPECT_EQ(repository.GetEventList(), nullptr);
    EXPECT_EQ(repository.CreateEventA(row), 1);
    EXPECT_EQ(row, nullptr);
    QString longName, shortName;
    EXPECT_EQ(repository.GetParameterName(0, longName, shortName), 3);
}

// 80,000,000 bytes hold 20,000,000 floats, which 20 x 1,000,000 and 10 x 2,000,000 fill exactly.
// One event more at 10 parameters is 40 bytes too many. 50,000 x 50,000 is 2,500,000,000, above
// INT_MAX; wrapped to a negative int it would pass a simple comparison with the limit.
INSTANTIATE_TEST_SUITE_P(Cases, SharedSizeTest,
                         ::testing::Values(SharedSizeCase{"TwentyParametersFillIt", 20, 1000000, 0},
                                           SharedSizeCase{"TwentyOneParameters", 21, 1000000, 1},
                                           SharedSizeCase{"TenParametersTwoMillion", 10, 2000000, 0},
                                           SharedSizeCase{"TenParametersOneEventMore", 10, 2000001, 1},
                                           SharedSizeCase{"ProductOverflowsInt", 50000, 50000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });
