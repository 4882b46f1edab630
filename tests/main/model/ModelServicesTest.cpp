// The diagnostic trace's lines, the conversions of older parameter names, the clamping validator and the
// threshold region every run carries.
#include "model/TEventLog.h"
#include "kit/TDoubleValidator.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TThresholdRegion.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace
{
// Keeps the lines in the order they arrive, so that a test can compare the whole output at once.
class TRecordingSink : public TEventLogSink
{
public:
    void appendLine(const QString& line) override { lines.append(line); }
    QStringList lines;
};
} // namespace

TEST(EventLog, GeometricValuesFollowTheTextWithoutSeparator)
{
    TEventLog log;
    TRecordingSink sink;
    log.setLogger(&sink);
    // Constructing a TEventLog makes it the global one; the traceLine call below reaches the sink
    // only because of that.
    ASSERT_EQ(gEventLog, &log);

    log.log("rect ", QRect(10, 20, 30, 40));
    log.log(QStringLiteral("pos"), QPoint(3, 4));
    log.log("size", QSizeF(1.5, 2.25));
    log.log("area", QRectF(0.5, 1, 2, 3));
    log.log(QStringLiteral("plain"));
    traceLine(QStringLiteral("through the helper"));

    // The last two numbers are the right and bottom edges, which differ between the integer and
    // the floating rectangle: QRect gives 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59, QRectF gives 0.5
    // + 2 = 2.5 and 1 + 3 = 4.
    EXPECT_EQ(sink.lines, (QStringList {"rect xywhrb 10 20 30 40 39 59", "posxy 3 4", "sizewh 1.5 2.25",
                                        "areaxywhrb 0.5 1 2 3 2.5 4", "plain", "through the helper"}));
}

TEST(EventLog, LinesWithoutLoggerOrTraceGoNowhere)
{
    {
        // The inner scope destroys this log before the checks below, which need its destructor to
        // have put the earlier global log back.
        TEventLog log;
        log.log("dropped"); // no logger yet
    }
    // The trace from program start is reached again: it has no logger either.
    ASSERT_NE(gEventLog, nullptr);
    EXPECT_EQ(gEventLog->logger(), nullptr);
    traceLine(QStringLiteral("no trace at all")); // must not crash
}

TEST(AnalysisMethodNames, OldParameterNamesBecomeTheCurrentOnes)
{
    // The ending decides the measure: -P and a bare name give HLin, -W gives WLin, -PL gives HLog.
    // Names such as FSC-HLin and Time come back unchanged. FS-PX shows that an unknown ending
    // leaves the whole name alone, its FS prefix included.
    const std::pair<const char*, const char*> cases[] = {
        {"FS-P", "FSC-HLin"},       {"FS-W", "FSC-WLin"},         {"FL1-P", "YEL-B-HLin"},
        {"FL1-W", "YEL-B-WLin"},    {"FL2-P", "RED-B-HLin"},      {"FL2-W", "RED-B-WLin"},
        {"FS-PL", "FSC-HLog"},      {"FL1-PL", "YEL-B-HLog"},     {"FL2-PL", "RED-B-HLog"},
        {"FS", "FSC-HLin"},         {"FL1", "YEL-B-HLin"},        {"FL2", "RED-B-HLin"},
        {"YLW-B-HLin", "YEL-B-HLin"}, {"NI2-R-HLog", "NIR2-R-HLog"}, {"RD2-R-HLin", "RED2-R-HLin"},
        {"FSC-A", "FSC-ALin"},      {"FSC-HLin", "FSC-HLin"},     {"Time", "Time"},
        {"FS-PX", "FS-PX"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(TAnalysisMethod::convertParameterName(QLatin1String(from)), QLatin1String(to)) << from;
}

TEST(AnalysisMethodNames, ShortNamesChangeOnlyInsideParentheses)
{
    // The last two rows repeat names from above without the parentheses and must stay as they are,
    // although convertParameterName does turn a plain FSC-A into FSC-ALin.
    const std::pair<const char*, const char*> cases[] = {
        {"Yellow (YLW-HLin)", "Yellow (YEL-HLin)"},
        {"x (NI2-HLog)", "x (NIR2-HLog)"},
        {"x (RD2-HLin)", "x (RED2-HLin)"},
        {"Area (FSC-A)", "Area (FSC-ALin)"},
        {"YLW-HLin", "YLW-HLin"},
        {"FSC-A", "FSC-A"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(TAnalysisMethod::convertShortName(QLatin1String(from)), QLatin1String(to)) << from;
}

TEST(DoubleValidator, FixUpClampsAndWritesTheSetDecimals)
{
    TDoubleValidator validator(1.0, 1024.0, 2);
    // The C locale fixes the decimal point, so the expected texts do not depend on the machine's
    // settings.
    validator.setLocale(QLocale::c());
    // Text that is no number, the empty one included, becomes the lower bound. A number in range
    // is only rewritten with two decimals: 3.14159 is cut to 3.14 and 12 is padded to 12.00.
    const std::pair<const char*, const char*> cases[] = {
        {"0.5", "1.00"}, {"2000", "1024.00"}, {"3.14159", "3.14"}, {"abc", "1.00"}, {"", "1.00"}, {"12", "12.00"},
    };
    for (const auto& [input, expected] : cases)
    {
        QString text = QLatin1String(input);
        validator.fixup(text);
        EXPECT_EQ(text, QLatin1String(expected)) << input;
    }
}

TEST(ThresholdRegion, EveryRunCarriesOneOfKindFiveThatGoesWithIt)
{
    auto* run = new TRunItem;
    // QPointer turns null when its object is destroyed, so the check after the delete does not
    // touch a dangling pointer.
    QPointer<TThresholdRegion> region = run->thresholdRegion();
    ASSERT_TRUE(region);
    EXPECT_EQ(region->regionKind(), 5);
    EXPECT_EQ(region->kindName(), QStringLiteral("Threshold"));
    EXPECT_EQ(region->typeName(), QStringLiteral("threshold"));
    EXPECT_EQ(region->item(), run);
    EXPECT_EQ(region->index(), 0);
    delete run;
    EXPECT_TRUE(region.isNull());
}
