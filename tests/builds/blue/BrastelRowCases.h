// The proliferation row's cases, shared by the blue and the early proliferation builds' tests: known
// events in every quadrant, marker range and outside both rectangles; for each set of gates switched off,
// the expected row is built from the tables and the events alone (classified here, not by the gating
// engine) and compared with the engine's row byte for byte.
#pragma once

#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace BrastelRowCases
{
// Values are linear, and Fill and GatesOf take the base-10 logarithm of each, so all three must be
// above zero. Fill writes copies identical rows and Expected counts the event as often.
struct Event
{
    float fsc;
    float pm3;
    float pm2;
    int copies;
};
// Resting (LR), two proliferating generations (LL), dead resting (UR), dead stimulated (UL) and debris
// (LL, outside both rectangles).
inline const std::vector<Event>& Events()
{
    // The copies add up to 12 events. Ten lie inside both rectangles: 4 LR, 4 LL, 1 UR and 1 UL.
    // The last entry adds two to LL when nothing gates. No value lies on a marker line or a
    // rectangle edge, so how the engine treats a tie does not affect the row.
    static const std::vector<Event> events = {{500, 1000, 10, 3}, {520, 980, 12, 1}, {400, 50, 10, 2},
                                              {450, 100, 11, 2},  {600, 1000, 1000, 1}, {300, 10, 1000, 1},
                                              {20, 10, 10, 2}};
    return events;
}

// off holds the gate numbers to switch off; Check switches all the other gates on.
struct Case
{
    const char* name;
    std::set<int> off;
};
inline const std::vector<Case>& All()
{
    // Gates 1, 2 and 14 must all be off to reach the histogram layout, because one of them left on
    // keeps the quadrant layout. Gates 24, 25 and 28 decide M3 in the same way. Gate 8 alone
    // breaks the complete set of gated quadrants while the layout stays.
    static const std::vector<Case> cases = {
        {"all gates active", {}},
        {"gate 0 off", {0}},
        {"gates 0 and 13 off", {0, 13}},
        {"an incomplete gated quadrant", {8}},
        {"histogram with M3", {1, 2, 14}},
        {"histogram without M3", {1, 2, 14, 24, 25, 28}},
        {"histogram ungated", {0, 13, 1, 2, 14}},
        {"histogram by PM2 without M3", {0, 1, 2, 14, 24, 25, 28}},
    };
    return cases;
}

// R0 and R3 on forward scatter and the dyes' decades, the marker lines at PM3 10^2.5 and PM2 10^2, the
// histogram markers on the resting peak and both generations.
constexpr float kRect0[4] = {100, 0, 1000, 5};
// Order is low scatter, low decade, high scatter, high decade. The upper decade differs from that
// of R0, so the row's rectangle cells, 10000.00 here against 100000.00, show which rectangle was
// used.
constexpr float kRect3[4] = {100, 0, 1000, 4};
constexpr float kGreen = 2.5f;
constexpr float kRed = 2.0f;
// Bounds are linear PM3 values, not decades, and count as inside. The events at 980 and 1000 fall
// in the first marker, 100 in the second, 50 in the third and 10 in none.
constexpr float kMarkers[3][2] = {{900, 1100}, {80, 120}, {40, 60}};

// Gives null when region r is of another type, so T must match the region numbering: rectangles at
// 0 and 3, dot-plot markers at 1 and 2, histogram markers from 4 to 6.
template <class T> T* RegionAt(CZarvoAssayEngine& engine, int r)
{
    CZarvoRegion* region = nullptr;
    engine.GetRegionGatingEngine()->GetRegionAt(r, region);
    return dynamic_cast<T*>(region);
}

// Moves the regions without evaluating anything, so it has to run before Fill. The angles come
// first and the intercepts last, so that a caller content with kGreen and kRed passes two angles.
// GatesOf compares with the intercepts alone and therefore agrees with the engine at angle 0.
inline void Place(CZarvoAssayEngine& engine, float a1, float a2, float c1 = kGreen, float c2 = kRed)
{
    RegionAt<CZarvoRectRegion>(engine, 0)->SetRect(kRect0[0], kRect0[1], kRect0[2], kRect0[3]);
    RegionAt<CZarvoRectRegion>(engine, 3)->SetRect(kRect3[0], kRect3[1], kRect3[2], kRect3[3]);
    auto* green = RegionAt<CZarvoDotPlotMarker>(engine, 1);
    auto* red = RegionAt<CZarvoDotPlotMarker>(engine, 2);
    green->SetIntercept(c1);
    green->SetAngle(a1);
    red->SetIntercept(c2);
    red->SetAngle(a2);
    for (int m = 0; m < 3; ++m)
    {
        auto* marker = RegionAt<CZarvoHistogramMarker>(engine, 4 + m);
        marker->SetLowerBound(kMarkers[m][0]);
        marker->SetUpperBound(kMarkers[m][1]);
    }
}

inline void Fill(CZarvoAssayEngine& engine)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    repository->ClearAllEvents();
    for (const Event& e : Events())
        for (int i = 0; i < e.copies; ++i)
        {
            float* row = nullptr;
            ASSERT_EQ(repository->CreateEventA(row), 0);
            // The last three columns are the logarithms of columns 0, 2 and 4. They are taken in
            // float just as in GatesOf, so both sides compare the same rounded numbers.
            const float values[10] = {e.fsc, 6, e.pm3, 5, e.pm2, 5, 0, std::log10(e.fsc), std::log10(e.pm3),
                                      std::log10(e.pm2)};
            std::copy(values, values + 10, row);
        }
    repository->SetNumReadingsProcessed(200000);
    // Gates build on the regions' results, so the events are evaluated against the regions first.
    // Region positions and gate states have to be set before this point.
    engine.GetRegionGatingEngine()->EvaluateAllEvents();
    engine.GetRegionGatingEngine()->EvaluateAllActiveGates();
}

