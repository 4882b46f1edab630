// The new-stat dialog: names from the prefix, the checks of stat and marker names, the rows returned and
// the keyboard.
#include "../stats/StatFixtures.h"
#include "../stats/StatGroupItem.h"

#include "kit/TDialogRunner.h"
#include "stats/TParameterSelector.h"
#include "stats/TNewStatDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Exercises the new-stat dialog and the parameter picker it opens. Each fixture test gets its own
// template, run and group item, from which the helpers build a dialog either for a given marker or
// with marker and gate still to be chosen. Some tests set widgets and read the results without
// opening the dialog; the others go through run, which executes it and lets a handler do the work
// from inside and return the answer. The naming fields, the OK button and the returned rows are
// checked against each other, since one change in a field can affect them together.
class NewStatDialog : public ::testing::Test
{
protected:
    // A dialog as the plots build it for a new marker R3 on FSC-HLin x GRN-B-HLin.
    std::unique_ptr<TNewStatDialog> forMarker(bool quadrant = false, const QString& marker = QStringLiteral("R3"))
    {
        // For the default marker the third argument is Stat.R3, yet the names the tests expect
        // start with R3 alone, as in R3.Count: the marker's own name leads.
        return std::make_unique<TNewStatDialog>(nullptr, &item, QStringLiteral("Stat.") + marker, marker, quadrant,
                                                QStringLiteral("FSC-HLin"), QStringLiteral("GRN-B-HLin"));
    }
    // As the current-run set-up builds it.
    std::unique_ptr<TNewStatDialog> chooser()
    {
        // An empty marker and empty parameters leave those choices to the dialog, where the prefix
        // starts as plain Stat.
        return std::make_unique<TNewStatDialog>(nullptr, &item, QStringLiteral("Stat"), QString(), false, QString(),
                                                QString());
    }
    // The lookup matches type as well as name, so a widget that was changed to another class is
    // reported as missing too.
    template <typename T>
    static T* child(const TNewStatDialog& dialog, const char* name)
    {
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static bool okEnabled(const TNewStatDialog& dialog) { return child<QPushButton>(dialog, "mOkButton")->isEnabled(); }
    // Looks at the active colour group only, so the answer does not depend on whether the window
    // has the focus.
    static bool inError(QWidget* field)
    {
        return field->palette().color(QPalette::Active, QPalette::Base) == QColor(255, 160, 160);
    }
    // Runs the dialog; the check runs while it is open and answers it.
    static bool run(TNewStatDialog& dialog, const std::function<int(TNewStatDialog&)>& check, bool chooseMarker,
                    bool createMarker = true)
    {
        // The handler has to live until the exec call below returns. It answers 0 for any other
        // dialog that opens meanwhile, so a nested one cannot run the check a second time or leave
        // the test waiting.
        TScopedDialogHandler handler([&](TDialogRunner::Request& request)
                                     { return request.dialog == &dialog ? check(dialog) : 0; });
        // The createMarker flag matters only for the second way; choosing a marker ignores it.
        return chooseMarker ? dialog.execChooseMarker() : dialog.execForMarker(createMarker);
    }

    TStatMethod m;
    TTestRun runItem;
    // Takes the addresses of the two members above, so it must stay declared after them: members
    // are built in this order and destroyed in reverse.
    TStatGroupItem item {&runItem, &m.method};
};

TEST_F(NewStatDialog, NamesFollowThePrefix)
{
    auto dialog = forMarker();
    // This list and the next are paired by position: entry 0 is the percent field and its suffix
    // Percent, entry 6 the Y mean and Mean.Y. A new stat needs an entry in both and a higher loop
    // limit.
    const char* fields[] = {"mStatNamePercentLE", "mStatNameCountLE",    "mStatNameConcentrationLE",
                            "mStatNameMeanLE",    "mStatNameMedianLE",   "mStatNamePercentCVLE",
                            "mStatNameMeanYLE",   "mStatNameMedianYLE",  "mStatNamePercentCVYLE"};
    const char* suffixes[] = {"Percent", "Count",     "Concentration", "Mean",       "Median",
                              "PercentCV", "Mean.Y", "Median.Y",      "PercentCV.Y"};
    // The same dialog takes the three prefixes in turn, so the names must be rebuilt from the
    // suffix each time and not extended. The last prefix holds a dot of its own, which must be
    // kept.
    for (const char* prefix : {"R1", "", "CD4.G1"})
    {
        child<QLineEdit>(*dialog, "mStatNameBaseLE")->setText(QString::fromLatin1(prefix));
        for (int i = 0; i < 9; ++i)
        {
            // With an empty prefix the joining dot goes as well: R1 gives R1.Percent, while no
            // prefix gives Percent and not .Percent.
            const QString expected = *prefix ? QStringLiteral("%1.%2").arg(QLatin1String(prefix), QLatin1String(suffixes[i]))
                                             : QString::fromLatin1(suffixes[i]);
            EXPECT_EQ(child<QLineEdit>(*dialog, fields[i])->text(), expected) << prefix << " " << fields[i];
        }
    }
}

TEST_F(NewStatDialog, TheChooserTakesThePrefixFromMarkerAndGate)
{
    auto dialog = chooser();
    const bool accepted = run(
        *dialog,
        [](TNewStatDialog& d)
        {
            auto* markers = child<QComboBox>(d, "mMarkerCB");
            auto* gates = child<QComboBox>(d, "mGateCB");
            auto* prefix = child<QLineEdit>(d, "mStatNameBaseLE");
            // The first entry of each list stands for no restriction and adds nothing to the
            // prefix, which is why Stat is still shown.
            EXPECT_EQ(markers->itemText(0), "All Events");
            EXPECT_EQ(gates->itemText(0), "Ungated");
            EXPECT_EQ(d.windowTitle(), "Add New Stats");
            // Without a marker there is a single parameter, so the title names no axis and the Y
            // group is hidden; choosing R1 below brings both in.
            EXPECT_EQ(child<QGroupBox>(d, "mXParamGB")->title(), " Parameter Metrics ");
            EXPECT_TRUE(child<QGroupBox>(d, "mYParamGB")->isHidden());
            EXPECT_EQ(prefix->text(), "Stat");
            // The first real choice replaces Stat instead of being appended to it.
            gates->setCurrentIndex(gates->findText("G1"));
            EXPECT_EQ(prefix->text(), "G1");
            EXPECT_EQ(d.gateName(), "G1");
            // The marker goes in front of the gate although it was chosen later, giving R1.G1.
            markers->setCurrentIndex(markers->findText("R1"));
            EXPECT_EQ(prefix->text(), "R1.G1");
            EXPECT_EQ(child<QLineEdit>(d, "mStatNamePercentLE")->text(), "R1.G1.Percent");
            EXPECT_TRUE(d.windowTitle().startsWith("Add New Stats for "));
            EXPECT_EQ(child<QGroupBox>(d, "mXParamGB")->title(), " X Parameter Metrics ");
            EXPECT_FALSE(child<QGroupBox>(d, "mYParamGB")->isHidden());
            EXPECT_TRUE(child<QGroupBox>(d, "mQuadRegionsW")->isHidden());
            // A quadrant marker has its own title and is what makes the quadrant boxes appear; R1
            // just before left them hidden.
            markers->setCurrentIndex(markers->findText("Q1"));
            EXPECT_EQ(d.windowTitle(), "Add New Stats for QuadStat Marker");
            EXPECT_FALSE(child<QGroupBox>(d, "mQuadRegionsW")->isHidden());
            return 1;
        },
        true);
    EXPECT_TRUE(accepted);
    // The choices are read after the dialog has closed, so they must outlast it.
    EXPECT_EQ(dialog->markerName(), "Q1");
    EXPECT_EQ(dialog->gateName(), "G1");
}

TEST_F(NewStatDialog, EqualNamesAreMarkedOnBothFields)
{
    auto dialog = forMarker();
    auto* percent = child<QLineEdit>(*dialog, "mStatNamePercentLE");
    auto* count = child<QLineEdit>(*dialog, "mStatNameCountLE");
    ASSERT_TRUE(okEnabled(*dialog));
    // Percent is the first choice by default; ticking Count puts a second name in use before the
    // two are made equal.
    child<QCheckBox>(*dialog, "mStatNameCountCB")->setChecked(true);
    EXPECT_TRUE(okEnabled(*dialog));
    count->setText(percent->text());
    for (QLineEdit* field : {percent, count})
    {
        EXPECT_TRUE(inError(field));
        EXPECT_EQ(field->toolTip(), "Duplicate stat name");
    }
    EXPECT_FALSE(okEnabled(*dialog));
    // Letter case counts between the dialog's own fields.
    count->setText(percent->text().toUpper());
    // Only the count field was edited, yet the percent field must lose its mark too: a change in
    // one name has to recheck the others.
    EXPECT_FALSE(inError(percent));
    EXPECT_FALSE(inError(count));
    EXPECT_TRUE(okEnabled(*dialog));
    count->clear();
    EXPECT_EQ(count->toolTip(), "The stat name can't be empty.");
    EXPECT_FALSE(okEnabled(*dialog));
}

TEST_F(NewStatDialog, NamesTheTemplateHoldsAreRefusedIgnoringCase)
{
    m.statTemplate()->addStat(QStringLiteral("Taken.Count"), nullptr, nullptr, QString(), 1, {}, false, QString(), -1);
    auto dialog = forMarker();
    auto* count = child<QLineEdit>(*dialog, "mStatNameCountLE");
    child<QCheckBox>(*dialog, "mStatNameCountCB")->setChecked(true);
    // Differs from the stored Taken.Count in letter case alone. Names in the template are compared
    // ignoring case, unlike the dialog's own fields, and the tool tip quotes the name as typed.
    count->setText(QStringLiteral("TAKEN.count"));
    EXPECT_TRUE(inError(count));
    EXPECT_EQ(count->toolTip(), "The name \"TAKEN.count\" is already used for another stat.");
    EXPECT_FALSE(okEnabled(*dialog));
}

TEST_F(NewStatDialog, AMarkerNamedLikeARegionOrGateIsRefused)
{
    auto dialog = forMarker();
    const bool accepted = run(*dialog,
                              [](TNewStatDialog& d)
                              {
                                  auto* marker = child<QLineEdit>(d, "mMarkerNameLE");
                                  EXPECT_TRUE(okEnabled(d));
                                  // G1 is a gate and R1 a region, but both share one set of names
                                  // and one message. The empty name has a message of its own.
                                  const struct
                                  {
                                      const char* name;
                                      const char* tip;
                                  } cases[] = {{"G1", "A region named \"G1\" already exists."},
                                               {"R1", "A region named \"R1\" already exists."},
                                               {"", "The marker name can not be empty."}};
                                  for (const auto& c : cases)
                                  {
                                      marker->setText(QString::fromLatin1(c.name));
                                      EXPECT_TRUE(inError(marker)) << c.name;
                                      EXPECT_EQ(marker->toolTip(), c.tip);
                                      EXPECT_FALSE(okEnabled(d)) << c.name;
                                  }
                                  // A free name must clear the mark left by the last refused one.
                                  marker->setText(QStringLiteral("R4"));
                                  EXPECT_FALSE(inError(marker));
                                  EXPECT_TRUE(okEnabled(d));
                                  return 1;
                              },
                              false);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(dialog->markerName(), "R4");
}

TEST_F(NewStatDialog, TheFirstChoiceSkipsATakenPercentName)
{
    // The default marker is R3, so this is exactly the percent name the dialog would propose. It
    // has to be there before the dialog is built, because the first choice is read without any
    // further edit.
    m.statTemplate()->addStat(QStringLiteral("R3.Percent"), nullptr, nullptr, QString(), 0, {}, false, QString(), -1);
    auto dialog = forMarker();
    EXPECT_FALSE(child<QCheckBox>(*dialog, "mStatNamePercentCB")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*dialog, "mStatNameCountCB")->isChecked());
    EXPECT_TRUE(okEnabled(*dialog));
    // Unticked rows are not counted, so index 0 is the count row and not the percent row.
    ASSERT_EQ(dialog->statCount(), 1);
    EXPECT_EQ(dialog->statName(0), "R3.Count");
    EXPECT_EQ(dialog->statMetric(0), TStatTemplate::kCount);
}

