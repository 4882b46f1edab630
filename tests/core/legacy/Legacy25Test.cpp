// The Zarvo25 forms of the legacy code, each test over both builds (2004 and 2003) where they share the
// rule: the detection's thresholds, baselines and events, the event lists, data sets read into them, and
// the gating objects over each form's list.
#include "files/CZarvoFileException.h"
#include "files/ZarvoFcs20Conversion.h"
#include "files/ZarvoFcsFormat.h"
#include "generations/early/ZarvoEarlyFcs20.h"
#include "legacy/events/CZarvoDither.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyEventsFCS.h"
#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gating/ZarvoLegacyGatingFCS.h"
#include "legacy/gen25/CZarvoEventDetection25.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/runner/CZarvoProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "platform/ZarvoClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// The 2004 form comes first. The loops below and the parameterised protocol suite both draw from
// this array, so a form added here runs through all of them, while the form comparisons in the
// tests treat whatever is not Zarvo25 as 2003.
constexpr EZarvoLegacyForm kForms[] = {EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003};
// Samples are interleaved: channel c of reading r sits at r * C + c, so the last value of each
// pulse row below is the master's.
constexpr int C = 4; // channels: 0 SS, 1 FL2, 2 FL1, 3 FS (the master)

// Anything but Zarvo25 answers "2003". The text also ends the names of the protocol suite's
// instances, where gtest accepts letters, digits and underscores only.
const char* Name(EZarvoLegacyForm form)
{
    return form == EZarvoLegacyForm::Zarvo25 ? "2004" : "2003";
}

// The listener handed to the 2004 detection, which writes the detection's values into the new
// event. The 2003 detection gets a null listener, so values read from its events do not pass
// through here.
class CValues : public IZarvoEventListener
{
public:
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float,
                            float time, CZarvoEvent* event) override
    {
        StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
    }
};

// One form's list and detection, made through the form's classes as the library makes them.
struct Form
{
    // Ties a list and a detection of the same form together. The defaults, 12 bits and 5000
    // readings, keep the sample width and the length limit out of the way of tests that are not
    // about them. Failures are reported with EXPECT because gtest's ASSERT returns from the
    // function, which a constructor does not allow.
    explicit Form(EZarvoLegacyForm f, int bits = 12, int maxLength = 5000) : form(f)
    {
        const CZarvoLegacyClasses& classes = Zarvo25Classes(f);
        repository.reset(classes.CreateEventRepository());
        detection.reset(classes.CreateEventDetection());
        EXPECT_EQ(0, repository->Create(kLegacyParameterCount));
        // The names must be in the list before a test reads values, since Value finds a parameter
        // by its name.
        for (int n = 0; n < kLegacyParameterCount; ++n)
            repository->SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
        // The 2004 form refuses to initialise without a listener, while 2003 accepts null, so each
        // form is set up with just what it needs.
        EXPECT_EQ(0, detection->Initialize(repository.get(), C, C, maxLength, bits,
                                           f == EZarvoLegacyForm::Zarvo25 ? &listener : nullptr));
        detection->SetMasterChannel(3);
        // The dither belongs to the thread and outlives a Form. Resetting it starts each Form from
        // the same state, whatever ran before.
        CZarvoDither::ForThisThread().Reset();
    }
    // Reads one value of one event by parameter name. If the event does not exist, the failed
    // GetEvent is reported and -1 comes back instead of a null pointer being followed.
    float Value(int event, const char* name) const
    {
        CZarvoEvent* e = nullptr;
        EXPECT_EQ(0, repository->GetEvent(event, e));
        float v = -1.0f;
        if (e)
            e->GetParamValue(repository->FindParameterNum(name), v);
        return v;
    }
    EZarvoLegacyForm form;
    // The detection works on the list and the listener, so both are declared before it: members
    // are destroyed in reverse order and the detection goes first.
    CValues listener;
    std::unique_ptr<CZarvoEventRepository> repository;
    std::unique_ptr<ZarvoLegacy::CZarvoEventDetection> detection;
};

// Frames of a flat signal at the baselines with pulses laid on: per pulse its first reading and, per
// reading, the four channels' heights above the baselines.
struct Recording
{
    explicit Recording(int readings, std::vector<short> baseline = {100, 100, 100, 100})
        : base(baseline), samples(size_t(readings) * C)
    {
        for (int r = 0; r < readings; ++r)
            for (int c = 0; c < C; ++c)
                samples[size_t(r) * C + size_t(c)] = base[size_t(c)];
    }
    // Overwrites readings rather than adding to them: each value becomes baseline plus height, so
    // a second pulse on the same readings replaces the first. With baselines of 100, a row {10,
    // 10, 10, 100} stores 110, 110, 110, 200. Each row needs four heights, and first plus the
    // number of rows must stay within the recording.
    void Pulse(int first, const std::vector<std::vector<int>>& heights)
    {
        for (size_t r = 0; r < heights.size(); ++r)
            for (int c = 0; c < C; ++c)
                samples[(size_t(first) + r) * C + size_t(c)] = short(base[size_t(c)] + heights[r][size_t(c)]);
    }
    std::vector<short> base;
    std::vector<short> samples;
};

// Gives every channel a known baseline without running FindBaseline, so a test can work out the
// level itself: baseline 100 and threshold 50 put it at 150.
void SetBaselines(ZarvoLegacy::CZarvoEventDetection& detection, int value)
{
    for (int c = 0; c < C; ++c)
        detection.SetBaselineValue(c, value);
}
} // namespace

// The installed form is global to the process, so the test ends by installing Zarvo30 again, the
// form the protocol fixture's TearDown also leaves behind.
TEST(Legacy25FormsTest, EachFormMakesItsOwnClassesAndNamesItselfWhenInstalled)
{
    for (EZarvoLegacyForm form : kForms)
    {
        InstallZarvoLegacyForm(form);
        EXPECT_EQ(form, ZarvoLegacyForm());
        EXPECT_EQ(form, CZarvoLegacyClasses::Current().Form());
        std::unique_ptr<ZarvoLegacy::CZarvoEventDetection> detection(CZarvoLegacyClasses::Current().CreateEventDetection());
        // The base interface does not tell the forms apart. The cast shows that the factory made
        // the Zarvo25 class, and GetForm then shows for which of the two builds.
        auto* own = dynamic_cast<CZarvoEventDetection25*>(detection.get());
        ASSERT_NE(nullptr, own) << Name(form);
        EXPECT_EQ(form, own->GetForm());
    }
    InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    EXPECT_EQ(EZarvoLegacyForm::Zarvo30, ZarvoLegacyForm());
    std::unique_ptr<ZarvoLegacy::CZarvoEventDetection> zarvo30(CZarvoLegacyClasses::Current().CreateEventDetection());
    // With Zarvo30 installed the factory must go back to its own class, so here the cast has to
    // fail.
    EXPECT_EQ(nullptr, dynamic_cast<CZarvoEventDetection25*>(zarvo30.get()));
}

