#include "TEightPlotTables.h"

#include "vcl/TVclFormat.h"

#include <cmath>
#include <vector>

namespace EightPlot
{
TInstrumentConfig InstrumentConfig(int type)
{
    switch (type)
    {
    case 1: return {3, -1, false, false, false, false, false};
    case 2: return {4, -1, true, false, false, false, false};
    case 3: return {4, -1, false, true, false, false, false};
    case 4: return {5, -1, true, true, false, false, false};
    case 5: return {6, 1, true, true, true, false, false};
    case 7: return {8, 1, true, true, true, true, true};
    default: return {6, 0, true, false, true, false, false};
    }
}

const std::array<TPmtControl, kPmtCount>& PmtControls()
{
    static const std::array<TPmtControl, kPmtCount> rows{{
        {0, "YEL", "PM1Track", "LbPM1Ad", "lbGainPM1", "cbLowSensitivityPM1", "LHPM1", "LbPM1", "spnPMTGain1", 0},
        {1, "RED", "PM2Track", "LbPM2Ad", "lbGainPM2", "cbLowSensitivityPM2", "LHPM2", "LbPM2", "spnPMTGain2", 1},
        {2, "GRN", "PM3Track", "LbPM3Ad", "lbGainPM3", "cbLowSensitivityPM3", "LHPM3", "LbPM3", "spnPMTGain3", 2},
        {3, "SSC", "PM4Track", "LbPM4Ad", "lbGainPM4", "cbLowSensitivityPM4", "LHPM4", "LbSSC", "spnPMTGain4", 3},
        {4, "NIR", "PM5Track", "LbPM5Ad", "lbGainPM5", "cbLowSensitivityPM5", "LHPM5", "LbPM5", "spnPMTGain5", 4},
        {5, "RED2", "PM6Track", "LbPM6Ad", "lbGainPM6", "cbLowSensitivityPM6", "LHPM6", "LbPM6", "spnPMTGain6", 5},
        {6, "NIR2", "PM7Track", "LbPM7Ad", "lbGainPM7", "cbLowSensitivityPM7", "LHPM7", "LbPM7", nullptr, 4},
    }};
    return rows;
}

const std::array<int, kPmtCount>& GainReadOrder()
{
    static const std::array<int, kPmtCount> order{0, 1, 2, 3, 4, 6, 5};
    return order;
}

double GainFactor(int position) { return std::pow(2.0, position / 16.0); }

QString GainFactorText(int position) { return Vcl::Format(QStringLiteral("x %.1f"), {GainFactor(position)}); }

QString StepGainFactorText(int step)
{
    // Outside 1..8 the step is held to the nearest end: the driver knows no other steps.
    const int g = step < 1 ? 1 : step > 8 ? 8 : step;
    return Vcl::Format(QStringLiteral("x %.1f"), {std::pow(2.0, g - 1)});
}

const std::array<TFineGainStep, 8>& FineGainSteps()
{
    static const std::array<TFineGainStep, 8> rows{
        {{14, 128}, {27, 112}, {41, 96}, {53, 80}, {65, 64}, {78, 48}, {91, 32}, {104, 16}}};
    return rows;
}

int FineGainPositionForClick(int y)
{
    for (const TFineGainStep& step : FineGainSteps())
        if (y <= step.maxY)
            return step.position;
    return 0;
}

const std::array<TCompensationSlot, kCompensationSlots>& CompensationSlots()
{
    static const std::array<TCompensationSlot, kCompensationSlots> rows{{{"GRN", "(PM3)"},
                                                                          {"YEL", "(PM1)"},
                                                                          {"RED", "(PM2)"},
                                                                          {"NIR", "(PM5)"},
                                                                          {"RED2", "(PM6)"},
                                                                          {"NIR2", "(PM7)"}}};
    return rows;
}

const QStringList& CompensationItems()
{
    static const QStringList items{QStringLiteral("- %GRN (PM3)"),   QStringLiteral("- %YEL (PM1)"),
                                   QStringLiteral("- %RED (PM2)"),   QStringLiteral("- %NIR  (PM5)"),
                                   QStringLiteral("- %RED2 (PM6)"),  QStringLiteral("- %NIR2  (PM7)")};
    return items;
}

TCompensationLayout CompensationLayout(int channelCount)
{
    TCompensationLayout layout{};
    layout.selected = -1;
    auto show = [&layout](int firstSlot, int lastSlot, int firstItem, int lastItem, int selected) {
        for (int k = firstSlot; k <= lastSlot; ++k)
            layout.slotShown[k] = true;
        for (int i = firstItem; i <= lastItem; ++i)
            layout.itemEnabled[i] = true;
        layout.selected = selected;
    };
    switch (channelCount)
    {
    case 3: show(1, 2, 1, 2, 1); break;
    case 4:
    case 5: show(0, 2, 0, 2, 0); break;
    case 6: show(0, 3, 0, 3, 0); break;
    case 8: show(0, 5, 0, 5, 0); break;
    default: break;
    }
    return layout;
}

int CompensationRow(int channelCount, int slot)
{
    static const int small[] = {0, 2, 1, -1, -1, -1};
    static const int six[] = {1, 3, 2, 0, -1, -1};
    static const int eight[] = {3, 5, 4, 2, 1, 0};
    if (slot < 0 || slot >= kCompensationSlots)
        return -1;
    switch (channelCount)
    {
    case 3:
    case 4:
    case 5: return small[slot];
    case 6: return six[slot];
    case 8: return eight[slot];
    default: return -1;
    }
}

int CompensationColumn(int channelCount, int item)
{
    static const int small[] = {0, 2, 1, 1, 1, 1};
    static const int six[] = {1, 3, 2, 0, 0, 0};
    static const int eight[] = {3, 5, 4, 2, 1, 0};
    if (item < 0 || item >= kCompensationSlots)
        return -1;
    switch (channelCount)
    {
    case 3:
    case 4:
    case 5: return small[item];
    case 6: return six[item];
    case 8: return eight[item];
    default: return -1;
    }
}

QString CompensationText(int position) { return Vcl::Format(QStringLiteral("%2.1f"), {(position / 10) / 10.0}); }

float CompensationElement(int position) { return -float(position / 10) / 1000.0f; }

int CompensationPosition(float element)
{
    const double c = Vcl::Round(double(element) * -1000.0);
    return int(Vcl::Trunc(c * 10.0));
}

TTwelveBarLayout TwelveBarLayout(int channelCount)
{
    TTwelveBarLayout layout{0, {}, {QStringLiteral("Gain && PMT Voltages"), QStringLiteral("Compensation")}, 246};
    for (auto& pair : layout.pairs)
        pair = {-1, -1};
    std::vector<std::array<int, 2>> pairs;
    if (channelCount == 3)
        pairs = {{2, 1}, {1, 2}};
    else if (channelCount == 4 || channelCount == 5)
        pairs = {{0, 2}, {2, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}};
    else if (channelCount == 6)
    {
        pairs = {{1, 3}, {3, 1}, {3, 2}, {2, 3}, {2, 0}, {0, 2}, {2, 1}, {1, 2}, {0, 1}, {1, 0}, {0, 3}, {3, 0}};
        layout.tabs = {QStringLiteral("Gain && PMT Voltages"), QStringLiteral("Compensation 1"),
                       QStringLiteral("Compensation 2")};
        layout.tabWidth = 370;
    }
    layout.bars = int(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k)
        layout.pairs[k] = pairs[k];
    return layout;
}

const QStringList& CutOffItems()
{
    static const QStringList items{
        QStringLiteral("Varn 17kHz (Wide)"),   QStringLiteral("Varn 12kHz (Wide)"),   QStringLiteral("Varn 7kHz (Wide)"),
        QStringLiteral("Varn 6kHz (Wide)"),    QStringLiteral("Varn 3kHz (Wide)"),    QStringLiteral("Pask 15kHz (Wide)"),
        QStringLiteral("Varn 17kHz (Narrow)"), QStringLiteral("Varn 12kHz (Narrow)"), QStringLiteral("Varn 7kHz (Narrow)"),
        QStringLiteral("Varn 6kHz (Narrow)"),  QStringLiteral("Varn 3kHz (Narrow)"),  QStringLiteral("Pask 15kHz (Narrow)")};
    return items;
}

const QStringList& RefreshItems()
{
    static const QStringList items{QStringLiteral("Cumulative"), QStringLiteral("100 events"),
                                   QStringLiteral("200 events"), QStringLiteral("500 events"),
                                   QStringLiteral("1000 events"), QStringLiteral("2000 events"),
                                   QStringLiteral("5000 events")};
    return items;
}

const std::array<int, 7>& RefreshCounts()
{
    static const std::array<int, 7> counts{0, 100, 200, 500, 1000, 2000, 5000};
    return counts;
}

const QStringList& FlowItems()
{
    static const QStringList items{QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"),
                                   QStringLiteral("Very Low")};
    return items;
}

const std::array<int, 4>& FlowSpeeds()
{
    static const std::array<int, 4> speeds{10, 5, 2, 1};
    return speeds;
}

const std::array<int, 4>& FlowCutOffs()
{
    static const std::array<int, 4> cutOffs{0, 1, 3, 4};
    return cutOffs;
}

int FlowItemForSpeed(int speed)
{
    switch (speed)
    {
    case 1: return 3;
    case 2: return 2;
    case 10: return 0;
    default: return 1;
    }
}

const TPlotLayout& NarrowLayout()
{
    static const TPlotLayout layout{{1, 259, 517, 775}, 258, 515};
    return layout;
}

const TPlotLayout& WideLayout()
{
    static const TPlotLayout layout{{1, 305, 609, 913}, 304, 600};
    return layout;
}

TPlotLayout FittedLayout(const TPlotLayout& standard, int room)
{
    if (standard.lefts[3] + standard.width <= room)
        return standard;
    // The standard gaps between the columns, each column as wide as the room leaves.
    const int gap = standard.lefts[1] - standard.lefts[0] - standard.width;
    const int width = (room - standard.lefts[0] - 3 * gap) / 4;
    TPlotLayout fitted = standard;
    for (int i = 0; i < 4; ++i)
        fitted.lefts[size_t(i)] = standard.lefts[0] + i * (width + gap);
    fitted.width = width;
    fitted.zoomWidth = 2 * width + gap;
    return fitted;
}

int ZoomLeft(const TPlotLayout& layout, int plot, bool wideScreen)
{
    const int column = (plot - 1) % 4;
    if (column < 2)
        return layout.lefts[0];
    return wideScreen ? layout.lefts[2] : layout.lefts[1];
}

const std::array<TDefaultPlot, kPlotCount>& DefaultPlots()
{
    static const std::array<TDefaultPlot, kPlotCount> rows{{{1, 0, 0, 1, false},
                                                            {1, 3, 3, 2, false},
                                                            {1, 3, 3, 4, false},
                                                            {1, 5, 5, 4, false},
                                                            {1, 5, 5, 3, false},
                                                            {1, 4, 4, 2, false},
                                                            {1, 5, 5, 2, false},
                                                            {2, 0, 0, 1, true}}};
    return rows;
}

const std::vector<TPlotMenuItem>& PlotMenuItems()
{
    static const std::vector<TPlotMenuItem> items{
        {"Plot Type/DotPlot", 1},
        {"Plot Type/Histogram", 2},
        {"Plot Type/No Plot", 16},
        {"Add Histogram Marker", 3},
        {"Add Markers/Rectangular Marker", 4},
        {"Add Markers/QuadStat Marker", 5},
        {"Add Markers/Octagonal Marker", 6},
        {"Add Markers/Elliptical Marker", 7},
        {"Edit Marker List", 8},
        {"Edit Gate List", 17},
        {"Apply Gates/Ungated", 9},
        {"Display Backgate/None", 10},
        {"Show Stats", 11},
        {"CSV Stats Template", 18},
        {"-", 0},
        {"Overlay", 12},
        {"% Dots to Display/100 (All)", 13},
        {"% Dots to Display/50", 13},
        {"% Dots to Display/20", 13},
        {"% Dots to Display/10", 13},
        {"% Dots to Display/5", 13},
        {"% Dots to Display/2", 13},
        {"% Dots to Display/1", 13},
        {"% Dots to Display/Custom", 13},
        {"-", 0},
        {"Zoom", 14},
        {"Copy Plot to Clipboard", 15},
    };
    return items;
}

const std::array<int, 7>& DotsPercentValues()
{
    static const std::array<int, 7> values{100, 50, 20, 10, 5, 2, 1};
    return values;
}

double BinWidth(bool logarithmic, double linearScale)
{
    return logarithmic ? 4.0 / kBinCount : linearScale / kBinCount;
}

int BinOf(double value, double width)
{
    const double bin = std::trunc(value / width);
    if (!(bin > -1e9 && bin < 1e9))
        return -1;
    return int(bin);
}

std::optional<double> ParseDecimal(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    else if (t.startsWith(QLatin1String("-.")) || t.startsWith(QLatin1String("+.")))
        t.insert(1, QLatin1Char('0'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatAmount(double value) { return Vcl::FormatFloat(QStringLiteral("###0.##"), value); }

double LimitedAmount(const QString& text, double minimum, double maximum, double previous)
{
    if (text.trimmed().isEmpty())
        return minimum;
    const std::optional<double> value = ParseDecimal(text);
    if (!value)
        return previous;
    return *value < minimum ? minimum : *value > maximum ? maximum : *value;
}

std::optional<int> TypedVoltage(int value)
{
    if (value < 250)
        return std::nullopt;
    return value > 999 ? 999 : value;
}
} // namespace EightPlot
