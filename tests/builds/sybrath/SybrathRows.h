// Cells of known JC-1, 7-AAD and forward-scatter heights, placed regions, and the result row they must give,
// built here from the cells and the report's column rules (not from the engine's own tables), so that a
// row can be compared byte for byte. Both mitochondrial-potential engines name the ten parameters in the
// same order (FSC, PM1, PM2, PM3 heights, width, time, their four logarithms).
#pragma once

#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace SybrathRows
{
// Linear heights of one event. Fill and Expected both take log10 of them, so every height has to
// stay above zero.
struct Cell
{
    float fsc, pm1, pm2, pm3;
};

// Polarised (PM3 low, PM1 high), double-bright and 7-AAD bright, depolarised, dim in both with 7-AAD, and
// forward-scatter debris outside the events-of-interest rectangle.
inline const std::vector<Cell>& Cells()
{
    // Of the 17 cells, 15 have a forward scatter of 100 or more and fall in the rectangle: 5 UL, 3
    // UR, 4 LR and 3 LL, or 6 Right and 9 Left. The two debris cells are UL and Left as well, so
    // ungated counting gives UL 7 of 17 (41.18 %) instead of 5 of 15 (33.33 %). Changing a cell
    // shifts these figures on both sides of the comparison.
    static const std::vector<Cell> cells = {
        {400, 900, 10, 60},     {500, 1000, 12, 80},    {600, 1100, 14, 100},  {700, 1200, 16, 120},
        {800, 1300, 18, 140},   {500, 1000, 2000, 1000}, {600, 1500, 2500, 1200}, {700, 2000, 3000, 1400},
        {450, 50, 10, 800},     {550, 60, 20, 900},     {650, 70, 30, 1000},   {750, 80, 40, 1100},
        {500, 50, 500, 50},     {600, 100, 600, 100},   {700, 150, 700, 150},  {20, 1000, 10, 100},
        {30, 2000, 20, 200},
    };
    return cells;
}

// R0 spans FS-PL 2..4 and FL3-PL 0..4; the JC-1 markers cut at 10^2.5 (green at 1.5 degrees), the
// 7-AAD marker at 10^2 (0.5 degrees, which prints as 0).
constexpr float kRect[4] = {2.0f, 0.0f, 4.0f, 4.0f};
// Each marker is an intercept in decades and an angle in degrees. Expected sorts the cells by the
// intercept alone, which holds only while no cell lies near a cut: at 1.5 degrees the green line
// moves from 316 to about 386 at the highest PM1 (2000), and the nearest PM3 heights are 200 and
// 800.
constexpr float kGreen[2] = {2.5f, 1.5f};
constexpr float kOrange[2] = {2.5f, 0.0f};
constexpr float kRed[2] = {2.0f, 0.5f};

// Replaces the repository's events with the given cells. It asserts, so it has to return void, and
// a failure ends this function but not its caller.
inline void Fill(CZarvoAssayEngine& engine, const std::vector<Cell>& cells)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    repository->ClearAllEvents();
    for (const Cell& c : cells)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        // The order is the engine's parameter order: four heights, width, time, then the
        // logarithms of the four heights. Width 5 and time 100 are the same for every cell.
        const float values[10] = {c.fsc,           c.pm1,           c.pm2,           c.pm3,           5, 100,
                                  std::log10(c.fsc), std::log10(c.pm1), std::log10(c.pm2), std::log10(c.pm3)};
        std::copy(values, values + 10, row);
    }
    repository->SetNumReadingsProcessed(200000);
}

// Relies on the engine's region order: index 0 is the rectangle, 1 to 3 are the green, orange and
// red markers. The casts are unchecked, so a different order would treat a region as the wrong
// type.
inline void Place(CZarvoAssayEngine& engine)
{
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    ASSERT_EQ(gating->GetRegionAt(0, region), 0);
    // kRect holds low x, low y, high x, high y; Expected reads it by the same indices.
    static_cast<CZarvoRectRegion*>(region)->SetRect(kRect[0], kRect[1], kRect[2], kRect[3]);
    const float* markers[3] = {kGreen, kOrange, kRed};
    for (int r = 1; r <= 3; ++r)
    {
        ASSERT_EQ(gating->GetRegionAt(r, region), 0);
        auto* marker = static_cast<CZarvoDotPlotMarker*>(region);
        marker->SetIntercept(markers[r - 1][0]);
        marker->SetAngle(markers[r - 1][1]);
    }
}