// The gates an event passes, from the tables (gate number -> definition) and the positions above.
inline std::set<int> GatesOf(const Event& e)
{
    const float lg3 = std::log10(e.pm3), lg2 = std::log10(e.pm2);
    const bool r0 = e.fsc >= kRect0[0] && e.fsc <= kRect0[2] && lg3 >= kRect0[1] && lg3 <= kRect0[3];
    const bool r3 = e.fsc >= kRect3[0] && e.fsc <= kRect3[2] && lg2 >= kRect3[1] && lg2 <= kRect3[3];
    // Strictly greater: a value on the line belongs to the left or lower side.
    const bool r1 = lg3 > kGreen, r2 = lg2 > kRed;
    bool m[3];
    for (int i = 0; i < 3; ++i)
        m[i] = e.pm3 >= kMarkers[i][0] && e.pm3 <= kMarkers[i][1];
    const bool quadrant[5] = {!r1 && r2, r1 && r2, !r1 && !r2, r1 && !r2, !r2}; // UL UR LL LR LR+LL
    std::set<int> in;
    auto add = [&in](int g, bool yes)
    {
        if (yes)
            in.insert(g);
    };
    add(0, r0);
    add(13, r3);
    // Each quadrant has three gates: ungated, within R0 and within R3. LL, at q = 2, gives gates
    // 5, 6 and 16; the q table in Expected must name the same numbers.
    for (int q = 0; q < 5; ++q)
    {
        add(1 + 2 * q, quadrant[q]);
        add(2 + 2 * q, r0 && quadrant[q]);
        add(14 + q, r3 && quadrant[q]);
    }
    // The markers follow the same pattern with 20, 22, 24 ungated, 21, 23, 25 within R0 and 26 to
    // 28 within R3. The event 500, 1000, 10 ends up in gates 0, 7, 8, 9, 10, 13, 17, 18, 20, 21
    // and 26.
    for (int i = 0; i < 3; ++i)
    {
        add(20 + 2 * i, m[i]);
        add(21 + 2 * i, r0 && m[i]);
        add(26 + i, r3 && m[i]);
    }
    return in;
}

