// The new-expression dialog: the name it proposes, the name checks with their pink field and tool tip,
// Return and Enter accepting, a blank expression keeping it open, and the names offered to the editor.
#include "stats/TNewExpressionDialog.h"

#include "regions/TStatTemplate.h"
#include "stats/TStatTextEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Drives the new-expression dialog through child widgets found by object name and compares
// colours, tool tips, button state and results with what a user should see. The tests build their
// own stat template, fill it through the two add helpers where names matter, and hand it to the
// dialog, which checks names against it. Most simulate keys or clicks, so the dialog's own event
// handling is covered and not just its setters. This pink marks a refused name.
const QColor kPink(255, 160, 160);

void addCount(TStatTemplate& statTemplate, const QString& name)
{
    statTemplate.addStat(name, nullptr, nullptr, QString(), TStatTemplate::kCount, {}, false, QString(), -1);
}

// Differs from a count in its metric and in carrying the expression text, which is what lets the
// word list tell the two kinds apart.
void addExpression(TStatTemplate& statTemplate, const QString& name, const QString& expression)
{
    statTemplate.addStat(name, nullptr, nullptr, QString(), TStatTemplate::kCustomExpression, {}, false, expression,
                         -1);
}

// The base colour, the same whether the dialog has the focus or not.
QColor baseOf(const QWidget* widget)
{
    const QColor active = widget->palette().color(QPalette::Active, QPalette::Base);
    // If the two colour groups differ, the result is an invalid colour, which equals neither pink
    // nor white, so the caller's comparison fails.
    return active == widget->palette().color(QPalette::Inactive, QPalette::Base) ? active : QColor();
}

// Uses EXPECT because the ASSERT macros need a function returning void; a missing child is
// therefore logged by name and null is returned. The object names are part of what the tests rely
// on: renaming a widget in the dialog breaks them.
template <typename T>
T* child(const QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}
} // namespace

TEST(NewExpressionDialog, ProposesANameNoStatHasIgnoringCase)
{
    // Names already in the template, the name asked for and the name the field must show. The last
    // row expects Stat1 although no stat is called Stat: a longer name that begins with the
    // proposal is enough to bring in a number.
    const struct
    {
        QStringList names;
        const char* proposed;
        const char* expected;
    } cases[] = {
        {{}, "Stat", "Stat"},
        {{"Mean"}, "Stat", "Stat"},
        {{"Stat"}, "Stat", "Stat1"},
        {{"Stat", "Stat1"}, "Stat", "Stat2"},
        {{"Stat", "Stat2"}, "Stat", "Stat3"}, // counting alone would give the taken Stat2
        {{"stat", "STAT2"}, "Stat", "Stat3"},
        {{"Stat", "Stat2", "Stat3"}, "Stat", "Stat4"},
        {{"Statistic"}, "Stat", "Stat1"},
    };
    for (const auto& c : cases)
    {
        TStatTemplate statTemplate;
        for (const QString& name : c.names)
            addCount(statTemplate, name);
        // Guards the set-up: had the template altered or dropped a name, the proposal would be
        // tested against the wrong list.
        ASSERT_EQ(statTemplate.statNames(), c.names);
        TNewExpressionDialog dialog(nullptr, &statTemplate, QString::fromLatin1(c.proposed), QString());
        EXPECT_EQ(child<QLineEdit>(dialog, "mStatNameLE")->text(), c.expected) << c.names.join(',').toStdString();
        EXPECT_TRUE(child<QPushButton>(dialog, "mOkButton")->isEnabled()) << c.names.join(',').toStdString();
    }
}

TEST(NewExpressionDialog, RefusedNamesTurnTheFieldPinkWithTheReasonAndDisableOk)
{
    TStatTemplate statTemplate;
    addCount(statTemplate, QStringLiteral("Mean"));
    TNewExpressionDialog dialog(nullptr, &statTemplate, QStringLiteral("Stat"), QString());
    auto* name = child<QLineEdit>(dialog, "mStatNameLE");
    auto* ok = child<QPushButton>(dialog, "mOkButton");
    EXPECT_EQ(dialog.windowTitle(), "Create Expression");

    // The rows share one dialog and run in order. Ratio between two refused names shows that the
    // field turns white again and then pink once more, and Mean2 shows that merely containing a
    // taken name is allowed.
    const struct
    {
        const char* typed;
        const char* toolTip; // empty: accepted
    } cases[] = {
        {"", "The stat name can't be empty."},
        {"MEAN", "The name \"MEAN\" is already used for another stat."},
        {"Ratio", ""},
        {"mean", "The name \"mean\" is already used for another stat."},
        {"Mean2", ""},
    };
    for (const auto& c : cases)
    {
        // The field starts with a proposed name, so clearing it is itself a change. For the empty
        // row no key follows, and the check must react to the clearing alone.
        name->clear();
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
        const bool refused = *c.toolTip != 0;
        EXPECT_EQ(name->toolTip(), QString::fromLatin1(c.toolTip)) << c.typed;
        EXPECT_EQ(baseOf(name), refused ? kPink : QColor(Qt::white)) << c.typed;
        EXPECT_EQ(ok->isEnabled(), !refused) << c.typed;
    }

    // Without a template no name can be checked, so the refusal has to be there from the start,
    // before anything is typed.
    TNewExpressionDialog orphan(nullptr, nullptr, QStringLiteral("Stat"), QString());
    auto* orphanName = child<QLineEdit>(orphan, "mStatNameLE");
    EXPECT_EQ(orphanName->toolTip(), "Unexpected error: null TStatTemplate reference.");
    EXPECT_EQ(baseOf(orphanName), kPink);
    EXPECT_FALSE(child<QPushButton>(orphan, "mOkButton")->isEnabled());
}

