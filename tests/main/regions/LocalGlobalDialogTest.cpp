// The local/global question: its text, captions, default button and the answers of each use.
#include "ListTestSupport.h"

#include "plots/TLocalGlobalRegionDialog.h"

#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Shows the dialog the question runs and lets the step act on it like a user; answers its result.
struct TUser
{
    // Must be set before the question is asked, since calling an empty std::function throws.
    std::function<void(TLocalGlobalRegionDialog&)> step;
    // Copied while the dialog exists, for checks made after the question has returned.
    QString caption1;
    QString caption2;
    bool secondVisible = false;
    bool firstDefault = false;
    TScopedDialogHandler handler {[this](TDialogRunner::Request& request)
                                  {
                                      auto* dialog = qobject_cast<TLocalGlobalRegionDialog*>(request.dialog);
                                      // Any other dialog is answered 0, the same as a cancel. The
                                      // captions then stay empty, so the caption checks tell the
                                      // two apart.
                                      if (!dialog)
                                          return 0;
                                      // Has to come before the buttons are read: isVisible is
                                      // false for a child of a hidden window, so the second button
                                      // would seem hidden in both uses.
                                      dialog->show();
                                      caption1 = dialog->firstButton()->text();
                                      caption2 = dialog->secondButton()->text();
                                      secondVisible = dialog->secondButton()->isVisible();
                                      firstDefault = dialog->firstButton()->isDefault();
                                      // The step is expected to end the dialog, which sets the
                                      // result returned next.
                                      step(*dialog);
                                      return dialog->result();
                                  }};
};

// The key goes to the dialog and not to a button, so Return and Enter answer through the default
// button and Escape through the dialog's reject.
void press(TLocalGlobalRegionDialog& dialog, Qt::Key key)
{
    QTest::keyClick(&dialog, key);
}

TEST(LocalGlobalDialog, KeepLocalOrForceGlobalAnswers)
{
    struct Case
    {
        const char* what;
        std::function<void(TLocalGlobalRegionDialog&)> step;
        int answer;
    };
    // Return and Enter must give the same answer as a click on the first button, and closing the
    // window the same as Escape.
    const Case cases[] = {
        {"Return", [](TLocalGlobalRegionDialog& d) { press(d, Qt::Key_Return); }, 1},
        {"Enter", [](TLocalGlobalRegionDialog& d) { press(d, Qt::Key_Enter); }, 1},
        {"Keep Local", [](TLocalGlobalRegionDialog& d) { d.firstButton()->click(); }, 1},
        {"Force Global", [](TLocalGlobalRegionDialog& d) { d.secondButton()->click(); }, 2},
        {"Escape", [](TLocalGlobalRegionDialog& d) { press(d, Qt::Key_Escape); }, 0},
        {"close", [](TLocalGlobalRegionDialog& d) { d.close(); }, 0},
    };
    for (const Case& c : cases)
    {
        // A new user for each case starts with empty captions and keeps its handler for one
        // question only.
        TUser user;
        user.step = c.step;
        EXPECT_EQ(TLocalGlobalRegionDialog::askKeepLocalOrForceGlobal(nullptr), c.answer) << c.what;
        EXPECT_EQ(user.caption1, " Keep Local ");
        EXPECT_EQ(user.caption2, " Force Global ");
        EXPECT_TRUE(user.secondVisible);
        EXPECT_TRUE(user.firstDefault);
    }
}

TEST(LocalGlobalDialog, ConfirmationHasNoForceGlobalAndAnswersOkOrCancel)
{
    struct Case
    {
        const char* what;
        std::function<void(TLocalGlobalRegionDialog&)> step;
        int answer;
    };
    const Case cases[] = {
        {"Return", [](TLocalGlobalRegionDialog& d) { press(d, Qt::Key_Return); }, 1},
        {"Escape", [](TLocalGlobalRegionDialog& d) { press(d, Qt::Key_Escape); }, 0},
    };
    for (const Case& c : cases)
    {
        TUser user;
        QString text;
        // Takes the text before running the case's step, which ends the dialog. The captures by
        // reference hold because the question returns before c and text go out of scope.
        user.step = [&](TLocalGlobalRegionDialog& d)
        {
            text = d.findChild<QTextEdit*>(QStringLiteral("mTextEdit"))->toPlainText();
            c.step(d);
        };
        EXPECT_EQ(TLocalGlobalRegionDialog::confirmMakeGlobal(nullptr), c.answer) << c.what;
        EXPECT_EQ(user.caption1, "OK");
        // The dialog itself was shown, so false here means that this button is hidden.
        EXPECT_FALSE(user.secondVisible);
        EXPECT_TRUE(text.endsWith("Analysis Method.\n\nIs this what you want to do?"));
    }
}

TEST(LocalGlobalDialog, TextQuotesTheButtonsInBoldTenPointParagraphs)
{
    TLocalGlobalRegionDialog dialog;
    // Only fills the dialog; nothing is run, so no handler is needed.
    dialog.setUpKeepLocalOrForceGlobal();
    EXPECT_EQ(dialog.objectName(), "TTLocalGlobalRegionDialog");
    EXPECT_EQ(dialog.windowTitle(), "Local-Global Region Change Dialog");
    EXPECT_EQ(dialog.size(), QSize(607, 300));
    auto* edit = dialog.findChild<QTextEdit*>(QStringLiteral("mTextEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    const QStringList lines = edit->toPlainText().split('\n');
    // Ends the test on a wrong count, because the indexes below go up to 7.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].endsWith("global version of this region. "));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Click \"Keep Local\" to keep those local changes (the default).");
    EXPECT_EQ(lines[5], "Click \"Force Global\" to erase the local changes and make them all global.");
    EXPECT_EQ(lines[6], "Click \"Cancel\" to do nothing.");
    EXPECT_EQ(lines[7], "");
    // In the HTML form the quotation marks appear as entities, so the search text has to use them
    // too.
    EXPECT_TRUE(edit->toHtml().contains("Click &quot;Force Global&quot; to erase"));
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
    {
        // An empty block has no fragment, so its begin() is already the end and must not be
        // dereferenced below.
        if (block.text().isEmpty())
            continue;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        EXPECT_EQ(format.fontWeight(), QFont::Bold) << block.text().toStdString();
        EXPECT_EQ(format.fontPointSize(), 10.0) << block.text().toStdString();
    }
}
} // namespace
