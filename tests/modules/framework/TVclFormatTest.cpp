/*
 * Checks the text, rounding and colour helpers of the Vcl namespace against fixed results. Most
 * tests hold a table of inputs, run each row through one helper and name the failing input in the
 * message. The work area is the only state the tests change, and the test that sets it also resets
 * it, so the tests can run in any order.
 */
#include "vcl/TVclFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>


TEST(VclFormat, FormatsAsTheToolkitDid)
{
    struct Case
    {
        const char* format;
        // An initializer_list does not own its elements: they live as long as the array whose
        // braces create them, so a Case must not outlive cases.
        std::initializer_list<QVariant> args;
        const char* expected;
    };
    // The width is a minimum, so 99.94 under %2.1f keeps its four characters. In %.3e the
    // precision counts significant digits, not decimals: 1234.5 gives 1.23E+03.
    const Case cases[] = {
        {"%f", {3.14159}, "3.14"},             // two decimals without a precision
        {"%*.*f", {8, 3, 2.5}, "   2.500"},   // width and precision from the arguments
        {"%8.2f", {1234.5f}, " 1234.50"},
        {"%-6d|", {42}, "42    |"},
        {"%.3d", {7}, "007"},
        {"%d", {-1}, "-1"},           // signed, not its unsigned bit pattern
        {"%.3d", {-7}, "-007"},
        {"%2.1f", {99.94}, "99.9"},
        {"%4.2f", {1.5}, "1.50"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%s and %s", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
        {"%x", {255}, "FF"},
        {"%.3e", {1234.5}, "1.23E+03"},
        {"%f", {-0.125}, "-0.13"},   // Format rounds halves away from zero (Round does not)
        {"%.0f", {2.5}, "3"},
        {"100%%", {}, "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vcl::Format(QString::fromLatin1(c.format), c.args), QString::fromLatin1(c.expected)) << c.format;
}

TEST(VclFormat, RoundsHalvesToEvenAndTruncatesTowardsZero)
{
    // Ties go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 back to 2. The 2.6 row shows that
    // anything but a tie goes to the nearest.
    const std::pair<double, int64_t> rounded[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-1.5, -2}, {2.6, 3}};
    for (const auto& [value, expected] : rounded)
        EXPECT_EQ(Vcl::Round(value), expected) << value;
    // Truncation drops the fraction; rounding down would give -3 here.
    EXPECT_EQ(Vcl::Trunc(-2.7), -2);
    EXPECT_EQ(Vcl::Trunc(2.7), 2);
}

TEST(VclFormat, MinutesAndSecondsOfMilliseconds)
{
    EXPECT_EQ(Vcl::MinSec(0), QStringLiteral("00:00"));
    // 61999 ms is 61 whole seconds; the other 999 ms are dropped, not rounded up, which leaves 1
    // min 1 s.
    EXPECT_EQ(Vcl::MinSec(61999), QStringLiteral("01:01"));
    // There is no hours part: 6000 s is 100 minutes, and the minutes grow to three digits.
    EXPECT_EQ(Vcl::MinSec(6000000), QStringLiteral("100:00"));
    EXPECT_EQ(Vcl::MinSec(-5), QStringLiteral("00:00"));
}

TEST(VclFormat, ColoursAreBgrWithNames)
{
    // 4369917 is 0x42ADFD with blue in the high byte: 0x42 = 66 blue, 0xAD = 173 green, 0xFD = 253
    // red.
    const QColor orange = Vcl::ToQColor(4369917);
    EXPECT_EQ(orange, QColor(253, 173, 66));
    EXPECT_EQ(Vcl::FromQColor(QColor(253, 173, 66)), 4369917);
    EXPECT_EQ(Vcl::ColorToString(Vcl::clRed), QStringLiteral("clRed"));
    EXPECT_EQ(Vcl::ColorToString(Vcl::clNone), QStringLiteral("clNone"));
    EXPECT_EQ(Vcl::ColorToString(4369917), QStringLiteral("$0042ADFD"));
    Vcl::TColor color = 0;
    ASSERT_TRUE(Vcl::StringToColor(QStringLiteral("$0042ADFD"), color));
    EXPECT_EQ(color, 4369917);
    // Names are matched without regard to case.
    ASSERT_TRUE(Vcl::StringToColor(QStringLiteral("clnone"), color));
    EXPECT_EQ(color, 0x1FFFFFFF);
    // Plain decimal text is read too; 255 fills only the low byte, which is red.
    ASSERT_TRUE(Vcl::StringToColor(QStringLiteral("255"), color));
    EXPECT_EQ(color, Vcl::clRed);
    EXPECT_FALSE(Vcl::StringToColor(QStringLiteral("orange"), color));
}

TEST(VclFormat, TheWorkAreaIsTheOneSet)
{
    Vcl::SetWorkArea(QRect(0, 0, 1280, 800));
    EXPECT_EQ(Vcl::WorkArea(), QRect(0, 0, 1280, 800));
    // An empty rectangle is not handed back as it stands: WorkArea still answers with one that has
    // a size.
    Vcl::SetWorkArea(QRect());
    EXPECT_FALSE(Vcl::WorkArea().isEmpty());
}

TEST(VclFormat, FormatFloatWritesTheDigitsThePatternAllows)
{
    struct Case
    {
        const char* pattern;
        double value;
        const char* expected;
    };
    // A 0 forces a digit and a # allows one, so 0.5 under #.## loses its leading zero. Whole
    // digits beyond the pattern are still written. -1.005 gives -1 because the nearest double lies
    // just short of the tie, and the decimals left are zeros.
    const Case cases[] = {
        {"###0.##", 2.5, "2.5"},   {"###0.##", 10, "10"},       {"###0.##", 0.125, "0.13"},
        {"###0.##", 0, "0"},       {"###0.##", 12345.678, "12345.68"}, {"###0.##", -1.005, "-1"},
        {"###0.##", 0.004, "0"},   {"0.00", 1.5, "1.50"},        {"#.##", 0.5, ".5"},
        {"000", 7, "007"},         {"###0.##", 1.999, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vcl::FormatFloat(QLatin1String(c.pattern), c.value), QLatin1String(c.expected))
            << c.pattern << " " << c.value;
}

TEST(VclFormat, FloatToStrIsTheShortestTextThatReadsBack)
{
    const std::pair<double, const char*> cases[] = {
        {20, "20"}, {0.1, "0.1"}, {0.01, "0.01"}, {10000000, "10000000"}, {2.5, "2.5"},
        {-0.3, "-0.3"}, {1.0 / 3, "0.3333333333333333"}, {1e20, "1e+20"},
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(Vcl::FloatToStr(value), QLatin1String(text)) << value;
        // Exact equality is meant: the text must bring back the same double, which is why 1/3
        // needs sixteen digits.
        EXPECT_EQ(Vcl::FloatToStr(value).toDouble(), value);
    }
}

TEST(VclFormat, FormatExponentHasTwoExponentDigitsSignedOnlyWhenNegative)
{
    // Rounding can carry into the exponent: 9.999e5 has the mantissa 9.999, which becomes 10.00
    // and so 1.00e06. NaN and infinity are written as zero.
    const std::pair<double, const char*> cases[] = {
        {12345, "1.23e04"}, {0.0045, "4.50e-03"}, {0, "0.00e00"}, {-2.5e-7, "-2.50e-07"},
        {1e100, "1.00e100"}, {9.999e5, "1.00e06"}, {std::nan(""), "0.00e00"}, {HUGE_VAL, "0.00e00"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Vcl::FormatExponent(value), QLatin1String(text)) << value;
}

TEST(VclFormat, SpreadsheetTextDropsLineEndsAndShieldsFormulas)
{
    // Line ends go before the first character is looked at; otherwise the = in "\n=2" would slip
    // through unshielded.
    const std::pair<const char*, const char*> cases[] = {
        {"=1", "'=1"},       {"+A1", "'+A1"}, {"-5", "'-5"},  {"@SUM", "'@SUM"}, {"a=1", "a=1"},
        {"x\r\ny", "xy"},    {"\n=2", "'=2"}, {"'=1", "'=1"}, {"", ""},          {"a,b", "a,b"},
    };
    for (const auto& [text, cell] : cases)
        EXPECT_EQ(Vcl::SpreadsheetText(QLatin1String(text)), QLatin1String(cell)) << text;
}

TEST(VclFormat, SpreadsheetTextInsideAFormulaDoublesQuotesAndKeepsLeadingSigns)
{
    // The text between =" and " of a wrapped cell: a quote would end the string, a line end the record.
    const std::pair<const char*, const char*> cases[] = {
        {"STD01", "STD01"}, {"a\"b", "a\"\"b"}, {"\"", "\"\""}, {"x\r\ny\n", "xy"}, {"=1", "=1"}, {"-5", "-5"},
    };
    for (const auto& [text, cell] : cases)
        EXPECT_EQ(Vcl::SpreadsheetText(QLatin1String(text), true), QLatin1String(cell)) << text;
}

TEST(VclFormat, EightBitTextKeepsLatin1AndTheTradeMarkByte)
{
    // The trade mark sign lies outside Latin-1 and gets byte 0x99; the euro sign below has no such
    // exception and turns into a question mark. A hex escape swallows every hex digit after it, so
    // keep a space or a non-hex letter behind each.
    EXPECT_EQ(Vcl::EightBitText(QString::fromUtf8("Kelvara\u2122 \u00b5g \u00b2")), QByteArray("Kelvara\x99 \xb5g \xb2"));
    EXPECT_EQ(Vcl::EightBitText(QString::fromUtf8("\u20ac")), QByteArray("?"));
}