inline std::string Format(const char* format, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

struct Stats
{
    double mean = 0, median = 0, cv = 0;
};
// The core's statistics: mean, median of the two middle values, deviation over n - 1, in floats.
inline Stats StatsOf(const std::vector<float>& v)
{
    // An empty gate yields three zeros, which the row prints as 0.00 and not as dashes.
    Stats s;
    if (v.empty())
        return s;
    double sum = 0;
    for (float x : v)
        sum += x;
    // The mean is rounded to float before the deviations are taken. The row is compared byte for
    // byte, so the rounding steps matter as much as the formula.
    const float mean = static_cast<float>(sum / v.size());
    std::vector<float> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const float median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0f;
    double squares = 0;
    for (float x : v)
        squares += (x - mean) * static_cast<double>(x - mean);
    // A single value has deviation 0, which avoids dividing by n - 1 = 0. For 1000 three times and
    // 980 the mean is 995, the median 1000, the squares 300, the deviation 10 and the variation
    // 1.01 percent.
    const float stdev = n >= 2 ? static_cast<float>(std::sqrt(squares / (n - 1))) : 0.0f;
    s.mean = mean;
    s.median = median;
    s.cv = mean == 0 ? 0.0 : stdev / static_cast<double>(mean) * 100.0;
    return s;
}

// Rounds to the nearest integer with an exact half going down, also below zero: 316.23 gives 316,
// 12.5 gives 12 and -12.5 gives -13.
inline long long HalfDown(double v)
{
    const double w = std::floor(v);
    return static_cast<long long>(v - w > 0.5 ? w + 1 : w);
}

// The expected row from the tables, the events and the instrument values given.
inline std::string Expected(const std::set<int>& off, double V, double seconds, double rate, int hv3, int hv2,
                            int gain, int threshold, const std::string& analysisSuffix, qint64 stamp)
{
    auto on = [&off](int g) { return !off.count(g); };
    // Gate 0 takes precedence over gate 13. With gate 0 off the row is gated by PM2, and with both
    // off it is ungated.
    const bool byPM3 = on(0), byPM2 = !byPM3 && on(13), gated = byPM3 || byPM2;
    const bool quadrants = on(1) || on(2) || on(14);
    const bool m3 = !quadrants && (on(24) || on(25) || on(28));
    // Rows are ungated, within R0 and within R3; columns are LL, LR, UR, UL and the lower half,
    // the order in which the row prints them.
    const int q[3][5] = {{5, 7, 3, 1, 9}, {6, 8, 4, 2, 10}, {16, 17, 15, 14, 18}};
    const int mk[3][3] = {{20, 22, 24}, {21, 23, 25}, {26, 27, 28}};
    const int set = byPM2 ? 2 : byPM3 ? 1 : 0;
    // An ungated row has no gated set of its own, so its completeness is judged by the gates
    // within R0. The lower-half gate is left out of the test.
    const int completeSet = byPM2 ? 2 : 1;
    bool complete = true;
    for (int i = 0; i < 4; ++i)
        complete = complete && on(q[completeSet][i]);
    // Events and values per gate.
    std::vector<std::vector<Event>> in(29);
    double N = 0;
    for (const Event& e : Events())
        for (int c = 0; c < e.copies; ++c)
        {
            // N counts events whatever gates they pass. A gate that is off collects nothing, so
            // its counts and statistics come out as zero.
            ++N;
            for (int g : GatesOf(e))
                if (on(g))
                    in[g].push_back(e);
        }
    auto count = [&in](int g) { return static_cast<double>(in[g].size()); };
    auto values = [&in](int g, int p)
    {
        std::vector<float> v;
        for (const Event& e : in[g])
            v.push_back(p == 0 ? e.pm3 : p == 1 ? e.pm2 : e.fsc);
        return v;
    };
    const double G = count(gated ? (byPM2 ? 13 : 0) : 0);
    // The base of the percentages: 10 events when gated, all 12 when not.
    const double whole = gated ? G : N;
    auto ratio = [](double a, double b, double s) { return b == 0 ? 0.0 : a * s / b; };
    // The commas inside the sample ID, and further down inside the user's names, are expected as
    // semicolons, since a comma ends a cell.
    std::string row = " 4, Brastel; 1, " + std::to_string(static_cast<int>(N)) + ",";
    row += byPM3 ? "FSC vs PM3 gated," : byPM2 ? "FSC vs PM2 gated," : "No,";
    auto f2 = [](double v) { return Format(" %.2f,", v); };
    auto d = [](double v) { return Format(" %.0f,", v); };
    auto dashes = [](int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += " ---,";
        return s;
    };
    const int* qs = q[set];
    // Sixteen cells: the percentage, five counts, five concentrations and five shares. An ungated
    // row prints them even when the gated set is incomplete. Gated, LL and LR are 4 and 4, giving
    // 50.00; ungated they are 6 and 4, giving 60.00.
    if (quadrants && (!gated || complete))
    {
        const double ll = count(qs[0]), lr = count(qs[1]);
        row += f2(ratio(ll, ll + lr, 100.0));
        for (int i = 0; i < 4; ++i)
            row += d(count(qs[i]));
        row += d(ll + lr);
        // The scale also picks the divisor: 1000 goes with the volume, 100 with the events of the
        // gate. Four LL events in a volume of 5 give 800.00, then 40.00 percent of 10.
        for (double s : {1000.0, 100.0})
        {
            double v[4];
            for (int i = 0; i < 4; ++i)
                row += f2(v[i] = ratio(count(qs[i]), s == 1000.0 ? V : whole, s));
            row += f2(v[0] + v[1]);
        }
    }
    else
        row += dashes(16);
    // Three parameters by three statistics by five gates make 45 cells. Completeness plays no part
    // here, so with gate 8 off its cells read 0.00 while the sixteen before them are dashes.
    if (quadrants)
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 5; ++i)
                {
                    const Stats s = StatsOf(values(qs[i], p));
                    row += f2(k == 0 ? s.mean : k == 1 ? s.median : s.cv);
                }
    else
        row += dashes(45);
    // These shares are taken of all N events, not of the gated ones: 4 of 12 gives 33.33. An
    // ungated row with a complete set shows zeros instead of dashes.
    if (quadrants && complete)
    {
        double v[4];
        for (int i = 0; i < 4; ++i)
            row += f2(v[i] = gated ? ratio(count(q[completeSet][i]), N, 100.0) : 0.0);
        row += f2(v[0] + v[1]);
    }
    else
        row += dashes(5);
    if (gated)
    {
        // The rectangle's dye bounds are kept in decades and printed as linear values, so 0 and 5
        // become 1.00 and 100000.00.
        const float* r = byPM2 ? kRect3 : kRect0;
        row += f2(r[0]) + f2(std::pow(10.0, r[1])) + f2(r[2]) + f2(std::pow(10.0, r[3]));
    }
    else
        row += dashes(4);
    // Both layouts fill 37 cells here, so the columns after them do not shift. The two literal
    // zeros are the angles, which holds because Check places the lines at angle 0.
    if (quadrants)
        row += d(HalfDown(std::pow(10.0, kGreen))) + d(HalfDown(std::pow(10.0, kRed))) + " 0, 0," + dashes(33);
    else
    {
        row += dashes(4);
        const int* ms = mk[set];
        const int n = m3 ? 3 : 2;
        // Prints three cells, the third as dashes when M3 is off, so that the column count stays
        // the same.
        auto group = [&](auto cell)
        {
            for (int i = 0; i < n; ++i)
                row += cell(i);
            if (!m3)
                row += " ---,";
        };
        group([&](int i) { return d(count(ms[i])); });
        group([&](int i) { return f2(ratio(count(ms[i]), V, 1000.0)); });
        group([&](int i) { return f2(ratio(count(ms[i]), whole, 100.0)); });
        // The histogram layout has statistics for PM3 and forward scatter but none for PM2.
        for (int p : {0, 2})
            for (int k = 0; k < 3; ++k)
                group([&](int i)
                      {
                          const Stats s = StatsOf(values(ms[i], p));
                          return f2(k == 0 ? s.mean : k == 1 ? s.median : s.cv);
                      });
        for (int i = 0; i < n; ++i)
            row += f2(kMarkers[i][0]) + f2(kMarkers[i][1]);
        if (!m3)
            row += " ---, ---, ";
    }
    // With 10 of 12 events gated the cells read 10, 83.33 and 16.67.
    if (gated)
        row += d(G) + f2(ratio(G, N, 100.0)) + f2(100.0 - ratio(G, N, 100.0));
    else
        row += " ---, ---,---,";
    row += Format(" %.1f,", ratio(N, V, 1.0)) + (gated ? Format(" %.1f,", ratio(G, V, 1.0)) : " ---,");
    row += f2(V) + Format(" %.1f,", seconds);
    // The analysis date and time are expected to be those of stamp 0, each followed by the
    // caller's suffix.
    const std::string epoch = ZarvoFcsFormat::DateText(0).toStdString();
    const std::string midnight = ZarvoFcsFormat::TimeText(0).toStdString();
    row += " " + ZarvoFcsFormat::DateText(stamp).toStdString() + ", " + ZarvoFcsFormat::TimeText(stamp).toStdString();
    row += ", " + epoch + analysisSuffix + ", " + midnight + analysisSuffix + ",";
    row += d(hv3) + d(hv2) + d(gain) + d(threshold) + f2(rate);
    row += " operator; lab, Full; Name,\r\n";
    return row;
}

