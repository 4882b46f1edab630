/*
 * Clicks a colour button once with the colour dialog answered by a scripted handler, and checks
 * the resulting FrontColor. The handler runs while the dialog is open, so it can count the
 * question and read the preselected colour before it hands back the case's answer and result.
 */
#include "kit/TDialogRunner.h"
#include "plot/KrelColorButton.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Vcl;

TEST(PlotColorButton, ClickAsksTheColourAndRaisesOnChangeEvenWhenCancelled)
{
    struct Case
    {
        int result;
        QString answer;
        TColor expected;
    };
    const Case cases[] = {
        {1, QStringLiteral("#0080FF"), TColor(0xFF8000)}, // BGR: blue FF, green 80, red 00
        {0, QStringLiteral("#0080FF"), clRed},           // cancelled: unchanged
    };
    for (const Case& c : cases)
    {
        TKrelColorButton button;
        ASSERT_EQ(button.FrontColor(), clRed);
        int changes = 0, asked = 0;
        QColor preselected;
        button.OnChange = [&](TKrelComponent*) { ++changes; };
        TScopedDialogHandler handler([&](TDialogRunner::Request& request) {
            ++asked;
            // If another kind of dialog were opened, preselected would stay an invalid QColor, and
            // the comparison with red below would fail.
            if (auto* dialog = qobject_cast<QColorDialog*>(request.dialog))
                preselected = dialog->currentColor();
            request.answer = c.answer;
            return c.result;
        });
        button.resize(49, 25);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(preselected, QColor(Qt::red));
        EXPECT_EQ(changes, 1) << c.result;
        EXPECT_EQ(button.FrontColor(), c.expected) << c.result;
    }
}