TEST(Legacy25DetectionTest, ThresholdsScaleOnlyAtSixteenBitsInThe2004Form)
{
    struct Case
    {
        EZarvoLegacyForm form;
        int bits;
        int set;
        int result;
        int answered;
        bool pulseOf100Found; // a pulse 100 counts above the baseline, against the stored threshold
    };
    // The 2004 form at 16 bits stores the threshold times 8 but answers it unscaled: 50 is stored
    // as 400 and read back as 50. 4095 x 8 = 32760 still fits a signed 16-bit value, 4096 x 8 =
    // 32768 does not. The limit of 4095 also holds where nothing is scaled, and -1 is accepted as
    // 0. A refused value leaves the new detection's threshold of 0, so the pulse is found.
    const Case cases[] = {
        {EZarvoLegacyForm::Zarvo25, 16, 50, 0, 50, false},       // stored 400
        {EZarvoLegacyForm::Zarvo25, 12, 50, 0, 50, true},
        {EZarvoLegacyForm::Zarvo25_2003, 16, 50, 0, 50, true},  // never scaled
        {EZarvoLegacyForm::Zarvo25, 16, -1, 0, 0, true},
        {EZarvoLegacyForm::Zarvo25_2003, 12, -1, 0, 0, true},
        {EZarvoLegacyForm::Zarvo25, 16, 4095, 0, 4095, false},
        {EZarvoLegacyForm::Zarvo25, 16, 4096, 6, 0, true},      // x 8 would overflow 16 bits: refused
        {EZarvoLegacyForm::Zarvo25_2003, 12, 4096, 6, 0, true},
        {EZarvoLegacyForm::Zarvo25, 12, -2, 6, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << Name(c.form) << " bits " << c.bits << " set " << c.set);
        Form f(c.form, c.bits);
        EXPECT_EQ(c.result, f.detection->SetMasterThreshold(c.set));
        EXPECT_EQ(c.answered, f.detection->GetMasterThreshold());
        SetBaselines(*f.detection, 100);
        Recording r(100);
        // Five readings are enough to count as a pulse, so whether an event appears depends on the
        // threshold alone. The master stands 100 above its baseline: over a stored 50, under a
        // stored 400.
        r.Pulse(40, std::vector<std::vector<int>>(5, {10, 10, 10, 100}));
        EXPECT_EQ(0, f.detection->DetectEvents(r.samples.data(), 100));
        EXPECT_EQ(c.pulseOf100Found ? 1 : 0, f.repository->GetNumEvents());
    }
}

TEST(Legacy25DetectionTest, TheRoughLevelCountsThePreviousBaselineAndTheOffsetOnlyAt16BitsIn2004)
{
    // Nine readings at 100 and one at 150 (every channel). Counting a previous baseline of 1000 into the
    // mean lifts the rough level to 2050 / 10 + 20 = 225: the 150 is no span and stays in the mean (105).
    // Without it the level is 125 and the span around the 150 leaves nothing: 0.
    struct Case
    {
        EZarvoLegacyForm form;
        int bits;
        int previous;
        int baseline;
    };
    const Case cases[] = {
        {EZarvoLegacyForm::Zarvo25, 12, 1000, 105},
        {EZarvoLegacyForm::Zarvo25_2003, 12, 1000, 105},
        {EZarvoLegacyForm::Zarvo25, 12, 0, 0},
        {EZarvoLegacyForm::Zarvo25_2003, 12, 0, 0},
        // 2004 at 16 bits: offset 160, so the level 265 keeps the 150 in the mean.
        {EZarvoLegacyForm::Zarvo25, 16, 0, 105},
        // 2003 knows no sample width: offset 20 whatever the converter.
        {EZarvoLegacyForm::Zarvo25_2003, 16, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << Name(c.form) << " bits " << c.bits << " previous " << c.previous);
        Form f(c.form, c.bits);
        // The value set here plays the previous baseline, and FindBaseline replaces it with its
        // result. It only moves the level: with 1000 before, the answer is still 1050 / 10 = 105,
        // not 2050 / 10.
        SetBaselines(*f.detection, c.previous);
        Recording r(10);
        // A single reading, number 4, is raised by the same 50 in all four channels, so one
        // expected value serves every channel.
        r.Pulse(4, {{50, 50, 50, 50}});
        EXPECT_EQ(0, f.detection->FindBaseline(r.samples.data(), 10));
        for (int channel = 0; channel < C; ++channel)
            EXPECT_EQ(c.baseline, f.detection->GetBaselineValue(channel));
    }
}

TEST(Legacy25DetectionTest, PulsesOfThreeReadingsUpToBelowTheMaximumBecomeEvents)
{
    // Lengths in readings above the level; the maximum pulse length is 8 readings here.
    struct Case
    {
        int readings;
        int events;
    };
    // Both ends of the rule are probed: 2 readings are too few and 3 are enough, 7 stay below the
    // maximum of 8 and 8 do not. 20 shows that a pulse far beyond the maximum gives no event
    // either.
    const Case cases[] = {{2, 0}, {3, 1}, {7, 1}, {8, 0}, {20, 0}};
    for (EZarvoLegacyForm form : kForms)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << Name(form) << " readings " << c.readings);
            Form f(form, 12, 8);
            f.detection->SetMasterThreshold(50);
            SetBaselines(*f.detection, 100);
            // The longest pulse covers readings 10 to 29, so each one also falls back to the
            // baseline inside this single buffer and is closed before the call returns.
            Recording r(60);
            r.Pulse(10, std::vector<std::vector<int>>(size_t(c.readings), {0, 0, 0, 300}));
            f.detection->DetectEvents(r.samples.data(), 60);
            EXPECT_EQ(c.events, f.repository->GetNumEvents());
            // The width can be read only where an event is expected, because Value reports a
            // failure for an event that does not exist.
            if (c.events) {
                EXPECT_EQ(float(c.readings), f.Value(0, "FSCWidth"));
            }
        }
}

TEST(Legacy25DetectionTest, APulseThatStartsOneReadingEarlyAtTheLevelAndAcrossBuffersIsOneEvent)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Form f(form);
        f.detection->SetMasterThreshold(50);
        SetBaselines(*f.detection, 100);
        Recording r(200);
        // Reading 97 exactly at the level (150) opens the pulse a reading early; it runs to 103.
        r.Pulse(97, {{0, 0, 0, 50}, {5, 5, 5, 200}, {5, 5, 5, 300}, {5, 5, 5, 900}, {5, 5, 5, 400},
                     {5, 5, 5, 300}, {5, 5, 5, 200}});
        // The first buffer ends with reading 99, in the middle of the pulse, so the detection has
        // to carry readings 97 to 99 into the next call.
        f.detection->DetectEvents(r.samples.data(), 100);
        EXPECT_EQ(0, f.repository->GetNumEvents());
        EXPECT_EQ(97, f.repository->GetNumReadingsProcessed()); // the carried readings are not consumed yet
        // The second buffer starts 100 x 4 = 400 values further on, because each reading holds one
        // value per channel.
        f.detection->DetectEvents(r.samples.data() + 100 * C, 100);
        ASSERT_EQ(1, f.repository->GetNumEvents());
        // Once the pulse has closed at reading 104 and the rest of the buffer is flat, all 200
        // readings count as processed.
        EXPECT_EQ(200, f.repository->GetNumReadingsProcessed());
        // The peak is the first reading of the second buffer. Finding 900, and the time 101 below,
        // shows that heights and times run on over the boundary instead of starting again with
        // each call.
        EXPECT_EQ(900.0f, f.Value(0, "FSCMax"));
        EXPECT_EQ(7.0f, f.Value(0, "FSCWidth"));  // 97 .. 103, the closing reading 104 less its master value
        EXPECT_EQ(101.0f, f.Value(0, "TimeMax")); // the peak's reading 100, + 1
    }
}

TEST(Legacy25DetectionTest, AnOverLongPulseIsDroppedAcrossBuffersAndTheNextOneIsFound)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Form f(form, 12, 30);
        f.detection->SetMasterThreshold(50);
        SetBaselines(*f.detection, 100);
        Recording r(300);
        r.Pulse(60, std::vector<std::vector<int>>(100, {0, 0, 0, 400})); // 60 .. 159, over two buffers
        r.Pulse(200, std::vector<std::vector<int>>(5, {0, 0, 0, 700}));
        // Six calls of 50 readings. The long pulse has 40 readings in the second call, 50 in the
        // third and 10 in the fourth. Those last 10 would pass as a pulse of their own under the
        // maximum of 30, so the detection must remember across calls that it is dropping one. The
        // short pulse lies wholly in the fifth call.
        for (int first = 0; first < 300; first += 50)
            f.detection->DetectEvents(r.samples.data() + first * C, 50);
        // The height tells which pulse was kept: the long one would give 400, the short one gives
        // 700.
        ASSERT_EQ(1, f.repository->GetNumEvents());
        EXPECT_EQ(700.0f, f.Value(0, "FSCMax"));
    }
}

