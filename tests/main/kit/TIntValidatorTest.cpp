// The clamping integer validator: fix-ups mend any text into the range; an edit gets the mended text
// when the user finishes with a number outside it.
#include "kit/TIntValidator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

// Text that is not a whole number as it stands, such as "12x" or "4.5", becomes the bottom instead
// of keeping its leading digits. Surrounding blanks, a plus sign and leading zeros are accepted
// and dropped. Numbers too long for an int still clamp by their sign: twenty nines give 200000,
// and with a minus 100.
TEST(IntValidator, FixUpClampsIntoTheRangeAndWritesPlainDecimals)
{
    const struct
    {
        int bottom;
        int top;
        const char* input;
        const char* expected;
    } cases[] = {
        {10, 600, "5", "10"},
        {10, 600, "700", "600"},
        {10, 600, "60", "60"},
        {10, 600, "abc", "10"},
        {10, 600, "", "10"},
        {0, 1000, "-25", "0"},
        {0, 1000, "1001", "1000"},
        {0, 1000, "007", "7"},
        {0, 1000, " 42 ", "42"},
        {0, 1000, "12x", "0"},
        {0, 1000, "4.5", "0"},
        {100, 200000, "99", "100"},
        {100, 200000, "99999999999999999999", "200000"},
        {100, 200000, "-99999999999999999999", "100"},
        {-50, 50, "-70", "-50"},
        {-50, 50, "+30", "30"},
    };
    for (const auto& c : cases)
    {
        TIntValidator validator(c.bottom, c.top);
        QString text = QLatin1String(c.input);
        // The text is mended in place, so the variable passed in carries the result.
        validator.fixup(text);
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.input << " in " << c.bottom << ".." << c.top;
    }
}

namespace
{
// On Return a line edit whose text is not acceptable asks its validator for a fix-up, and then
// emits editingFinished if the mended text passes. The event is delivered synchronously, so the
// result can be read straight after.
void pressReturn(QLineEdit& edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&edit, &press);
}
} // namespace

TEST(IntValidator, AnEditFinishedOutsideTheRangeShowsTheNearestBound)
{
    QLineEdit edit;
    // A line edit does not take ownership of its validator, so the validator gets the edit as its
    // parent.
    edit.setValidator(new TIntValidator(10, 600, &edit));
    int finished = 0;
    QObject::connect(&edit, &QLineEdit::editingFinished, [&] { ++finished; });

    edit.setText(QStringLiteral("5"));
    pressReturn(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("10"));
    EXPECT_EQ(finished, 1) << "the mended text is accepted";

    edit.setText(QStringLiteral("250"));
    pressReturn(edit);
    EXPECT_EQ(edit.text(), QStringLiteral("250"));
    EXPECT_EQ(finished, 2);
}