TEST_F(NewStatDialog, ChosenRowsComeBackInCodeOrderWithTheirParameters)
{
    auto dialog = forMarker();
    // Clears the default choice, so that the rows that come back are just the ones ticked here.
    child<QCheckBox>(*dialog, "mStatNamePercentCB")->setChecked(false);
    // Y is ticked before X, but the X row must come back first: the order does not follow the
    // clicks.
    child<QCheckBox>(*dialog, "mStatNameMeanYCB")->setChecked(true);
    child<QCheckBox>(*dialog, "mStatNameMeanCB")->setChecked(true);
    ASSERT_TRUE(okEnabled(*dialog));
    ASSERT_EQ(dialog->statCount(), 2);
    EXPECT_EQ(dialog->statMetric(0), TStatTemplate::kMean);
    EXPECT_EQ(dialog->statParameterText(0), "FSC-HLin");
    EXPECT_EQ(dialog->statName(0), "R3.Mean");
    // Both rows carry the same metric; the parameter and the .Y in the name are what tell them
    // apart.
    EXPECT_EQ(dialog->statMetric(1), TStatTemplate::kMean);
    EXPECT_EQ(dialog->statParameterText(1), "GRN-B-HLin");
    EXPECT_EQ(dialog->statName(1), "R3.Mean.Y");

    child<QCheckBox>(*dialog, "mStatNameMeanYCB")->setChecked(false);
    child<QCheckBox>(*dialog, "mStatNameMeanCB")->setChecked(false);
    // Again ticked against the expected order: PercentCV goes first here and comes back second,
    // after Count.
    child<QCheckBox>(*dialog, "mStatNamePercentCVCB")->setChecked(true);
    child<QCheckBox>(*dialog, "mStatNameCountCB")->setChecked(true);
    ASSERT_EQ(dialog->statCount(), 2);
    EXPECT_EQ(dialog->statMetric(0), TStatTemplate::kCount);
    EXPECT_EQ(dialog->statMetric(1), TStatTemplate::kPercentCV);
    EXPECT_EQ(dialog->allStatNames(), QStringList({"R3.Count", "R3.PercentCV"}));
}

