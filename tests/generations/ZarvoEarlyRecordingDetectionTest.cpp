// The early detection on a generated early recording against the independent reference, which takes the
// whole recording as one buffer: every block size gives the reference's events, one for one.
#include "generations/early/CZarvoEventDetectionEarly.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "rawgen/ZarvoRawGenerator.h"

#include "EarlyTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

using namespace early_test;

namespace
{
// The frames hold one sample per channel in turn, so a count of frames times kChannels gives a
// count of samples.
constexpr int kChannels = 4;
constexpr int kMaster = 3; // FSC
constexpr int kThreshold = 60;

// One detected event, filled from either side. The engine sets logarithm and leaves the two bounds
// at zero; the reference sets logLow and logHigh and leaves logarithm at zero, so ExpectSameEvents
// tests a value against an interval.
struct Event
{
    double time = 0;
    double width = 0;
    double linear[kChannels] = {};
    double logarithm[kChannels] = {};
    double logLow[kChannels] = {};
    double logHigh[kChannels] = {};
};

// Records the events as the detection hands them to the engine. The copy is taken before the base
// class gets the writable arrays, so nothing it does to them can reach the comparison.
class CCapturingEngine : public CLogEngine
{
public:
    std::vector<Event> events;
    void SetEventParameters(float* peaks, float* levels, int count, float width, float area, float time,
                            float* row) override
    {
        Event event;
        event.time = time;
        event.width = width;
        // The second bound keeps a larger count from running past the fixed arrays; with a smaller
        // one the remaining channels stay zero.
        for (int c = 0; c < count && c < kChannels; ++c)
        {
            event.linear[c] = peaks[c];
            event.logarithm[c] = levels[c];
        }
        events.push_back(event);
        CLogEngine::SetEventParameters(peaks, levels, count, width, area, time, row);
    }
};

// One configuration, given alike to the detection and to the reference script. With empty gains or
// an empty matrix the setter is not called and the script's option is left out.
struct Setting
{
    const char* name;
    int cutoff; // 0: no up-sampling
    std::vector<int> gains;
    std::vector<float> matrix; // empty: identity
};

// Parses the script's table: time, width, one column that is not used, then four linear values,
// four lower and four upper logarithmic bounds, 15 columns in all. A row of another length is
// skipped and a file that does not open gives no events; both then show up as a differing event
// count.
std::vector<Event> ReadReference(const QString& path)
{
    std::vector<Event> events;
    std::ifstream in(path.toStdString());
    std::string line;
    // The first line is dropped unread as the column headings; std::stod would throw on text.
    std::getline(in, line);
    while (std::getline(in, line))
    {
        std::vector<double> v;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            v.push_back(std::stod(field));
        if (v.size() != 3 + 3 * kChannels)
            continue;
        Event event;
        event.time = v[0];
        event.width = v[1];
        for (int c = 0; c < kChannels; ++c)
        {
            event.linear[c] = v[size_t(3 + c)];
            event.logLow[c] = v[size_t(3 + kChannels + c)];
            event.logHigh[c] = v[size_t(3 + 2 * kChannels + c)];
        }
        events.push_back(event);
    }
    return events;
}

// Without spaces, so that a list stays one argument on the command line: {100, 150, 200, 120}
// becomes "100,150,200,120".
QString Joined(const std::vector<int>& values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(',');
}

// Holds one generated recording for the whole suite and runs it through two paths: Detect feeds it
// to the engine in blocks, Reference writes it to a file for the script.
class EarlyRecordingDetection : public EarlyLibraryTest
{
protected:
    static void SetUpTestSuite()
    {
        ZarvoRawGenerator::Options options;
        options.early = true;
        options.pulses = 2000;
        options.seed = 50;
        options.populations = ZarvoRawGenerator::EarlyPlatePopulations();
        QString error;
        ASSERT_TRUE(ZarvoRawGenerator::GenerateFrames(options, frames(), recording(), &error))
            << error.toStdString();
    }
    // A static local, so that SetUpTestSuite, which is static as well, can fill it and later calls
    // see the same samples.
    static std::vector<qint16>& frames()
    {
        static std::vector<qint16> f;
        return f;
    }
    static ZarvoRawGenerator::Recording& recording()
    {
        static ZarvoRawGenerator::Recording r;
        return r;
    }

