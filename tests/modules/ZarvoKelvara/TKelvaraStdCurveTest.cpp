// The standard curve's numbers: the set-up memos' filter and list texts, the chart's ranges, line and
// points, the equation and the standard-curve CSV file.
#include "TKelvaraStdCurve.h"

#include <gtest/gtest.h>

#include <map>

using namespace Kelvara;

TEST(KelvaraStdCurve, MemoFilterLeavesDigitsAndOnePoint)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12a.5.3", "12.53"},     {"123456789", "12345678"}, {"1234567.9", "1234567."}, {" 2.5 ", "2.5"},
        {"abc", ""},              {"..", "."},               {"-5", "5"},               {"1,5", "15"},
        {"12345678a9", "12345678"}, {"", ""},                {"0.313", "0.313"},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(FilterNumberLine(QString::fromLatin1(typed)), QLatin1String(kept)) << typed;
}

TEST(KelvaraStdCurve, ListTextsHaveThreeDecimalsAndAClosingComma)
{
    struct Case
    {
        QStringList lines;
        bool positiveOnly;
        const char* text;
    };
    const Case cases[] = {
        {{"10", "2.5"}, true, "10.000,2.500,"},
        {{"0", ".", "", "4"}, true, "4.000,"},
        {{"0", "."}, false, "0.000,"},
        {{"."}, true, ""},
        {{"40", "20", "10"}, false, "40.000,20.000,10.000,"},
        {{"0.3125"}, false, "0.313,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListText(c.lines, c.positiveOnly), QLatin1String(c.text)) << c.lines.join(QLatin1Char('|')).toStdString();
    // What the dialog shows of the engine's texts gives those texts again: an unchanged dialog writes nothing.
    const QString stored = QStringLiteral("0.313,0.625,1.250,2.500,");
    EXPECT_EQ(ListText(SortedLines(stored, true), false), QStringLiteral("2.500,1.250,0.625,0.313,"));
    EXPECT_EQ(ListText(SortedLines(stored, false), false), stored);
}

TEST(KelvaraStdCurve, AxisMaximaRoundToTheNextTen)
{
    const std::pair<double, double> cases[] = {{66, 80}, {20, 30}, {18.18, 20}, {0, 0}, {5, 10}, {100, 110}, {9.5, 10}};
    for (const auto& [largest, maximum] : cases)
        EXPECT_EQ(AxisMaximum(largest), maximum) << largest;
    // The x axis of standards 5, 10 and 20: 22 up to 30.
    EXPECT_EQ(AxisMaximum(20), 30);
}

TEST(KelvaraStdCurve, TheLineStaysInThePositiveQuadrant)
{
    struct Case
    {
        double m, c, xMax, yMax;
        TLineEnds ends;
    };
    const Case cases[] = {
        // Below the x axis at 0: it starts where it crosses it.
        {2.5, -12.5, 30, 80, {5, kLeast, 30, 62.5}},
        {2.5, -12.5, 40, 80, {5, kLeast, 37, 80}},
        // Above: it starts on the y axis and leaves at the chart's right edge.
        {2, 10, 30, 160, {kLeast, 10, 30, 70}},
        {2, 10, 100, 80, {kLeast, 10, 35, 80}},
        // Flat: never divided by the slope.
        {0.0005, 3, 30, 80, {kLeast, 3, 30, 3.015}},
        {0, -2, 30, 80, {kLeast, kLeast, 30, kLeast}},
        // Falling: it ends on the x axis.
        {-2, 10, 30, 80, {kLeast, 10, 5 - kLeast / 2, kLeast}},
    };
    for (const Case& c : cases)
    {
        const TLineEnds e = LineEnds(c.m, c.c, c.xMax, c.yMax);
        EXPECT_NEAR(e.X1, c.ends.X1, 1e-9) << c.m << " " << c.c;
        EXPECT_NEAR(e.Y1, c.ends.Y1, 1e-9) << c.m << " " << c.c;
        EXPECT_NEAR(e.X2, c.ends.X2, 1e-9) << c.m << " " << c.c;
        EXPECT_NEAR(e.Y2, c.ends.Y2, 1e-9) << c.m << " " << c.c;
        EXPECT_GE(std::min({e.X1, e.Y1, e.X2, e.Y2}), kLeast);
    }
}

TEST(KelvaraStdCurve, EquationTerms)
{
    EXPECT_EQ(EquationTerms(2.5, -12.5), QStringLiteral("2.500x - 12.500"));
    EXPECT_EQ(EquationTerms(1.23456, 0), QStringLiteral("1.235x + 0.000"));
    EXPECT_EQ(EquationTerms(0.5, 3.25), QStringLiteral("0.500x + 3.250"));
}

namespace
{
struct TCurveEngine
{
    std::map<int, TWellInfo> records;
    std::map<int, double> means;
    int meanReads = 0;
    TEnginePort Port()
    {
        TEnginePort port;
        port.GetKVWellInfo = [this](int index, int* type, float* mfi, float* quantity, float* dilution, int* replicate,
                                    char*, int) {
            auto it = records.find(index);
            if (it == records.end())
                return;
            *type = it->second.Type;
            *mfi = it->second.MFI;
            *quantity = it->second.Quantity;
            *dilution = it->second.Dilution;
            *replicate = it->second.Replicate;
        };
        return port;
    }
    std::function<double(int)> Means()
    {
        return [this](int index) {
            ++meanReads;
            return means[index];
        };
    }
    void Set(int index, int type, float mfi, float quantity, int replicate)
    {
        TWellInfo info;
        info.Type = type;
        info.MFI = mfi;
        info.Quantity = quantity;
        info.Replicate = replicate;
        records[index] = info;
    }
};
} // namespace

TEST(KelvaraStdCurve, PointsOfStandardsGroupsAndUnknowns)
{
    TCurveEngine engine;
    // A group of three equal wells: one mean point, no single points.
    engine.Set(0, Standard, 30, 10, 0);
    engine.Set(1, Standard, 30, 10, 0);
    engine.Set(2, Standard, 30, 10, 0);
    engine.means[0] = 30;
    // A group of two that differ: the mean and both wells.
    engine.Set(3, Standard, 50, 20, 1);
    engine.Set(4, Standard, 66, 20, 1);
    engine.means[3] = 58;
    // An unknown beyond the standards' range does not widen the axes; a zero MFI is raised.
    engine.Set(5, Unknown, 500, 0, 0);
    // Without data set (negative MFI) or of another type: never on the chart.
    engine.Set(6, Standard, -1, 40, 2);
    engine.Set(7, Control, 20, 5, 0);
    engine.Set(8, Blank, 1, 1, 0);
    const TCurvePoints points = CurvePoints(engine.Port(), engine.Means());
    ASSERT_EQ(points.Standards.size(), 2u);
    EXPECT_EQ(points.Standards[0].MFI, 30);
    EXPECT_EQ(points.Standards[1].MFI, 58);
    ASSERT_EQ(points.RepStandards.size(), 2u);
    EXPECT_EQ(points.RepStandards[0].MFI, 50);
    EXPECT_EQ(points.RepStandards[1].MFI, 66);
    ASSERT_EQ(points.Unknowns.size(), 1u);
    EXPECT_EQ(points.Unknowns[0].Quantity, kLeast);
    EXPECT_EQ(points.LargestMFI, 66);
    EXPECT_EQ(points.LargestQuantity, 20);
    EXPECT_EQ(engine.meanReads, 2) << "each group's mean is read once";
    EXPECT_EQ(AxisMaximum(points.LargestMFI), 80);
    EXPECT_EQ(AxisMaximum(points.LargestQuantity), 30);
}

TEST(KelvaraStdCurve, CsvDatesInEnglish)
{
    const std::pair<QDate, const char*> cases[] = {
        {QDate(2026, 3, 5), "05-Mar-2026"}, {QDate(2026, 12, 29), "29-Dec-2026"}, {QDate(2027, 1, 1), "01-Jan-2027"}};
    for (const auto& [date, text] : cases)
        EXPECT_EQ(CsvDate(date), QLatin1String(text));
}

TEST(KelvaraStdCurve, CsvFileLines)
{
    TStdCurveCsv csv;
    csv.Date = QDate(2026, 3, 5);
    csv.SerialNumber = QStringLiteral("SN-0123456789-ABCDEF");
    csv.Version = QStringLiteral("5.2.0.2");
    csv.Slope = 2.5;
    csv.Intercept = -12.5;
    csv.RSquared = 0.99849;
    csv.Rows = {{"Sample ID", "Well", "MFI"}, {"STD01", "A01", "12.50"}, {"a\"b\r\nc", "B01", "-"}, {"=cmd", "B02", "1"}};
    const QList<QByteArray> lines = StdCurveCsvBytes(csv).split('\n');
    const QList<QByteArray> wanted = {
        "Current Date - 05-Mar-2026\r",
        "Instrument Serial Number - SN-0123456\r",
        "Software Name - Zarvo Kelvara\x99\r",
        "Version Number - 5.2.0.2\r",
        "\r",
        "\r",
        "Linear Regression Equation :  y = 2.500x - 12.500\r",
        "Goodness of Fit :  R\xb2 = 0.998\r",
        "\r",
        "\r",
        "=\"Sample ID\", Well, MFI, \r",
        "=\"STD01\", A01, 12.50, \r",
        "=\"a\"\"bc\", B01, -, \r",
        "=\"=cmd\", B02, 1, \r",
        "",
    };
    EXPECT_EQ(lines, wanted);
    EXPECT_EQ(lines[1].size(), 38) << "the serial line is cut at 37 characters";
}