TEST_F(NewStatDialog, QuadrantMarkersNeedAQuadrantAndShowOnPlotOneName)
{
    auto dialog = forMarker(true);
    dialog->setShowOnPlotVisible(true);
    dialog->setShowOnPlot(true);
    const bool accepted = run(*dialog,
                              [](TNewStatDialog& d)
                              {
                                  EXPECT_FALSE(child<QGroupBox>(d, "mQuadRegionsW")->isHidden());
                                  EXPECT_TRUE(okEnabled(d));
                                  EXPECT_TRUE(d.showOnPlot());
                                  // With no quadrant left there is nothing to count in, so OK goes
                                  // off although a stat is still ticked.
                                  for (const char* q : {"mQuadRegionCB_UL", "mQuadRegionCB_UR", "mQuadRegionCB_LL",
                                                        "mQuadRegionCB_LR"})
                                      child<QCheckBox>(d, q)->setChecked(false);
                                  EXPECT_FALSE(okEnabled(d));
                                  child<QCheckBox>(d, "mQuadRegionCB_LR")->setChecked(true);
                                  child<QCheckBox>(d, "mQuadRegionCB_UR")->setChecked(true);
                                  EXPECT_TRUE(okEnabled(d));
                                  // Two ticked quadrants give two codes, here 2 and 8, the same
                                  // codes that build the suffixed names at the end.
                                  EXPECT_EQ(d.selectedQuadrants(), QList<int>({2, 8}));
                                  // A second stat turns showing on the plot off, even though it
                                  // was set before; unticking it brings the setting back, as the
                                  // check after closing confirms.
                                  child<QCheckBox>(d, "mStatNameCountCB")->setChecked(true);
                                  EXPECT_FALSE(d.showOnPlot());
                                  child<QCheckBox>(d, "mStatNameCountCB")->setChecked(false);
                                  return 1;
                              },
                              false);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dialog->showOnPlot());
    // One stat in two quadrants makes two names. The suffixes come from the template's own
    // function, so the test does not depend on how they are spelled.
    EXPECT_EQ(dialog->allStatNames(),
              QStringList({TStatTemplate::quadrantSuffixed("R3.Percent", 2),
                           TStatTemplate::quadrantSuffixed("R3.Percent", 8)}));
}

