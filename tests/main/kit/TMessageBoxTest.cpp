// Message and text questions: what each one shows, and what it answers, as seen through the dialog seam.
#include "kit/TDialogRunner.h"
#include "kit/TInputTextDialog.h"
#include "kit/TMessageBox.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// What the dialog showed when the seam was asked.
struct Seen
{
    // Copied before the handler writes a reply, so its answer field holds the text the dialog
    // offered.
    TDialogRunner::Request request;
    bool lineEditShown = false;
    bool cancelShown = false;
    QString okText;
    QString cancelText;
    // Pixmaps are compared by cache key: copies that share the same data have the same key, so no
    // pixels need comparing.
    qint64 iconKey = 0;
    bool staysOnTop = false;
    QString lineEditText;
};

// Runs the call with a handler in place of a person. The result stands for how the dialog was
// closed, 1 for accepted and 0 for rejected, and a reply that is not null replaces the offered
// text. The handler is scoped, so it is gone when the function returns.
Seen answer(int result, const std::function<void()>& call, const QString& reply = QString())
{
    Seen seen;
    TScopedDialogHandler handler(
        [&](TDialogRunner::Request& request)
        {
            // A fatal assertion cannot be used in a lambda that returns a value, so a wrong dialog
            // type is recorded here and the null check below keeps the readings from dereferencing
            // it.
            auto* dialog = qobject_cast<TInputTextDialog*>(request.dialog);
            EXPECT_NE(dialog, nullptr);
            seen.request = request;
            if (dialog != nullptr)
            {
                // isHidden tells whether the widget itself was hidden. isVisible would also be
                // false for a widget whose dialog is not on screen.
                seen.lineEditShown = !dialog->lineEdit()->isHidden();
                seen.cancelShown = !dialog->cancelButton()->isHidden();
                seen.okText = dialog->okButton()->text();
                seen.cancelText = dialog->cancelButton()->text();
                seen.iconKey = dialog->messagePicture()->pixmap().cacheKey();
                seen.staysOnTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                seen.lineEditText = dialog->lineEdit()->text();
            }
            // Tested for null and not for empty, because an empty reply is a real answer: the user
            // cleared the text and accepted.
            if (!reply.isNull())
                request.answer = reply;
            return result;
        });
    call();
    return seen;
}
} // namespace

