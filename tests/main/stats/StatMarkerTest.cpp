// The stat marker input dialog and the statistics table's delegate: editors under the user's rights,
// unique names, and the cells that follow a marker or metric change.
#include "../../support/TScopedUserRole.h"
#include "StatFixtures.h"
#include "StatGroupItem.h"

#include "kit/TDialogRunner.h"
#include "stats/TNewExpressionDialog.h"
#include "stats/TStatInfoInputDialog.h"
#include "stats/TStatItemDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Reads the box from index 0 upward, so a comparison with a QStringList fails on a wrong order or
// a missing entry as well as on a wrong text. An empty box gives an empty list.
QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

TEST(StatInfoInputDialog, MetricsSixEntriesAndOnlyParameterMetricsEnableTheParameter)
{
    TStatInfoInputDialog dialog(nullptr, 0, true, QString(), {});
    auto* metric = dialog.findChild<QComboBox*>("mMetricBox");
    auto* parameter = dialog.findChild<QComboBox*>("mParameterBox");
    ASSERT_TRUE(metric && parameter);
    EXPECT_EQ(entries(metric), QStringList({"Percent", "Count", "Mean", "Median", "Concentration", "% CV"}));
    EXPECT_EQ(dialog.metricCode(), 0);
    EXPECT_EQ(dialog.windowTitle(), "Add New Stat Marker");
    // Indexed by metric code, in the order of the entries checked above: Mean (2), Median (3) and
    // % CV (5) need a parameter, while Percent (0), Count (1) and Concentration (4) do not.
    const bool enables[] = {false, false, true, true, false, true};
    // Counts down because the dialog starts on code 0. Setting a combo box to the index it already
    // has emits no change signal, so starting at 5 makes each pass, the last one to 0 included, a
    // real change.
    for (int code = 5; code >= 0; --code)
    {
        metric->setCurrentIndex(code);
        EXPECT_EQ(dialog.metricCode(), code);
        EXPECT_EQ(parameter->isEnabled(), enables[code]) << code;
    }
}

TEST(StatInfoInputDialog, QuadrantsComeBackInBitOrderOnlyWhenOffered)
{
    // The check boxes must exist and accept the clicks in both passes; the second pass shows that
    // their ticks are left out of the result when the third constructor argument is false.
    for (const bool offered : {true, false})
    {
        TStatInfoInputDialog dialog(nullptr, 1, offered, QString(), {});
        // Clicked out of numeric order, so the expected 1, 4, 8 cannot come from the order of the
        // clicks. Bit 2 stays unticked and must be missing from the list.
        for (int bit : {8, 1, 4})
        {
            auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("mQuadrantCB%1").arg(bit));
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isChecked());
            box->click();
        }
        EXPECT_EQ(dialog.selectedQuadrants(), offered ? QList<int>({1, 4, 8}) : QList<int>()) << offered;
    }
}

TEST(StatInfoInputDialog, MarkerNameIsCleanedForANewMarkerAndFixedForAnExistingOne)
{
    TStatInfoInputDialog fresh(nullptr, 0, false, QString(), {});
    auto* edit = fresh.findChild<QLineEdit*>("mMarkerNameEdit");
    ASSERT_NE(edit, nullptr);
    // Typed key by key, because setText() would bypass the line edit's handling of typed input.
    // The blank and both brackets drop out, so "CD 4(a)" leaves "CD4a".
    QTest::keyClicks(edit, "CD 4(a)");
    EXPECT_EQ(fresh.markerName(), "CD4a");

    TStatInfoInputDialog existing(nullptr, 1, false, QString(), {});
    existing.setMarkerName("R1");
    EXPECT_TRUE(existing.findChild<QLineEdit*>("mMarkerNameEdit")->isReadOnly());
    // The stat name begins with the marker name here; reading both back shows that setting the one
    // leaves the other as it was.
    existing.setStatName("R1.Mean");
    EXPECT_EQ(existing.statName(), "R1.Mean");
    EXPECT_EQ(existing.markerName(), "R1");
}