// Run this after both Place and Fill, so that the gates reflect the placed regions and the filled
// events.
inline void Evaluate(CZarvoAssayEngine& engine)
{
    engine.GetRegionGatingEngine()->EvaluateAllEvents();
    engine.GetRegionGatingEngine()->EvaluateAllActiveGates();
}

struct Stats
{
    double mean = 0, median = 0, sd = 0;
};

// Takes the values by copy because it sorts them. The mean is narrowed to float before the
// deviations are taken from it, so its rounding carries into the deviation, as the byte comparison
// needs. For 60, 80, 100, 120, 140 the mean and median are 100 and the squares sum to 4000, giving
// a deviation of sqrt(4000 / 4) = 31.62. An empty list gives zeros, and a single value has
// deviation 0.
inline Stats Of(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = static_cast<float>(sum / double(v.size()));
    std::sort(v.begin(), v.end());
    const size_t m = v.size();
    // An even count averages the two middle values: 800, 900, 1000, 1100 gives 950.
    s.median = m % 2 ? v[m / 2] : static_cast<float>((v[m / 2 - 1] + v[m / 2]) / 2.0);
    if (m >= 2)
    {
        double squares = 0;
        for (double x : v)
            squares += (x - s.mean) * (x - s.mean);
        s.sd = static_cast<float>(std::sqrt(squares / double(m - 1)));
    }
    return s;
}

// Formats one number with a printf pattern; the separators around it belong to the pattern. Text
// beyond 63 characters would be cut.
inline QString F(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

inline long long Round(double v)
{
    const double f = std::floor(v);
    return static_cast<long long>(v - f > 0.5 ? f + 1 : f);
}

// The C locale keeps the month names English whatever the machine's language, and the result is
// upper case. Both this and Time use the machine's local time zone.
inline QString Date(qint64 seconds)
{
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(seconds), QStringLiteral("dd-MMM-yyyy")).toUpper();
}

inline QString Time(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("HH:mm:ss"));
}

// What the row depends on besides the cells: switches and the figures the engine's instrument reports.
struct Setting
{
    bool gated = true;
    // A population whose gate is gone (by row order UL, UR, LR, LL, Right, Left), -1 none.
    int missing = -1;
    // Expected writes the sample ID and worklist as they stand, so commas must already be
    // semicolons here.
    QString sampleID;
    QString worklist;
    QString axisWord = QStringLiteral("Log");
    // Forward scatter over the rectangle's gate even while counting is off (the blue-laser engine).
    bool fscInRegion = false;
};

// A row case: counting gated or not, a population gate gone (-1 none) and the worklist's name.
struct RowCase
{
    const char* name;
    bool gated;
    int missing;
    const char* worklist;
};

// Takes the case's population gate away, sets counting as the case says, fills the known cells and gives
// the setting the expected row follows (sample ID and worklist as the row writes them).
inline void PrepareRowCase(CZarvoAssayEngine& engine, const RowCase& c, const QString& sampleID, Setting& setting)
{
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    const char* populations[6] = {"UL", "UR", "LR", "LL", "Right", "Left"};
    if (c.missing >= 0)
    {
        // The gate is renamed, not removed, so that a lookup by its name finds nothing. Gated
        // counting uses the gates with the longer name: missing 2 means "LR Dot Plot Gated" when
        // gated and "LR" otherwise. A failed assertion leaves this function early, so the caller
        // has to check for a fatal failure before it uses the setting.
        CZarvoGate* gate = nullptr;
        const QString name = QLatin1String(populations[c.missing]) + (c.gated ? QStringLiteral(" Dot Plot Gated") : QString());
        ASSERT_EQ(gating->FindGate(name, gate), 0);
        gate->SetName(QStringLiteral("gone"));
    }
    CZarvoGate* counting = nullptr;
    ASSERT_EQ(gating->FindGate(QStringLiteral("Events of Interest"), counting), 0);
    counting->SetState(c.gated);
    Place(engine);
    Fill(engine, Cells());
    Evaluate(engine);
    setting.gated = c.gated;
    setting.missing = c.missing;
    setting.sampleID = sampleID;
    // A comma would split the column, so "wl,2.zwl" is expected as "wl;2.zwl".
    setting.worklist = QString::fromLatin1(c.worklist).replace(QLatin1Char(','), QLatin1Char(';'));
}