TEST(MessageBox, EachKindShowsItsIconAndButtonsAndAnswers)
{
    const QString title = QStringLiteral("Title");
    const QString text = QStringLiteral("Something to say.");
    struct Case
    {
        const char* name;
        // Warning and critical give no answer, so their lambdas return a fixed true to fit the
        // same table.
        std::function<bool()> call; // the answer, where the kind gives one
        QPixmap icon;
        QStringList buttons;
        bool acceptedAnswer;
    };
    const Case cases[] = {
        {"information", [&] { return TMessageBox::information(nullptr, title, text); },
         TInputTextDialog::informationIcon(), {"OK"}, true},
        {"information with cancel", [&] { return TMessageBox::information(nullptr, title, text, true); },
         TInputTextDialog::informationIcon(), {"OK", "Cancel"}, true},
        {"warning", [&] { TMessageBox::warning(nullptr, title, text); return true; },
         TInputTextDialog::warningIcon(), {"OK"}, true},
        {"critical", [&] { TMessageBox::critical(nullptr, title, text); return true; },
         TInputTextDialog::criticalIcon(), {"OK"}, true},
        {"question", [&] { return TMessageBox::question(nullptr, title, text); },
         TInputTextDialog::questionIcon(), {"Yes", "No"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as false, so a true must come from the call having run.
        bool accepted = false;
        const Seen seen = answer(1, [&] { accepted = c.call(); });
        EXPECT_EQ(seen.request.kind, TDialogRunner::Kind::Message);
        EXPECT_EQ(seen.request.title, title);
        EXPECT_EQ(seen.request.text, text);
        EXPECT_EQ(seen.request.buttons, c.buttons);
        EXPECT_EQ(seen.iconKey, c.icon.cacheKey());
        EXPECT_FALSE(seen.lineEditShown);
        // The question's "No" sits on the same button widget as "Cancel", so two button texts in
        // the request mean that the cancel button shows.
        EXPECT_EQ(seen.cancelShown, c.buttons.size() == 2);
        EXPECT_TRUE(seen.staysOnTop);
        EXPECT_EQ(accepted, c.acceptedAnswer);

        bool rejected = true;
        answer(0, [&] { rejected = !c.call(); });
        // Rejection is checked for the kinds that return an answer. Plain information has a single
        // button but still returns false when closed with 0; warning and critical are left out
        // because their lambdas return true whatever happens.
        if (c.buttons.size() == 2 || QLatin1String(c.name) == QLatin1String("information"))
        {
            EXPECT_TRUE(rejected) << "closing the dialog answers no";
        }
    }
}

TEST(MessageBox, QuestionSaysYesAndNoNeverOkAndCancel)
{
    // The call's own result is checked inside the lambda, since the helper returns what the dialog
    // showed and not what the call answered.
    const Seen seen = answer(0, [] { EXPECT_FALSE(TMessageBox::question(nullptr, "Delete", "Delete it?")); });
    EXPECT_EQ(seen.okText, QStringLiteral("Yes"));
    EXPECT_EQ(seen.cancelText, QStringLiteral("No"));
    EXPECT_EQ(seen.request.buttons, (QStringList{"Yes", "No"}));
}

TEST(MessageBox, GetTextAnswersTheTextOnlyWhenAccepted)
{
    struct Case
    {
        const char* name;
        int result;
        QString reply;    // null: the handler leaves the answer as offered
        bool passOk;
        QString expected; // null: a null string
        // Not looked at where no ok pointer is passed.
        bool expectedOk;
    };
    const Case cases[] = {
        {"accepted as offered", 1, QString(), true, QStringLiteral("Group 1"), true},
        {"accepted with a new text", 1, QStringLiteral("Controls"), true, QStringLiteral("Controls"), true},
        {"accepted empty", 1, QStringLiteral(""), true, QStringLiteral(""), true},
        {"cancelled", 0, QStringLiteral("Controls"), true, QString(), false},
        {"no ok pointer", 1, QStringLiteral("Controls"), false, QStringLiteral("Controls"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so getText has to write it in both
        // directions: for "cancelled" it begins as true and must become false.
        bool ok = !c.expectedOk;
        QString got;
        const Seen seen = answer(
            c.result,
            [&]
            {
                got = TMessageBox::getText(nullptr, "Rename", "New name:", "Group 1", nullptr,
                                           c.passOk ? &ok : nullptr);
            },
            c.reply);
        EXPECT_EQ(seen.request.text, QStringLiteral("New name:"));
        // Holds even where the reply is "Controls", because the request was recorded before the
        // reply went in.
        EXPECT_EQ(seen.request.answer, QStringLiteral("Group 1")) << "the handler is offered the text";
        EXPECT_TRUE(seen.lineEditShown);
        EXPECT_TRUE(seen.cancelShown);
        EXPECT_EQ(seen.lineEditText, QStringLiteral("Group 1"));
        EXPECT_EQ(seen.iconKey, TInputTextDialog::questionIcon().cacheKey());
        EXPECT_EQ(got, c.expected);
        // A null and an empty QString compare equal, so the line above cannot tell a cancelled
        // dialog from an accepted empty text. This check can: the first gives null, the second
        // does not.
        EXPECT_EQ(got.isNull(), c.expected.isNull());
        if (c.passOk)
        {
            EXPECT_EQ(ok, c.expectedOk);
        }
    }
}

TEST(MessageBox, GetTextInstallsTheValidatorOnTheLineEdit)
{
    QIntValidator validator(1, 9);
    const QValidator* seenValidator = nullptr;
    TScopedDialogHandler handler(
        [&](TDialogRunner::Request& request)
        {
            // Read while the handler has the dialog at hand; after the call just the address is
            // compared.
            seenValidator = static_cast<TInputTextDialog*>(request.dialog)->lineEdit()->validator();
            return 0;
        });
    TMessageBox::getText(nullptr, "Count", "How many?", "3", &validator);
    EXPECT_EQ(seenValidator, &validator);
}

TEST(InputTextDialog, GrowsToFitALongMessageWhenShown)
{
    TInputTextDialog dialog;
    // Lets show() do the full layout without a window appearing on the screen.
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.message()->setText(QString(QStringLiteral("A long message that must wrap. ")).repeated(30));
    dialog.show();
    EXPECT_GE(dialog.height(), dialog.sizeHint().height());
    // The text must have wrapped: a label less than three font heights tall could not hold thirty
    // sentences.
    EXPECT_GE(dialog.message()->height(), 3 * dialog.message()->fontMetrics().height());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TInputTextDialogClass"));
    EXPECT_TRUE(dialog.okButton()->isDefault());
    dialog.hide();
}

TEST(MessageBox, AnUnattendedRunTakesTheDefaultButtonAndTheOfferedText)
{
    QTemporaryDir folder;
    // With this variable set and no handler installed, the dialogs are answered without a person:
    // the offered text is accepted and the question gets its default, Yes.
    qputenv("ZARVO_DIALOG_LOG", folder.filePath(QStringLiteral("dialogs.txt")).toLocal8Bit());
    bool ok = false;
    const QString text = TMessageBox::getText(nullptr, "Rename", "New name:", "Group 1", nullptr, &ok);
    const bool yes = TMessageBox::question(nullptr, "Quorla", "Exit?");
    // Cleared straight after the two calls, since the environment belongs to the whole process and
    // would change how later tests' dialogs are answered.
    qunsetenv("ZARVO_DIALOG_LOG");
    EXPECT_EQ(text, QStringLiteral("Group 1"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(yes);
}
