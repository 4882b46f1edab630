// Shared behaviour of the core generations: this file is compiled once against each generation's
// archive. Everything here must agree between generations, except the rows of the differences table,
// which name what a generation changes and what each generation answers.
#include "base/ZarvoGeneration.h"
#include "drivers/IZarvoDriverSettingsForm.h"
#include "engine/IZarvoEngineForm.h"
#include "files/CZarvoFile.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoQuadstatMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#if ZARVO_TEST_GENERATION_2011 || ZARVO_TEST_GENERATION_OLDER
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEventDetection2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#endif

#include "GenerationTestFiles.h"
#if ZARVO_TEST_GENERATION_OLDER
#include "GenerationOlderAnswers.h"
#endif
#if ZARVO_TEST_GENERATION_BLUE
#include "GenerationBlueAnswers.h"
#endif
#if ZARVO_TEST_GENERATION_EARLY
#include "GenerationEarlyAnswers.h"
#endif

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Signals are interleaved, one short per channel in each frame, so a frame count times kChannels
// gives an offset into the buffer. Channel 3 triggers the detection, and its value stands in
// element 3 of an event's row.
constexpr int kChannels = 4;
constexpr int kMaster = 3;
constexpr int kBaseline = 200;

// The name comes from the build's macro as a string literal. Wrapping it in std::string makes the
// comparison with "2011" in Expected compare characters, not addresses.
std::string Generation()
{
    return ZARVO_TEST_GENERATION;
}

using Pulse = TestPulse;

// Passes the same level for the four channels that Rig sets as their baseline. The two must stay
// equal, or the heights the tests compare would be off by the difference.
std::vector<short> MakeSignal(long frames, const std::vector<Pulse>& pulses)
{
    return PulseSignal(frames, pulses, {kBaseline, kBaseline, kBaseline, kBaseline});
}

// An engine whose detection, repository and gating engine the generation's factory made.
struct Rig
{
    // The driver is declared before the engine because the engine is given its address. Members
    // are destroyed in reverse order, so the driver outlives the engine and the Shutdown call in
    // the destructor.
    CTestInstrumentDriver driver{kChannels, 40000, 12};
    CTestAssayEngine engine;

    // EXPECT is used here because googletest's ASSERT macros cannot be used in a constructor. A
    // failed Initialize is therefore recorded, but the lines after it still run.
    Rig()
    {
        // Set before Initialize. The tests read row[5] as the width and row[6] as the area, so
        // they depend on rows of at least seven values.
        engine.prepareDetection = PrepareSevenParameters;
        EXPECT_EQ(engine.Initialize(&driver), 0);
        CZarvoEventDetection* d = engine.GetEventDetectionEngine();
        d->SetMasterChannel(kMaster);
        d->SetMasterThreshold(100);
        for (int c = 0; c < kChannels; ++c)
            d->SetBaselineValue(c, kBaseline);
    }
    ~Rig() { engine.Shutdown(); }
};

// The difference table compares text, so measured values are rounded to whole numbers first. Small
// floating-point differences then do not change an answer; halves round away from zero.
std::string Rounded(double value)
{
    return std::to_string(std::lround(value));
}

// Width, area and the clipped-width count of a slow and a fast pulse with the given area/width channel.
std::string WidthsAndAreas(int areaWidthChannel)
{
    Rig rig;
    CZarvoEventDetection* d = rig.engine.GetEventDetectionEngine();
    // A value of -1 means that no channel is chosen for the calculation; kMaster measures on the
    // triggering channel itself.
    d->SetChannelForAreaWidthCalc(areaWidthChannel);
    // The pulses sit at frames 200 and 400 of 600, on the master channel alone. The second is five
    // times narrower, 0.6 against 3.0, and twice as high, which is what drives its width to the
    // lower bound.
    std::vector<short> signal =
        MakeSignal(600, {{200.0, 3.0, {0, 0, 0, 1000.0}}, {400.0, 0.6, {0, 0, 0, 2000.0}}});
    EXPECT_EQ(d->DetectEvents(signal.data(), 600), 0);
    CZarvoEventRepository* r = rig.engine.GetActiveEventRepository();
    std::string out;
    for (int i = 0; i < r->GetNumEvents(); ++i)
    {
        float* row = nullptr;
        r->GetEvent(i, row);
        out += "W " + Rounded(row[5]) + " A " + Rounded(row[6]) + "; ";
    }
    return out + "clipped " + std::to_string(r->GetBoundedVelocityEventCount());
}

// The master's baseline after a second of readings 500 above it while the named protocol runs.
std::string BaselineWhileRunning(const char* protocolName)
{
    Rig rig;
    CZarvoProtocol protocol{protocolName};
    EXPECT_EQ(rig.engine.GetProtocolEngine()->StartProtocol(&protocol, 0), 0);
    // 40000 frames are one second at the rig's rate. With four channels that makes 160,000 values,
    // all of them 700.
    std::vector<short> signal(static_cast<size_t>(40000) * kChannels, kBaseline + 500);
    CZarvoEventDetection* d = rig.engine.GetEventDetectionEngine();
    // The second is fed as twenty blocks of 2000 frames. The pointer moves by at * kChannels
    // because at counts frames while the buffer counts single channel values.
    for (long at = 0; at < 40000; at += 2000)
        EXPECT_EQ(d->DetectEvents(signal.data() + at * kChannels, 2000), 0);
    const std::string out = std::to_string(d->GetBaselineValue(kMaster));
    // The protocol is a local declared after rig, so it is destroyed first. It is aborted while it
    // still exists and before the rig shuts the engine down; the baseline has been read by then.
    rig.engine.GetProtocolEngine()->AbortProtocol(&protocol);
    return out;
}

// The factory's repository of four named parameters and its gating engine, with plot 0 a dot plot of the
// first two.
struct GatingRig
{
    // The position in this list is the parameter number, which the region tests rely on:
    // "RED-HLog" is 2 and "GRN-HLog" is 3. Reordering the names changes their expected numbers.
    static constexpr const char* kNames[] = {"FSC-HLin", "YEL-HLog", "RED-HLog", "GRN-HLog"};
    // The repository is declared before the gating engine that receives its raw pointer, so it is
    // destroyed after it.
    std::unique_ptr<CZarvoEventRepository> repository{ZarvoGeneration().CreateEventRepository(false)};
    std::unique_ptr<CZarvoRegionGatingEngine> gating{ZarvoGeneration().CreateRegionGatingEngine()};