TEST(Legacy25DetectionTest, HeightsAndLogarithmsFollowEachFormsRule)
{
    // Per channel the heights over the pulse (SS, FL2, FL1, FS).
    Recording r(40);
    // The master peaks at 500 in the second row, reading 11, and SS stays below its baseline
    // throughout. FL2 sits exactly on its baseline, which is where the two forms part below.
    r.Pulse(10, {{-20, 0, 5, 300}, {-30, 0, 5, 500}, {-25, 0, 4, 400}, {-40, 0, 3, 350}});
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Form f(form);
        f.detection->SetMasterThreshold(50);
        SetBaselines(*f.detection, 100);
        f.detection->DetectEvents(r.samples.data(), 40);
        ASSERT_EQ(1, f.repository->GetNumEvents());
        // FL1 peaks at 5: a dithered logarithm between log10 5 and log10 5.99.
        EXPECT_EQ(5.0f, f.Value(0, "PM1Max"));
        EXPECT_GE(f.Value(0, "PM1LogMax"), std::log10(5.0f));
        // The small allowance covers float rounding of the logarithm at the upper end of the
        // dither.
        EXPECT_LE(f.Value(0, "PM1LogMax"), std::log10(5.99f) + 1e-6f);
        // The master's peak is reading 11, and the time is that number plus 1.
        EXPECT_EQ(12.0f, f.Value(0, "TimeMax"));
        if (form == EZarvoLegacyForm::Zarvo25)
        {
            // FL2 never rises: peak 0 and value 0.
            EXPECT_EQ(0.0f, f.Value(0, "PM2Max"));
            EXPECT_EQ(0.0f, f.Value(0, "PM2LogMax"));
        }
        else
        {
            // A channel never above its baseline keeps height 1 and log10(1 + dither).
            EXPECT_EQ(1.0f, f.Value(0, "PM2Max"));
            EXPECT_GE(f.Value(0, "PM2LogMax"), 0.0f);
            EXPECT_LE(f.Value(0, "PM2LogMax"), std::log10(1.99f) + 1e-6f);
        }
    }
}

TEST(Legacy25DetectionTest, SixteenBitHeightsTakeAnEighthPlusOneUndithered)
{
    // Only the 2004 form is tested here, since 2003 treats samples alike whatever the converter's
    // width.
    Form f(EZarvoLegacyForm::Zarvo25, 16);
    f.detection->SetMasterThreshold(50); // 400 stored
    SetBaselines(*f.detection, 100);
    Recording r(40);
    // The master's peak of 1600 gives 1600 / 8 + 1 = 201 for the logarithm, while the linear
    // height stays 1600. FL1's 7 / 8 is an integer division and gives 0, so its logarithm is
    // log10(1) = 0. With no dither added, both can be compared as fixed values.
    r.Pulse(10, {{0, 0, 7, 1000}, {0, 0, 7, 1600}, {0, 0, 7, 1200}});
    f.detection->DetectEvents(r.samples.data(), 40);
    ASSERT_EQ(1, f.repository->GetNumEvents());
    EXPECT_FLOAT_EQ(std::log10(201.0f), f.Value(0, "FSCLogMax"));
    EXPECT_FLOAT_EQ(std::log10(1.0f + 0.0f), f.Value(0, "PM1LogMax")); // 7 / 8 + 1 = 1
    EXPECT_EQ(1600.0f, f.Value(0, "FSCMax"));
}

TEST(Legacy25DetectionTest, The2003MasterNeverAboveItsFirstSampleTakesTheFirstFramesTime)
{
    Form f(EZarvoLegacyForm::Zarvo25_2003);
    auto* detection = dynamic_cast<CZarvoEventDetection25*>(f.detection.get());
    ASSERT_NE(nullptr, detection);
    SetBaselines(*f.detection, 100);
    // Three frames, the master falling: its maximum stays the first sample's. FL2 (channel 1) lies wholly
    // below its baseline.
    const int32_t pulse[] = {90, 95, 110, 400, 80, 85, 120, 300, 70, 75, 130, 200};
    // The pulse is handed over directly, without DetectEvents, so no threshold takes part. The 12
    // counts values, not frames, and 1000 is the number of the first frame's reading, which gives
    // the time 1000 + 1 = 1001.
    EXPECT_EQ(0, detection->CreateZarvoEvent(pulse, 12, 1000));
    ASSERT_EQ(1, f.repository->GetNumEvents());
    EXPECT_EQ(1001.0f, f.Value(0, "TimeMax"));
    EXPECT_EQ(300.0f, f.Value(0, "FSCMax"));
    EXPECT_EQ(30.0f, f.Value(0, "PM1Max"));
    EXPECT_EQ(1.0f, f.Value(0, "PM2Max")); // never above the baseline: height 1, log10(1 + dither)
    EXPECT_GE(f.Value(0, "PM2LogMax"), 0.0f);
    EXPECT_LE(f.Value(0, "PM2LogMax"), std::log10(1.99f) + 1e-6f);
    EXPECT_EQ(3.0f, f.Value(0, "FSCWidth"));
}

TEST(Legacy25DetectionTest, TheFormsKeepNeitherUpSamplingNorMatrixChanges)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Form f(form);
        // The two refused calls answer 6 and leave upsampling off. The matrix call below answers 0
        // although the element stays 0, so a caller cannot tell from the result that nothing was
        // stored.
        EXPECT_EQ(6, f.detection->EnableUpsampling(true));
        EXPECT_FALSE(f.detection->IsUpsamplingEnabled());
        EXPECT_EQ(6, f.detection->SetMinConsecutiveSamples(1));
        EXPECT_EQ(0, f.detection->SetColorCorrectionMatrixElement(0, 1, 5.0f));
        EXPECT_EQ(0.0f, f.detection->GetColorCorrectionMatrixElement(0, 1));
    }
}

TEST(Legacy25DetectionTest, A2003DetectionNeedsNoListenerAndBeforeInitializeAnswersOne)
{
    for (EZarvoLegacyForm form : kForms)
    {
        // Made straight from the factory rather than through Form, because the first three calls
        // must meet a detection that has not been initialised.
        std::unique_ptr<ZarvoLegacy::CZarvoEventDetection> d(Zarvo25Classes(form).CreateEventDetection());
        const short samples[C] = {};
        EXPECT_EQ(1, d->FindBaseline(samples, 1));
        EXPECT_EQ(1, d->DetectEvents(samples, 1));
        EXPECT_EQ(1, d->SetBaselineValue(0, 5));
        CZarvoEventRepository repository;
        repository.Create(kLegacyParameterCount);
        // The same call separates the forms: without a listener 2004 answers 1, while 2003
        // initialises. A null list is refused by both, for 2003 even after this successful call.
        EXPECT_EQ(form == EZarvoLegacyForm::Zarvo25 ? 1 : 0, d->Initialize(&repository, C, C, 50, 12, nullptr));
        EXPECT_EQ(1, d->Initialize(nullptr, C, C, 50, 12, nullptr));
    }
}