// Return must not skip the checks: while OK is off it does nothing.
TEST_F(NewStatDialog, ReturnAcceptsOnlyWhileOkIsEnabled)
{
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
    {
        auto dialog = forMarker();
        const bool accepted = run(*dialog,
                                  [key](TNewStatDialog& d)
                                  {
                                      auto* percent = child<QLineEdit>(d, "mStatNamePercentLE");
                                      auto* marker = child<QLineEdit>(d, "mMarkerNameLE");
                                      // G1 is a gate's name, which turns OK off; the key is then
                                      // tried from a stat field and from the marker field.
                                      marker->setText(QStringLiteral("G1"));
                                      EXPECT_FALSE(okEnabled(d));
                                      QTest::keyClick(percent, Qt::Key(key));
                                      QTest::keyClick(marker, Qt::Key(key));
                                      EXPECT_EQ(d.result(), QDialog::Rejected);
                                      marker->setText(QStringLiteral("R9"));
                                      EXPECT_TRUE(okEnabled(d));
                                      QTest::keyClick(percent, Qt::Key(key));
                                      // The dialog's own result is the answer, so the test passes
                                      // only if the last key press accepted it; a fixed 1 would
                                      // hide a failure.
                                      return d.result();
                                  },
                                  false);
        EXPECT_TRUE(accepted) << key;
    }
}

