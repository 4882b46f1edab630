// The toolkit's programmatic sets: the raising one runs the handler as a user's change would, once per
// change; the quiet one never.
#include "vcl/TTrackBar.h"
#include "vcl/TVclSets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

// The rows work on the same five controls in order, so each starts from the state the row before
// it left. Moving or removing a row changes what the later ones prove.
TEST(VclSets, TheRaisingSetRunsTheUsersHandlerOnlyOnAChangeAndTheQuietSetNever)
{
    int clicks = 0, activations = 0, edits = 0, values = 0, changes = 0;
    QCheckBox box;
    // Checking adds 1 and unchecking adds 10, so the sum tells which way the box went as well as
    // how often.
    QObject::connect(&box, &QCheckBox::clicked, [&](bool checked) { clicks += checked ? 1 : 10; });
    QComboBox combo;
    combo.addItems({"a", "b", "c"});
    // Adds the index, so choosing entry 2 must add exactly 2; a second run of the handler would
    // show as 4.
    QObject::connect(&combo, &QComboBox::activated, [&](int index) { activations += index; });
    QLineEdit edit;
    // Adds the text's length: "abc" set in one go adds 3, whereas letter by letter it would add 1
    // + 2 + 3.
    QObject::connect(&edit, &QLineEdit::textEdited, [&](const QString& text) { edits += int(text.size()); });
    QSpinBox spin;
    // Qt emits valueChanged for a setValue from code too, so the quiet set has to hold the signal
    // back.
    QObject::connect(&spin, &QSpinBox::valueChanged, [&](int) { ++values; });
    TTrackBar bar(Qt::Horizontal);
    QObject::connect(&bar, &TTrackBar::Change, [&] { ++changes; });

    const struct
    {
        const char* what;
        std::function<void()> set;
        int* counter;
        int raised; // the counter's growth
    } cases[] = {
        {"check", [&] { Vcl::SetChecked(box, true); }, &clicks, 1},
        {"check again", [&] { Vcl::SetChecked(box, true); }, &clicks, 0},
        {"uncheck", [&] { Vcl::SetChecked(box, false); }, &clicks, 10},
        {"check quietly", [&] { Vcl::SetCheckedQuietly(box, true); }, &clicks, 0},
        {"entry", [&] { Vcl::SetItemIndex(combo, 2); }, &activations, 2},
        {"same entry", [&] { Vcl::SetItemIndex(combo, 2); }, &activations, 0},
        {"entry quietly", [&] { Vcl::SetItemIndexQuietly(combo, 1); }, &activations, 0},
        {"text", [&] { Vcl::SetText(edit, "abc"); }, &edits, 3},
        {"same text", [&] { Vcl::SetText(edit, "abc"); }, &edits, 0},
        {"text quietly", [&] { Vcl::SetTextQuietly(edit, "x"); }, &edits, 0},
        {"value", [&] { Vcl::SetValue(spin, 5); }, &values, 1},
        {"same value", [&] { Vcl::SetValue(spin, 5); }, &values, 0},
        {"value quietly", [&] { Vcl::SetValueQuietly(spin, 7); }, &values, 0},
        {"position quietly", [&] { bar.SetPositionQuietly(40); }, &changes, 0},
        {"position", [&] { bar.SetPosition(41); }, &changes, 1},
    };
    for (const auto& c : cases)
    {
        // The counters are never reset; only the growth within the row counts.
        const int before = *c.counter;
        c.set();
        EXPECT_EQ(*c.counter - before, c.raised) << c.what;
    }
    // The quiet sets must still have changed the controls: the check mark, entry 1, the text x and
    // the value 7 all come from them.
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
    EXPECT_EQ(spin.value(), 7);
    EXPECT_EQ(bar.Position(), 41);
}

TEST(VclSets, ARadioButtonOfAnExclusiveGroupRaisesOnlyWhenItIsChecked)
{
    QWidget group;
    // Radio buttons with the same parent exclude each other by default in Qt, so no button group
    // is needed.
    QRadioButton first(&group), second(&group);
    first.setChecked(true);
    int clicked = 0;
    QObject::connect(&second, &QRadioButton::clicked, [&] { ++clicked; });
    Vcl::SetChecked(second, false); // already off
    EXPECT_EQ(clicked, 0);
    Vcl::SetChecked(second, true);
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(first.isChecked());
    // The group keeps one checked: unchecking the checked one changes nothing and raises nothing.
    Vcl::SetChecked(second, false);
    EXPECT_TRUE(second.isChecked());
    EXPECT_EQ(clicked, 1);
}