    GatingRig()
    {
        EXPECT_EQ(repository->Create(4, false), 0);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(repository->SetParameterName(p, kNames[p], kNames[p], false, false), 0);
        gating->SetEventRepository(repository.get());
        // Both plot calls report the affected plots through this reference. The set-up has no use
        // for the answer, but needs a variable to pass.
        quint16 mask = 0;
        EXPECT_EQ(gating->SetDotPlotParams(0, 0, 1, mask), 0);
        EXPECT_EQ(gating->SetPlotType(0, ZarvoDotPlot, mask), 0);
    }
    // Writes the values straight into the new event's row, without a length check: pass at most
    // four, one per parameter. A failing ASSERT leaves this function only, so the calling test
    // would go on without the event.
    void AddEvent(std::initializer_list<float> values)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        std::copy(values.begin(), values.end(), row);
    }
    // Slots count a plot's markers in the order they were added, starting at 0. A slot beyond the
    // array makes at() throw, so the test fails there and does not read a stray pointer.
    CZarvoRegion* Marker(int plot, int slot) const
    {
        return gating->GetPlotLayout(plot)->dotPlotMarkers.at(static_cast<std::size_t>(slot)).region;
    }
};

// Adds rectangles "Box0".. to plot 0 and makes each global; the number the region list took.
int GlobalMarkersHeld(CZarvoRegionGatingEngine& g, int tries)
{
    int held = 0;
    for (int i = 0; i < tries; ++i)
    {
        const QString name = QStringLiteral("Box%1").arg(i);
        EXPECT_EQ(g.AddRectMarkerToPlot(0, name, 0, 0, 10, 10, 255), 0) << i;
        if (g.AddPlotMarkerToRegionList(0, name) == 0)
            ++held;
    }
    return held;
}

// What one generation changes, probed through the factory-made objects; "-" where it has no such thing.
struct Difference
{
    // Besides labelling failures, this text is the key by which Expected finds a row in the older,
    // blue and early tables. Rewording it here means rewording it there too.
    const char* what;
    // Runs when the test reaches the row, not when the table is built. Each probe makes its own
    // objects, so rows do not influence one another.
    std::function<std::string()> probe;
    // Also the answer expected from an older, blue or early build whose own table does not name
    // the row.
    const char* current;
    const char* y2011;
};

// Hands the reader a newly made detection, so the first value it reads is the factory's initial
// setting. The object dies on return, which is why the answer comes back as a string by value.
std::string DetectionSetting(const std::function<std::string(CZarvoEventDetection&)>& read)
{
    std::unique_ptr<CZarvoEventDetection> detection(ZarvoGeneration().CreateEventDetection());
    return read(*detection);
}

#if ZARVO_TEST_GENERATION_2011
// Gives null when the factory made some other class, which the minimum-samples row reports as
// text.
CZarvoEventDetection2011* As2011(CZarvoEventDetection& detection)
{
    return dynamic_cast<CZarvoEventDetection2011*>(&detection);
}
#endif