    // Builds a new engine for each run, so no state passes from one block size to the next. The
    // checks are EXPECT and not ASSERT because ASSERT can only stand in a function returning void.
    std::vector<Event> Detect(const Setting& setting, long block)
    {
        CCapturingEngine engine;
        EXPECT_EQ(engine.Initialize(&instrument), 0);
        auto* detection = dynamic_cast<CZarvoEventDetectionEarly*>(engine.GetEventDetectionEngine());
        EXPECT_NE(detection, nullptr);
        if (!detection)
            return {};
        engine.GetActiveEventRepository()->Create(kChannels, false);
        detection->SetMasterChannel(kMaster);
        detection->SetMasterThreshold(kThreshold);
        for (int c = 0; c < kChannels; ++c)
        {
            detection->SetBaselineValue(c, short(recording().baselines[size_t(c)]));
            if (!setting.gains.empty()) {
                EXPECT_EQ(detection->SetSoftwareFineGain(c, setting.gains[size_t(c)]), 0);
            }
        }
        if (!setting.matrix.empty())
            detection->SetColorCorrectionMatrix(const_cast<float*>(setting.matrix.data()));
        detection->EnableUpsampling(setting.cutoff != 0);
        if (setting.cutoff != 0) {
            EXPECT_EQ(detection->SetUpsamplingCutoffFrequency(setting.cutoff), 0);
        }
        // Counted in frames, as are block and n; only the iterators into frames() are scaled to
        // samples.
        const long total = long(frames().size() / kChannels);
        std::vector<short> buffer;
        for (long at = 0; at < total; at += block)
        {
            // The last block takes what is left: 30000 frames in blocks of 12500 would go as
            // 12500, 12500 and 5000.
            const long n = std::min(block, total - at);
            // DetectEvents gets a writable pointer, so it works on a copy and the shared recording
            // stays the same for the next run.
            buffer.assign(frames().begin() + at * kChannels, frames().begin() + (at + n) * kChannels);
            EXPECT_EQ(detection->DetectEvents(buffer.data(), n), 0);
        }
        // The events are copied out only after Shutdown, so those delivered during it are counted
        // too.
        engine.Shutdown();
        return engine.events;
    }

    // The temporary directory goes when this function returns, so the table has to be parsed
    // before that.
    std::vector<Event> Reference(const Setting& setting)
    {
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("early.raw"));
        const QString out = dir.filePath(QStringLiteral("events.csv"));
        QFile file(raw);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(frames().data()), qint64(frames().size() * sizeof(qint16)));
        // Closed before the script starts, so that no samples are still in the buffer when it
        // reads the file.
        file.close();
        std::vector<int> baselines(recording().baselines.begin(), recording().baselines.end());
        // The first arg() fills %1 to %4 together and each later one takes the lowest number left,
        // so the calls must keep the order of the placeholders.
        QString command = QStringLiteral("%1 %2 %3 --out %4 --master %5 --threshold %6 --baselines %7 --upsample %8")
                              .arg(QStringLiteral(ZARVO_PYTHON3), QStringLiteral(ZARVO_EARLY_DETECT_REF), raw, out)
                              .arg(kMaster)
                              .arg(kThreshold)
                              .arg(Joined(baselines))
                              .arg(setting.cutoff);
        if (!setting.gains.empty())
            command += QStringLiteral(" --gains ") + Joined(setting.gains);
        if (!setting.matrix.empty())
        {
            QStringList parts;
            // Nine significant digits identify a float exactly: 0.3f goes out as 0.300000012 and
            // is the same float when rounded back.
            for (float m : setting.matrix)
                parts << QString::number(double(m), 'g', 9);
            command += QStringLiteral(" --matrix ") + parts.join(',');
        }
        int status = 0;
        const std::string printed = RunCommand(command.toStdString() + " 2>&1", status);
        EXPECT_EQ(status, 0) << printed;
        return ReadReference(out);
    }

    CScriptedInstrument instrument;
};