TEST_F(NewStatDialog, TabSkipsToTheNextUsableLineEdit)
{
    auto dialog = forMarker();
    // Focus and visibility both need a dialog that is shown.
    dialog->show();
    auto* percent = child<QLineEdit>(*dialog, "mStatNamePercentLE");
    for (const int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)})
    {
        percent->setFocus();
        QTest::keyClick(percent, Qt::Key(key));
        // The cast gives null if the focus lands on a check box or a button, and the assertion
        // then stops before next is used.
        auto* next = qobject_cast<QLineEdit*>(dialog->focusWidget());
        ASSERT_NE(next, nullptr) << key;
        EXPECT_NE(next, percent);
        EXPECT_TRUE(next->isEnabled());
        EXPECT_TRUE(next->isVisible());
    }
}
TEST_F(NewStatDialog, AParameterButtonTakesThePickedParameter)
{
    auto dialog = forMarker();
    auto* xButton = child<QPushButton>(*dialog, "mXParamSelectButton");
    // The button keeps the short name in a dynamic property, which the test reads instead of its
    // caption.
    EXPECT_EQ(xButton->property("ParameterShortName").toString(), "FSC-HLin");
    xButton->click();
    // Clicking does not block: the picker is already a descendant of the dialog when the click
    // returns, so it can be found and used directly.
    auto* picker = dialog->findChild<TParameterSelector*>();
    ASSERT_NE(picker, nullptr);
    // One row per linear parameter; the logarithmic partner is the row's second button.
    auto* log = picker->findChild<QPushButton*>("GRN-B-HLog");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->text(), "Log");
    // FSC is offered without a logarithmic partner, so its row must not have the second button.
    EXPECT_EQ(picker->findChild<QPushButton*>("FSC-HLog"), nullptr);
    log->click();
    EXPECT_EQ(xButton->property("ParameterShortName").toString(), "GRN-B-HLog");
    // Percent is replaced by Median so that index 0 is a row with a parameter, and that parameter
    // must be the one just picked.
    child<QCheckBox>(*dialog, "mStatNamePercentCB")->setChecked(false);
    child<QCheckBox>(*dialog, "mStatNameMedianCB")->setChecked(true);
    EXPECT_EQ(dialog->statParameterText(0), "GRN-B-HLog");
}

TEST(ParameterSelector, RowsNeedListsOfOneLengthAndLabelsDropTheScale)
{
    QWidget parent;
    // Two labels, one linear name and two logarithmic names do not fit together row by row, so no
    // picker is made.
    EXPECT_EQ(TParameterSelector::showParameterSelector(QPoint(100, 100), {"a", "b"}, {"A"}, {"", ""}, "A", &parent),
              nullptr);
    // An empty logarithmic name, as for Time, keeps the lists equally long for a parameter that
    // has no partner.
    TParameterSelector* picker = TParameterSelector::showParameterSelector(
        QPoint(100, 100), {"Green (GRN-HLog)", "Time"}, {"GRN-HLin", "Time"}, {"GRN-HLog", ""}, "Time", &parent);
    ASSERT_NE(picker, nullptr);
    QStringList labels;
    for (const QLabel* label : picker->findChildren<QLabel*>())
        labels.append(label->text());
    // The scale is cut out inside the brackets, so Green (GRN-HLog) becomes Green (GRN-H); Time
    // has none and stays as it is.
    EXPECT_EQ(labels, QStringList({"Green (GRN-H)", "Time"}));
    // Time was passed as the current parameter, so its button alone of these two is styled.
    EXPECT_FALSE(picker->findChild<QPushButton*>("Time")->styleSheet().isEmpty());
    EXPECT_TRUE(picker->findChild<QPushButton*>("GRN-HLin")->styleSheet().isEmpty());
    QString chosen;
    QObject::connect(picker, &TParameterSelector::signalParameterSelected, [&](const QString& name) { chosen = name; });
    picker->findChild<QPushButton*>("GRN-HLin")->click();
    EXPECT_EQ(chosen, "GRN-HLin");
}
} // namespace