TEST(StatInfoInputDialog, TheParameterStartsOnTheDefaultOrTheFirst)
{
    // Declared outside the loop, so the run outlives each dialog that is handed its address.
    TTestRun run;
    // An empty filter lets all four parameters of the run in, a filter of two names leaves two. In
    // the last row FSC-HLin belongs to the run but not to the filter, so the default cannot be
    // selected and the first listed entry, GRN-B-HLin, is taken instead.
    const struct
    {
        const char* defaultName;
        QStringList filter;
        const char* expected;
        int count;
    } cases[] = {{"GRN-B-HLog", {}, "GRN-B-HLog", 4},
                 {"nothing", {}, "FSC-HLin", 4},
                 {"Time", {"GRN-B-HLin", "Time"}, "Time", 2},
                 {"FSC-HLin", {"GRN-B-HLin", "Time"}, "GRN-B-HLin", 2}};
    for (const auto& c : cases)
    {
        TStatInfoInputDialog dialog(nullptr, 0, false, QString::fromLatin1(c.defaultName), c.filter);
        // The default name alone selects nothing: the parameter stays empty until setRunItem()
        // supplies the run whose parameters fill the box.
        EXPECT_EQ(dialog.parameterName(), "");
        dialog.setRunItem(&run);
        EXPECT_EQ(dialog.parameterName(), c.expected) << c.defaultName;
        EXPECT_EQ(dialog.findChild<QComboBox*>("mParameterBox")->count(), c.count);
    }
}

