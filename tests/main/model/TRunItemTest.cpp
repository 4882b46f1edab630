// The run item: the parameters shown for a file's raw parameters, the partner look-ups between linear and
// logarithmic parameters, well positions, recorded settings and the channel and high-voltage tables.
#include "model/TRunItem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Fills what the reader of a data set fills.
class TTestRun : public TRunItem
{
public:
    // Appends one two-byte raw parameter. The offset is taken before mRawEventSize grows, so the
    // entries lie end to end, each starting two bytes after the one before. The shown parameters
    // are not updated here: buildParameterNames() has to run after the last call, because it
    // derives them from the whole raw list.
    void addRaw(const QString& name, double range = 1024.0, double decades = 0.0, int channel = -1,
                const QString& shortName = QString())
    {
        TParamInfo info;
        info.name = name;
        info.shortName = shortName;
        info.range = range;
        info.decades = decades;
        info.detectorChannel = int16_t(channel);
        info.bits = 16;
        info.bytes = 2;
        info.byteOffset = int16_t(mRawEventSize);
        mRawEventSize += 2;
        mRawParameters.append(info);
    }
    // Stores the key exactly as given, while keyword() looks up in upper case, so keys have to be
    // given in upper case here.
    void setKeyword(const QString& name, const QString& value) { mKeywords.insert(name, value); }
    void setCytometer(const QString& text) { mCytometer = text; }
    void setSingleTube(bool on) { mSingleTubeFile = on; }
    void setWellId(const QString& text) { mWellId = text; }
    // The flag is used as an index without a check; the callers keep it within 0 to 6.
    void setHighVoltageFlag(int flag, bool on) { mHighVoltageSet[size_t(flag)] = on; }
    void setEventCount(int count) { mEventCount = count; }
    void setChannelForAreaWidth(int channel) { mChannelForAreaWidth = int16_t(channel); }
    // Indexed by raw parameter: the value is the index of the shown linear parameter, or -1 where
    // none is shown. rawToLog() is laid out the same way for the logarithms.
    QVector<int32_t> rawToLinear() const { return mRawToLinear; }
    QVector<int32_t> rawToLog() const { return mRawToLog; }
};

// Collects the names in shown order, so that one list comparison checks names, order and count
// together.
QStringList parameterNames(const TRunItem& run)
{
    QStringList names;
    for (int i = 0; i < run.parameterCount(); ++i)
        names.append(run.parameterName(i));
    return names;
}

// A plate file's parameters: scatter with the extended range, a file's own logarithm, a name without a
// known suffix, width and area names, and a lower-case time parameter in the middle.
void fillPlateRun(TTestRun& run)
{
    // The range of 100000 is what gives this parameter's logarithm five decades instead of four.
    // Its short name begins with the parameter name, so the rewriting to "FSC-HLog forward" can be
    // seen.
    run.addRaw(QStringLiteral("FSC-HLin"), 100000.0, 0.0, 12, QStringLiteral("FSC-HLin forward"));
    run.addRaw(QStringLiteral("SSC-HLin"), 1024.0, 0.0, 11);
    // Non-zero decades mark this as a logarithm made by the file itself. It stays in the raw list
    // at index 2 but gets no shown entry.
    run.addRaw(QStringLiteral("GRN-HLog"), 1024.0, 4.0, 4);
    // Sits at raw index 3 on purpose: the shown list has to move it behind all others, to index
    // 12, without disturbing the source indices of the parameters after it.
    run.addRaw(QStringLiteral("time"));
    run.addRaw(QStringLiteral("FL3"), 1024.0, 0.0, 6);
    run.addRaw(QStringLiteral("GRN-W"));
    run.addRaw(QStringLiteral("YEL-WLin"));
    run.addRaw(QStringLiteral("RED-B-ALin"), 1024.0, 0.0, 6);
    run.buildParameterNames();
}
} // namespace

