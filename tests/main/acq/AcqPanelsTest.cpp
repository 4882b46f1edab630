// The gain and threshold panel and the flow, refresh and scaling panel, on a bare manager whose engine runs
// on the test driver, and on recorded runs that answer with fixed settings.
#include "acq/TAcqGainControls.h"
#include "acq/TAcqManager.h"
#include "acq/TAcqMiscControls.h"
#include "acq/TAcqRunItem.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"

#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "../../support/TScopedUserRole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Role levels handed to TScopedUserRole by the rights tests. Higher numbers are not compared
// anywhere here; each test asks TAccessRights what the current role may do.
constexpr int kOperator = 0;
constexpr int kSupervisor = 1;
constexpr int kAdministrator = 2;

// Channel names as firmware reports them, by channel number.
class TNamingEngine : public CTestAssayEngine
{
public:
    // The position in the list is the channel number, so {"FSC", "SSC"} names channel 0 FSC and
    // channel 1 SSC. A test fills it before it builds the live run or lists the channels.
    QStringList names;
    int GetChannelName(int channel, char* buffer, int size) override
    {
        // A channel outside the list gets an empty name and still reports success with 0. qstrncpy
        // cuts a long name to size - 1 characters and ends it with a null. The temporary byte
        // array lives until the end of this call, so the pointer into it stays valid.
        qstrncpy(buffer, channel >= 0 && channel < names.size() ? names.at(channel).toLatin1().constData() : "",
                 size);
        return 0;
    }
};

// A bare manager with an engine on the test driver, whose run driver is the instrument the panels talk to.
struct PanelRig
{
    // Declaration order matters: members are destroyed in reverse, so the manager goes before the
    // engine it points to, and the engine before the driver it was initialized with.
    CTestInstrumentDriver driver {4, 40000, 16};
    TNamingEngine engine;
    TAcqManager manager;

    PanelRig()
    {
        // The hook is in place before Initialize is called. It lays out a four-parameter
        // repository, with Time last, and returns non-zero when the repository cannot be created.
        engine.prepareDetection = [](CTestAssayEngine& e)
        {
            CZarvoEventRepository* r = e.GetActiveEventRepository();
            if (r->Create(4, false) != 0)
                return 1;
            r->SetParameterName(0, "FSC Height", "FSC-HLin", false, false);
            r->SetParameterName(1, "SSC Height", "SSC-HLin", false, false);
            r->SetParameterName(2, "GRN Height", "GRN-HLin", true, false);
            r->SetParameterName(3, "Time", "TIME", false, false);
            return 0;
        };
        // EXPECT rather than ASSERT, so a failed start is reported but the constructor goes on and
        // hands the engine to the manager.
        EXPECT_EQ(engine.Initialize(&driver), 0);
        manager.setEngine(&engine);
    }
    ~PanelRig()
    {
        // The engine is shut down while the driver still exists, since members are destroyed only
        // after this body. The shared library context is then reset so that the next rig does not
        // start from this one's state. Tests declare their panel after the rig, so the panel is
        // gone by now.
        engine.Shutdown();
        CZarvoLibraryContext::Instance().Reset();
    }
    // The run driver that the panel's writes end up in. Tests use it both to plant values behind
    // the panel's back and to read what the panel sent.
    CTestRunDriver& run() { return driver.Run(); }
    CZarvoEventDetection* detection() { return engine.GetEventDetectionEngine(); }
};

// A run read from a file, answering with the settings a test gives it.
class TRecordedRun : public TRunItem
{
public:
    QVector<TParamInfo> params;
    // The same configuration a new panel starts with, so a run that leaves it alone is laid out
    // with the fourteen-channel list.
    int type = 9;
    bool area = false;
    QStringList thresholdNames;
    QList<int> thresholdIndexes;
    int threshold = 0;
    int thresholdIndex = 0;
    QStringList areaNames;
    QList<int> areaIndexes;
    int areaChannel = -1;
    double speed = 5.0;
    int refresh = 0;
    int time = 60;
    // Keeps each setParameterRange call as index and value, in call order, so a test can check the
    // latest one or clear the list before the step it looks at.
    QList<QPair<int, double>> rangesSet;

    // The gain is a slider setting in sixteenths of a doubling, not an amplification: 50 stands
    // for 2^(50/16) = 8.72. The channel decides the panel column, while the name decides whether
    // the parameter counts at all.
    void addParameter(const QString& name, int channel, double gain = 0.0)
    {
        TParamInfo info;
        info.name = name;
        info.detectorChannel = int16_t(channel);
        info.gain = gain;
        params.append(info);
    }
    TParamInfo parameter(int index) const override
    {
        // An index out of range yields a default TParamInfo instead of reading past the vector.
        return index >= 0 && index < params.size() ? params.at(index) : TParamInfo();
    }
    int parameterCount() const override { return int(params.size()); }
    int parameterIndex(const QString& name) const override
    {
        // Exact, case-sensitive match; the first of several equal names wins, and -1 means there
        // is none.
        for (int i = 0; i < params.size(); ++i)
        {
            if (params.at(i).name == name)
                return i;
        }
        return -1;
    }
    void setParameterRange(int index, double value) override { rangesSet.append({index, value}); }
    int instrumentType() const override { return type; }
    bool isAreaModeEnabled() const override { return area; }
    void thresholdChannels(QStringList& names, QList<int>& indices) const override
    {
        // The two lists run in parallel: names.at(i) belongs to indices.at(i). A test must give
        // them the same length.
        names = thresholdNames;
        indices = thresholdIndexes;
    }
    int thresholdParameterIndex() const override { return thresholdIndex; }
    int thresholdValue() const override { return threshold; }
    void areaWidthChannels(QStringList& names, QList<int>& indices) const override
    {
        names = areaNames;
        indices = areaIndexes;
    }
    int channelForAreaWidth() const override { return areaChannel; }
    double capillaryRunSpeed() const override { return speed; }
    int refreshRate() const override { return refresh; }
    int timeScale() const override { return time; }
    // Stored in the field that timeScale() returns, so a test sees the panel's write in run.time.
    void setTimeScale(int value) override { time = value; }
};

QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

QStringList shownColumns(const TAcqGainControls& panel)
{
    QStringList names;
    for (int column = 0; column < TAcqGainControls::kColumns; ++column)
    {
        // isHidden() tells whether the label itself was hidden. isVisible() would be false for all
        // columns here, because the tests never show the panel.
        if (!panel.columnLabel(column)->isHidden())
            names.append(panel.channelNames().at(column));
    }
    return names;
}

// Types into an edit and presses Return, as the user finishes an entry.
void typeAndReturn(QLineEdit* edit, const QString& text)
{
    // keyClicks adds to the text already there, so the edit is emptied first. Return then lets the
    // validator fix a text that is not yet acceptable before the entry is taken.
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}
} // namespace

TEST(AcqGainControls, GainEditShowsTheSliderSettingsGain)
{
    // The second argument is the manager. Without one the panel still converts, validates and
    // links its columns, so the tests of those rules need no engine.
    TAcqGainControls panel(nullptr, nullptr);
    // Gain is 2^(setting / 16), shown with three significant digits: 53 gives 9.93 and 54 gives
    // 10.4, so the decimals shrink as the number grows. Only the top setting, 160, shows four
    // digits, 1024.
    const std::pair<int, const char*> cases[] = {{0, "1.00"},  {16, "2.00"}, {53, "9.93"},
                                                  {54, "10.4"}, {107, "103"}, {160, "1024"}};
    for (const auto& [value, text] : cases)
    {
        panel.setGainSliderValue(7, value);
        EXPECT_EQ(panel.gainEdit(7)->text(), text) << value;
    }
    // Both conversions clamp to settings 0 to 160 and gains 1 to 1024. A gain of 0.5 would
    // otherwise come out as -16, and setting 400 as 2^25.
    EXPECT_EQ(TAcqGainControls::gainToSlider(0.5), 0);
    EXPECT_EQ(TAcqGainControls::gainToSlider(5000.0), 160);
    EXPECT_DOUBLE_EQ(TAcqGainControls::sliderToGain(400), 1024.0);
    EXPECT_DOUBLE_EQ(TAcqGainControls::sliderToGain(-3), 1.0);
}

TEST(AcqGainControls, TypedGainMovesTheSliderToTheNearestSetting)
{
    TAcqGainControls panel(nullptr, nullptr);
    QLineEdit* edit = panel.gainEdit(7);
    QSlider* slider = panel.gainSlider(7);

    // 16 * log2(3) is 25.4, so the slider goes to 25. Its move rewrites the edit with the gain of
    // that setting, 2^(25/16) = 2.95, in place of the typed 3.
    typeAndReturn(edit, QStringLiteral("3"));
    EXPECT_EQ(slider->value(), 25);
    EXPECT_EQ(edit->text(), "2.95");

    // The slider stands there already: nothing moves, the typed text stays.
    typeAndReturn(edit, QStringLiteral("3"));
    EXPECT_EQ(slider->value(), 25);
    EXPECT_EQ(edit->text(), "3");

    // Above the range the entry ends at setting 160, and the slider's text "1024" is what stays.
    // The validator's own correction below writes two decimals, so the two texts differ for the
    // same gain.
    typeAndReturn(edit, QStringLiteral("2000"));
    EXPECT_EQ(slider->value(), 160);
    EXPECT_EQ(edit->text(), "1024");
    QString typed = QStringLiteral("2000");
    edit->validator()->fixup(typed);
    EXPECT_EQ(typed, "1024.00");
}

TEST(AcqGainControls, ValidatorsFixTextsUpToTheirRange)
{
    TAcqGainControls panel(nullptr, nullptr);
    struct Case
    {
        const char* typed;
        const char* gain;
        const char* voltage;
    };
    // Each text goes through both validators. Gains are held to 1 to 1024 and written with two
    // decimals, voltages to 250 to 999 as whole numbers. A text that is no number becomes the
    // lower limit. "3.456" shows both rules: 3.46 as a gain, 250 as a voltage.
    const Case cases[] = {
        {"0", "1.00", "250"},      {"abc", "1.00", "250"},       {"", "1.00", "250"},
        {"2000", "1024.00", "999"}, {"3.456", "3.46", "250"},    {"600", "600.00", "600"},
        {"1200", "1024.00", "999"}, {"-5", "1.00", "250"},
    };
    for (const Case& c : cases)
    {
        QString gain = QString::fromLatin1(c.typed);
        panel.gainEdit(7)->validator()->fixup(gain);
        EXPECT_EQ(gain, QLatin1String(c.gain)) << c.typed;
        QString voltage = QString::fromLatin1(c.typed);
        panel.voltageEdit(7)->validator()->fixup(voltage);
        EXPECT_EQ(voltage, QLatin1String(c.voltage)) << c.typed;
    }
}