TEST(Legacy25RepositoryTest, The200001stEventKeepsEveryEventInOrder)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        std::unique_ptr<CZarvoEventRepository> r(Zarvo25Classes(form).CreateEventRepository());
        ASSERT_EQ(0, r->Create(2));
        std::vector<CZarvoEvent*> handed;
        for (int i = 0; i < 200001; ++i)
        {
            CZarvoEvent* e = nullptr;
            ASSERT_EQ(0, r->CreateEventA(e));
            // A float holds whole numbers exactly up to 16,777,216, so indexes up to 200,000 can
            // be compared for equality later.
            e->SetParamValue(0, float(i));
            e->SetParamValue(1, float(-i));
            // Keeps the addresses of an early event and of the 200,000th, the last one made before
            // the event that makes the list grow.
            if (i == 5 || i == 199999)
                handed.push_back(e);
        }
        ASSERT_EQ(200001, r->GetNumEvents());
        if (form == EZarvoLegacyForm::Zarvo25) {
            EXPECT_EQ(250000, r->GetCapacity());
        }
        // Looks at every 997th event, 201 of them spread over the list, instead of reading all
        // 200,001 back.
        for (int i = 0; i < 200001; i += 997)
        {
            CZarvoEvent* e = nullptr;
            ASSERT_EQ(0, r->GetEvent(i, e));
            float a = 0, b = 0;
            e->GetParamValue(0, a);
            e->GetParamValue(1, b);
            ASSERT_EQ(float(i), a);
            ASSERT_EQ(float(-i), b);
        }
        // Growth moves no event: what was handed out before is still the list's event.
        CZarvoEvent* e = nullptr;
        r->GetEvent(5, e);
        EXPECT_EQ(handed[0], e);
        r->GetEvent(199999, e);
        EXPECT_EQ(handed[1], e);
        EXPECT_EQ(0, r->ClearAllEvents());
        EXPECT_EQ(0, r->GetNumEvents());
        // After clearing, index 0 is out of range and answers 3, the same code as an index past
        // the end of a list that holds events.
        EXPECT_EQ(3, r->GetEvent(0, e));
    }
}

TEST(Legacy25RepositoryTest, NamesIndexesAndNewEventsAnswerAsTheListRules)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        std::unique_ptr<CZarvoEventRepository> r(Zarvo25Classes(form).CreateEventRepository());
        EXPECT_EQ(-1, r->FindParameterNum("FSCMax"));
        // A list can be created with no parameters, and looking up a name in it still answers -1.
        // The later Create(3) on the same list takes its place.
        r->Create(0);
        EXPECT_EQ(-1, r->FindParameterNum(""));
        EXPECT_EQ(-1, r->FindParameterNum("FSCMax"));
        ASSERT_EQ(0, r->Create(3));
        EXPECT_EQ(0, r->SetParameterName(1, "FSCMax", "FS-P"));
        struct Case
        {
            int n;
            const char* name;
            const char* shortName;
            int result;
        };
        // With three parameters the valid indexes are 0 to 2, so 3 and -1 both answer 3. The name
        // read back below shows that none of these refused calls changed parameter 1.
        const Case cases[] = {{1, "", "FS-X", 1}, {1, "Other", "", 1}, {3, "A", "B", 3}, {-1, "A", "B", 3}};
        for (const Case& c : cases)
            EXPECT_EQ(c.result, r->SetParameterName(c.n, c.name, c.shortName)) << c.n << c.name << c.shortName;
        std::string name, shortName;
        EXPECT_EQ(0, r->GetParameterName(1, name, shortName));
        EXPECT_EQ("FSCMax", name);
        EXPECT_EQ("FS-P", shortName);
        EXPECT_EQ(1, r->FindParameterNum("FSCMax"));
        CZarvoEvent* e = nullptr;
        ASSERT_EQ(0, r->CreateEventA(e));
        for (int p = 0; p < 3; ++p)
        {
            // Starts at -1 so that reading 0 proves the call wrote the value: a new event must
            // begin with zeros in all its parameters.
            float v = -1;
            EXPECT_EQ(0, e->GetParamValue(p, v));
            EXPECT_EQ(0.0f, v);
        }
        float v = 0;
        EXPECT_EQ(3, e->GetParamValue(3, v));
        EXPECT_EQ(3, r->GetEvent(1, e));
    }
}

namespace
{
// Shared steps for the file tests: WriteDataset makes a valid file, Mutated damages its bytes
// without moving anything, and Read feeds a file to a list made by List. All files live in a
// temporary directory that goes away with the fixture.
class Legacy25FilesTest : public testing::Test
{
protected:
    // A data-set name that mutations shorten or lengthen to keep the TEXT's length and so every offset.
    static constexpr const char* kPadded = "padding_padding_padding.fcs";

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A data set of the events (value p of event e: e x 10 + p, TimeMax 7 x e) by the list's writer.
    QString WriteDataset(int events, const char* name = kPadded)
    {
        const QString path = Path(name);
        // The source is the plain list class, not one of the forms' own, so both forms are given
        // the same bytes to read.
        CZarvoEventRepository source;
        source.Create(kLegacyParameterCount);
        for (int n = 0; n < kLegacyParameterCount; ++n)
            source.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
        for (int e = 0; e < events; ++e)
        {
            CZarvoEvent* event = nullptr;
            source.CreateEventA(event);
            // Parameter 6 is TimeMax, from which the reader takes the count of readings. The
            // others differ for each event and parameter, so a value read from the wrong place
            // shows: event 3, parameter 2 holds 32.25. The quarter is exact in a float even at
            // 199999.25.
            for (int p = 0; p < kLegacyParameterCount; ++p)
                event->SetParamValue(p, p == 6 ? float(7 * e) : float(e * 10 + p) + 0.25f);
        }
        // The file object lives only within this function, so it is gone before the caller opens
        // the path it gets back.
        CZarvoFCSFile file;
        EXPECT_EQ(0, file.Open(path, 1));
        ZarvoLegacyDataset::Begin(file, 0, true, name, "test");
        file.Seek(0, 0);
        EXPECT_EQ(0, WriteEventsFCS(source, file));
        return path;
    }

    // bytes with from made to, the padded name taking up the difference, so every offset holds.
    static QByteArray Mutated(const QByteArray& bytes, const char* from, const char* to)
    {
        QByteArray bad = bytes;
        const qsizetype at = bad.indexOf(from);
        EXPECT_GE(at, 0) << from;
        if (at < 0)
            return bad;
        bad.replace(at, qsizetype(std::strlen(from)), to);
        // From "$TOT/3/" to "$TOT/2147483647/" the text grows by 9 characters and the padding
        // loses 9. From "$PAR/10/" to "$PAR/0/" it shrinks by 1 and one x is put in. The padding
        // has 23 characters, so a replacement may grow by no more than that, and the data set must
        // carry the padded name.
        const qsizetype grown = qsizetype(std::strlen(to)) - qsizetype(std::strlen(from));
        const qsizetype pad = bad.indexOf("padding_padding_padding");
        if (grown > 0)
            bad.remove(pad, grown);
        else
            bad.insert(pad, QByteArray(-grown, 'x'));
        EXPECT_EQ(bytes.size(), bad.size());
        return bad;
    }

    // Answers -1 when the file cannot be opened, parsed or positioned, and otherwise the reader's
    // own code. The tests can so tell a file that never reached ReadEventsFCS from one that it
    // refused with 1.
    static int Read(const QString& path, CZarvoEventRepository& into)
    {
        CZarvoFCSFile file;
        if (file.Open(path, 0) != 0 || file.ParseDataset(0) != 0 || file.SeekToDataset(0) != 0)
            return -1;
        return ReadEventsFCS(into, file);
    }