TEST(RunItem, StartsWithTheRecordedSettingsDefaultsBoundToItself)
{
    TRunItem run;
    EXPECT_TRUE(run.isRunItem());
    EXPECT_EQ(run.runItem(), &run);
    EXPECT_EQ(int(run.flags()), 37);
    EXPECT_EQ(run.sampleId(), QStringLiteral("blank"));
    EXPECT_EQ(run.thresholdParameterIndex(), 7);
    EXPECT_EQ(run.thresholdValue(), 100);
    // The name is available although no parameter has been added to this run, so it does not
    // depend on the shown list.
    EXPECT_EQ(run.thresholdParameterName(), QStringLiteral("FSC-HLin"));
    EXPECT_EQ(run.dilutionFactor(), 1.0);
    EXPECT_EQ(run.originalVolume(), 10.0);
    EXPECT_EQ(run.instrumentType(), 9);
    EXPECT_EQ(run.timeScale(), 60);
    EXPECT_EQ(run.highConcentrationTrigger(), 500);
    EXPECT_EQ(run.channelForAreaWidth(), -1);
    EXPECT_EQ(run.eventTransform(), nullptr);
    // With no parameters built, asking for one yields a placeholder entry that can still be
    // displayed, not a read outside the list.
    EXPECT_EQ(run.parameter(0).name, QStringLiteral("<NULL>"));
    EXPECT_EQ(run.parameter(0).shortName, QStringLiteral("<Select parameter>"));
    EXPECT_EQ(run.analysisSegment(), nullptr);

    // Rebinding a run to another run changes nothing.
    TRunItem other;
    run.setRunItem(&other);
    EXPECT_EQ(run.runItem(), &run);
}

TEST(RunItem, AGroupItemForwardsTheSampleValuesOfItsRun)
{
    TRunItem run;
    run.setQuantity(2.5);
    run.setRunText(QStringLiteral("note"));
    // The item holds no sample values of its own here; it answers from the run it was given. An
    // item without a run answers 0.0 for the quantity.
    TGroupItem item(&run);
    EXPECT_EQ(item.quantity(), 2.5);
    EXPECT_EQ(item.runText(), QStringLiteral("note"));
    EXPECT_FALSE(item.isRunItem());
    TGroupItem lone;
    EXPECT_EQ(lone.quantity(), 0.0);
}