// The row as the report's columns describe it.
inline QString Expected(CZarvoAssayEngine& engine, const std::vector<Cell>& cells, const Setting& s)
{
    // The bounds are inclusive and in decades. A forward scatter of 400 is 2.60 and lies inside;
    // 20 is 1.30 and lies outside.
    const auto inRect = [](const Cell& c)
    {
        const double x = std::log10(c.fsc), y = std::log10(c.pm3);
        return x >= kRect[0] && x <= kRect[2] && y >= kRect[1] && y <= kRect[3];
    };
    const auto green = [](const Cell& c) { return std::log10(c.pm3) > kGreen[0]; };
    const auto orange = [](const Cell& c) { return std::log10(c.pm1) > kOrange[0]; };
    const auto red = [](const Cell& c) { return std::log10(c.pm2) > kRed[0]; };
    // Same order as the population names in PrepareRowCase: UL, UR, LR, LL, Right, Left. PM3
    // decides left or right and PM1 upper or lower; the last two depend on PM2 alone.
    const std::array<std::function<bool(const Cell&)>, 6> populations = {
        [&](const Cell& c) { return !green(c) && orange(c); }, [&](const Cell& c) { return green(c) && orange(c); },
        [&](const Cell& c) { return green(c) && !orange(c); }, [&](const Cell& c) { return !green(c) && !orange(c); },
        [&](const Cell& c) { return red(c); },                 [&](const Cell& c) { return !red(c); },
    };
    std::vector<const Cell*> counted;
    for (const Cell& c : cells)
        if (!s.gated || inRect(c))
            counted.push_back(&c);
    const double all = double(cells.size());
    // The denominator of the population percentages: 15 with counting on, 17 with it off.
    const double base = s.gated ? double(counted.size()) : all;
    const double volume = engine.CalculateFlowVolume();
    struct P
    {
        double count = 0;
        Stats pm1, pm2, pm3;
    };
    std::array<P, 6> p;
    for (int k = 0; k < 6; ++k)
    {
        std::vector<double> v1, v2, v3;
        for (const Cell* c : counted)
            if (populations[size_t(k)](*c))
            {
                v1.push_back(c->pm1);
                v2.push_back(c->pm2);
                v3.push_back(c->pm3);
            }
        p[size_t(k)] = {double(v1.size()), Of(v1), Of(v2), Of(v3)};
    }
    // A mean of zero, as an empty population has, prints a variation of 0 instead of dividing by
    // it.
    const auto cv = [](const Stats& st) { return st.mean > 0 ? st.sd / st.mean * 100.0 : 0.0; };
    long termination = 0;
    CZarvoGate* terminationGate = nullptr;
    engine.GetTerminationCount(termination, terminationGate);
    QString row = QStringLiteral(" %1, %2, %3, %4,")
                      .arg(engine.GetSampleCounter())
                      .arg(s.sampleID)
                      .arg(cells.size())
                      .arg(termination);
    row += QStringLiteral("  FSC(%1) vs PM3(Log), %2,").arg(s.axisWord, s.gated ? QStringLiteral("Yes") : QStringLiteral("No"));
    // Appends one column per population from first to last. A population whose gate is gone still
    // takes its column, as dashes, so later columns keep their places. 0 to 3 are the quadrants, 4
    // and 5 are Right and Left.
    const auto block = [&](int first, int last, const std::function<QString(const P&)>& piece)
    {
        for (int k = first; k <= last; ++k)
            row += k == s.missing ? QStringLiteral(" ---,") : piece(p[size_t(k)]);
    };
    block(0, 5, [&](const P& x) { return F(" %.2f,", base < 1 ? 0.0 : x.count / base * 100.0); });
    block(0, 5, [&](const P& x) { return QStringLiteral(" %1,").arg(qint64(x.count)); });
    block(0, 5, [&](const P& x) { return F(" %.2f,", volume <= 0 ? 0.0 : x.count * 1000.0 / volume); });
    block(0, 3, [&](const P& x) { return F(" %.2f,", x.pm3.mean); });
    block(0, 3, [&](const P& x) { return F(" %.2f,", x.pm3.median); });
    block(0, 3, [&](const P& x) { return F(" %.2f,", cv(x.pm3)); });
    block(0, 5, [&](const P& x) { return F(" %.2f,", x.pm1.mean); });
    block(0, 5, [&](const P& x) { return F(" %.2f,", x.pm1.median); });
    block(0, 5, [&](const P& x) { return F(" %.2f,", cv(x.pm1)); });
    block(4, 5, [&](const P& x) { return F(" %.2f,", x.pm2.mean); });
    block(4, 5, [&](const P& x) { return F(" %.2f,", x.pm2.median); });
    block(4, 5, [&](const P& x) { return F(" %.2f,", cv(x.pm2)); });
    row += QStringLiteral(" %1,").arg(qint64(all)) + F(" %.2f,", volume <= 0 ? 0.0 : all * 1000.0 / volume);
    // Both branches write three columns, which keeps the row's length the same. Gated, the share
    // is 15 / 17 = 88.24 %.
    if (s.gated)
        row += QStringLiteral(" %1,").arg(qint64(base)) + F(" %.2f,", base / all * 100.0) +
               F("  %.2f,", volume <= 0 ? 0.0 : base * 1000.0 / volume);
    else
        row += QStringLiteral(" ---, ---, ---,");
    // Forward scatter is taken inside the rectangle, except when counting is off and the engine
    // does not keep it to the region; then all cells count.
    std::vector<double> fsc;
    for (const Cell& c : cells)
        if (inRect(c) || (!s.gated && !s.fscInRegion))
            fsc.push_back(c.fsc);
    const Stats f = Of(fsc);
    row += F(" %.2f,", f.mean) + F(" %.2f,", f.median) + F(" %.2f,", cv(f));
    if (s.gated)
        row += QStringLiteral(" %1, %2, %3, %4,")
                   .arg(Round(std::pow(10.0, kRect[0])))
                   .arg(Round(std::pow(10.0, kRect[2])))
                   .arg(Round(std::pow(10.0, kRect[1])))
                   .arg(Round(std::pow(10.0, kRect[3])));
    else
        row += QStringLiteral(" ---, ---, ---, ---,");
    // The crossing of the two tilted lines x = y * tg + green and y = x * to + orange, solved for
    // y first. With orange at 0 degrees, y is 2.5 and x is 2.5 + 2.5 * 0.02619 = 2.5655, so the
    // columns print 368 and 316, then the angles 1 and 0.
    const double tg = std::tan(kGreen[1] * 0.017453292);
    const double to = std::tan(kOrange[1] * 0.017453292);
    const double y = (to * kGreen[0] + kOrange[0]) / (1 - tg * to);
    const double x = y * tg + kGreen[0];
    row += QStringLiteral(" %1, %2, %3, %4,")
               .arg(Round(std::pow(10.0, x)))
               .arg(Round(std::pow(10.0, y)))
               .arg(Round(kGreen[1]))
               .arg(Round(kOrange[1]));
    row += QStringLiteral(" %1, %2,").arg(Round(std::pow(10.0, kRed[0]))).arg(Round(kRed[1]));
    qint64 stamp = 0;
    engine.GetActiveEventRepository()->GetTimeStamp(stamp);
    row += F(" %.2f,", volume == 0 ? 0.0 : base / volume) + F(" %.2f,", volume) +
           F(" %.1f,", double(engine.CalculateFlowDuration()) * 0.001);
    row += QStringLiteral(" %1, %2, %3, %4,")
               .arg(Date(stamp), Time(stamp), Date(engine.GetAnalysisTime()), Time(engine.GetAnalysisTime()));
    CZarvoRunDriver* run = engine.GetRunDriver();
    for (int pmt = 0; pmt < 3; ++pmt)
    {
        int volts = 0;
        run->GetPMHighVoltage(pmt, volts);
        row += QStringLiteral(" %1,").arg(volts);
    }
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    // Matrix elements print as negated percentages, so 0.05 gives -5.0. A zero element gives
    // negative zero and prints as -0.0, which the byte comparison also sees.
    for (const auto& [i, j] : {std::pair{2, 1}, {2, 0}, {1, 2}, {0, 2}})
        row += F(" %2.1f,", -100.0 * detection->GetColorCorrectionMatrixElement(i, j));
    int gain = 0;
    run->GetPDGain(0, gain);
    // The gain setting is turned into a power of two: 0 prints 0, 1 prints 1, 2 prints 2, 3 prints
    // 4.
    row += QStringLiteral(" %1, %2,").arg(gain < 1 ? 0 : 1 << (gain - 1)).arg(detection->GetMasterThreshold());
    row += F(" %.2f,", engine.CalculateFlowRate());
    QString login, full;
    engine.GetCurrentUserInfo(login, full);
    row += QStringLiteral(" %1, %2,").arg(login.replace(QLatin1Char(','), QLatin1Char(';')),
                                          full.replace(QLatin1Char(','), QLatin1Char(';')));
    // Each column before this ends in a comma, so the worklist is the last field and is empty when
    // there is none.
    return row + s.worklist + QStringLiteral("\r\n");
}

// The two caption rows as transcribed.
inline QByteArray Captions(bool worklist)
{
    QFile file(QStringLiteral(ZARVO_SYBRATH_CAPTIONS));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // Goes in before the final two bytes, the line break of the second caption row, so that the
    // new caption ends that row.
    if (worklist)
        text.insert(text.size() - 2, " WorkList");
    return text;
}
} // namespace SybrathRows