// The template of a method with R1 (rectangle), Q1 (quadrant) and G1, shown for a run.
class StatDelegate : public ::testing::Test
{
protected:
    // Adds one stat for each kind of row the tests need: Mean on the rectangle with a parameter,
    // QuadCount on the quadrant region with quadrant 2, Ratio as an expression that refers to Mean
    // by name, and Plain with neither region nor parameter.
    void SetUp() override
    {
        TStatTemplate& t = *m.statTemplate();
        t.addStat("Mean", m.r1, nullptr, "FSC-HLin", TStatTemplate::kMean, {}, false, QString(), -1);
        t.addStat("QuadCount", m.q1, nullptr, QString(), TStatTemplate::kCount, {2}, false, QString(), -1);
        t.addStat("Ratio", nullptr, nullptr, QString(), TStatTemplate::kCustomExpression, {}, false, "[[Mean]]*2", -1);
        t.addStat("Plain", nullptr, nullptr, QString(), TStatTemplate::kMedian, {}, false, QString(), -1);
        t.setGroupItem(&item);
        delegate.setStatTemplate(&t);
    }
    // Looks the row up by name at each call, so tests need not know row numbers. The plain name is
    // tried first; a negative row from findStat() means it is not there, and then the name with
    // the suffix of quadrant 2 is tried, the quadrant QuadCount is added with. A name found
    // neither way leaves the row negative.
    QModelIndex cell(const char* stat, int column) const
    {
        // The quadrant stat is named with its quadrant's suffix.
        const TStatTemplate& t = *m.statTemplate();
        int row = t.findStat(QString::fromLatin1(stat));
        if (row < 0)
            row = t.findStat(TStatTemplate::quadrantSuffixed(QString::fromLatin1(stat), 2));
        return t.index(row, column);
    }
    QStandardItem* itemAt(const char* stat, int column) const { return m.statTemplate()->itemFromIndex(cell(stat, column)); }
    // Follows the order of a Qt view: create the editor, then fill it from the model. A null
    // result means that the delegate offers no editor for the cell, which the rights tests rely
    // on. The caller owns the widget although it has a parent; a widget deleted early takes itself
    // off its parent's child list, so it is not deleted twice.
    std::unique_ptr<QWidget> editor(const QModelIndex& index)
    {
        std::unique_ptr<QWidget> widget(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
        if (widget)
            delegate.setEditorData(widget.get(), index);
        return widget;
    }
    // Opens the combo box of a cell, picks the entry and stores it.
    void choose(const char* stat, int column, const QString& entry)
    {
        const QModelIndex index = cell(stat, column);
        auto widget = editor(index);
        auto* box = qobject_cast<QComboBox*>(widget.get());
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // test goes on with the template unchanged and its later expectations may fail as well.
        ASSERT_NE(box, nullptr) << stat << column;
        const int i = box->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        box->setCurrentIndex(i);
        delegate.setModelData(box, m.statTemplate(), index);
    }

    // Members are built from top to bottom and destroyed in reverse. The role is therefore in
    // force before the method and the delegate exist, and the item, which takes the addresses of
    // the run and the method, is built after both and destroyed before them.
    TScopedUserRole role {2};
    TStatMethod m;
    TTestRun run;
    TStatGroupItem item {&run, &m.method};
    TStatItemDelegate delegate;
    QWidget parent;
};

TEST_F(StatDelegate, EditorsFollowTheRowAndTheUsersRights)
{
    // One row per rule, under the fixture's role 2: a quadrant editor only for the stat on a
    // quadrant region, no parameter editor for a count, no marker or gate editor for an
    // expression, and no expression editor for an ordinary stat.
    const struct
    {
        const char* stat;
        int column;
        bool editor;
    } cases[] = {{"Mean", TStatTemplate::kStatNameColumn, true},    {"Mean", TStatTemplate::kMarkerColumn, true},
                 {"Mean", TStatTemplate::kQuadColumn, false},       {"QuadCount", TStatTemplate::kQuadColumn, true},
                 {"QuadCount", TStatTemplate::kParameterColumn, false}, {"Mean", TStatTemplate::kParameterColumn, true},
                 {"Ratio", TStatTemplate::kMarkerColumn, false},    {"Ratio", TStatTemplate::kGateColumn, false},
                 {"Ratio", TStatTemplate::kStatNameColumn, true},   {"Mean", TStatTemplate::kExpressionColumn, false}};
    for (const auto& c : cases)
        EXPECT_EQ(editor(cell(c.stat, c.column)) != nullptr, c.editor) << c.stat << " " << c.column;
    auto name = editor(cell("Mean", TStatTemplate::kStatNameColumn));
    EXPECT_EQ(qobject_cast<QLineEdit*>(name.get())->maxLength(), 50);

    // An operator is restricted from modifying stats and expressions.
    TScopedUserRole operatorRole(0);
    // These cells gave an editor a moment ago from the same delegate, so the rights must be asked
    // for each time an editor is requested, not once when the delegate is built.
    EXPECT_EQ(editor(cell("Mean", TStatTemplate::kStatNameColumn)), nullptr);
    EXPECT_EQ(editor(cell("Mean", TStatTemplate::kMarkerColumn)), nullptr);
    EXPECT_EQ(editor(cell("Ratio", TStatTemplate::kStatNameColumn)), nullptr);
}

TEST_F(StatDelegate, ATakenNameIsRefusedWithTheCriticalBoxEvenInOtherCase)
{
    // Declared before the handler, whose lambda writes to it by reference, so the list is still
    // alive when the handler is destroyed.
    QStringList asked;
    TScopedDialogHandler handler([&](TDialogRunner::Request& request)
                                 {
                                     asked.append(request.title + "|" + request.text);
                                     return 1;
                                 });
    const QModelIndex index = cell("Mean", TStatTemplate::kStatNameColumn);
    // The first name clashes only with the stat's own present name, Mean, the second with another
    // stat, Plain. Both are refused, so a stat's own row is no exception when just the case
    // differs.
    for (const char* name : {"mean", "PLAIN"})
    {
        auto widget = editor(index);
        qobject_cast<QLineEdit*>(widget.get())->setText(name);
        delegate.setModelData(widget.get(), m.statTemplate(), index);
        EXPECT_EQ(m.statTemplate()->itemFromIndex(index)->text(), "Mean");
    }
    EXPECT_EQ(asked, QStringList({"Current Run Stats Setup|The name\n\nmean\n\n is already used by another stat.\n"
                                  "Please choose a different name.",
                                  "Current Run Stats Setup|The name\n\nPLAIN\n\n is already used by another stat.\n"
                                  "Please choose a different name."}));
    auto widget = editor(index);
    qobject_cast<QLineEdit*>(widget.get())->setText("Mean2");
    delegate.setModelData(widget.get(), m.statTemplate(), index);
    EXPECT_EQ(m.statTemplate()->itemFromIndex(index)->text(), "Mean2");
    // Still two: the free name Mean2 is stored without a message box.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(StatDelegate, MarkerChangesSetTheQuadrantAndTheRegionParameters)
{
    // A quadrant stat moved to a rectangle loses its quadrants.
    choose("QuadCount", TStatTemplate::kMarkerColumn, "R1");
    QStandardItem* quad = itemAt("QuadCount", TStatTemplate::kQuadColumn);
    EXPECT_EQ(quad->text(), "");
    EXPECT_EQ(quad->data(TStatItem::kDataRole).toInt(), 0);
    // An exact comparison, not a flag test: the cell may be neither editable nor enabled, as
    // either flag would make it fail.
    EXPECT_EQ(quad->flags(), Qt::ItemIsSelectable);
    EXPECT_EQ(m.statTemplate()->regionAt(cell("QuadCount", 0).row()), m.r1);
    // QuadCount was added with an empty parameter, so both names come from the marker change: the
    // X parameter under kItemRole, the Y parameter under kYParameterRole.
    EXPECT_EQ(itemAt("QuadCount", TStatTemplate::kParameterColumn)->data(TStatItem::kItemRole).toString(), "FSC-HLin");
    EXPECT_EQ(itemAt("QuadCount", TStatTemplate::kParameterColumn)->data(TStatItem::kYParameterRole).toString(),
              "GRN-B-HLin");

    // A stat without quadrants moved to a quadrant region starts on Upper Left.
    choose("Mean", TStatTemplate::kMarkerColumn, "Q1");
    quad = itemAt("Mean", TStatTemplate::kQuadColumn);
    EXPECT_EQ(quad->text(), TStatTemplate::quadrantText(1));
    EXPECT_EQ(quad->data(TStatItem::kDataRole).toInt(), 1);
    EXPECT_TRUE(quad->flags().testFlag(Qt::ItemIsEditable));
    choose("Mean", TStatTemplate::kQuadColumn, TStatTemplate::quadrantText(8));
    // The quadrant picked replaces the starting one; were it added as a further bit, the result
    // would be 1 + 8 = 9.
    EXPECT_EQ(m.statTemplate()->quadrantsAt(cell("Mean", 0).row()), 8);

    choose("Mean", TStatTemplate::kMarkerColumn, "All Events");
    // "All Events" stands for no region and is read back as a null pointer, just as "Ungated"
    // below is for the gate. The parameter names taken from the region go with it.
    EXPECT_EQ(m.statTemplate()->regionAt(cell("Mean", 0).row()), nullptr);
    EXPECT_EQ(itemAt("Mean", TStatTemplate::kParameterColumn)->data(TStatItem::kItemRole).toString(), "");

    choose("Mean", TStatTemplate::kGateColumn, "G1");
    EXPECT_EQ(m.statTemplate()->gateAt(cell("Mean", 0).row()), m.g1);
    choose("Mean", TStatTemplate::kGateColumn, "Ungated");
    EXPECT_EQ(m.statTemplate()->gateAt(cell("Mean", 0).row()), nullptr);
}

TEST_F(StatDelegate, MetricChangesEmptyOrRefillTheParameter)
{
    auto metrics = editor(cell("Mean", TStatTemplate::kMetricColumn));
    // The same six entries as in the input dialog; a custom expression is not among the metrics a
    // user can pick here.
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(metrics.get())),
              QStringList({"Percent", "Count", "Mean", "Median", "Concentration", "% CV"}));