TEST(AcqGainControls, ColumnOfChannelFollowsTheRunsConfiguration)
{
    TAcqGainControls panel(nullptr, nullptr);
    EXPECT_EQ(panel.configuration(), 9);
    struct Case
    {
        int configuration;
        std::vector<int> columns; // for channels 0, 1, ...; the next channel has none
    };
    // The position in each list is the channel and the value its column: in configuration 9,
    // channel 9 is column 7 and channel 13 is column 0. Each shorter list ends with the same
    // columns 9, 8 and 0 or 9, 8, 1 and 0, so one channel number means different columns in
    // different configurations.
    const Case cases[] = {
        {9, {2, 6, 13, 5, 4, 3, 12, 11, 10, 7, 9, 8, 1, 0}},
        {1, {1, 9, 8, 0}},
        {2, {1, 9, 8, 0}},
        {8, {1, 9, 8, 0}},
        {4, {7, 9, 8, 1, 0}},
        {5, {10, 7, 9, 8, 1, 0}},
        {6, {10, 7, 9, 8, 1, 0}},
        {3, {12, 11, 10, 7, 9, 8, 1, 0}},
        {0, {12, 11, 10, 7, 9, 8, 1, 0}},
        {12, {12, 11, 10, 7, 9, 8, 1, 0}},
    };
    for (const Case& c : cases)
    {
        TRecordedRun run;
        run.type = c.configuration;
        // Selecting the run is what makes the panel take over its configuration; the ASSERT stops
        // here, since the column checks mean nothing under the wrong one.
        panel.slotCurrentGroupItemChanged(&run);
        ASSERT_EQ(panel.configuration(), c.configuration);
        for (size_t channel = 0; channel < c.columns.size(); ++channel)
            EXPECT_EQ(panel.columnOfChannel(int(channel)), c.columns[channel])
                << "configuration " << c.configuration << ", channel " << channel;
        // The first channel past the list and a negative channel both give -2, which callers must
        // not use as a column.
        EXPECT_EQ(panel.columnOfChannel(int(c.columns.size())), -2) << c.configuration;
        EXPECT_EQ(panel.columnOfChannel(-1), -2) << c.configuration;
    }
}

TEST(AcqGainControls, LinkedColumnsShareVoltageAndHighSwitchWithinTheirGroupOnly)
{
    // Columns in one group share a supply. Columns 1, 2 and 11 are in none, so they must never
    // follow another column.
    const std::vector<std::vector<int>> groups = {{3, 7}, {4, 8}, {5, 9, 13}, {6, 10, 12}};
    for (const auto& group : groups)
    {
        for (int column : group)
        {
            // A new panel for each starting column, so that a change made through one column
            // cannot pass for a link from the next.
            TAcqGainControls panel(nullptr, nullptr);
            panel.voltageEdit(column)->setText(QStringLiteral("777"));
            panel.highBox(column)->toggle();
            // Starts at 1 because column 0 has no voltage of its own and shows dashes.
            for (int other = 1; other < TAcqGainControls::kColumns; ++other)
            {
                const bool linked = std::find(group.begin(), group.end(), other) != group.end();
                EXPECT_EQ(panel.voltageEdit(other)->text() == QLatin1String("777"), linked)
                    << "column " << column << " -> " << other;
                // Every High box but SSC's starts checked.
                EXPECT_EQ(panel.highBox(other)->isChecked(), linked ? false : other != 1)
                    << "column " << column << " -> " << other;
            }
        }
    }
}

TEST(AcqGainControls, ParametersReachTheirColumnByNameAndChannel)
{
    struct Case
    {
        const char* name;
        bool area;
        bool shown; // GRN-B (channel 9 of configuration 9) shows
    };
    // Endings are matched with their exact case. Without area mode "-ALin" is left out; with it,
    // "-ALin" counts but "-ALog", "-A" and the "-W" endings do not. "TIME" is left out, yet "Time"
    // and "GRN-B-alin" match no excluded name and are shown.
    const Case cases[] = {
        {"GRN-B-HLin", false, true},  {"GRN-B-HLog", false, true},  {"GRN-B-H", false, true},
        {"GRN-B-ALin", false, false}, {"GRN-B-ALin", true, true},   {"GRN-B-ALog", true, false},
        {"GRN-B-A", true, false},     {"GRN-B-W", true, false},     {"GRN-B-WLin", true, false},
        {"GRN-B-WLog", true, false},  {"TIME", true, false},        {"GRN-B-alin", false, true},
        {"GRN-B-WLOG", false, true},  {"Time", false, true},
    };
    for (const Case& c : cases)
    {
        TAcqGainControls panel(nullptr, nullptr);
        TRecordedRun run;
        run.area = c.area;
        // Channel 9 maps to column 7 whatever the name says, which is why even a parameter called
        // "Time" lights up GRN-B. The 33 should arrive unchanged as the slider setting.
        run.addParameter(QString::fromLatin1(c.name), 9, 33);
        panel.slotCurrentGroupItemChanged(&run);
        EXPECT_EQ(shownColumns(panel), c.shown ? QStringList{"GRN-B"} : QStringList()) << c.name << c.area;
        if (c.shown) {
            EXPECT_EQ(panel.gainSlider(7)->value(), 33) << c.name;
        }
    }

    // The first parameter of a column fills it; a later one of the same channel is ignored.
    TAcqGainControls panel(nullptr, nullptr);
    TRecordedRun run;
    run.addParameter(QStringLiteral("GRN-B-HLin"), 9, 40);
    run.addParameter(QStringLiteral("GRN-B-HLog"), 9, 90);
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(panel.gainSlider(7)->value(), 40);
}