    // Makes an empty list of the form's own class with the parameter count and names of the
    // written data sets, ready for reading.
    static std::unique_ptr<CZarvoEventRepository> List(EZarvoLegacyForm form)
    {
        std::unique_ptr<CZarvoEventRepository> r(Zarvo25Classes(form).CreateEventRepository());
        r->Create(kLegacyParameterCount);
        for (int n = 0; n < kLegacyParameterCount; ++n)
            r->SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
        return r;
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(Legacy25FilesTest, EachFormReadsADatasetsEventsAndItsReadings)
{
    const QString path = WriteDataset(20000);
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        auto r = List(form);
        ASSERT_EQ(0, Read(path, *r));
        ASSERT_EQ(20000, r->GetNumEvents());
        // The count comes from the last event's TimeMax, 7 x 19999 = 139993, not from the number
        // of events.
        EXPECT_EQ(7 * 19999, r->GetNumReadingsProcessed());
        for (int e = 0; e < 20000; e += 1333)
        {
            CZarvoEvent* event = nullptr;
            r->GetEvent(e, event);
            for (int p = 0; p < kLegacyParameterCount; ++p)
            {
                float v = 0;
                event->GetParamValue(p, v);
                ASSERT_EQ(p == 6 ? float(7 * e) : float(e * 10 + p) + 0.25f, v) << e << " " << p;
            }
        }
    }
}

TEST_F(Legacy25FilesTest, ADatasetThatCannotBeTakenLeavesTheLoadedEvents)
{
    const QString good = WriteDataset(3);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    // $TOT claims far more events than the DATA holds; products that wrap in 32 bits; no parameters.
    struct Case
    {
        const char* from;
        const char* to;
    };
    // An event takes ten 4-byte floats, 40 bytes, so the DATA holds 120. 1073741824 x 40 is a
    // multiple of 2 to the 32nd and wraps to 0 in 32 bits, which would look as if it fitted. 4
    // events need 160 bytes, only one event too many. The last case leaves the sizes right and
    // changes only the type of the values.
    const Case cases[] = {{"$TOT/3/", "$TOT/2147483647/"}, {"$TOT/3/", "$TOT/1073741824/"},
                          {"$TOT/3/", "$TOT/-3/"},         {"$PAR/10/", "$PAR/0/"},
                          {"$TOT/3/", "$TOT/4/"},          {"$DATATYPE/F/", "$DATATYPE/I/"}};
    for (EZarvoLegacyForm form : kForms)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << Name(form) << " " << c.to);
            const QByteArray bad = Mutated(bytes, c.from, c.to);
            const QString path = Path("bad.fcs");
            QFile::remove(path);
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bad);
            out.close();
            auto r = List(form);
            ASSERT_EQ(0, Read(good, *r));
            // Loading the good file sets the count of readings to 14, the last event's TimeMax.
            // Putting 77 in its place makes any write by the refused read visible, even one that
            // gave 14 again.
            r->SetNumReadingsProcessed(77);
            EXPECT_EQ(1, Read(path, *r));
            EXPECT_EQ(3, r->GetNumEvents());
            EXPECT_EQ(77, r->GetNumReadingsProcessed());
        }
}

TEST_F(Legacy25FilesTest, AListWithoutParametersRefusesADatasetOfNone)
{
    // "$PAR/0/" equals such a list's count; the size check must not divide by it.
    QFile in(WriteDataset(3));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = Mutated(in.readAll(), "$PAR/10/", "$PAR/0/");
    in.close();
    const QString path = Path("none.fcs");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    for (EZarvoLegacyForm form : kForms)
    {
        std::unique_ptr<CZarvoEventRepository> r(Zarvo25Classes(form).CreateEventRepository());
        r->Create(0);
        // The answer is 1 and not -1: the changed file still opens and parses, and it is
        // ReadEventsFCS that turns it down.
        EXPECT_EQ(1, Read(path, *r)) << Name(form);
        EXPECT_EQ(0, r->GetNumEvents());
    }
}

TEST_F(Legacy25FilesTest, MutatedDatasetsGiveCodesAndLeaveNoPartialList)
{
    const QString good = WriteDataset(40);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    // The fixed seed gives the same run of damaged files each time with the same standard library,
    // so a failing round can be repeated.
    std::mt19937 random(25);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 600; ++round)
    {
        QByteArray bad = bytes;
        std::uniform_int_distribution<qsizetype> at(0, bad.size() - 1);
        // Changes one to six bytes a round. Odd rounds hit the whole file; even rounds stay in the
        // first 600 bytes, where the header and the start of the TEXT are. The new bytes are
        // digits, minus, the delimiter or a space, which tend to leave numbers and keywords that
        // still parse but are wrong.
        for (int i = 0; i < 1 + round % 6; ++i)
            bad[at(random) % (round % 2 ? bad.size() : 600)] = "0123456789-/ "[byte(random) % 13];
        // Every thirteenth round, starting with round 0, also cuts the file at a random length,
        // after its bytes were changed.
        if (round % 13 == 0)
            bad.truncate(at(random));
        const QString path = Path("m.fcs");
        QFile::remove(path);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bad);
        out.close();
        for (EZarvoLegacyForm form : kForms)
        {
            // The list is new for every file, so after a refusal it must still be empty. After a
            // success it may hold at most one event for each 40 bytes of file, since that is what
            // an event's ten floats take up.
            auto r = List(form);
            const int result = Read(path, *r);
            EXPECT_TRUE(result == -1 || result == 0 || result == 1) << result;
            // Taken whole or not at all.
            if (result == 0)
                EXPECT_LE(r->GetNumEvents(), int(bad.size() / 40));
            else
                EXPECT_EQ(0, r->GetNumEvents());
        }
    }
}

namespace
{
// Two events at (x, y) on FSCLogMax / PM1LogMax and PM2Max.
struct Gating
{
    // Joins one form's list to a gating engine. The regions and gates name their parameters, so
    // the list gets its names before the engine is pointed at it.
    explicit Gating(EZarvoLegacyForm form)
    {
        repository.reset(Zarvo25Classes(form).CreateEventRepository());
        repository->Create(kLegacyParameterCount);
        for (int n = 0; n < kLegacyParameterCount; ++n)
            repository->SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
        engine.SetEventRepository(repository.get());
    }
    // Adds an event with three values set; its other parameters keep the 0 of a new event.
    void Add(float x, float y, float pm2 = 0.0f)
    {
        CZarvoEvent* e = nullptr;
        repository->CreateEventA(e);
        e->SetParamValue(repository->FindParameterNum("FSCLogMax"), x);
        e->SetParamValue(repository->FindParameterNum("PM1LogMax"), y);
        e->SetParamValue(repository->FindParameterNum("PM2Max"), pm2);
    }
    // Reads the answer stored on the event, not a fresh test, so the regions must have been
    // evaluated first. The bit is the region's place in the order of the AddRegion calls.
    bool Region(int event, int bit)
    {
        CZarvoEvent* e = nullptr;
        repository->GetEvent(event, e);
        return e->GetRegionCondition(bit);
    }
    bool Gate(int event, int bit)
    {
        CZarvoEvent* e = nullptr;
        repository->GetEvent(event, e);
        return e->GetGateCondition(bit);
    }
    // The engine points at this list, so the list is declared first and outlives it.
    std::unique_ptr<CZarvoEventRepository> repository;
    CZarvoRegionGatingEngine engine;
};
} // namespace

TEST(Legacy25GatingTest, RectanglesAndMarkersHoldTheirEdges)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Gating g(form);
        // Allocated with new because AddRegion passes ownership: the engine deletes the regions it
        // holds, and the test must not.
        auto* rect = new CZarvoRectRegion;
        ASSERT_EQ(0, rect->Create(&g.engine, "FSCLogMax", "PM1LogMax"));
        ASSERT_EQ(0, g.engine.AddRegion(rect));
        // The corners are given the wrong way round. The rectangle sorts them, so GetRect gives
        // left 2, top 8, right 10 and bottom 5, with top the larger y.
        EXPECT_EQ(0, rect->SetRect(10, 5, 2, 8));
        float l, t, r, b;
        rect->GetRect(l, t, r, b);
        EXPECT_EQ((std::vector<float>{2, 8, 10, 5}), (std::vector<float>{l, t, r, b}));
        auto* marker = new CZarvoHistogramMarker;
        ASSERT_EQ(0, marker->Create(&g.engine, "PM2Max"));
        // Equal bounds leave a range of one value: 5 itself is inside, while 4.99 and 5.01 are
        // not.
        marker->SetLowerBound(5);
        marker->SetUpperBound(5);
        ASSERT_EQ(0, g.engine.AddRegion(marker));
        // Each point is x, y and the PM2Max value. The first four are the rectangle's corners and
        // the fifth lies within it; the last two miss an edge by 0.01, at the left and at the top.
        const float points[][3] = {{2, 5, 5}, {10, 8, 4.99f}, {2, 8, 5.01f}, {10, 5, 5}, {6, 6, 0},
                                   {1.99f, 6, 5}, {6, 8.01f, 5}};
        const bool inside[] = {true, true, true, true, true, false, false};
        const bool atFive[] = {true, false, false, true, false, true, true};
        for (const auto& p : points)
            g.Add(p[0], p[1], p[2]);
        ASSERT_EQ(0, g.engine.EvaluateAllRegions());
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_EQ(inside[i], g.Region(i, 0)) << i;
            EXPECT_EQ(atFive[i], g.Region(i, 1)) << i;
        }
        // This marker is never added to the engine, so the test deletes it itself. A rotation of
        // 80 is the largest accepted of the two tried, and the refused 80.5 leaves 80 in place.
        auto* dot = new CZarvoDotPlotMarker;
        dot->Create(&g.engine, "FSCLogMax", "PM1LogMax");
        EXPECT_EQ(0, dot->SetRotation(80));
        EXPECT_NE(0, dot->SetRotation(80.5f));
        EXPECT_EQ(80.0f, dot->GetRotation());
        delete dot;
    }
}