    // The steps build on each other: Count has to empty Mean's parameter before Median can show
    // that it is filled again. Plain starts without a parameter, stays empty under Concentration
    // and gets one with % CV.
    const struct
    {
        const char* stat;
        const char* metric;
        const char* parameter;
        bool editable;
    } steps[] = {{"Mean", "Count", "", false},           {"Mean", "Median", "FSC-HLin", true},
                 {"Plain", "Concentration", "", false}, {"Plain", "% CV", "FSC-HLin", true}};
    for (const auto& s : steps)
    {
        choose(s.stat, TStatTemplate::kMetricColumn, s.metric);
        const QStandardItem* parameter = itemAt(s.stat, TStatTemplate::kParameterColumn);
        EXPECT_EQ(parameter->text(), s.parameter) << s.stat << " " << s.metric;
        EXPECT_EQ(parameter->data(TStatItem::kDataRole).toString(), s.parameter);
        EXPECT_EQ(parameter->flags().testFlag(Qt::ItemIsEditable), s.editable);
        EXPECT_EQ(m.statTemplate()->metricAt(cell(s.stat, 0).row()), TStatTemplate::statMetricNames().indexOf(s.metric));
    }
    // Plain has no region: the run's first parameter fills in; Mean takes its region's X parameter.
    choose("Mean", TStatTemplate::kParameterColumn, "GRN-B-HLin");
    EXPECT_EQ(m.statTemplate()->parameterAt(cell("Mean", 0).row()), "GRN-B-HLin");
}

// Replaces the delegate's query for the Control key with a plain member, so a test can switch it
// without depending on the real keyboard state.
class TControlDelegate : public TStatItemDelegate
{
public:
    bool control = false;

protected:
    bool isControlHeld() const override { return control; }
};