// Built once, on the first call, and returned by reference afterwards. The preprocessor branches
// inside the probes pick the calls that exist in the generation being compiled; the expected texts
// stay the same in all builds.
const std::vector<Difference>& Differences()
{
    static const std::vector<Difference> rows = {
        {"generation name", [] { return std::string(ZarvoGeneration().GetName()); }, "current", "2011"},
        {"instrument driver's settings from data sets: pairs of configuration 3's channel 0",
         []() -> std::string {
             CTestInstrumentDriver driver(4, 40000, 12);
             // A driver without a settings form answers "-", which is the expected answer of the
             // current core.
             if (!driver.GetSettingsForm())
                 return "-";
#if ZARVO_TEST_GENERATION_2011 || ZARVO_TEST_GENERATION_OLDER
             auto* form = CZarvoDriverSettings2011::Of(&driver);
             // Plays the part of a data set that holds two keywords, the instrument type and
             // channel 0's pair. For other keywords it still fills the value but returns false,
             // the sign that the keyword is absent.
             form->ReadSettings(driver, [](const QString& keyword, QString& value) {
                 value = keyword == "ZRV$INSTRUMENTTYPE" ? "3" : "1,5";
                 return keyword == "ZRV$INSTRUMENTTYPE" || keyword == "ZRV$CHAN0TOPARAM";
             });
             // The pair "1,5" is expected under photodiode 1 as first 1 and second 5. No PMT
             // channel had a keyword, so the PMT map must be empty.
             const auto& pd = form->PDParamMap();
             return "PD 1 " + std::to_string(pd.at(1).first) + "," + std::to_string(pd.at(1).second) + "; PMTs " +
                    std::to_string(form->PMTParamMap().size());
#elif ZARVO_TEST_GENERATION_BLUE
             // The blue form reads gains and voltages, not channel-to-parameter pairs.
             return "no channel pairs";
#elif ZARVO_TEST_GENERATION_EARLY
             // The early form reads the voltages it wrote over the driver's own reading.
             return driver.GetSettingsForm()->ReadsSettings() ? "reads" : "writes only";
#else
             return "unknown form";
#endif
         },
         "-", "PD 1 1,5; PMTs 0"},
        {"keywords of a logarithmic height and of its channel",
         []() -> std::string {
             std::unique_ptr<CZarvoEventRepository> r(ZarvoGeneration().CreateEventRepository(false));
             r->Create(2, false);
#if ZARVO_TEST_GENERATION_2011 || ZARVO_TEST_GENERATION_OLDER
             // The 2011 repository takes a third flag with a name and two parameters with a
             // channel. Mapping channel 7 to 0 and 1 writes the keyword value "0,1", where the
             // one-parameter form below writes "0".
             auto* r2011 = CZarvoEventRepository2011::Of(r.get());
             r2011->SetParameterName(0, "Forward Scatter (FSC-HLin)", "FSC-HLin", true, false, false);
             r2011->SetParameterName(1, "Forward Scatter (FSC-HLog)", "FSC-HLog", false, false, false);
             r2011->MapChannelToParam(7, 0, 1);
#else
             r->SetParameterName(0, "Forward Scatter (FSC-HLin)", "FSC-HLin", false, false);
             r->SetParameterName(1, "Forward Scatter (FSC-HLog)", "FSC-HLog", false, false);
             r->MapChannelToParam(7, 0);
#endif
             const QByteArray bytes = WriteParameters(*r);
             // Looks for the keyword with a slash on both sides, so a longer keyword that merely
             // contains it is not matched. A keyword that was not written gives "none".
             const auto value = [&bytes](const QByteArray& keyword) {
                 const qsizetype at = bytes.indexOf("/" + keyword + "/");
                 if (at < 0)
                     return std::string("none");
                 // Skips the keyword and its two slashes: for "$P2E", four characters long, the
                 // value starts six characters after the match and runs to the next slash.
                 const qsizetype from = at + keyword.size() + 2;
                 return bytes.mid(from, bytes.indexOf('/', from) - from).toStdString();
             };
             return "$P2E " + value("$P2E") + "; ZRV$CHAN7TOPARAM " + value("ZRV$CHAN7TOPARAM");
         },
         "$P2E 0.0,0.0; ZRV$CHAN7TOPARAM 0", "$P2E 4.0,1.0; ZRV$CHAN7TOPARAM 0,1"},
        {"channel 0 of configuration 7 into 5 and 4 bytes; calibration voltage of PMTs 4, 6 after PMT 4's",
         []() -> std::string {
             // Deriving from the test engine gives the probe access to the instrument type and the
             // channel-name call without widening the engine's own interface.
             struct Engine : CTestAssayEngine
             {
                 std::string Name(int size)
                 {
                     m_shInstrumentType = 7;
                     // The buffer starts as "-", so a call that leaves it untouched is visible in
                     // the answer. It holds 8 bytes although a smaller size is passed: "NIR2" with
                     // its terminator needs 5, so 5 gives "0:NIR2" in 2011 and 4 gives "6:-".
                     char buffer[8] = "-";
                     const int result = GetChannelName(0, buffer, size);
                     return std::to_string(result) + ":" + buffer;
                 }
             } engine;
             CTestInstrumentDriver driver(8, 40000, 16);
             EXPECT_EQ(engine.Initialize(&driver), 0);
             std::string out = engine.Name(5) + " " + engine.Name(4);
             // Sets the flag for PMT 4 and then reads both 4 and 6. The answer "11" means that PMT
             // 6 reports it as well.
             engine.ResetPMTVoltage(4, true);
             out += std::string(" ") + (engine.IsHighCalibrationVoltageSet(4) ? "1" : "0") +
                    (engine.IsHighCalibrationVoltageSet(6) ? "1" : "0");
             // Here the driver is declared after the engine and is destroyed first, so the engine
             // is shut down while the driver still exists.
             engine.Shutdown();
             return out;
         },
         "0:- 0:- 11", "0:NIR2 6:- 11"},
        {"engine keywords: $CYT of the Tivan(tm) form, high-gain, laser mask and PMT high-voltage keywords",
         []() -> std::string {
             QTemporaryDir dir;
             CTestInstrumentDriver driver(8, 40000, 16);
             CTestAssayEngine engine;
             EXPECT_EQ(engine.Initialize(&driver), 0);
             // The keywords are captured as bytes before the shutdown; the temporary directory
             // deletes the file when the probe returns.
             const QByteArray bytes = WrittenKeywords(engine, dir.filePath("k.fcs"));
             engine.Shutdown();
             std::string out;
             // Each text adds one digit in this order, 1 for present. "0110" therefore means
             // high-gain and laser mask without the other two, and "1001" the reverse. The
             // high-gain text ends in a dot and so matches any keyword beginning that way.
             for (const char* part : {"/$CYT/Zarvo Tivan(tm), ", "/ZRV$HIGHGAIN.", "/ZRV$LASERACTIVATIONMASK/",
                                      "/ZRV$PMT1USEHIGHVOLTAGE/"})
                 out += bytes.contains(part) ? "1" : "0";
             return out;
         },
         "0110", "1001"},
        {"engine base: reads $P1R, ZRV$SPILLOVERUUID; unknown count gate; append log line; raw header of 9",
         []() -> std::string {
             CTestAssayEngine engine;
             // The engine is not initialized in this row; the form is asked directly. An engine
             // without one answers "-".
             const IZarvoEngineForm* form = engine.GetGenerationForm();
             if (!form)
                 return "-";
             // The quotes around the gate name keep an empty name visible, as in "00 '' Data File
             // Appended: %1 0". The %1 is the line's placeholder, still unfilled at this point.
             return std::string(form->ReadsKeyword("$P1R") ? "1" : "0") +
                    (form->ReadsKeyword("ZRV$SPILLOVERUUID") ? "1" : "0") + " '" +
                    form->UnknownCountGate().toStdString() + "' " +
                    form->SessionOpenedLine(ZarvoAppend, false).toStdString() + " " +
                    std::to_string(form->RawHeaderConfiguration(9));
         },
         "-", "00 '' Data File Appended: %1 0"},
        {"minimum samples per event: initial, 1, 2, 5, 6",
         [] {
             return DetectionSetting([](CZarvoEventDetection& d) -> std::string {
#if ZARVO_TEST_GENERATION_2011
                 auto* d2011 = As2011(d);
                 if (!d2011)
                     return "not the 2011 form";
                 // Each try adds "result:value read back". In "3 6:3 0:2 0:5 6:5" the initial
                 // value is 3, 1 is refused with 6 and leaves 3, 2 and 5 are taken, and 6 is
                 // refused and leaves 5.
                 std::string out = std::to_string(d2011->GetMinSamplesPerEvent());
                 for (int n : {1, 2, 5, 6})
                 {
                     const int result = d2011->SetMinSamplesPerEvent(n);
                     out += " " + std::to_string(result) + ":" + std::to_string(d2011->GetMinSamplesPerEvent());
                 }
                 return out;
#else
                 (void)d;
                 return "-";
#endif
             });
         },
         "-", "3 6:3 0:2 0:5 6:5"},
        {"Gaussian-noise option: initial, switched off",
         [] {
             return DetectionSetting([](CZarvoEventDetection& d) -> std::string {
#if ZARVO_TEST_GENERATION_2011
                 auto* d2011 = As2011(d);
                 // Read before the option is switched off, since the row reports both states.
                 const bool initial = d2011->IsGaussianNoiseEnabled();
                 d2011->EnableGaussianNoise(false);
                 return std::string(initial ? "on" : "off") + " " + (d2011->IsGaussianNoiseEnabled() ? "on" : "off");
#else
                 (void)d;
                 return "-";
#endif
             });
         },
         "-", "on off"},
        {"peak search of cut-off presets 0, 5, 6, 7, 11, 12",
         [] {
             return DetectionSetting([](CZarvoEventDetection& d) -> std::string {
                 std::string out;
                 // The presets run on one object, so a refused one shows what the previous one
                 // left. 0 and 5 read back unchanged, 6, 7 and 11 read back as 0, 1 and 5, and 12
                 // is refused with 6 and leaves 5.
                 for (int preset : {0, 5, 6, 7, 11, 12})
                 {
                     const int result = d.SetUpsamplingCutoffFrequency(preset);
                     out += std::to_string(result) + ":" + std::to_string(d.GetUpsamplingCutoffFrequency());
#if ZARVO_TEST_GENERATION_2011
                     // In 2011 the upper half of the presets repeats the cut-offs with another
                     // peak search: presets 0 and 6 both read back 0, but as "0w" and "0n".
                     out += As2011(d)->GetPeakSearch() == CZarvoEventDetection2011::PeakSearch::NearMasterPeak
                                ? "n"
                                : "w";
#endif
                     out += " ";
                 }
                 // Removes the separator after the last entry, which the expected text does not
                 // have.
                 out.pop_back();
                 return out;
             });
         },
         "0:0 0:5 0:0 0:1 0:5 6:5", "0:0w 0:5w 0:0n 0:1n 0:5n 6:5n"},
        {"up-sampling switch of a new detection, after a block",
         []() -> std::string {
             Rig rig;
             CZarvoEventDetection* d = rig.engine.GetEventDetectionEngine();
             std::unique_ptr<CZarvoEventDetection> made(ZarvoGeneration().CreateEventDetection());
             // Switched off first, so the answer after the block shows whether detection keeps the
             // caller's choice. The current core stays "off", while 2011 comes back "on".
             d->EnableUpsampling(false);
             // A hundred frames of plain baseline: processing a block is enough for this row, no
             // event is needed.
             std::vector<short> signal = MakeSignal(100, {});
             d->DetectEvents(signal.data(), 100);
             return std::string(made->IsUpsamplingEnabled() ? "on " : "off ") + (d->IsUpsamplingEnabled() ? "on" : "off");
         },
         "on off", "off on"},
        {"master's baseline after a second 500 above it while sampling, while adjusting settings",
         [] { return BaselineWhileRunning("Sampling Protocol") + " " + BaselineWhileRunning("Adjust Settings Protocol"); },
         "700 700", "200 700"},
        {"width and area of a slow and a fast pulse without an area/width channel", [] { return WidthsAndAreas(-1); },
         "W 2447 A 1; W 0 A 1; clipped 1", "W 12 A 0; W 2 A 0; clipped 0"},
        {"width and area of a slow and a fast pulse measured on the master", [] { return WidthsAndAreas(kMaster); },
         "W 2447 A 829; W 0 A 1134; clipped 1", "W 1104 A 829; W 0 A 1134; clipped 1"},
        {"16-bit master threshold stored/read back: 100 and 5000, then 100 at linear scale 10000",
         []() -> std::string {
             CTestInstrumentDriver driver(kChannels, 40000, 16);
             CTestAssayEngine engine;
             EXPECT_EQ(engine.Initialize(&driver), 0);
             CZarvoEventDetection* d = engine.GetEventDetectionEngine();
             std::string out;
             for (int scale : {4095, 10000})
             {
                 // The scale is set before the threshold because the stored value depends on it:
                 // the same 100 is stored as 800 at 4095 and as 306 at 10000.
                 engine.GetActiveEventRepository()->SetLinearScale(scale);
                 for (long threshold : {100L, 5000L})
                 {
                     // The row covers three combinations; 5000 at the larger scale is not one of
                     // them.
                     if (scale == 10000 && threshold == 5000)
                         continue;
                     d->SetMasterThreshold(threshold);
                     // Stored value first, then the one read back. 100 is stored as 800, eight
                     // times as much; 5000 would become about 40,000 and is stored as 32767, the
                     // largest signed 16-bit value, yet it still reads back as 5000.
                     out += std::to_string(d->GetInternalThreshold()) + "/" + std::to_string(d->GetMasterThreshold()) +
                            " ";
                 }
             }
             engine.Shutdown();
             out.pop_back();
             return out;
         },
         "800/100 32767/5000 306/100", "800/100 32767/5000 306/100"},
        {"keywords of a data set with events: $P1R, ZRV$PARAM1TYPE, ZRV$CHAN0TOPARAM, ZRV$TIMESCALE, $DATE, $ETIM",
         []() -> std::string {
             std::unique_ptr<CZarvoEventRepository> r(ZarvoGeneration().CreateEventRepository(false));
             r->Create(2, false);
             r->SetParameterName(0, "Forward Scatter (FSC-HLin)", "FSC-HLin", false, false);
             r->SetParameterName(1, "TIME", "TIME", false, false);
             r->MapChannelToParam(0, 0);
             // A fixed time of zero makes the written date 01-JAN-1970, so the expected text does
             // not depend on the day of the run.
             r->SetTimeStamp(0);
             r->SetLinearScale(10000);
             float* row = nullptr;
             // One event is enough to make this a data set with events; its values are not set
             // because the row looks at keywords alone.
             EXPECT_EQ(r->CreateEventA(row), 0);
             const QByteArray bytes = WriteEvents(*r);
             std::string out;
             // Values come back in brackets and an absent keyword as "none", which is what $ETIM
             // gives. Channel 0's mapping is the part that differs: "0" in the current core, "0,0"
             // in 2011.
             for (const char* keyword : {"$P1R", "ZRV$PARAM1TYPE", "ZRV$CHAN0TOPARAM", "ZRV$TIMESCALE", "$DATE", "$ETIM"})
                 out += KeywordIn(bytes, keyword);
             return out;
         },
         "[10000][0][0][60][01-JAN-1970 ]none", "[10000][0][0,0][60][01-JAN-1970 ]none"},
        {"keywords of a data set without events: $BYTEORD, $P1B, $P1S, $P1E, ZRV$PARAM1TYPE, $DATE",
         []() -> std::string {
             std::unique_ptr<CZarvoEventRepository> r(ZarvoGeneration().CreateEventRepository(false));
             r->Create(1, false);
             // The name contains a slash, the delimiter of the text segment. FCS requires a
             // delimiter inside a value to be doubled, so the bytes must hold "Forward//Side"; a
             // single slash would end the value early.
             r->SetParameterName(0, "Forward/Side (FSC-HLin)", "FSC-HLin", false, false);
             const QByteArray bytes = WriteParameters(*r);
             std::string out;
             // This row checks presence, one sign per keyword in the order given, and leaves the
             // values aside.
             for (const char* keyword : {"$BYTEORD", "$P1B", "$P1S", "$P1E", "ZRV$PARAM1TYPE", "$DATE"})
                 out += KeywordIn(bytes, keyword) == "none" ? "-" : "+";
             return out + " " + (bytes.contains("Forward//Side") ? "doubled" : "single");
         },
         "++++++ doubled", "++++++ doubled"},
        {"compensation keyword of colours 0 and 1 of a five-channel detection",
         []() -> std::string {
             // The using declaration makes the engine's matrix writer callable from the probe.
             struct Engine : CTestAssayEngine
             {
                 using CZarvoAssayEngine::WriteCompensationMatrixFCS;
             } engine;
             CTestInstrumentDriver driver(5, 40000, 12);
             EXPECT_EQ(engine.Initialize(&driver), 0);
             QTemporaryDir dir;
             const QByteArray bytes = WrittenInto(dir.filePath("c.fcs"), [&engine](CZarvoFCSFile& file) {
                 file.Seek(0, 0);
                 engine.WriteCompensationMatrixFCS(&file);
             });
             engine.Shutdown();
             // Finds the pair by the end of its keyword. That text is seven characters long, so at
             // + 7 is the start of the value, and the last slash before the match marks the start
             // of the keyword.
             const qsizetype at = bytes.indexOf("PM3PM2/");
             if (at < 0)
                 return "none";
             const qsizetype from = bytes.lastIndexOf('/', at) + 1;
             return bytes.mid(from, bytes.indexOf('/', at + 7) - from).toStdString();
         },
         "ZRV$COMPENSATIONPM3PM2/0.0000", "ZRV$COMPENSATIONPM3PM2/0.0000"},
        {"regions one gating engine holds at most",
         []() -> std::string {
             GatingRig rig;
             // Forty tries are well above the expected 16, so the count shows the list's own limit
             // and not the number of tries.
             return std::to_string(GlobalMarkersHeld(*rig.gating, 40));
         },
         "16", "16"},
        {"dot plot parameters for plots -1 and 8: result, plot mask; plot 0's afterwards",
         []() -> std::string {
             GatingRig rig;
             std::string out;
             for (int plot : {-1, 8})
             {
                 // Reset for both plots, so the number printed is what that call reported. The
                 // current core refuses both plots with 6; 2011 answers 0 but marks no plot.
                 quint16 mask = 0;
                 out += std::to_string(rig.gating->SetDotPlotParams(plot, 2, 3, mask)) + ":" + std::to_string(mask) + " ";
             }
             // Starting from -1 would expose a call that fills nothing in. Both generations must
             // still give 0,1, which shows that the refused plots did not write into plot 0.
             int x = -1, y = -1;
             rig.gating->GetDotPlotParams(0, x, y);
             return out + std::to_string(x) + "," + std::to_string(y);
         },
         "6:0 6:0 0,1", "0:0 0:0 0,1"},
        {"channel 3 of configuration 5 into 4 and 3 bytes",
         []() -> std::string {
             struct Engine : CTestAssayEngine
             {
                 std::string Name(int size)
                 {
                     // The configuration is set by hand on an engine that is not initialized, as
                     // the name lookup needs no driver here. Both sizes leave the buffer at "-";
                     // the generations differ in the result, 0 against 6.
                     m_shInstrumentType = 5;
                     char buffer[8] = "-";
                     const int result = GetChannelName(3, buffer, size);
                     return std::to_string(result) + ":" + buffer;
                 }
             } engine;
             return engine.Name(4) + " " + engine.Name(3);
         },
         "0:- 0:-", "6:- 6:-"},
    };
    return rows;
}