// A test engine's user, without the host's lookup.
template <class Engine> struct WithUser : Engine
{
    int GetCurrentUserInfo(QString& login, QString& full) override
    {
        // Both names contain a comma, so the row also shows whether the engine replaces it.
        login = QStringLiteral("operator, lab");
        full = QStringLiteral("Full, Name");
        return 0;
    }
};

// The row the engine appends to an empty file after its header block, and that file's first line.
inline std::string RowOf(CZarvoAssayEngine& engine, QString* header = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    CZarvoCSVFile* csv = nullptr;
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    EXPECT_EQ(files->OpenCSVFile(path.toUtf8().constData(), ZarvoAppend, csv), 0);
    EXPECT_EQ(files->AppendCSVDataset(csv), 0);
    // The file is closed before it is read back, so that buffered output has reached it.
    EXPECT_EQ(files->CloseCSVFile(csv), 0);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // The caller receives the text of the whole file, header block and row together.
    if (header)
        *header = QString::fromLatin1(bytes);
    // The row is the line before the final empty piece.
    return lines.size() >= 2 ? lines[lines.size() - 2].toStdString() + "\n" : std::string();
}

inline void Check(CZarvoAssayEngine& engine, CTestInstrumentDriver& driver, const Case& c,
                  const std::string& analysisSuffix)
{
    driver.Run().SetFlowConstant(0.1f);
    // PM3 is index 2 and PM2 is index 1. Their voltages differ, so swapped columns would fail the
    // comparison.
    driver.Run().SetPMHighVoltage(2, 550);
    driver.Run().SetPMHighVoltage(1, 450);
    // The row is expected to show 8 for this setting of 4; the two numbers change together.
    driver.Run().SetPDGain(0, 4);
    engine.GetEventDetectionEngine()->SetMasterThreshold(60);
    engine.SetSampleCounter(4);
    engine.SetSampleID(QStringLiteral("Brastel, 1"));
    Place(engine, 0.0f, 0.0f);
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    // Sets each gate explicitly on or off, so an engine used for several cases carries no state
    // from one to the next.
    for (int g = 0; g < gating->GetGateCount(); ++g)
    {
        CZarvoGate* gate = nullptr;
        gating->GetGateAt(g, gate);
        gate->SetState(!c.off.count(g));
    }
    Fill(engine);
    // Volume and rate come from the engine itself, so the row comparison covers how they are
    // printed; the volume's value is checked by the assertion.
    const double V = engine.CalculateFlowVolume();
    ASSERT_NEAR(V, 5.0, 1e-6);
    // The acquisition's time stamp is the repository's.
    qint64 stamp = 0;
    engine.GetActiveEventRepository()->GetTimeStamp(stamp);
    const std::string expected =
        Expected(c.off, V, 10.0, engine.CalculateFlowRate(), 550, 450, 8, 60, analysisSuffix, stamp);
    const std::string actual = RowOf(engine);
    EXPECT_EQ(actual, expected);
    int cells = 0;
    for (char ch : actual)
        cells += ch == ',';
    // Each cell ends with a comma, so the commas give the number of columns, the same for all
    // layouts.
    EXPECT_EQ(cells, 129);
}
// Cells 75 to 78 (crossing and angles) of quadrant rows for marker lines given as intercept and angle.
template <class RigT> void MarkerCases()
{
    struct M
    {
        float c1, a1, c2, a2;
        // The expected cells, separated by commas; an asterisk leaves a cell unchecked.
        const char* cells;
    };
    const M cases[] = {
        {2.0f, 0.0f, 1.5f, 0.0f, "100,32,0,0"},
        {2.0f, 0.0f, 3.0f, 0.0f, "100,1000,0,0"},
        {2.0f, 12.5f, 1.5f, 12.51f, "*,*,12,13"},
        {2.0f, -12.5f, 1.5f, 0.0f, "*,*,-13,0"},
        // Parallel lines: the crossing's y is 0 rather than a division by zero.
        {1.0f, 45.0f, 2.0f, 45.0f, "10,1,45,45"},
        // Far intercepts hold to the int range.
        {20.0f, 0.0f, 30.0f, 0.0f, "2147483647,2147483647,0,0"},
    };
    for (const M& m : cases)
    {
        SCOPED_TRACE(m.cells);
        // A new rig for each case; its gates stay as initialisation leaves them, and that state
        // has to give the quadrant layout for these columns to be filled.
        RigT rig;
        Place(rig.engine, m.a1, m.a2, m.c1, m.c2);
        Fill(rig.engine);
        const QStringList cells = QString::fromStdString(RowOf(rig.engine)).split(QLatin1Char(','));
        ASSERT_GE(cells.size(), 79);
        const QStringList expected = QString::fromLatin1(m.cells).split(QLatin1Char(','));
        for (int i = 0; i < 4; ++i)
            if (expected[i] != QLatin1String("*")) {
                // Cells 75 to 78 have indexes 74 to 77. The row puts a space before each value,
                // hence the trimming.
                EXPECT_EQ(cells[74 + i].trimmed().toStdString(), expected[i].toStdString()) << i;
            }
    }
}
// The termination count's gate: the first forward-scatter gate (gate 0) while it is on, else the red one
// (gate 13), else none.
template <class RigT> void TerminationGateCases(const char* firstGate)
{
    RigT rig;
    CZarvoRegionGatingEngine* gating = rig.engine.GetRegionGatingEngine();
    CZarvoGate* first = nullptr;
    CZarvoGate* red = nullptr;
    gating->GetGateAt(0, first);
    gating->GetGateAt(13, red);
    for (auto [a, b, expected] : {std::tuple{true, true, firstGate}, std::tuple{false, true, "FSCvsPM2 Red"},
                                  std::tuple{false, false, ""}})
    {
        first->SetState(a);
        red->SetState(b);
        // Filled beforehand so that the case without a gate proves the name is cleared and not
        // merely left alone.
        QString name = QStringLiteral("left over");
        EXPECT_EQ(rig.engine.GetTerminationCountGateName(name, true), 0);
        EXPECT_EQ(name, QLatin1String(expected));
    }
}
} // namespace BrastelRowCases