TEST(AcqGainControls, GainsGoToTheColumnsDetectorOfTheInstrument)
{
    PanelRig rig;
    TAcqGainControls panel(nullptr, &rig.manager);
    // Column 0 is the one column whose gain is read back with GetPDGain; the others below are
    // checked through GetPMGain with a detector number.
    panel.setGainSliderValue(0, 40);
    int value = -1;
    rig.run().GetPDGain(0, value);
    EXPECT_EQ(value, 40);

    // Column, its photomultiplier.
    const std::pair<int, int> columns[] = {{1, 3}, {2, 12}, {7, 2}, {8, 0}, {12, 6}, {13, 10}};
    for (const auto& [column, pm] : columns)
    {
        EXPECT_EQ(panel.pmIndexOfColumn(column), pm);
        // 50 + column gives each column its own value, so a gain sent to the wrong detector would
        // not match: column 7 writes 57 to detector 2, column 8 writes 58 to detector 0.
        panel.setGainSliderValue(column, 50 + column);
        rig.run().GetPMGain(pm, value);
        EXPECT_EQ(value, 50 + column) << column;
    }
    // -1 marks a real column without a photomultiplier, -2 a number that is no column. Code that
    // picks a detector has to tell both from a valid index, since 0 is valid.
    EXPECT_EQ(panel.pmIndexOfColumn(0), -1);
    EXPECT_EQ(panel.pmIndexOfColumn(14), -2);
    EXPECT_EQ(panel.pmIndexOfColumn(-1), -2);
}

TEST(AcqGainControls, VoltagesAreClampedAndLinkedColumnsMoveTogether)
{
    TAcqGainControls panel(nullptr, nullptr);
    // Readings outside 250 to 999 are shown as the nearest limit. Column 0 ignores the number and
    // keeps its dashes.
    panel.showPMTVoltage(7, 1200);
    EXPECT_EQ(panel.voltageEdit(7)->text(), "999");
    panel.showPMTVoltage(7, 100);
    EXPECT_EQ(panel.voltageEdit(7)->text(), "250");
    panel.showPMTVoltage(0, 600);
    EXPECT_EQ(panel.voltageEdit(0)->text(), "---");

    // GRN-B's voltage is GRN-V's.
    panel.voltageEdit(7)->setText(QStringLiteral("612"));
    EXPECT_EQ(panel.voltageEdit(3)->text(), "612");
    EXPECT_EQ(panel.voltageEdit(8)->text(), "250");

    // RED-X shares its supply with RED-V and RED-B.
    for (int column : {5, 9, 13})
        ASSERT_TRUE(panel.highBox(column)->isChecked());
    panel.highBox(13)->toggle();
    EXPECT_FALSE(panel.highBox(5)->isChecked());
    EXPECT_FALSE(panel.highBox(9)->isChecked());
    EXPECT_TRUE(panel.highBox(6)->isChecked());
}

TEST(AcqGainControls, HighSwitchSetsTheCalibrationVoltageOfItsDetector)
{
    PanelRig rig;
    TAcqGainControls panel(nullptr, &rig.manager);
    // setChecked does not emit clicked(), so the slot is called by hand with the box already in
    // its new state. Column 8 is served by detector 0, the index asked for below.
    panel.highBox(8)->setChecked(false);
    panel.slotPMTHighGainCheckBoxClicked(8);
    EXPECT_FALSE(rig.engine.IsHighCalibrationVoltageSet(0));
    panel.highBox(8)->setChecked(true);
    panel.slotPMTHighGainCheckBoxClicked(8);
    EXPECT_TRUE(rig.engine.IsHighCalibrationVoltageSet(0));
    int voltage = 0;
    rig.run().GetPMHighVoltage(0, voltage);
    // The edit shows what the instrument reports after the switch, held to the range the panel can
    // display.
    EXPECT_EQ(panel.voltageEdit(8)->text(), QString::number(std::clamp(voltage, 250, 999)));
}

TEST(AcqGainControls, RecordedRunShowsTheColumnsOfItsConfiguration)
{
    TAcqGainControls panel(nullptr, nullptr);
    TRecordedRun run;
    run.addParameter(QStringLiteral("FSC-HLin"), 13, 30);
    run.addParameter(QStringLiteral("SSC-HLin"), 12, 40);
    run.addParameter(QStringLiteral("GRN-B-HLog"), 9, 50);
    // Channel 2 would be column 13 in this configuration; the name keeps the parameter from
    // showing it.
    run.addParameter(QStringLiteral("TIME"), 2);
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(shownColumns(panel), (QStringList{"FSC", "SSC", "GRN-B"}));
    EXPECT_EQ(panel.gainSlider(7)->value(), 50);
    EXPECT_EQ(panel.gainEdit(7)->text(), "8.72");

    // The same channels are beyond the list of a configuration 4 instrument.
    run.type = 4;
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(shownColumns(panel), QStringList());
}