TEST_F(StatDelegate, ControlListsEveryParameterOfTheRun)
{
    TControlDelegate withControl;
    // The fixture binds just its own delegate to the template, so this one has to be bound here.
    withControl.setStatTemplate(m.statTemplate());
    const QModelIndex index = cell("Mean", TStatTemplate::kParameterColumn);
    for (const bool control : {false, true})
    {
        // Changed on the same delegate between two editors, which shows that the key is not
        // remembered from an earlier one.
        withControl.control = control;
        std::unique_ptr<QWidget> widget(withControl.createEditor(&parent, QStyleOptionViewItem(), index));
        withControl.setEditorData(widget.get(), index);
        auto* box = qobject_cast<QComboBox*>(widget.get());
        ASSERT_NE(box, nullptr);
        // Without Control the box offers the two parameters of Mean's region R1; with it, the four
        // of the run. The current parameter stays selected either way.
        EXPECT_EQ(entries(box), control ? QStringList({"FSC-HLin", "GRN-B-HLin", "GRN-B-HLog", "Time"})
                                        : QStringList({"FSC-HLin", "GRN-B-HLin"}));
        EXPECT_EQ(box->currentText(), "FSC-HLin");
    }
}

TEST_F(StatDelegate, TheExpressionChangesOnlyWhenTheDialogIsAccepted)
{
    const QModelIndex index = cell("Ratio", TStatTemplate::kExpressionColumn);
    auto widget = editor(index);
    auto* dialog = qobject_cast<TNewExpressionDialog*>(widget.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit Expression");
    EXPECT_EQ(dialog->name(), "Ratio");
    EXPECT_EQ(dialog->expressionText(), "[[Mean]]*2");
    dialog->setExpressionText("[[Mean]]*3");
    // setResult() sets the result code without running the dialog, so one editor with one text can
    // be stored twice, and the outcome differs by that code alone.
    dialog->setResult(QDialog::Rejected);
    delegate.setModelData(dialog, m.statTemplate(), index);
    EXPECT_EQ(m.statTemplate()->expressionAt(index.row()), "[[Mean]]*2");
    dialog->setResult(QDialog::Accepted);
    delegate.setModelData(dialog, m.statTemplate(), index);
    EXPECT_EQ(m.statTemplate()->expressionAt(index.row()), "[[Mean]]*3");
    EXPECT_EQ(m.statTemplate()->itemFromIndex(index)->text(), "[[Mean]]*3");
}

TEST_F(StatDelegate, SelectedRowsAreTwoBlueLinesAndValuesKeepTheirWidth)
{
    QStandardItem* value = itemAt("Mean", TStatTemplate::kValueColumn);
    value->setData(123000.0, Qt::DisplayRole);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 20);
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    // A colour the delegate must not use: if the palette's highlight were painted as the row's
    // background, the pixel checked at (2, 10) would come out green.
    option.palette.setColor(QPalette::Highlight, Qt::green);
    QImage image(120, 20, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. White gives those the delegate leaves alone a known
    // colour, far from the blue looked for.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, option, value->index());
    }
    // About (26, 179, 255) in RGB: with a saturation of 229/255, or 0.898, red is 255 * (1 -
    // 0.898) and green 255 * (1 - 0.898 / 3).
    const QColor blue = QColor::fromHsv(200, 229, 255).toRgb();
    // Allows a difference of 3 per channel for rounding in the colour conversion. White is still
    // told apart, as its red is 229 away.
    const auto near = [&](int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - blue.red()) <= 3 && std::abs(c.green() - blue.green()) <= 3 &&
               std::abs(c.blue() - blue.blue()) <= 3;
    };
    // The image is as high as the cell, so 0 and 19 are its top and bottom pixel rows; row 10 in
    // the middle must stay free of the blue.
    EXPECT_TRUE(near(60, 0));
    EXPECT_TRUE(near(60, 19));
    EXPECT_FALSE(near(60, 10));
    EXPECT_NE(image.pixelColor(2, 10), QColor(Qt::green));
    const QSize hint = delegate.sizeHint(option, value->index());
    // The width must hold a full exponent notation plus 6 pixels, although 123000 is shorter, so
    // the hint does not shrink to fit the present value.
    EXPECT_GE(hint.width(), QFontMetrics(option.font).boundingRect("000000.00E+00").width() + 6);
}
} // namespace