// The older, blue and early generations answer a row as the current core unless their own table names it.
std::string Expected(const Difference& row)
{
    if (Generation() == "2011")
        return row.y2011;
#if ZARVO_TEST_GENERATION_OLDER
    // An older row carries two answers, and the build's form decides which applies.
    const auto it = OlderAnswers().find(row.what);
    if (it != OlderAnswers().end())
        return OlderFiveParameterForm() ? it->second.fiveParameter : it->second.quantitation;
#endif
#if ZARVO_TEST_GENERATION_BLUE
    const auto it = BlueAnswers().find(row.what);
    if (it != BlueAnswers().end())
        return it->second;
#endif
#if ZARVO_TEST_GENERATION_EARLY
    const auto it = EarlyAnswers().find(row.what);
    if (it != EarlyAnswers().end())
        return it->second;
#endif
    return row.current;
}

TEST(GenerationDifferences, EachGenerationAnswersAsTabled)
{
    for (const Difference& row : Differences())
    {
        // Adds the row's text to a failure message. With EXPECT below, one differing row does not
        // stop the rest, so a single run lists every difference.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.probe(), Expected(row));
    }
}

#if ZARVO_TEST_GENERATION_OLDER
// Expected uses a table entry only when a row has the same text. An entry left behind by a
// reworded row would be ignored silently and the current answer used in its place; this test makes
// that visible.
TEST(GenerationDifferences, TheOlderTableNamesOnlyRowsOfTheSuite)
{
    for (const auto& [what, answer] : OlderAnswers())
    {
        const auto& rows = Differences();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Difference& row) { return row.what == what; }))
            << what;
    }
}
#endif