TEST(Legacy25GatingTest, NamesThatReadAsRegionReferencesAreRefused)
{
    struct Case
    {
        const char* name;
        bool taken;
    };
    // Gate definitions point at regions by R and a number, as in "R0 AND NOT R3", so a region
    // called R12 could not be told from a reference. R1a and Rx1 do not read as one and are taken.
    const Case cases[] = {{"R12", false}, {"R", false},     {"R0", false},  {"ROR", false}, {"A.B", false},
                          {"Rx1", true},  {"Region 1", true}, {"R1a", true}, {"Rand", true}};
    for (EZarvoLegacyForm form : kForms)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << Name(form) << " " << c.name);
            Gating g(form);
            CZarvoRectRegion region;
            // A known name is set first, so that after a refusal the test can see that the old
            // name was kept.
            region.SetName("Before");
            EXPECT_EQ(c.taken ? 0 : 1, region.SetName(c.name));
            std::string name;
            region.GetName(name);
            EXPECT_EQ(c.taken ? c.name : "Before", name);
            CZarvoGate gate;
            EXPECT_EQ(c.taken ? 0 : 1, gate.SetName(c.name));
        }
}

TEST(Legacy25GatingTest, AGateOverR0AndR3IndexesItsTableByTheirBits)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Gating g(form);
        // R0 x >= 1, R3 y >= 1 (R1 and R2 hold nothing).
        const float rects[4][4] = {{1, 10, 10, -10}, {100, 101, 101, 100}, {100, 101, 101, 100}, {-10, 10, 10, 1}};
        for (const auto& q : rects)
        {
            auto* r = new CZarvoRectRegion;
            r->Create(&g.engine, "FSCLogMax", "PM1LogMax");
            r->SetRect(q[0], q[1], q[2], q[3]);
            ASSERT_EQ(0, g.engine.AddRegion(r));
        }
        auto* gate = new CZarvoGate;
        gate->Create(&g.engine);
        ASSERT_EQ(0, gate->SetDefinition("R0 AND NOT R3"));
        ASSERT_EQ(0, g.engine.AddGate(gate));
        g.Add(0, 0);
        g.Add(2, 0);
        g.Add(0, 2);
        g.Add(2, 2);
        // Regions must be evaluated before gates, because a gate works from the region answers
        // stored on each event. Here (2, 0) is in R0 alone and passes, (2, 2) is in both and
        // fails, and the other two are outside R0.
        g.engine.EvaluateAllRegions();
        g.engine.EvaluateAllGates();
        const bool expected[] = {false, true, false, false};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], g.Gate(i, 0)) << i;
    }
}

// All gates at once (each event's answers looked up by the region bits the gates read, or gate by gate
// when they read too many) give each gate's own test, gate bits beyond the list kept, in every form and
// evaluation form.
TEST(Legacy25GatingTest, EvaluatingAllGatesAtOnceAnswersAsEachGateAlone)
{
    struct Case
    {
        const char* name;
        int regions;
        std::vector<std::string> definitions;
    };
    // In the first case the gates read R0 to R3 between them; in the second they read R0 to R11
    // and R13, which takes the lookup past a handful of bits. "TRUE" and "FALSE" read no region at
    // all.
    const Case cases[] = {
        {"few regions", 4, {"R0", "R0 AND NOT R3", "R1 OR (R2 AND R0)", "TRUE", "FALSE", "NOT R2", "R3 OR R3"}},
        {"twelve regions read",
         14,
         {"R0 AND R1", "R2 OR R3 OR R4", "R5 AND NOT R6", "R7 OR R8", "R9 AND (R10 OR R11)", "NOT R13", "TRUE"}},
    };
    for (EZarvoLegacyForm form : kForms)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << Name(form) << " " << c.name);
            Gating g(form);
            // These regions are never given a shape or evaluated. They only make the numbers in
            // the definitions refer to regions the engine holds; the answers are written by hand
            // below.
            for (int r = 0; r < c.regions; ++r)
                ASSERT_EQ(0, g.engine.AddRegion(new CZarvoRectRegion));
            std::vector<CZarvoGate*> gates;
            for (const std::string& definition : c.definitions)
            {
                auto* gate = new CZarvoGate;
                gate->Create(&g.engine);
                ASSERT_EQ(0, gate->SetDefinition(definition)) << definition;
                ASSERT_EQ(0, g.engine.AddGate(gate));
                gates.push_back(gate);
            }
            gates[1]->SetState(0); // an inactive gate answers 0
            std::mt19937 random(int(form) * 31 + c.regions);
            for (int i = 0; i < 3000; ++i)
            {
                g.Add(0, 0);
                CZarvoEvent* e = nullptr;
                g.repository->GetEvent(i, e);
                // All 32 region bits are filled at random, also those beyond the regions in the
                // list, so a lookup that takes in a bit no gate reads can go wrong visibly.
                for (int r = 0; r < 32; ++r)
                    e->SetRegionCondition(r, (random() & 1) != 0);
                // Each case has seven gates, which use bits 0 to 6. Bit 31 belongs to none of them
                // and has to come through every pass unchanged.
                e->SetGateCondition(31, true);
            }
            // The passes take all events at once, then the full range, then events 1000 to 1999,
            // with both ends of a range included.
            for (int pass = 0; pass < 3; ++pass)
            {
                if (pass == 0)
                    ASSERT_EQ(0, g.engine.EvaluateAllGates());
                else if (pass == 1)
                    ASSERT_EQ(0, g.engine.EvaluateGatesForEvents(0, 2999));
                else
                    ASSERT_EQ(0, g.engine.EvaluateGatesForEvents(1000, 1999));
                for (int i = 0; i < 3000; ++i)
                {
                    // Outside the range the answers stay as the last pass flipped them.
                    const bool evaluated = pass < 2 || (i >= 1000 && i <= 1999);
                    CZarvoEvent* e = nullptr;
                    g.repository->GetEvent(i, e);
                    // For an evaluated event the stored bit must equal the gate's own test, and an
                    // inactive gate must give 0. For an event outside the range the left side is
                    // false, so the bit must be the opposite of that test: the flipped answer of
                    // the previous pass, left alone.
                    for (size_t n = 0; n < gates.size(); ++n)
                        ASSERT_EQ(evaluated == (gates[n]->IsActive() && gates[n]->IsEventInside(e)),
                                  e->GetGateCondition(int(n)))
                            << "pass " << pass << " event " << i << " " << c.definitions[n];
                    ASSERT_TRUE(e->GetGateCondition(31)) << i;
                    // Flip the answers so the next pass must write every one again.
                    for (size_t n = 0; n < gates.size(); ++n)
                        e->SetGateCondition(int(n), !e->GetGateCondition(int(n)));
                }
            }
        }
}