TEST(RunItem, EverySampleValueSetterMarksTheRunChangedButTheRunTextDoesNot)
{
    struct Case
    {
        const char* what;
        std::function<void(TRunItem&)> set;
        // Whether the setter has to raise the run's changed flag. The signal is expected in either
        // case.
        bool marks;
    };
    const Case cases[] = {
        {"sample ID", [](TRunItem& r) { r.setSampleId(QStringLiteral("S")); }, true},
        {"sample number", [](TRunItem& r) { r.setSampleNumber(QStringLiteral("7")); }, true},
        {"dilution", [](TRunItem& r) { r.setDilutionFactor(2.0); }, true},
        {"volume", [](TRunItem& r) { r.setOriginalVolume(5.0); }, true},
        {"quantity", [](TRunItem& r) { r.setQuantity(3.0); }, true},
        {"time scale", [](TRunItem& r) { r.setTimeScale(30); }, true},
        {"run text", [](TRunItem& r) { r.setRunText(QStringLiteral("t")); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TRunItem run;
        // Cleared first, so that the flag read afterwards shows the effect of this one setter.
        run.setFlag(false);
        QSignalSpy changed(&run, &TObjectItem::signalItemChanged);
        c.set(run);
        EXPECT_EQ(run.flag(), c.marks);
        // At least one signal, not exactly one: a setter may notify more than once. The run text
        // must notify too, although it leaves the flag down.
        EXPECT_GE(changed.count(), 1);
    }
    TRunItem run;
    run.setSampleId(QStringLiteral("S9"));
    EXPECT_EQ(run.name(0), QStringLiteral("S9"));
    EXPECT_EQ(run.toolTip(0), QStringLiteral("S9"));
}

// Eight raw parameters become thirteen shown ones. The file's own logarithm drops out and time has
// no logarithm, which leaves six linear parameters; each is shown twice, and time comes last: 6 +
// 6 + 1 = 13.
TEST(RunItem, ShowsEachLinearParameterAndItsLogarithmWithTimeLast)
{
    TTestRun run;
    fillPlateRun(run);
    EXPECT_EQ(parameterNames(run),
              (QStringList {"FSC-HLin", "SSC-HLin", "FL3", "GRN-W", "YEL-WLin", "RED-B-ALin", "FSC-HLog",
                            "SSC-HLog", "FL3Log", "GRN-WLog", "YEL-WLog", "RED-B-ALog", "time"}));
    // Raw index behind each shown parameter. A linear parameter and its logarithm share one
    // source, so the first six values repeat; 2, the file's own logarithm, is absent and 3, time,
    // closes the list.
    const int sources[] = {0, 1, 4, 5, 6, 7, 0, 1, 4, 5, 6, 7, 3};
    for (int i = 0; i < run.parameterCount(); ++i)
    {
        SCOPED_TRACE(i);
        const TParamInfo info = run.parameter(i);
        EXPECT_EQ(info.sourceIndex, sources[i]);
        // Shown values take four bytes each although the raw ones take two, so offsets and event
        // size must be computed anew and not copied from the raw layout.
        EXPECT_EQ(info.bytes, 4);
        EXPECT_EQ(info.byteOffset, 4 * i);
    }
    EXPECT_EQ(run.eventSize(), 4 * 13);
    // The extended range spans five decades, every other four.
    EXPECT_EQ(run.parameter(6).decades, 5.0);
    EXPECT_EQ(run.parameter(7).decades, 4.0);
    EXPECT_EQ(run.parameter(6).logOffset, 1.0);
    EXPECT_EQ(run.parameter(6).shortName, QStringLiteral("FSC-HLog forward"));
    // Time: no logarithm, no detector.
    EXPECT_EQ(run.parameter(12).decades, 0.0);
    EXPECT_EQ(run.parameter(12).detectorChannel, -1);
    // The file's own logarithm is not shown.
    EXPECT_EQ(run.parameterIndex(QStringLiteral("GRN-HLog")), -1);
    // Read by raw index: raw 4, FL3, is shown at 2 with its logarithm at 8; raw 3, time, is shown
    // at 12 and has no logarithm; raw 2 is -1 in both maps.
    EXPECT_EQ(run.rawToLinear(), (QVector<int32_t> {0, 1, -1, 12, 2, 3, 4, 5}));
    EXPECT_EQ(run.rawToLog(), (QVector<int32_t> {6, 7, -1, -1, 8, 9, 10, 11}));
}

// Other cytometers' names: "Log" appended, numbered past a name the file already uses; the suite's
// suffixes are rewritten as ever.
TEST(RunItem, GivesEveryLogVariantANameOfItsOwn)
{
    struct Case
    {
        QStringList raw;
        QStringList logs;
    };
    // In the second case FSC-HLin is rewritten to FSC-HLog, so the name appended for FSC-H is
    // taken and becomes FSC-HLog2. In the third, FL1Log is itself a raw name with zero decades: it
    // counts as linear and gets FL1LogLog, while FL1 has to step past it to FL1Log2.
    const Case cases[] = {
        {{"FSC-H", "SSC-H", "HDR-CE"}, {"FSC-HLog", "SSC-HLog", "HDR-CELog"}},
        {{"FSC-HLin", "FSC-H"}, {"FSC-HLog", "FSC-HLog2"}},
        {{"FL1", "FL1Log"}, {"FL1Log2", "FL1LogLog"}},
        {{"YEL-B-ALin", "GRN-W", "RED-WLin"}, {"YEL-B-ALog", "GRN-WLog", "RED-WLog"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.raw.join(QLatin1Char(' ')).toStdString());
        TTestRun run;
        for (const QString& name : c.raw)
            run.addRaw(name, 1024.0, 0.0, 4, name + QStringLiteral(" area"));
        run.buildParameterNames();
        const int n = int(c.raw.size());
        // No raw parameter here has decades or is a time, so each one yields a pair. The linear
        // ones fill 0 to n - 1 and the logarithm of entry i is at n + i.
        ASSERT_EQ(run.parameterCount(), 2 * n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(run.parameterName(n + i), c.logs[i]);
            // The name has to lead back to the same index. If two variants shared a name, the
            // look-up could reach just one of them.
            EXPECT_EQ(run.parameterIndex(c.logs[i]), n + i);
            EXPECT_EQ(run.logPartnerName(c.raw[i]), c.logs[i]);
            EXPECT_GT(run.parameter(run.parameterIndex(c.logs[i])).decades, 0.1);
        }
    }
    // The short name follows; the channel label is not cut from an appended name.
    TTestRun run;
    run.addRaw(QStringLiteral("FSC-H"), 1024.0, 0.0, 4, QStringLiteral("FSC-H forward"));
    run.buildParameterNames();
    EXPECT_EQ(run.parameterShortName(1), QStringLiteral("FSC-HLog forward"));
    EXPECT_EQ(run.channelLabel(4), QString());
}

TEST(RunItem, LooksUpPartnersBetweenLinearAndLogarithmicParameters)
{
    TTestRun run;
    fillPlateRun(run);
    // Names compare without regard to case; a name without a known suffix has its log variant under a name
    // of its own.
    EXPECT_EQ(run.parameterIndex(QStringLiteral("fsc-hlin")), 0);
    EXPECT_EQ(run.parameterIndex(QStringLiteral("FL3")), 2);
    EXPECT_EQ(run.parameterIndex(QStringLiteral("fl3log")), 8);
    EXPECT_EQ(run.logPartnerName(QStringLiteral("FL3")), QStringLiteral("FL3Log"));
    EXPECT_EQ(run.linearPartnerName(QStringLiteral("FL3Log")), QStringLiteral("FL3"));
    EXPECT_EQ(run.parameterIndex(QString()), -1);
    // Raw and shown indices differ: time is raw parameter 3 but shown parameter 12.
    EXPECT_EQ(run.rawParameterIndex(QStringLiteral("TIME")), 3);

    EXPECT_EQ(run.logPartnerName(QStringLiteral("FSC-HLin")), QStringLiteral("FSC-HLog"));
    // A name that already is a logarithm is its own partner. Time, which has none, and an unknown
    // name both give an empty string.
    EXPECT_EQ(run.logPartnerName(QStringLiteral("FSC-HLog")), QStringLiteral("FSC-HLog"));
    EXPECT_EQ(run.logPartnerName(QStringLiteral("Time")), QString());
    EXPECT_EQ(run.logPartnerName(QStringLiteral("nothing")), QString());
    EXPECT_EQ(run.linearPartnerName(QStringLiteral("SSC-HLog")), QStringLiteral("SSC-HLin"));
    EXPECT_EQ(run.linearPartnerName(QStringLiteral("SSC-HLin")), QStringLiteral("SSC-HLin"));
    // GRN-HLog exists in the raw list but is not shown, so it has no linear partner.
    EXPECT_EQ(run.linearPartnerName(QStringLiteral("GRN-HLog")), QString());
    EXPECT_EQ(run.linearParameterIndex(7), 1);
    EXPECT_EQ(run.linearParameterIndex(1), 1);
    // 13 is one past the last shown index.
    EXPECT_EQ(run.linearParameterIndex(13), -1);

    int linear = 0;
    int log = 0;
    // The first argument is a raw index. Raw 1 is shown at 1 and 7; raw 2 is the file's own
    // logarithm and is shown nowhere. The second call starts with 1 and 7 still in the outputs, so
    // it has to overwrite them with -1.
    run.findChannelParameters(1, linear, log);
    EXPECT_EQ(linear, 1);
    EXPECT_EQ(log, 7);
    run.findChannelParameters(2, linear, log);
    EXPECT_EQ(linear, -1);
    EXPECT_EQ(log, -1);

    // The argument decides whether the file's own logarithms are listed: all eight names with
    // true, seven in file order with false.
    EXPECT_EQ(run.rawParameterNames(true).size(), 8);
    EXPECT_EQ(run.rawParameterNames(false),
              (QStringList {"FSC-HLin", "SSC-HLin", "time", "FL3", "GRN-W", "YEL-WLin", "RED-B-ALin"}));
    // Unlike parameterIndex(), this comparison respects case, so "fsc-hlin" counts as missing.
    EXPECT_EQ(run.missingParameters({"FSC-HLin", "fsc-hlin", "PE"}), (QStringList {"fsc-hlin", "PE"}));
    EXPECT_EQ(run.rawParameter(0).data, nullptr);
    EXPECT_EQ(run.rawParameterByName(QStringLiteral("ssc-hlin")).range, 1024.0);
}

// In the single-tube layout the file's logarithms stay in the list and none are added. Each still
// needs a linear source: the GRN pair is matched by detector 4, while the YEL pair has no detector
// and is matched by name. Entries keep their two raw bytes, so the fourth starts at byte 6.
TEST(RunItem, ALinearParameterWithoutASourcePartnerFindsItsLogarithmByDetectorOrByName)
{
    TTestRun run;
    run.setSingleTube(true);
    run.addRaw(QStringLiteral("GRN-HLin"), 1024.0, 0.0, 4);
    run.addRaw(QStringLiteral("GRN-HLog"), 1024.0, 4.0, 4);
    run.addRaw(QStringLiteral("YEL-HLin"));
    run.addRaw(QStringLiteral("YEL-HLog"), 1024.0, 4.0);
    run.buildParameterNames();
    // The single-tube layout is the file's; each logarithm is computed from its linear partner.
    EXPECT_EQ(parameterNames(run), (QStringList {"GRN-HLin", "GRN-HLog", "YEL-HLin", "YEL-HLog"}));
    EXPECT_EQ(run.parameter(1).sourceIndex, 0);
    EXPECT_EQ(run.parameter(3).sourceIndex, 2);
    EXPECT_EQ(run.parameter(1).bytes, 2);
    EXPECT_EQ(run.parameter(3).byteOffset, 6);
    EXPECT_EQ(run.logPartnerName(QStringLiteral("GRN-HLin")), QStringLiteral("GRN-HLog"));
}

TEST(RunItem, ChangesAShortNameAndTheKeywordOfItsRawParameter)
{
    TTestRun run;
    fillPlateRun(run);
    run.setFlag(false);
    // There are thirteen shown parameters, so 13 is the first index out of range and the change is
    // refused.
    EXPECT_FALSE(run.setParameterShortName(13, QStringLiteral("x")));
    // The short name is already empty. Setting the same value succeeds but must not mark the run
    // changed.
    EXPECT_TRUE(run.setParameterShortName(1, QString()));
    EXPECT_FALSE(run.flag());

    EXPECT_TRUE(run.setParameterShortName(1, QStringLiteral("CD4")));
    EXPECT_TRUE(run.flag());
    EXPECT_EQ(run.parameterShortName(1), QStringLiteral("CD4"));
    EXPECT_EQ(run.rawParameter(1).shortName, QStringLiteral("CD4"));
    // Keyword numbers start at 1, so raw parameter 1 is stored under $P2S.
    EXPECT_EQ(run.keyword(QStringLiteral("$p2s")), QStringLiteral("CD4"));

    // A logarithm has no raw parameter of its name: only it changes.
    EXPECT_TRUE(run.setParameterShortName(7, QStringLiteral("CD8")));
    EXPECT_EQ(run.shortNameOf(QStringLiteral("SSC-HLog")), QStringLiteral("CD8"));
    EXPECT_EQ(run.rawParameter(1).shortName, QStringLiteral("CD4"));
    // Renaming the logarithm must not have added a keyword; the single entry comes from the linear
    // parameter.
    EXPECT_EQ(run.keywordNames(), (QStringList {"$P2S"}));

    QSignalSpy changed(&run, &TRunItem::signalParameterChanged);
    run.setParameterRange(2, 262144.0);
    // Index 20 does not exist, so this call must emit nothing; the single signal counted below
    // belongs to index 2.
    run.setParameterRange(20, 1.0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(run.parameter(2).range, 262144.0);
}

TEST(RunItem, KeywordsAreLookedUpInUpperCaseWithoutAddingMissingOnes)
{
    TTestRun run;
    run.setKeyword(QStringLiteral("$CYT"), QStringLiteral("Tivan96"));
    run.setKeyword(QStringLiteral("$BTIM"), QStringLiteral("10:00"));
    EXPECT_EQ(run.keyword(QStringLiteral("$cyt")), QStringLiteral("Tivan96"));
    EXPECT_EQ(run.keyword(QStringLiteral("$NONE")), QString());
    // The names come back sorted, not in the order of insertion, and the failed look-up of $NONE
    // has left no empty entry behind.
    EXPECT_EQ(run.keywordNames(), (QStringList {"$BTIM", "$CYT"}));
}

TEST(RunItem, ChannelLabelsNeedANameLongerThanItsSuffix)
{
    TTestRun run;
    run.addRaw(QStringLiteral("GRN"), 1024.0, 0.0, 4);
    run.addRaw(QStringLiteral("YEL-B-HLin"), 1024.0, 0.0, 5);
    run.buildParameterNames();
    // The label is the name without its suffix: YEL-B-HLin loses -HLin and leaves YEL-B. GRN is
    // shorter than such a suffix, so nothing can be cut and the label is empty.
    EXPECT_EQ(run.channelLabel(4), QString());
    EXPECT_EQ(run.channelLabel(5), QStringLiteral("YEL-B"));
    run.setChannelForAreaWidth(5);
    // Filled with old entries, and with different lengths, to show that the call replaces both
    // lists and does not append to them.
    QStringList names {"old"};
    QList<int> indices {9, 9};
    run.areaWidthChannels(names, indices);
    EXPECT_EQ(names, QStringList {"YEL-B"});
    EXPECT_EQ(indices, QList<int> {5});
    run.thresholdChannels(names, indices);
    EXPECT_EQ(names, QStringList {"FSC-HLin"});
    EXPECT_EQ(indices, QList<int> {7});
}

TEST(RunItem, ParsesPlateAndTubePositionsFromTheWellText)
{
    struct Case
    {
        const char* well;
        bool valid;
        int row;
        int column;
    };
    // A valid text is a capital letter and two digits. The row counts from A and the column from
    // 01, both starting at 0, so H12 gives 7 and 11. T stands for a tube: the row is -1 and T01
    // gives column 0. P is accepted as a row and Q is not.
    const Case cases[] = {
        {"H12", true, 7, 11}, {"T01", true, -1, 0}, {"A01", true, 0, 0}, {"P24", true, 15, 23},
        {"Q01", false, 2, 3}, {"A1", false, 2, 3},  {"AX1", false, 2, 3}, {"a01", false, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.well);
        TTestRun run;
        // Preset so that a refused text can be seen to leave the old position alone: the invalid
        // cases expect 2 and 3 again.
        run.setRow(2);
        run.setColumn(3);
        run.setWellId(QLatin1String(c.well));
        EXPECT_EQ(run.parseWellPosition(), c.valid);
        EXPECT_EQ(run.row(), c.row);
        EXPECT_EQ(run.column(), c.column);
    }
    // Without a well text the sample ID names the well.
    TTestRun run;
    run.setSampleId(QStringLiteral("B03"));
    EXPECT_TRUE(run.parseWellPosition());
    // The sample ID is also taken over as the well text, not just parsed.
    EXPECT_EQ(run.wellId(), QStringLiteral("B03"));
    EXPECT_EQ(run.row(), 1);
    EXPECT_EQ(run.column(), 2);
}

TEST(RunItem, ReadsTheProgramsVersionFromTheCytometerText)
{
    struct Case
    {
        const char* cytometer;
        bool singleTube;
        float version;
    };
    // The number is read after the program's name, and trailing letters are ignored, so 2.5beta
    // gives 2.5. The result is 0 when the name is in another letter case, when only a blank
    // precedes it, or when no number follows. Single-tube files are searched for a different name,
    // so the same text can give a version in one kind and 0 in the other.
    const Case cases[] = {
        {"Tivan96 Quorla 3.1", false, 3.1f},  {" Quorla 3.1", false, 0.0f},
        {"Tivan96 Quorla 2.5beta", false, 2.5f}, {"Tivan96 Quorla beta", false, 0.0f},
        {"Tivan96 quorla 3.1", false, 0.0f},  {"Tivan Fennoxar 1.2", true, 1.2f},
        {"Tivan Quorla 1.2", true, 0.0f},     {"", false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cytometer);
        TTestRun run;
        run.setSingleTube(c.singleTube);
        run.setCytometer(QLatin1String(c.cytometer));
        // Compared with a float tolerance, since values such as 3.1 have no exact binary form.
        EXPECT_FLOAT_EQ(run.softwareVersion(), c.version);
    }
}

TEST(RunItem, ChannelTableGivesEachDetectorItsNumberAndOpaqueColour)
{
    struct Case
    {
        const char* name;
        int number;
        int red, green, blue;
    };
    const Case cases[] = {
        {"BLU-V", 0, 35, 45, 235},  {"GRN-V", 1, 40, 132, 82}, {"YEL-V", 2, 190, 176, 57},
        {"RED-V", 3, 190, 57, 120}, {"GRN-B", 4, 78, 206, 62}, {"YEL-B", 5, 247, 245, 49},
        {"RED-B", 6, 255, 20, 20},  {"NIR-B", 7, 167, 6, 6},   {"RED-R", 8, 178, 6, 63},
        {"NIR-R", 9, 179, 8, 121},  {"GRN", 4, 78, 206, 62},   {"YEL", 5, 247, 245, 49},
        {"RED", 6, 255, 20, 20},    {"NIR", 7, 167, 6, 6},     {"RED2", 8, 178, 6, 63},
        {"RD2", 8, 178, 6, 63},     {"NIR2", 9, 179, 8, 121},  {"NR2", 9, 179, 8, 121},
    };
    const auto& numbers = TRunItem::channelNumbers();
    const auto& colours = TRunItem::channelColours();
    // With equal sizes and each listed name found below, the tables can hold no further name.
    // Several names share a number and colour: GRN and GRN-B are both 4.
    EXPECT_EQ(numbers.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(colours.size(), qsizetype(std::size(cases)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        ASSERT_TRUE(numbers.contains(name));
        EXPECT_EQ(numbers.value(name), c.number);
        EXPECT_EQ(colours.value(name), QColor(c.red, c.green, c.blue, 255));
    }
}

TEST(RunItem, HighVoltageTableMapsEachChannelToItsSupply)
{
    // Indexed by channel; the value is the flag of the supply that feeds it. Channels 4, 6 and 11
    // share flag 4, so clearing that flag has to turn off these three and no others.
    const int flagOfChannel[] = {0, 1, 2, 3, 4, 5, 4, 2, 0, 1, 1, 4, 6};
    for (int flag = 0; flag < 7; ++flag)
    {
        SCOPED_TRACE(flag);
        TTestRun run;
        run.setHighVoltageFlag(flag, false);
        for (int channel = 0; channel < 13; ++channel)
            EXPECT_EQ(run.isHighVoltageSet(channel), flagOfChannel[channel] != flag) << "channel " << channel;
        // Channels outside 0 to 12 read as not set even while the other supplies are on.
        EXPECT_FALSE(run.isHighVoltageSet(-1));
        EXPECT_FALSE(run.isHighVoltageSet(13));
    }
}

TEST(RunItem, TheEventLimitNeverPassesTheEventCount)
{
    TTestRun run;
    run.setEventCount(50);
    run.setEventLimit(20);
    EXPECT_EQ(run.eventLimit(), 20);
    run.setEventLimit(80);
    EXPECT_EQ(run.eventLimit(), 50);
    // The plot limit, in contrast, may exceed the 50 events and is returned as given.
    run.setPlotEventLimit(1000);
    EXPECT_EQ(run.plotEventLimit(), 1000);
}