#if ZARVO_TEST_GENERATION_EARLY
// The same check for the early table, whose entries would otherwise go unused without notice.
TEST(GenerationDifferences, TheEarlyTableNamesOnlyRowsOfTheSuite)
{
    const auto& rows = Differences();
    for (const auto& [what, answer] : EarlyAnswers())
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Difference& row) { return row.what == what; }))
            << what;
}
#endif

#if ZARVO_TEST_GENERATION_BLUE
// The same check for the blue table; the reverse is no error, since a row it does not name takes
// the current answer.
TEST(GenerationDifferences, TheBlueTableNamesOnlyRowsOfTheSuite)
{
    const auto& rows = Differences();
    for (const auto& [what, answer] : BlueAnswers())
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Difference& row) { return row.what == what; }))
            << what;
}
#endif

// ---- shared behaviour: must agree in every generation ----------------------------------------------

TEST(GenerationShared, TheEngineDetectsWithTheGenerationsOwnObjects)
{
    Rig rig;
    std::unique_ptr<CZarvoEventDetection> made(ZarvoGeneration().CreateEventDetection());
    // typeid of a dereferenced pointer to a polymorphic class gives the object's real class. The
    // check therefore fails if the engine built a base or sibling class where the factory makes a
    // derived one.
    EXPECT_EQ(typeid(*rig.engine.GetEventDetectionEngine()), typeid(*made));
    std::unique_ptr<CZarvoEventRepository> repository(ZarvoGeneration().CreateEventRepository(false));
    EXPECT_EQ(typeid(*rig.engine.GetActiveEventRepository()), typeid(*repository));
    std::unique_ptr<CZarvoRegionGatingEngine> gating(ZarvoGeneration().CreateRegionGatingEngine());
    EXPECT_EQ(typeid(*rig.engine.GetRegionGatingEngine()), typeid(*gating));
    QString name, version;
    made->GetAlgorithmName(name);
    made->GetAlgorithmVersion(version);
    // The name and version must be the same whichever class the factory made, so a generation
    // cannot be told apart by them.
    EXPECT_EQ(name, "Zarvo Default Event Detection Algorithm");
    EXPECT_EQ(version, "0.1");
}