TEST(Legacy25GatingTest, TheListTakesEachRegionOnceAndAtMost32)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Gating g(form);
        auto* first = new CZarvoRectRegion;
        first->Create(&g.engine, "FSCLogMax", "PM1LogMax");
        ASSERT_EQ(0, g.engine.AddRegion(first));
        EXPECT_EQ(1, g.engine.AddRegion(first)); // held already: would be deleted twice
        // Adds 31 more to the first, which fills the list to 32, the number of region bits the
        // test above sets on an event.
        for (int i = 1; i < 32; ++i)
            ASSERT_EQ(0, g.engine.AddRegion(new CZarvoRectRegion));
        // A refused region stays with the caller, so this one is held by a unique_ptr and not left
        // for the engine to delete.
        auto extra = std::make_unique<CZarvoRectRegion>();
        EXPECT_EQ(1, g.engine.AddRegion(extra.get()));
        EXPECT_EQ(32, g.engine.GetNumRegions());
        EXPECT_EQ(1, g.engine.AddRegion(nullptr));
    }
}

TEST_F(Legacy25FilesTest, RegionKeywordsGoIntoAnEmptyFileAsAValidHeaderAndText)
{
    for (EZarvoLegacyForm form : kForms)
    {
        SCOPED_TRACE(Name(form));
        Gating g(form);
        auto* r = new CZarvoRectRegion;
        r->SetName("Cells");
        r->Create(&g.engine, "FSCLogMax", "PM1LogMax");
        g.engine.AddRegion(r);
        const QString path = Path(form == EZarvoLegacyForm::Zarvo25 ? "r2004.fcs" : "r2003.fcs");
        {
            // The inner block ends the file object before the path is read back, so the check sees
            // the finished file.
            CZarvoFCSFile file;
            ASSERT_EQ(0, file.Open(path, 1));
            ZarvoLegacyDataset::Begin(file, 0, true, "r.fcs", "test");
            file.Seek(0, 0);
            EXPECT_EQ(0, WriteRegionsFCS(g.engine, file));
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        ASSERT_TRUE(bytes.startsWith("FCS3.0    "));
        // The FCS header keeps the TEXT's first and last offsets as padded numbers of eight
        // characters, at bytes 10 and 18. The TEXT begins at 58, right behind the version field of
        // 10 characters and six such numbers.
        const int textBegin = bytes.mid(10, 8).trimmed().toInt();
        const int textEnd = bytes.mid(18, 8).trimmed().toInt();
        EXPECT_EQ(58, textBegin);
        // The end offset is that of the last byte, not one past it. It therefore equals the file
        // size less 1, and the length taken below needs the + 1.
        EXPECT_EQ(bytes.size() - 1, textEnd);
        const QByteArray text = bytes.mid(textBegin, textEnd - textBegin + 1);
        // The keywords count regions from 1, so the region answered in bit 0 of an event is
        // written here as R1.
        EXPECT_TRUE(text.contains("ZRV$NREGIONS/1/ZRV$R1ACT/1/"));
        EXPECT_TRUE(text.contains("ZRV$R1S/Cells/"));
        EXPECT_TRUE(text.contains("ZRV$R1TYP/RECTREGION/"));
        // Into a file without a data set: a header of its own, a TEXT from 58 of the delimiter and the
        // keywords.
        const QString empty = Path("empty.fcs");
        QFile::remove(empty);
        {
            CZarvoFCSFile file;
            ASSERT_EQ(0, file.Open(empty, 1));
            EXPECT_EQ(0, WriteRegionsFCS(g.engine, file));
        }
        QFile made(empty);
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        const QByteArray fresh = made.readAll();
        EXPECT_TRUE(fresh.startsWith("FCS3.0    "));
        EXPECT_EQ(58, fresh.mid(10, 8).trimmed().toInt());
        EXPECT_EQ(fresh.size() - 1, fresh.mid(18, 8).trimmed().toInt());
        EXPECT_TRUE(fresh.mid(58).startsWith("/ZRV$NREGIONS/1/")) << fresh.mid(58, 40).constData();
        // A file that takes no writing answers 1 and keeps its header.
        CZarvoFCSFile readOnly;
        ASSERT_EQ(0, readOnly.Open(path, 0));
        readOnly.Seek(0, 0);
        EXPECT_EQ(1, WriteRegionsFCS(g.engine, readOnly));
        // The file was already read to its end through this object, so it goes back to the start
        // before the bytes are compared.
        in.seek(0);
        EXPECT_EQ(bytes, in.readAll());
    }
}

namespace
{
// Two steps of 300 ms; it can be told to refuse its abort, as a protocol whose run driver fails may.
class CTwoSteps : public CZarvoProtocol
{
public:
    // The engine is stored here because Create does nothing in this class. Steps are numbered from
    // 1.
    explicit CTwoSteps(CZarvoProtocolEngine* engine)
    {
        m_pProtocolEngine = engine;
        AllocateSteps(2);
        SetStep(1, "First", 300, true);
        SetStep(2, "Second", 300, true);
    }
    int GetProtocolName(std::string& name) const override
    {
        name = "Two Steps";
        return 0;
    }
    int GetProtocolVersion(std::string& version) const override
    {
        version = "1.3";
        return 0;
    }
    int Create(ZarvoLegacy::CZarvoAssayEngine*) override { return 0; }
    // The index names the step to enter next, not the current one. The first call moves it from 0
    // to 1, enters step 1 without waiting and leaves it at 2. Later calls return early until 300
    // ms of the current step have passed, then enter step 2 and leave the index at 3, past the
    // step count.
    int OnService() override
    {
        // The base class goes first, and if it answers anything but 0 the call ends there and is
        // not counted in services.
        if (const int r = CZarvoProtocol::OnService())
            return r;
        ++services;
        if (m_nStepIndex == 0)
            m_nStepIndex = 1;
        if (m_nStepIndex > 1 && StepElapsed() < 300)
            return 0;
        if (m_nStepIndex <= m_nStepCount)
            EnterStep();
        ++m_nStepIndex;
        return 0;
    }
    int OnAbort() override
    {
        // The base class's abort is carried out in either case; refuseAbort changes only the
        // answer, so the engine meets a protocol that says it failed.
        const int r = CZarvoProtocol::OnAbort();
        return refuseAbort ? 1 : r;
    }
    std::string Description(int number) const { return Step(number) ? Step(number)->description : "-"; }
    int services = 0;
    bool refuseAbort = false;
};

class Legacy25ProtocolTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    void SetUp() override
    {
        InstallZarvoLegacyForm(GetParam());
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
    }
    void TearDown() override
    {
        // The engine goes first, while the manual clock is still the source. The source is then
        // cleared before the fixture destroys the clock, so nothing is left pointing at it.
        m_engine.reset();
        ZarvoClock::SetSource(nullptr);
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }
    // Instrument time on, a tick of 10 ms at a time; the number of timer calls.
    int Advance(qint64 ms)
    {
        int calls = 0;
        // Timers are serviced after each small tick, so one of 100 ms is called at each of its due
        // times rather than once after a long jump. A remainder makes a shorter last tick: 25 ms
        // runs as 10, 10 and 5.
        for (; ms > 0; ms -= 10)
        {
            m_clock.Advance(std::min<qint64>(ms, 10));
            calls += CZarvoTimerService::ForThisThread().Service();
        }
        return calls;
    }
    CZarvoManualClock m_clock;
    std::unique_ptr<CZarvoProtocolEngine> m_engine = std::make_unique<CZarvoProtocolEngine>();
};
} // namespace

TEST_P(Legacy25ProtocolTest, ASecondStartIsRefusedWhileRunningOrSuspended)
{
    CTwoSteps protocol(m_engine.get());
    ASSERT_EQ(0, m_engine->StartProtocol(&protocol, 0));
    EXPECT_EQ(1, m_engine->StartProtocol(&protocol, 0));
    ASSERT_EQ(0, m_engine->SuspendProtocol(&protocol));
    EXPECT_EQ(1, m_engine->StartProtocol(&protocol, 0));
    EXPECT_EQ(CZarvoProtocol::kSuspended, protocol.GetStatus());
    // Only the caller's thread services protocols here: a service thread is not found.
    CTwoSteps other(m_engine.get());
    // Service thread 7 does not exist here. The start answers 3, against 1 for a protocol that is
    // already running, and the protocol stays idle.
    EXPECT_EQ(3, m_engine->StartProtocol(&other, 7));
    EXPECT_EQ(CZarvoProtocol::kIdle, other.GetStatus());
}