// Compares by position, so both lists must be in the same order. The ASSERT leaves this helper
// before a shorter list could be indexed past its end, and reporting stops after five differing
// events.
void ExpectSameEvents(const std::vector<Event>& expected, const std::vector<Event>& found, const std::string& what)
{
    ASSERT_EQ(found.size(), expected.size()) << what;
    int shown = 0;
    for (size_t i = 0; i < expected.size() && shown < 5; ++i)
    {
        const Event& e = expected[i];
        const Event& f = found[i];
        // Time and width must match exactly.
        bool same = e.time == f.time && e.width == f.width;
        for (int c = 0; c < kChannels; ++c)
        {
            // The tolerance is relative with a floor: 0.002 for a height of 2000, but 1e-6 for
            // heights up to 1.
            same = same && std::abs(f.linear[c] - e.linear[c]) <= 1e-6 * std::max(1.0, e.linear[c]);
            same = same && f.logarithm[c] >= e.logLow[c] - 1e-6 && f.logarithm[c] <= e.logHigh[c] + 1e-6;
        }
        if (!same)
        {
            ++shown;
            ADD_FAILURE() << what << " event " << i << ": time " << f.time << " (" << e.time << "), width "
                          << f.width << " (" << e.width << "), linear " << f.linear[0] << ' ' << f.linear[1] << ' '
                          << f.linear[2] << ' ' << f.linear[3] << " (" << e.linear[0] << ' ' << e.linear[1] << ' '
                          << e.linear[2] << ' ' << e.linear[3] << "), log " << f.logarithm[0] << " in ["
                          << e.logLow[0] << ", " << e.logHigh[0] << "]";
        }
    }
}
} // namespace

TEST_F(EarlyRecordingDetection, EveryBlockSizeGivesTheReferenceEvents)
{
    // Long pulses on either side of the maximum width, carried across blocks of every size or given up.
    int carried = 0, overLong = 0;
    // Each comparison adds 0 or 1. A plateau of exactly the maximum width counts on neither side.
    for (const auto& pulse : recording().pulses)
    {
        carried += pulse.plateauFrames > 0 && pulse.plateauFrames < ZarvoRawGenerator::kEarlyMaxPulseWidth;
        overLong += pulse.plateauFrames > ZarvoRawGenerator::kEarlyMaxPulseWidth;
    }
    // Without enough pulses of both kinds the comparison below could pass and never meet a long
    // pulse at a block's edge.
    ASSERT_GE(carried, 5);
    ASSERT_GE(overLong, 5);

    const Setting settings[] = {
        {"raw", 0, {}, {}},
        {"cut-off 10", 10, {}, {}},
        {"cut-off 15", 15, {}, {}},
        {"cut-off 10, fine gains and colour correction", 10, {100, 150, 200, 120},
         {1.0f, -0.25f, 0.0f, 0.0f, 0.0f, 1.0f, -0.125f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
        {"raw, fine gains and colour correction", 0, {110, 100, 100, 100},
         {1.0f, 0.0f, 0.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Setting& setting : settings)
    {
        // The reference does not depend on the block size, so it runs once per setting and serves
        // all three.
        const std::vector<Event> expected = Reference(setting);
        // Nearly every cell, the over-long pulses not.
        EXPECT_GT(expected.size(), 1400u) << setting.name;
        // The recording was generated with 2000 pulses, so at least one must be missing from the
        // reference.
        EXPECT_LT(expected.size(), 2000u) << setting.name;
        for (long block : {4000L, 12500L, 50000L})
            ExpectSameEvents(expected, Detect(setting, block), std::string(setting.name) + ", blocks of " +
                                                                   std::to_string(block));
    }
}