TEST(AcqGainControls, AreaParametersCountOnlyWhenTheRunWasAcquiredWithThem)
{
    TAcqGainControls panel(nullptr, nullptr);
    TRecordedRun run;
    run.addParameter(QStringLiteral("GRN-B-ALin"), 9, 70);
    // Channels 10 and 11 are the columns of RED-B and YEL-B. They stay hidden even with area mode
    // on, because their endings are not "-ALin".
    run.addParameter(QStringLiteral("GRN-B-ALog"), 10, 70);
    run.addParameter(QStringLiteral("YEL-B-W"), 11, 70);
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(shownColumns(panel), QStringList());
    run.area = true;
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(shownColumns(panel), QStringList{"GRN-B"});
}

TEST(AcqGainControls, ThresholdChannelsListTheKnownChannelsFirst)
{
    TAcqGainControls panel(nullptr, nullptr);
    TRecordedRun run;
    run.thresholdNames = {"Extra", "RED-B-HLin", "FSC-HLin", "GRN-V-HLin"};
    // These are parameter indexes, kept as item data while the items are reordered. "RED-B-HLin"
    // ends up third but still carries 21, so the selection has to be looked up by data and not by
    // position.
    run.thresholdIndexes = {20, 21, 22, 23};
    run.thresholdIndex = 21;
    run.threshold = 350;
    panel.slotCurrentGroupItemChanged(&run);
    QComboBox* box = panel.thresholdChannelBox();
    EXPECT_EQ(comboTexts(box), (QStringList{"FSC", "GRN-V", "RED-B", "Extra"}));
    EXPECT_EQ(box->currentData().toInt(), 21);
    EXPECT_EQ(box->itemData(0).toInt(), 22);
    EXPECT_EQ(panel.thresholdSlider()->value(), 350);
    EXPECT_EQ(panel.thresholdEdit()->text(), "350");

    // An index that no item carries falls back to the first item instead of leaving the box
    // without a selection.
    run.thresholdIndex = 99;
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST(AcqGainControls, LiveRunNeverOffersVioletChannelsForTheThreshold)
{
    PanelRig rig;
    // "GRN-V" is dropped from the list, but "RED-v" is not: the match is case-sensitive. For the
    // same reason it is no known channel and goes behind FSC and SSC.
    rig.engine.names = {"FSC", "GRN-V", "RED-v", "SSC"};
    TAcqRunItem live(&rig.manager);
    live.updateParameters(nullptr);
    TAcqGainControls panel(nullptr, &rig.manager);
    panel.slotCurrentGroupItemChanged(&live);
    EXPECT_EQ(comboTexts(panel.thresholdChannelBox()), (QStringList{"FSC", "SSC", "RED-v"}));
}

TEST(AcqGainControls, LiveRunShowsTheInstrumentsPresentGains)
{
    PanelRig rig;
    rig.engine.names = {"FSC", "SSC", "GRN-B", "YEL-B"};
    TAcqRunItem live(&rig.manager);
    live.updateParameters(nullptr);
    ASSERT_GT(live.parameterCount(), 0);
    TAcqGainControls panel(nullptr, &rig.manager);
    // The gains are set after the run's parameters were updated, so the sliders can only match if
    // the panel asks the instrument when the run is selected. Detector 3 belongs to column 1 and
    // detector 2 to column 7.
    rig.run().SetPDGain(0, 20);
    rig.run().SetPMGain(3, 36);
    rig.run().SetPMGain(2, 64);
    panel.slotCurrentGroupItemChanged(&live);
    EXPECT_EQ(panel.gainSlider(0)->value(), 20);
    EXPECT_EQ(panel.gainSlider(1)->value(), 36);
    EXPECT_EQ(panel.gainSlider(7)->value(), 64);
    EXPECT_EQ(panel.gainEdit(7)->text(), "16.0");
    EXPECT_FALSE(panel.columnLabel(7)->isHidden());
    // Shown, not written back.
    int gain = 0;
    rig.run().GetPMGain(2, gain);
    EXPECT_EQ(gain, 64);
}

TEST(AcqGainControls, ThresholdGoesThroughTheManagerAndComesBack)
{
    PanelRig rig;
    TAcqGainControls panel(nullptr, &rig.manager);
    // Closes the loop from edit to manager and back to the panel. The single announcement expected
    // below shows that the returning value is not sent out a second time.
    QObject::connect(&rig.manager, &TAcqManager::signalThresholdChanged, &panel,
                     &TAcqGainControls::slotThresholdChanged);
    QSignalSpy announced(&rig.manager, &TAcqManager::signalThresholdChanged);

    typeAndReturn(panel.thresholdEdit(), QStringLiteral("420"));
    EXPECT_EQ(panel.thresholdSlider()->value(), 420);
    EXPECT_EQ(rig.detection()->GetMasterThreshold(), 420);
    ASSERT_EQ(announced.count(), 1);

    // A value from the manager is shown, not sent back.
    panel.slotThresholdChanged(77);
    EXPECT_EQ(panel.thresholdSlider()->value(), 77);
    EXPECT_EQ(panel.thresholdEdit()->text(), "77");
    EXPECT_EQ(rig.detection()->GetMasterThreshold(), 420);

    QComboBox* box = panel.thresholdChannelBox();
    // Items with chosen data replace the list, so that position and data differ. The slot takes
    // the data: 2 selects position 1. Data that is not found clears the selection here, while a
    // selected run falls back to the first item.
    box->clear();
    box->addItem(QStringLiteral("FSC"), 3);
    box->addItem(QStringLiteral("GRN"), 2);
    panel.slotThresholdChannelChanged(2);
    EXPECT_EQ(box->currentIndex(), 1);
    panel.slotThresholdChannelChanged(5);
    EXPECT_EQ(box->currentIndex(), -1);
}

TEST(AcqGainControls, FiveDecadeAcquisitionWidensTheThresholdRange)
{
    TAcqGainControls panel(nullptr, nullptr);
    panel.setFiveDecadeState(true);
    EXPECT_TRUE(panel.fiveDecadeBox()->isChecked());
    // The slider and the edit's validator share one upper limit, 100000 with five decades and
    // 10000 without. Both must change together, or a typed value could lie beyond the slider.
    EXPECT_EQ(panel.thresholdSlider()->maximum(), 100000);
    QString typed = QStringLiteral("150000");
    panel.thresholdEdit()->validator()->fixup(typed);
    EXPECT_EQ(typed, "100000");
    panel.setFiveDecadeState(false);
    EXPECT_EQ(panel.thresholdSlider()->maximum(), 10000);
    typed = QStringLiteral("150000");
    panel.thresholdEdit()->validator()->fixup(typed);
    EXPECT_EQ(typed, "10000");
}

TEST(AcqGainControls, InstrumentValuesAreReadBackWithoutBeingWrittenAgain)
{
    PanelRig rig;
    TAcqGainControls panel(nullptr, &rig.manager);
    // Written directly to the run driver and the detection, past the panel, which shows them only
    // after refreshFromInstrument. Setting 32 is two doublings, hence the text "4.00".
    rig.run().SetPDGain(0, 32);
    rig.run().SetPMGain(2, 48);
    rig.detection()->SetMasterThreshold(900);
    rig.run().calls.clear();
    panel.refreshFromInstrument();
    EXPECT_EQ(panel.gainSlider(0)->value(), 32);
    EXPECT_EQ(panel.gainEdit(0)->text(), "4.00");
    EXPECT_EQ(panel.gainSlider(7)->value(), 48);
    EXPECT_EQ(panel.thresholdSlider()->value(), 900);
    EXPECT_EQ(panel.thresholdEdit()->text(), "900");
    int gain = 0;
    rig.run().GetPMGain(2, gain);
    EXPECT_EQ(gain, 48);
    EXPECT_EQ(rig.detection()->GetMasterThreshold(), 900);
}

TEST(AcqGainControls, LockAndRightsDecideWhatCanBeChanged)
{
    struct Case
    {
        int role;
        bool locked;
        bool lasersAllowed;
    };
    const Case cases[] = {{kAdministrator, false, true}, {kAdministrator, true, true},
                          {kAdministrator, false, false}, {kSupervisor, false, true},
                          {kOperator, false, true},      {kOperator, true, true}};
    for (const Case& c : cases)
    {
        // The role is set before the panel is built and outlives it, so each rights query in this
        // pass sees the same user.
        TScopedUserRole role(c.role);
        PanelRig rig;
        TAcqGainControls panel(nullptr, &rig.manager);
        panel.setLaserSwitchAllowed(c.lasersAllowed);
        panel.setFiveDecadeAllowed(true);
        panel.setControlsLocked(c.locked);
        // The keys name restrictions: when one applies to the current user, the control is closed.
        // The lock is tested first and closes controls for all roles, the administrator included.
        // Expected values come from TAccessRights, so the test follows the configured rights.
        const auto open = [&](const char* key) { return !c.locked && !TAccessRights::appliesToCurrentUser(key); };
        const bool levels = open(TConstants::kDisableGainControlsLevelChange);
        EXPECT_EQ(panel.gainSlider(4)->isEnabled(), levels) << c.role << c.locked;
        // Edits become read-only instead of disabled, while sliders and boxes are disabled.
        EXPECT_EQ(panel.gainEdit(4)->isReadOnly(), !levels);
        EXPECT_EQ(panel.highBox(4)->isEnabled(), levels);
        const bool threshold = open(TConstants::kDisableGainControlsThresholdChange);
        EXPECT_EQ(panel.thresholdSlider()->isEnabled(), threshold);
        EXPECT_EQ(panel.thresholdChannelBox()->isEnabled(), threshold);
        EXPECT_EQ(panel.thresholdEdit()->isReadOnly(), !threshold);
        EXPECT_EQ(panel.fiveDecadeBox()->isEnabled(), open(TConstants::kDisableGainControlsDecadeChange));
        // The blue laser needs three things at once: no lock, the right to switch lasers, and
        // permission through setLaserSwitchAllowed.
        EXPECT_EQ(panel.blueBox()->isEnabled(),
                  c.lasersAllowed && open(TConstants::kDisableGainControlsLaserChange));
        // The test instrument has neither a red nor a violet laser.
        EXPECT_FALSE(panel.redBox()->isEnabled());
        EXPECT_FALSE(panel.violetBox()->isEnabled());
    }
}

TEST(AcqMiscControls, FlowAndRefreshRadiosAnnounceTheirIndex)
{
    TAcqMiscControls panel(nullptr, nullptr);
    QSignalSpy flow(&panel, &TAcqMiscControls::signalFlowRateChanged);
    QSignalSpy refresh(&panel, &TAcqMiscControls::signalRefreshRateChanged);
    // Radio 1 of the flow rates and radio 6 of the refresh rates are the starting choices.
    EXPECT_EQ(panel.checkedFlowRate(), 1);
    EXPECT_EQ(panel.checkedRefreshRate(), 6);

    panel.flowRateButtons()[2]->click();
    ASSERT_EQ(flow.count(), 1);
    EXPECT_EQ(flow.at(0).at(0).toInt(), 2);
    EXPECT_EQ(panel.flowRateButtons()[2]->text(), "Low");

    EXPECT_TRUE(panel.refreshRateButtons()[0]->isHidden());
    // Radio 0 is hidden, so choosing it stands for the default, 6. The signal is sent although 6
    // is checked already; a listener can rely on being told even without a change.
    panel.selectRefreshRate(0);
    ASSERT_EQ(refresh.count(), 1);
    EXPECT_EQ(refresh.at(0).at(0).toInt(), 6);
    EXPECT_EQ(panel.refreshRateButtons()[6]->text(), "5000 Events");
    panel.selectRefreshRate(3);
    EXPECT_EQ(refresh.at(1).at(0).toInt(), 3);
    // Indexes outside 0 to 6 are ignored: no signal, so the count stays at two.
    panel.selectRefreshRate(7);
    panel.selectRefreshRate(-1);
    EXPECT_EQ(refresh.count(), 2);
}

TEST(AcqMiscControls, RefreshRatesShowTheirNumberOfEvents)
{
    TAcqMiscControls panel(nullptr, nullptr);
    // Index 0 and indexes outside the list give a count of 0, so a caller must be ready for 0 and
    // not divide by it.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 100}, {3, 500}, {6, 5000}, {7, 0}};
    for (const auto& [index, count] : cases)
        EXPECT_EQ(panel.refreshCount(index), count) << index;
}

TEST(AcqMiscControls, RunSpeedChecksItsFlowRate)
{
    TAcqMiscControls panel(nullptr, nullptr);
    TRecordedRun run;
    // Speeds 1, 2, 5 and 10 have radios 3, 2, 1 and 0. A speed without one, such as 7, checks
    // radio 1, and 2.9 counts as 2.
    const std::pair<double, int> cases[] = {{1.0, 3}, {2.0, 2}, {10.0, 0}, {7.0, 1}, {5.0, 1}, {2.9, 2}};
    QSignalSpy flow(&panel, &TAcqMiscControls::signalFlowRateChanged);
    for (const auto& [speed, radio] : cases)
    {
        run.speed = speed;
        panel.slotCurrentGroupItemChanged(&run);
        EXPECT_EQ(panel.checkedFlowRate(), radio) << speed;
    }
    // Showing a recorded run must not look like a user's choice, or its old speed would be
    // announced as a new flow rate.
    EXPECT_EQ(flow.count(), 0);
}

TEST(AcqMiscControls, EngineSpeedWithoutARadioGoesBackToMedium)
{
    PanelRig rig;
    TAcqMiscControls panel(nullptr, &rig.manager);
    rig.engine.SetCapillaryRunSpeed(10);
    panel.syncFromEngine();
    EXPECT_EQ(panel.checkedFlowRate(), 0);
    // No radio stands for 7, so the panel checks radio 1 and also writes its speed, 5, back to the
    // engine. With a recorded run the same fallback only changes the display.
    rig.engine.SetCapillaryRunSpeed(7);
    panel.syncFromEngine();
    EXPECT_EQ(panel.checkedFlowRate(), 1);
    int speed = 0;
    rig.engine.GetCapillaryRunSpeed(speed);
    EXPECT_EQ(speed, 5);
}

TEST(AcqMiscControls, SyncFromEngineSetsScalesQuietlyAndReappliesTheRefreshRate)
{
    PanelRig rig;
    TAcqMiscControls panel(nullptr, &rig.manager);
    // All three settings are made past the panel and before the spy exists, so the one signal
    // counted below comes from syncFromEngine itself. It carries the manager's refresh rate, 2.
    rig.engine.GetActiveEventRepository()->SetTimeScale(240);
    rig.detection()->SetAreaScale(300);
    rig.manager.setRefreshRate(2);
    QSignalSpy refresh(&panel, &TAcqMiscControls::signalRefreshRateChanged);
    panel.syncFromEngine();
    EXPECT_EQ(panel.timeSlider()->value(), 240);
    EXPECT_EQ(panel.timeEdit()->text(), "240");
    EXPECT_EQ(panel.areaSlider()->value(), 300);
    EXPECT_EQ(rig.detection()->GetAreaScale(), 300);
    ASSERT_EQ(refresh.count(), 1);
    EXPECT_EQ(refresh.at(0).at(0).toInt(), 2);
}

TEST(AcqMiscControls, TimeScaleEntryIsHeldToItsRange)
{
    TAcqManager manager;
    TAcqMiscControls panel(nullptr, &manager);
    TRecordedRun run;
    run.addParameter(QStringLiteral("FSC-HLin"), 13);
    // Time is parameter 1 and has no detector channel. The panel has to find it by name to set its
    // range.
    run.addParameter(QStringLiteral("Time"), -1);
    panel.slotCurrentGroupItemChanged(&run);
    // Drops ranges set while the run was being selected, so the last entry checked below stems
    // from the typed value.
    run.rangesSet.clear();

    panel.timeEdit()->clear();
    // The third key would make 700, which is above the range, so it is refused and "70" remains.
    QTest::keyClicks(panel.timeEdit(), QStringLiteral("700"));
    EXPECT_EQ(panel.timeEdit()->text(), "70");

    // 5 is below the range but can be typed, since more digits may follow. Return lifts it to 10,
    // and that value reaches the slider, the run's time scale and the range of parameter 1.
    typeAndReturn(panel.timeEdit(), QStringLiteral("5"));
    EXPECT_EQ(panel.timeEdit()->text(), "10");
    EXPECT_EQ(panel.timeSlider()->value(), 10);
    EXPECT_EQ(run.time, 10);
    ASSERT_FALSE(run.rangesSet.isEmpty());
    EXPECT_EQ(run.rangesSet.last(), (QPair<int, double>(1, 10.0)));
}

TEST(AcqMiscControls, AreaWidthChannelsUseTodaysNamesKnownOnesFirst)
{
    PanelRig rig;
    // "ylw-HLog" loses its ending and is listed under the present name YEL. "odd" is unknown, so
    // it keeps its name and goes last. The item data stays the channel number, so YEL in third
    // place still means channel 0.
    rig.engine.names = {"ylw-HLog", "odd", "SSC", "FSC"};
    TAcqMiscControls panel(nullptr, &rig.manager);
    ASSERT_EQ(rig.detection()->GetNumChannels(), 4);
    panel.fillAreaWidthChannels();
    QComboBox* combo = panel.areaWidthCombo();
    EXPECT_EQ(comboTexts(combo), (QStringList{"FSC", "SSC", "YEL", "odd"}));
    EXPECT_EQ(combo->itemData(2).toInt(), 0);

    // A negative channel is taken as channel 0 before it reaches the detection.
    panel.setAreaWidthChannel(-4);
    EXPECT_EQ(rig.detection()->GetChannelForAreaWidthCalc(), 0);
    panel.setAreaWidthChannel(2);
    EXPECT_EQ(rig.detection()->GetChannelForAreaWidthCalc(), 2);
}

TEST(AcqMiscControls, AreaModeSwitchesTheEnginesAreaParametersOnFreshEvents)
{
    PanelRig rig;
    TAcqMiscControls panel(nullptr, &rig.manager);
    CZarvoEventRepository* repository = rig.engine.GetActiveEventRepository();
    float* row = nullptr;
    // One event is stored first, so that the empty repository after the click proves that
    // switching the mode discards events measured with the old parameters.
    ASSERT_EQ(repository->CreateEventA(row), 0);
    panel.areaModeCheck()->click();
    EXPECT_TRUE(rig.detection()->AreAreaParametersEnabled());
    EXPECT_TRUE(rig.manager.isAreaModeEnabled());
    EXPECT_EQ(repository->GetNumEvents(), 0);
    panel.areaModeCheck()->click();
    EXPECT_FALSE(rig.detection()->AreAreaParametersEnabled());
    EXPECT_FALSE(rig.manager.isAreaModeEnabled());
}

TEST(AcqMiscControls, RecordedAreaChannelMissingFromItsListSelectsTheFirst)
{
    TAcqMiscControls panel(nullptr, nullptr);
    TRecordedRun run;
    run.areaNames = {"RED-B-HLin", "FSC-HLin"};
    run.areaIndexes = {9, 13};
    run.areaChannel = 9;
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(comboTexts(panel.areaWidthCombo()), (QStringList{"FSC", "RED-B"}));
    EXPECT_EQ(panel.areaWidthCombo()->currentData().toInt(), 9);
    // Channel 9 had selected the second item, so ending at position 0 is a real move and not a
    // leftover from the first selection.
    run.areaChannel = 4;
    panel.slotCurrentGroupItemChanged(&run);
    EXPECT_EQ(panel.areaWidthCombo()->currentIndex(), 0);
}

TEST(AcqMiscControls, LockAndRightsDecideWhatCanBeChanged)
{
    for (int level : {kAdministrator, kSupervisor, kOperator})
    {
        for (bool locked : {false, true})
        {
            TScopedUserRole role(level);
            TAcqMiscControls panel(nullptr, nullptr);
            panel.setControlsLocked(locked);
            const auto open = [&](const char* key) { return !locked && !TAccessRights::appliesToCurrentUser(key); };
            EXPECT_EQ(panel.flowRateButtons()[0]->isEnabled(), open(TConstants::kDisableMiscControlsFlowRateChange))
                << level << locked;
            // Refresh rates depend on the lock alone; no access right is asked for them. The time
            // slider stays enabled even under the lock.
            EXPECT_EQ(panel.refreshRateButtons()[3]->isEnabled(), !locked);
            EXPECT_EQ(panel.areaModeCheck()->isEnabled(), open(TConstants::kDisableMiscControlsAreaModeChange));
            const bool areaWidth = open(TConstants::kDisableMiscControlsAreaWidthChange);
            EXPECT_EQ(panel.areaWidthCombo()->isEnabled(), areaWidth);
            EXPECT_EQ(panel.areaEdit()->isReadOnly(), !areaWidth);
            EXPECT_TRUE(panel.timeSlider()->isEnabled());
        }
    }
}

TEST(AcqMiscControls, OperatorsKeepRefreshRatesButNotFlowRates)
{
    TScopedUserRole role(kOperator);
    // The test rests on this restriction applying to operators. If it does not, the ASSERT ends
    // the test here rather than letting the radio checks fail for a reason that is hard to see.
    ASSERT_TRUE(TAccessRights::appliesToCurrentUser(QLatin1String(TConstants::kDisableMiscControlsFlowRateChange)));
    TAcqMiscControls panel(nullptr, nullptr);
    panel.setControlsLocked(false);
    for (QRadioButton* radio : panel.flowRateButtons())
        EXPECT_FALSE(radio->isEnabled());
    for (QRadioButton* radio : panel.refreshRateButtons())
        EXPECT_TRUE(radio->isEnabled());
}
