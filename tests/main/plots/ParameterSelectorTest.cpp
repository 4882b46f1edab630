/*
 * Exercises the parameter pop-up from its rows to the key it returns. addRow turns a label and two
 * keys into a table row, and the tests reach its buttons through the table cells or by key.
 * Placement is checked as plain geometry first, then against a pop-up that is really shown. The
 * non-modal path reports a click through a signal and the dialog result, while the modal path
 * returns the key, with a scoped handler acting in place of the user. Both paths refuse lists of
 * unequal length.
 */
#include "kit/TDialogRunner.h"
#include "stats/TParameterSelector.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace
{
// Null means that the cell holds no widget or one of another type; the tests use it to prove that
// a button is absent.
QPushButton* buttonAt(const TParameterSelector& selector, int row, int column)
{
    return qobject_cast<QPushButton*>(selector.table()->cellWidget(row, column));
}

// The placeholder turns a missing label into a readable mismatch instead of a null dereference.
QString labelAt(const TParameterSelector& selector, int row)
{
    auto* label = qobject_cast<QLabel*>(selector.table()->cellWidget(row, 0));
    return label ? label->text() : QStringLiteral("<none>");
}

// The global position is derived from the local one so that the two agree, even for points outside
// the widget. sendEvent delivers at once, so callers can check the effect on return.
void sendMouse(QWidget& widget, QEvent::Type type, const QPoint& pos)
{
    QMouseEvent event(type, QPointF(pos), widget.mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(ParameterSelector, RowsShowTheLabelWithoutScaleAndOnlyTheKnownButtons)
{
    struct Row
    {
        const char* label;
        const char* linKey;
        const char* logKey;
        const char* shown;
    };
    // The scale is cut only where "Lin" or "Log" stands right before a closing bracket that ends
    // the label: "(GRN-HLog)" becomes "(GRN-H)", but the same text followed by " x" stays whole,
    // as does "Hlog" with a small l.
    const Row rows[] = {
        {"Green (GRN-HLog)", "GRN-HLin", "GRN-HLog", "Green (GRN-H)"},
        {"Red (RED-HLin)", "RED-HLin", "", "Red (RED-H)"},
        {"Side (SSC-Hlog)", "", "SSC-HLog", "Side (SSC-Hlog)"}, // letter case as written
        {"Time", "Time", "", "Time"},
        {"Yellow (YEL-HLog) x", "YEL-HLin", "YEL-HLog", "Yellow (YEL-HLog) x"},
    };
    TParameterSelector selector;
    for (const Row& row : rows)
        selector.addRow(row.label, row.linKey, row.logKey, "none");
    ASSERT_EQ(selector.table()->rowCount(), int(std::size(rows)));
    for (int r = 0; r < int(std::size(rows)); ++r)
    {
        SCOPED_TRACE(rows[r].label);
        EXPECT_EQ(labelAt(selector, r), rows[r].shown);
        const struct
        {
            int column;
            const char* caption;
            QString key;
        } columns[] = {{1, "Lin", rows[r].linKey}, {2, "Log", rows[r].logKey}};
        for (const auto& column : columns)
        {
            QPushButton* button = buttonAt(selector, r, column.column);
            // An empty key must leave the cell without a button, not with a disabled or blank one.
            if (column.key.isEmpty())
            {
                EXPECT_EQ(button, nullptr) << column.caption;
                continue;
            }
            ASSERT_NE(button, nullptr) << column.caption;
            EXPECT_EQ(button->text(), column.caption);
            EXPECT_EQ(button->accessibleName(), column.key);
            EXPECT_LE(button->maximumWidth(), 40);
            EXPECT_EQ(button->style()->name().toLower(), "fusion");
            EXPECT_EQ(button->font().pointSize(), 8);
            EXPECT_FALSE(button->font().bold());
        }
    }
}

TEST(ParameterSelector, OnlyTheCurrentKeysButtonIsBlue)
{
    const QStringList labels = {"Forward (FSC-HLin)", "Green (GRN-HLog)", "Time"};
    const QStringList linKeys = {"FSC-HLin", "GRN-HLin", "Time"};
    const QStringList logKeys = {"FSC-HLog", "GRN-HLog", ""};
    // Covers a linear key, a logarithmic key, a key with no log partner, a key that is in no row,
    // and no key at all.
    for (const QString& current : {QString("FSC-HLin"), QString("GRN-HLog"), QString("Time"), QString("RED-HLin"),
                                   QString()})
    {
        SCOPED_TRACE(current.toStdString());
        TParameterSelector selector;
        for (int i = 0; i < labels.size(); ++i)
            selector.addRow(labels[i], linKeys[i], logKeys[i], current);
        // Collects every styled button, so a second highlight would fail the comparison as surely
        // as a missing one.
        QStringList blue;
        for (const QPushButton* button : selector.findChildren<QPushButton*>())
        {
            if (!button->styleSheet().isEmpty())
            {
                EXPECT_EQ(button->styleSheet(), "background-color: #6DB4F0");
                blue << button->accessibleName();
            }
        }
        // Time has an empty log key, so an empty current key counts as known here. The isEmpty
        // test below keeps the expected list empty in that case.
        const bool known = linKeys.contains(current) || logKeys.contains(current);
        EXPECT_EQ(blue, known && !current.isEmpty() ? QStringList{current} : QStringList{});
    }
}

TEST(ParameterSelector, ThePopUpFitsItsTable)
{
    // The selector is never shown, so its sizes have to be right as soon as the rows are added.
    TParameterSelector selector;
    selector.addRow("Green (GRN-HLog)", "GRN-HLin", "GRN-HLog", "");
    selector.addRow("A much longer parameter description", "X", "", "");
    QTableWidget* table = selector.table();
    int width = 4, height = 4;
    for (int c = 0; c < 3; ++c)
        width += table->columnWidth(c);
    for (int r = 0; r < 2; ++r)
        height += table->rowHeight(r);
    EXPECT_EQ(table->size(), QSize(width, height));
    EXPECT_EQ(table->pos(), QPoint(2, 2));
    // The frameless pop-up holds the whole table, its 2-pixel margin all round.
    EXPECT_EQ(selector.size(), QSize(width + 4, height + 4));
    EXPECT_GT(table->columnWidth(0), table->columnWidth(2));
}

// The left edge is the mouse x less half the width, and the top is the mouse y less 20. Mouse
// (500, 400) with size 200 x 100 gives (400, 380); the result is then moved to fit a screen.
TEST(ParameterSelector, PlacementCentresOnTheMouseTwentyPixelsUpAndStaysOnAScreen)
{
    const TScreenList one = {QRect(0, 0, 1000, 800)};
    const TScreenList two = {QRect(0, 0, 1000, 800), QRect(1000, 0, 800, 600)};
    const struct
    {
        const char* name;
        TScreenList screens;
        QPoint mouse;
        QSize size;
        QPoint topLeft;
    } cases[] = {
        {"middle", one, {500, 400}, {200, 100}, {400, 380}},
        {"odd width rounds the half down", one, {500, 400}, {201, 100}, {400, 380}},
        {"left edge", one, {30, 400}, {200, 100}, {0, 380}},
        {"right edge", one, {990, 400}, {200, 100}, {800, 380}},
        {"top edge", one, {500, 5}, {200, 100}, {400, 0}},
        {"bottom edge", one, {500, 790}, {200, 100}, {400, 700}},
        {"second screen", two, {1500, 300}, {200, 100}, {1400, 280}},
        {"second screen's right edge", two, {1790, 500}, {200, 100}, {1600, 480}},
        {"centre on no screen goes to the primary", two, {1790, 590}, {200, 100}, {800, 570}},
        {"no screens leaves it", {}, {-50, -50}, {200, 100}, {-150, -70}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QRect rect = TParameterSelector::placement(c.mouse, c.size, c.screens, 0);
        EXPECT_EQ(rect.topLeft(), c.topLeft);
        EXPECT_EQ(rect.size(), c.size);
    }
}

TEST(ParameterSelector, ShownPopUpStandsWherePlacementSays)
{
    QWidget parent;
    const QPoint mouse(300, 200);
    // A QPointer turns null when its object is deleted, which lets the last check see the pop-up
    // go.
    QPointer<TParameterSelector> picker = TParameterSelector::showParameterSelector(
        mouse, {"Green (GRN-HLog)", "Time"}, {"GRN-HLin", "Time"}, {"GRN-HLog", ""}, "Time", &parent);
    ASSERT_TRUE(picker);
    const TScreenList screens = availableScreenGeometries();
    ASSERT_FALSE(screens.isEmpty());
    // Uses the pop-up's real size, which depends on fonts and style, rather than fixed numbers.
    EXPECT_EQ(picker->geometry(), TParameterSelector::placement(mouse, picker->size(), screens, 0));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->hasMouseTracking());
    EXPECT_EQ(picker->focusPolicy(), Qt::NoFocus);
    picker->close();
    // Deferred deletion normally waits for an event loop, and none runs here, so the pending event
    // is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picker) << "the non-modal pop-up deletes itself when closed";
}

TEST(ParameterSelector, AClickSignalsTheKeyOnceAndAccepts)
{
    QWidget parent;
    TParameterSelector* picker = TParameterSelector::showParameterSelector(
        QPoint(300, 200), {"Green (GRN-HLog)", "Time"}, {"GRN-HLin", "Time"}, {"GRN-HLog", ""}, "Time", &parent);
    ASSERT_NE(picker, nullptr);
    QSignalSpy spy(picker, &TParameterSelector::signalParameterSelected);
    // Row 0, column 2 is the Log button of the green parameter. The pop-up closes during the click
    // but can still be queried afterwards, because its deletion is only deferred.
    buttonAt(*picker, 0, 2)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "GRN-HLog");
    EXPECT_EQ(picker->selectedParameter(), "GRN-HLog");
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->hasMouseTracking()) << "tracking follows visibility";
}

TEST(ParameterSelector, LeavingThePopUpClosesItWithoutASelection)
{
    // Positions are relative to the pop-up, so (-3, 5) lies just left of it and 5000 lies far
    // beyond its size.
    const struct
    {
        const char* name;
        QEvent::Type type;
        QPoint pos;
        bool closes;
    } cases[] = {
        {"move inside", QEvent::MouseMove, {1, 1}, false},
        {"move left of it", QEvent::MouseMove, {-3, 5}, true},
        {"move below it", QEvent::MouseMove, {5, 5000}, true},
        {"press inside", QEvent::MouseButtonPress, {1, 1}, false},
        {"press outside", QEvent::MouseButtonPress, {5000, 5}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QWidget parent;
        TParameterSelector* picker = TParameterSelector::showParameterSelector(
            QPoint(300, 200), {"Time"}, {"Time"}, {""}, "", &parent);
        ASSERT_NE(picker, nullptr);
        QSignalSpy spy(picker, &TParameterSelector::signalParameterSelected);
        // A new dialog's result is 0, which equals Rejected. Setting -1 first shows whether the
        // event really rejected the dialog or left it alone.
        picker->setResult(-1);
        sendMouse(*picker, c.type, c.pos);
        EXPECT_EQ(picker->isVisible(), !c.closes);
        EXPECT_EQ(picker->result(), c.closes ? int(QDialog::Rejected) : -1);
        EXPECT_EQ(spy.count(), 0);
        EXPECT_TRUE(picker->selectedParameter().isEmpty());
    }
}

TEST(ParameterSelector, ModalUseReturnsTheClickedKeyOrNothing)
{
    const QStringList labels = {"Green (GRN-HLog)", "Time"};
    const QStringList linKeys = {"GRN-HLin", "Time"};
    const QStringList logKeys = {"GRN-HLog", ""};
    int asked = 0;
    QString click;
    // Runs in place of the modal loop. It captures click by reference, so each call below uses the
    // value set just before it.
    TScopedDialogHandler handler(
        [&](TDialogRunner::Request& request)
        {
            ++asked;
            auto* picker = qobject_cast<TParameterSelector*>(request.dialog);
            EXPECT_NE(picker, nullptr);
            // With no key to click it returns 0, the value of Rejected, as if the user had
            // dismissed the pop-up.
            if (!picker || click.isEmpty())
                return 0;
            // Finds the button by object name, so the key must also be set as that name, not only
            // as the accessible name.
            picker->findChild<QPushButton*>(click)->click();
            return picker->result();
        });
    QWidget parent;
    click = "GRN-HLin";
    EXPECT_EQ(TParameterSelector::runParameterSelector(QPoint(100, 100), labels, linKeys, logKeys, "Time", &parent),
              "GRN-HLin");
    click.clear();
    EXPECT_EQ(TParameterSelector::runParameterSelector(QPoint(100, 100), labels, linKeys, logKeys, "Time", &parent),
              "");
    EXPECT_EQ(asked, 2);
    // One linear key for two labels. The count stays at 2, so the refusal comes before any dialog
    // is requested.
    EXPECT_EQ(TParameterSelector::runParameterSelector(QPoint(100, 100), labels, {"GRN-HLin"}, logKeys, "Time",
                                                       &parent),
              "");
    EXPECT_EQ(asked, 2) << "lists of different lengths give no pop-up";
    EXPECT_TRUE(parent.findChildren<TParameterSelector*>().isEmpty()) << "the modal pop-up lives for the call";
}

// Tries one log key too many and one too few. The parent must end up without a child, so a refused
// call leaves no half-built pop-up behind.
TEST(ParameterSelector, ListsOfDifferentLengthsGiveNoPopUp)
{
    QWidget parent;
    EXPECT_EQ(TParameterSelector::showParameterSelector(QPoint(1, 1), {"a"}, {"A"}, {"", ""}, "", &parent), nullptr);
    EXPECT_EQ(TParameterSelector::showParameterSelector(QPoint(1, 1), {"a", "b"}, {"A", "B"}, {""}, "", &parent),
              nullptr);
    EXPECT_TRUE(parent.findChildren<TParameterSelector*>().isEmpty());
}
} // namespace