TEST(NewExpressionDialog, ReturnAndEnterAcceptAndABlankExpressionStaysOpen)
{
    TStatTemplate statTemplate;
    addCount(statTemplate, QStringLiteral("R1.Count"));
    // Accepting closes the dialog, so each key gets a new one.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    {
        TNewExpressionDialog dialog(nullptr, &statTemplate, QStringLiteral("Stat"), QString());
        auto* editor = child<TStatTextEdit>(dialog, "mExpressionTE");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        // Blank: nothing happens, from the editor, the name field or OK.
        QTest::keyClicks(editor, QStringLiteral("   "));
        QTest::keyClick(editor, key);
        QTest::keyClick(child<QLineEdit>(dialog, "mStatNameLE"), key);
        QTest::mouseClick(child<QPushButton>(dialog, "mOkButton"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // Rejected is also the result of a QDialog that nobody has answered; the visibility check
        // before it is what shows that the dialog stayed open.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Three spaces and nothing more: the refused key must not leave a line break in the editor
        // either.
        EXPECT_EQ(editor->toPlainText(), "   ");

        editor->setPlainText(QStringLiteral("[[R1.Count]] * 2"));
        QTest::keyClick(editor, key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.expressionText(), "[[R1.Count]] * 2"); // no line break added
        EXPECT_EQ(dialog.name(), "Stat");
    }

    // OK accepts as well; Cancel rejects.
    TNewExpressionDialog dialog(nullptr, &statTemplate, QStringLiteral("Stat"), QStringLiteral("[[R1.Count]]"));
    dialog.show();
    QTest::mouseClick(child<QPushButton>(dialog, "mOkButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    TNewExpressionDialog cancelled(nullptr, &statTemplate, QStringLiteral("Stat"), QStringLiteral("[[R1.Count]]"));
    cancelled.show();
    QTest::mouseClick(child<QPushButton>(cancelled, "mCancelButton"), Qt::LeftButton);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(NewExpressionDialog, ReturnDoesNotAcceptARefusedName)
{
    TStatTemplate statTemplate;
    addCount(statTemplate, QStringLiteral("Mean"));
    TNewExpressionDialog dialog(nullptr, &statTemplate, QStringLiteral("Stat"), QStringLiteral("[[Mean]] / 2"));
    dialog.show();
    auto* name = child<QLineEdit>(dialog, "mStatNameLE");
    // Selecting first makes the typed text replace the proposed name instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("mean"));
    ASSERT_FALSE(child<QPushButton>(dialog, "mOkButton")->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);
    // The expression is not blank here, so the refused name is the only thing left to stop the
    // editor's Enter key.
    QTest::keyClick(child<TStatTextEdit>(dialog, "mExpressionTE"), Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(NewExpressionDialog, TheEditorOffersRunFieldsAndStatsButNoExpressions)
{
    TStatTemplate statTemplate;
    addCount(statTemplate, QStringLiteral("R1.Count"));
    addExpression(statTemplate, QStringLiteral("Ratio"), QStringLiteral("[[R1.Count]] / 2"));
    addCount(statTemplate, QStringLiteral("G1.Count"));
    TNewExpressionDialog dialog(nullptr, &statTemplate, QStringLiteral("Stat"), QString());
    // The run fields come first, then the stats in the order they were added; Ratio, added between
    // the two counts, is left out.
    const QStringList expected = {"{DILUTION}", "{ORIGINAL VOLUME}", "R1.Count", "G1.Count"};
    EXPECT_EQ(child<TStatTextEdit>(dialog, "mExpressionTE")->statWords(), expected);
    // Lifting the exclusion on a dialog that is already built leaves the offered words as they
    // were.
    dialog.setExcludeExpressions(false);
    EXPECT_EQ(child<TStatTextEdit>(dialog, "mExpressionTE")->statWords(), expected);
}

TEST(NewExpressionDialog, WithoutItsNameRowTheNameNeverDisablesOk)
{
    TStatTemplate statTemplate;
    // The name is empty, which the visible name row refuses in the test above; with the row hidden
    // it must not hold back OK.
    TNewExpressionDialog dialog(nullptr, &statTemplate, QString(), QString());
    dialog.setNameVisible(false);
    dialog.setExcludeExpressions(false);
    dialog.setHelpText(QString());
    dialog.setExpressionText(QStringLiteral("[[A]] + 1"));
    // Children of a dialog that was never shown report themselves as not visible, so the check on
    // the name row means something only after this.
    dialog.show();
    EXPECT_FALSE(child<QWidget>(dialog, "mStatNameW")->isVisible());
    EXPECT_TRUE(child<QPushButton>(dialog, "mOkButton")->isEnabled());
    QTest::keyClick(child<TStatTextEdit>(dialog, "mExpressionTE"), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.expressionText(), "[[A]] + 1");
}

TEST(NewExpressionDialog, TabMovesBetweenTheNameAndTheExpression)
{
    TStatTemplate statTemplate;
    TNewExpressionDialog dialog(nullptr, &statTemplate, QStringLiteral("Stat"), QString());
    dialog.show();
    // Keyboard focus can move only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* name = child<QLineEdit>(dialog, "mStatNameLE");
    auto* editor = child<TStatTextEdit>(dialog, "mExpressionTE");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_TRUE(editor->toPlainText().isEmpty()); // no tab typed
}