// The early filters (cut-off 10 or 15) smooth a narrow pulse's height well beyond 3 %; the early
// detection's own tests cover its events.
#if !ZARVO_TEST_GENERATION_EARLY
TEST(GenerationShared, SpacedPulsesBecomeOneEventEachWithTheirHeights)
{
    Rig rig;
    // Twelve pulses, 150 frames apart from frame 200 to 1850, leave room before the end at 2200.
    // Master heights climb from 1000 to 2100 so that a swapped or merged event shows up, while
    // channel 1 stays at 800.
    std::vector<Pulse> pulses;
    for (int i = 0; i < 12; ++i)
        pulses.push_back({200.0 + i * 150, 1.3, {300.0 + 50 * i, 800.0, 1500.0, 1000.0 + 100 * i}});
    std::vector<short> signal = MakeSignal(2200, pulses);
    ASSERT_EQ(rig.engine.GetEventDetectionEngine()->DetectEvents(signal.data(), 2200), 0);
    CZarvoEventRepository* r = rig.engine.GetActiveEventRepository();
    // Stops the test on a wrong count, since the loop below pairs event i with pulse i.
    ASSERT_EQ(r->GetNumEvents(), 12);
    for (int i = 0; i < 12; ++i)
    {
        float* row = nullptr;
        ASSERT_EQ(r->GetEvent(i, row), 0);
        SCOPED_TRACE(i);
        // The tolerance grows with the height: 30 for the first pulse and 63 for the last. The
        // expected heights exclude the baseline of 200.
        EXPECT_NEAR(row[kMaster], 1000.0 + 100 * i, 0.03 * (1000.0 + 100 * i));
        EXPECT_NEAR(row[1], 800.0, 0.03 * 800.0);
    }
}
#endif

// However fast the pulse, its width is never below 0 (the formula's offset alone would make it so).
TEST(GenerationShared, FastPulsesHaveNoNegativeWidth)
{
    Rig rig;
    CZarvoEventDetection* d = rig.engine.GetEventDetectionEngine();
    d->SetChannelForAreaWidthCalc(kMaster);
    // Eight pulses whose widths grow from 0.4 to 1.45 in steps of 0.15 and whose heights grow from
    // 1500 to 3600, so the bound is tried over a range and not at one point.
    std::vector<Pulse> pulses;
    for (int i = 0; i < 8; ++i)
        pulses.push_back({150.0 + i * 100, 0.4 + 0.15 * i, {0, 0, 0, 1500.0 + 300 * i}});
    std::vector<short> signal = MakeSignal(1000, pulses);
    ASSERT_EQ(d->DetectEvents(signal.data(), 1000), 0);
    CZarvoEventRepository* r = rig.engine.GetActiveEventRepository();
    // Not all eight pulses have to be detected, but at least five must be; without this the loop
    // below could pass with nothing to check.
    ASSERT_GT(r->GetNumEvents(), 4);
    for (int i = 0; i < r->GetNumEvents(); ++i)
    {
        float* row = nullptr;
        ASSERT_EQ(r->GetEvent(i, row), 0);
        EXPECT_GE(row[5], 0.0f) << i;
    }
}

// The generation's number of regions at most (tabled above); a slot emptied by removing a global marker
// is taken by the next one.
TEST(GenerationShared, TheRegionListIsBoundedAndReusesEmptiedSlots)
{
    GatingRig rig;
    CZarvoRegionGatingEngine& g = *rig.gating;
    // Fills the list and leaves the surplus markers, from "Box" plus the limit up to "Box39", on
    // the plot for the later steps.
    const int limit = GlobalMarkersHeld(g, 40);
    // "Box5" has to be in the list, which takes a limit of at least six.
    ASSERT_GT(limit, 5);
    auto extra = std::make_unique<CZarvoRectRegion>();
    // A full list refuses with 1. The region is refused both times it is offered, so the
    // unique_ptr stays its owner.
    EXPECT_EQ(g.AddRegion(extra.get()), 1);
    quint16 plots = 0;
    quint32 gates = 0;
    // Removing a global marker from its plot also takes it out of the region list, which frees
    // index 5.
    ASSERT_EQ(g.RemoveMarkerFromPlot(0, "Box5", plots, gates), 0);
    // With a limit of 16 this is "Box16", the first marker that was refused earlier. It is still
    // on the plot, so it can be promoted without being added again.
    const QString last = QStringLiteral("Box%1").arg(limit);
    EXPECT_EQ(g.AddPlotMarkerToRegionList(0, last), 0);
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(g.FindRegion(last, region), 0);
    // The newcomer takes the emptied index, not one at the end, so the other regions keep their
    // indices and the count returns to the limit.
    EXPECT_EQ(g.GetRegionIndex(region), 5);
    EXPECT_EQ(g.GetGlobalRegionCount(), limit);
    EXPECT_EQ(g.AddRegion(extra.get()), 1);
}