TEST_P(Legacy25ProtocolTest, IntervalsAndStepDescriptionsKeepTheirRules)
{
    struct Case
    {
        int set;
        int result;
        int interval;
    };
    // Every case starts from 250, which tells the three outcomes apart: -1 selects the default of
    // 100, -2 is refused with 6 and leaves 250, and 40 is taken as it is.
    for (const Case& c : {Case{-1, 0, 100}, Case{-2, 6, 250}, Case{40, 0, 40}})
    {
        CTwoSteps protocol(m_engine.get());
        protocol.SetServiceInterval(250);
        EXPECT_EQ(c.result, protocol.SetServiceInterval(c.set)) << c.set;
        EXPECT_EQ(c.interval, protocol.GetServiceInterval()) << c.set;
    }
    CTwoSteps protocol(m_engine.get());
    // This call counts steps from 0, while Step and SetStep count from 1. Index 1 therefore
    // renames step 2, and index 2 is already past the end and changes nothing.
    protocol.ChangeStepDescription(2, "Beyond"); // index equal to the step count
    protocol.ChangeStepDescription(1, "Renamed");
    EXPECT_EQ("First", protocol.Description(1));
    EXPECT_EQ("Renamed", protocol.Description(2));
}

TEST_P(Legacy25ProtocolTest, ARestartAfterItsResetIsServicedAtTheDefaultInterval)
{
    CTwoSteps protocol(m_engine.get());
    ASSERT_EQ(0, m_engine->StartProtocol(&protocol, 0));
    Advance(200);
    ASSERT_EQ(0, m_engine->AbortProtocol(&protocol));
    EXPECT_EQ(0, protocol.GetServiceInterval()); // the reset leaves 0
    protocol.services = 0;
    ASSERT_EQ(0, m_engine->StartProtocol(&protocol, 0));
    // 500 ms at the default interval of 100 ms give five calls. An interval of 0 carried over from
    // the reset would be due at every 10 ms tick.
    EXPECT_EQ(5, Advance(500)); // 100 ms, not a spinning 0 ms timer
    EXPECT_EQ(5, protocol.services);
}

TEST_P(Legacy25ProtocolTest, ShutdownLeavesNoTimerEvenWhenAProtocolRefusesItsAbort)
{
    // One serviced protocol as well as two: either way every protocol and timer ends.
    for (const int count : {1, 2})
        for (const bool refuse : {false, true})
        {
            SCOPED_TRACE(testing::Message() << count << " protocols, refused " << refuse);
            // Each combination gets a new engine, because the last one has been shut down. The
            // protocols are locals of this round, so the engine must have let go of them by its
            // end.
            m_engine = std::make_unique<CZarvoProtocolEngine>();
            CTwoSteps first(m_engine.get()), second(m_engine.get());
            first.refuseAbort = refuse;
            ASSERT_EQ(0, m_engine->StartProtocol(&first, 0));
            if (count == 2) {
                ASSERT_EQ(0, m_engine->StartProtocol(&second, 0));
            }
            Advance(100);
            // A refused abort is passed on as 1, but the shutdown still goes through: both
            // protocols end idle and unserviced, including the one that refused.
            EXPECT_EQ(refuse ? 1 : 0, m_engine->Shutdown());
            EXPECT_FALSE(m_engine->IsServiced(&first));
            EXPECT_FALSE(m_engine->IsServiced(&second));
            EXPECT_EQ(CZarvoProtocol::kIdle, first.GetStatus());
            EXPECT_EQ(CZarvoProtocol::kIdle, second.GetStatus());
            // No timer call in a full second shows that the timers are gone, not merely that the
            // protocols are idle. The second Shutdown then finds nothing to refuse and answers 0.
            EXPECT_EQ(0, Advance(1000));
            EXPECT_EQ(0, m_engine->Shutdown());
        }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Legacy25ProtocolTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<EZarvoLegacyForm>& info)
                         { return std::string("Zarvo25_") + Name(info.param); });

TEST_F(Legacy25FilesTest, TheFcs20ExportKeepsValuesInsideSixteenBitsAndTheConversionRefusesIntegers)
{
    // Event 0's FSCMax (a peak, x 0.25) far above 65535 x 4, event 1's below 0; a log value x 255.75.
    const QString path = Path("wide.fcs");
    {
        CZarvoEventRepository source;
        source.Create(kLegacyParameterCount);
        for (int n = 0; n < kLegacyParameterCount; ++n)
            source.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
        // Scaled by 0.25 these become 250,000,000, held at 65535, then a value below zero, held at
        // 0, and 100, which passes unchanged.
        const float fsc[] = {1.0e9f, -5.0f, 400.0f};
        for (float value : fsc)
        {
            CZarvoEvent* event = nullptr;
            source.CreateEventA(event);
            event->SetParamValue(0, value);
            event->SetParamValue(7, 2.0f);
        }
        CZarvoFCSFile file;
        ASSERT_EQ(0, file.Open(path, 1));
        ZarvoLegacyDataset::Begin(file, 0, true, "wide.fcs", "test");
        file.Seek(0, 0);
        ASSERT_EQ(0, WriteEventsFCS(source, file));
    }
    CZarvoFCSFile file;
    ASSERT_EQ(0, file.Open(path, 0));
    // The export numbers its files: data set 0 asked for as out.fcs is written as out_0000.FCS.
    ASSERT_EQ(0, file.ExportFCS20(0, Path("out.fcs")));
    QFile exported(Path("out_0000.FCS"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    ASSERT_TRUE(bytes.startsWith("FCS2.0"));
    const int dataBegin = bytes.mid(26, 8).trimmed().toInt();
    const auto value = [&](int event, int parameter)
    {
        // Values lie event by event, two bytes each. With ten parameters, event 2's parameter 7
        // starts (2 x 10 + 7) x 2 = 54 bytes into the DATA.
        const int at = dataBegin + (event * kLegacyParameterCount + parameter) * 2;
        // The bytes are made unsigned before they are joined, since a plain char may be signed and
        // a byte from 128 up would then spoil the sum.
        return int(quint8(bytes[at])) << 8 | int(quint8(bytes[at + 1])); // high byte first
    };
    EXPECT_EQ(65535, value(0, 0));
    EXPECT_EQ(0, value(1, 0));
    EXPECT_EQ(100, value(2, 0));
    EXPECT_EQ(511, value(2, 7)); // 2.0 x 1023 / 4, truncated

    // A data set already of integers is not converted: the one conversion answers 1 and gives nothing.
    QFile in(WriteDataset(3));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray integer = Mutated(in.readAll(), "$DATATYPE/F/", "$DATATYPE/I/");
    ZarvoFcsFormat::Header header;
    QString reason;
    const ZarvoFcsFormat::ReadOptions options;
    ASSERT_EQ(0, ZarvoFcsFormat::ParseHeader(QByteArrayView(integer).first(58), options, header, reason));
    std::vector<ZarvoFcsFormat::TextPair> pairs;
    // The TEXT opens with its delimiter, which is skipped here. Because the end offset is that of
    // the last byte, end less begin is exactly the number of bytes that remain.
    ZarvoFcsFormat::SplitText(integer.mid(header.textBegin + 1, header.textEnd - header.textBegin), '/', true, pairs);
    ZarvoFcsFormat::DatasetLayout layout;
    ASSERT_EQ(0, ZarvoFcsFormat::ResolveLayout(0, header, '/', pairs, integer.size(), options, layout, reason));
    // The marker text shows that a refused conversion leaves the caller's buffer as it was, rather
    // than emptying or partly filling it.
    QByteArray output("untouched");
    EXPECT_EQ(1, ZarvoFcsFormat::IntegerConversion(integer, layout, pairs, &ZarvoEarlyFcs20::Form(), -1, output,
                                                   reason));
    EXPECT_EQ(QByteArray("untouched"), output);
}