// New dot-plot parameters reach every marker of the plot by name: the shapes take both, a quadrant
// marker's lines take (x, y) and (y, x); a global marker's bits follow the new parameters at once.
TEST(GenerationShared, NewDotPlotParametersRebindThePlotsMarkers)
{
    GatingRig rig;
    CZarvoRegionGatingEngine& g = *rig.gating;
    // The two events mirror each other: the first is high in parameters 0 and 1 and low in 2 and
    // 3, the second the opposite. Changing the plot's parameters must therefore swap their
    // results.
    rig.AddEvent({500, 500, 50, 50});
    rig.AddEvent({50, 50, 500, 500});
    ASSERT_EQ(g.AddRectMarkerToPlot(0, "Box", 0, 0, 100, 100, 7), 0);
    ASSERT_EQ(g.AddEllipticalMarkerToPlot(0, "Oval", 50, 50, 40, 20, 0, 7), 0);
    // Eight x values followed by eight y values, giving corners (1,0), (2,0), (3,1) and so on
    // round the shape. The octagon is here for its binding; no event is evaluated against it.
    const std::array<float, 16> corners = {1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 1, 2, 3, 3, 2, 1};
    ASSERT_EQ(g.AddOctagonalMarkerToPlot(0, "Oct", corners, 7), 0);
    ASSERT_EQ(g.AddQuadstatMarkerToPlot(0, "Quad", 100, 100, 0, 0), 0);
    ASSERT_EQ(g.SetQuadstatMarkerColor(0, "Quad", {1, 2, 3, 4}), 0);
    // The first event lies at (500, 500), beyond the crossing at (100, 100) on both axes, and gets
    // the fourth colour.
    EXPECT_EQ(g.EvaluateMarker(0, 0, "Quad"), 4);
    ASSERT_EQ(g.AddPlotMarkerToRegionList(0, "Box"), 0);
    // 32768 is the answer for an event outside the rectangle, while an event inside gives the
    // marker's colour, 7. The second event at (50, 50) lies inside the 0 to 100 square.
    EXPECT_EQ(g.EvaluateMarker(0, 0, "Box"), 32768);
    EXPECT_EQ(g.EvaluateMarker(0, 1, "Box"), 7);

    quint16 mask = 0;
    ASSERT_EQ(g.SetDotPlotParams(0, 2, 3, mask), 0);
    // Bit 0 stands for plot 0, reported as affected by the change.
    EXPECT_EQ(mask & 1, 1);
    for (int slot = 0; slot < 4; ++slot)
    {
        // The slots follow the order of adding: rectangle, ellipse, octagon, quadrant marker. The
        // cast to the common two-parameter class has to work for the quadrant marker too.
        auto* region = dynamic_cast<CZarvoTwoParameterRegion*>(rig.Marker(0, slot));
        ASSERT_NE(region, nullptr) << slot;
        EXPECT_EQ(region->GetXParameter(), 2) << slot;
        EXPECT_EQ(region->GetYParameter(), 3) << slot;
    }
    auto* quadrants = dynamic_cast<CZarvoQuadstatMarker*>(rig.Marker(0, 3));
    ASSERT_NE(quadrants, nullptr);
    EXPECT_EQ(quadrants->GetLineA()->GetXParameter(), 2);
    EXPECT_EQ(quadrants->GetLineA()->GetYParameter(), 3);
    // The second line takes the parameters the other way round; binding both lines alike would
    // evaluate the quadrants on the wrong axis.
    EXPECT_EQ(quadrants->GetLineB()->GetXParameter(), 3);
    EXPECT_EQ(quadrants->GetLineB()->GetYParameter(), 2);
    // Nothing is recalculated by hand between the change and this line. The first event is now at
    // (50, 50) and inside, the second at (500, 500) and outside; the quadrant colours move from 4
    // to 1 accordingly.
    EXPECT_EQ(g.EvaluateMarker(0, 0, "Box"), 7);
    EXPECT_EQ(g.EvaluateMarker(0, 1, "Box"), 32768);
    EXPECT_EQ(g.EvaluateMarker(0, 0, "Quad"), 1);
    EXPECT_EQ(g.EvaluateMarker(0, 1, "Quad"), 4);
}

// Binding a region by its parameter names: both numbers and the scale of the repository's linear full
// scale; an unknown name gives 1 and no parameter, a missing engine 1 and nothing bound.
TEST(GenerationShared, RegionsBindToTheirParametersByName)
{
    GatingRig rig;
    // Set before the regions are bound because binding takes the scale from it: 8190 / 4095 gives
    // the 2.0 expected below.
    rig.repository->SetLinearScale(8190);
    std::vector<std::unique_ptr<CZarvoTwoParameterRegion>> regions;
    regions.push_back(std::make_unique<CZarvoRectRegion>());
    regions.push_back(std::make_unique<CZarvoEllipticalRegion>());
    regions.push_back(std::make_unique<CZarvoOctagonalRegion>());
    for (auto& region : regions)
    {
        SCOPED_TRACE(typeid(*region).name());
        // With no engine there is nothing to look names up in, so the call fails and the parameter
        // keeps its unbound value of -1.
        EXPECT_EQ(region->SetEngineAndParameters(nullptr, "RED-HLog", "GRN-HLog"), 1);
        EXPECT_EQ(region->GetXParameter(), -1);
        EXPECT_EQ(region->SetEngineAndParameters(rig.gating.get(), "RED-HLog", "GRN-HLog"), 0);
        EXPECT_EQ(region->GetXParameter(), 2);
        EXPECT_EQ(region->GetYParameter(), 3);
        EXPECT_FLOAT_EQ(region->GetScale(), 2.0f);
        // "RED-H" is the beginning of an existing name but no match, so names are compared in
        // full. The two sides are resolved separately: x becomes 1 although the call fails, and y
        // drops from 3 to -1 and does not keep the earlier binding.
        EXPECT_EQ(region->SetEngineAndParameters(rig.gating.get(), "YEL-HLog", "RED-H"), 1);
        EXPECT_EQ(region->GetXParameter(), 1);
        EXPECT_EQ(region->GetYParameter(), -1);
    }
}

// The lookup goes by the short name given as the third argument, not by the descriptive one. An
// unknown name gives -1, which cannot be taken for a parameter number.
TEST(GenerationShared, ParameterNamesAndFlagsComeBackAsSet)
{
    std::unique_ptr<CZarvoEventRepository> r(ZarvoGeneration().CreateEventRepository(false));
    ASSERT_EQ(r->Create(3, false), 0);
    EXPECT_EQ(r->SetParameterName(0, "Forward Scatter (FSC-HLin)", "FSC-HLin", false, false), 0);
    EXPECT_EQ(r->SetParameterName(1, "Forward Scatter Width (FSC-W)", "FSC-W", false, true), 0);
    EXPECT_EQ(r->FindParameterNum("FSC-W"), 1);
    EXPECT_EQ(r->FindParameterNum("none"), -1);
}
} // namespace

// Count keywords no instrument can have written (more readings than forty days give, negative, not a whole
// number, beyond 64 bits) refuse the data set with its error; the counts, the flow time the result rows
// are computed from and the rows themselves stay as the last good data set left them.
TEST(GenerationShared, HostileCountKeywordsRefuseTheDataSetAndLeaveTheResultRow)
{
    Rig rig;
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    QTemporaryDir dir;
    const QString path = dir.filePath("counts.fcs");
    // Writes a small FCS file holding the given keyword pairs, opens it and returns what the
    // engine makes of it. The steps before that are expected to succeed, so a refusal can come
    // only from the keywords.
    const auto read = [&](const QByteArray& pairs) {
        const QByteArray text = "/$NEXTDATA/         0/$PAR/1/" + pairs;
        const auto field = [](qint64 value) { return QByteArray::number(value).rightJustified(8, ' '); };
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The header is 10 bytes of version and padding plus six 8-character fields, 58 bytes in
        // all, so the text starts at offset 58. Its last byte is at 57 plus its length, because
        // the end offset is inclusive. The four zeros say that there are no data or analysis
        // segments.
        out.write("FCS3.0    " + field(58) + field(57 + text.size()) + field(0).repeated(4) + text);
        // Closing flushes the bytes to disk before the file is opened again for reading.
        out.close();
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(path, ZarvoRead), 0);
        EXPECT_EQ(file.ParseDataset(0), 0);
        EXPECT_EQ(file.SeekToDataset(0), 0);
        return rig.engine.EndReadFCS(&file);
    };
    const auto row = [&] {
        const QString csvPath = dir.filePath("row.csv");
        // The lambda runs many times on one path; removing the last result ensures that the row
        // read back was written by this call.
        QFile::remove(csvPath);
        CZarvoCSVFile csv;
        EXPECT_EQ(csv.Open(csvPath, ZarvoCreate), 0);
        EXPECT_EQ(rig.engine.WriteCSV(&csv), 0);
        // Closed before it is read, so that buffered text has reached the file.
        csv.close();
        QFile in(csvPath);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        // Takes the seventh line, index 6, which holds the result row. For a shorter file value()
        // gives an empty array and does not fail on the index.
        return in.readAll().split('\n').value(6).toStdString();
    };

    // 80,000 readings at 40 kHz: two seconds of flow.
    repository->SetNumReadingsProcessed(40000);
    // The termination count has the gate's name before the comma, empty here, and 500 after it.
    // Reading back 80000 and not the 40000 set just before proves that the data set was taken
    // over.
    ASSERT_EQ(read("ZRV$TOTALNUMREADINGS/80000/ZRV$TERMINATIONCOUNT/,500/"), 0);
    ASSERT_EQ(repository->GetNumReadingsProcessed(), 80000);
    const long duration = rig.engine.CalculateFlowDuration();
    // 80,000 readings at the driver's 40,000 per second are two seconds, given in milliseconds.
    EXPECT_EQ(duration, 2000);
    const std::string good = row();

    // The values sit at or beyond different limits. 345600000000001 is one more than forty days
    // (3,456,000 seconds) at 100,000,000 readings per second, 9223372036854775807 is the largest
    // signed 64-bit number, and 2147483648 is one more than the largest signed 32-bit number.
    // "12abc" begins like a valid number and must still be refused.
    const struct
    {
        const char* keyword;
        const char* value;
    } hostile[] = {
        {"ZRV$TOTALNUMREADINGS", "9999999999999999999"},
        {"ZRV$TOTALNUMREADINGS", "99999999999999999999999999"},
        {"ZRV$TOTALNUMREADINGS", "9223372036854775807"},
        {"ZRV$TOTALNUMREADINGS", "345600000000001"},
        {"ZRV$TOTALNUMREADINGS", "-1"},
        {"ZRV$TOTALNUMREADINGS", "-9223372036854775808"},
        {"ZRV$TOTALNUMREADINGS", "nan"},
        {"ZRV$TOTALNUMREADINGS", "1e18"},
        {"ZRV$TOTALNUMREADINGS", "12abc"},
        {"ZRV$TERMINATIONCOUNT", ",9999999999999999999"},
        {"ZRV$TERMINATIONCOUNT", ",2147483648"},
        {"ZRV$TERMINATIONCOUNT", ",nan"},
        {"ZRV$TERMINATIONCOUNT", ",-99999999999"},
    };
    for (const auto& h : hostile)
    {
        SCOPED_TRACE(std::string(h.keyword) + " " + h.value);
        // One bad keyword per file, so each entry has to be refused on its own account.
        const int result = read(QByteArray(h.keyword) + "/" + h.value + "/");
        EXPECT_EQ(result, 1);
        // The engine is kept across the loop, so a refused file that changed the state would also
        // show in the entries after it.
        EXPECT_EQ(repository->GetNumReadingsProcessed(), 80000);
        EXPECT_EQ(rig.engine.CalculateFlowDuration(), duration);
        // Starts at -1 so that the 500 checked below must have come from the engine.
        long count = -1;
        CZarvoGate* gate = nullptr;
        rig.engine.GetTerminationCount(count, gate);
        EXPECT_EQ(count, 500);
        // Compares the whole result row as text, which also catches a changed column that the
        // single checks above do not cover.
        EXPECT_EQ(row(), good);
    }
}
