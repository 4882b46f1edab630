// The dialog seam: a handler answers in place of the user, an unattended run logs and takes the default,
// and a scoped handler puts the previous one back.
#include "kit/TDialogRunner.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DialogRunner, TheHandlerAnswersAndSeesTheRequest)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Title"));
    TDialogRunner::Request seen;
    TScopedDialogHandler handler(
        [&](TDialogRunner::Request& request)
        {
            seen = request;
            return 0;
        });
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.text = QStringLiteral("Text");
    request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    EXPECT_EQ(TDialogRunner::exec(dialog, request), 0);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(seen.title, QStringLiteral("Title"));
    EXPECT_EQ(seen.text, QStringLiteral("Text"));
    EXPECT_EQ(seen.buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(seen.dialog, &dialog);
}

TEST(DialogRunner, FileQuestionsGiveTheAnswerOnlyWhenAccepted)
{
    const struct
    {
        int result;
        const char* expected;
    } cases[] = {{1, "/tmp/a.fcs"}, {0, ""}};
    for (const auto& c : cases)
    {
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                EXPECT_EQ(request.kind, TDialogRunner::Kind::OpenFile);
                EXPECT_EQ(request.filter, QStringLiteral("*.fcs"));
                request.answer = QStringLiteral("/tmp/a.fcs");
                return c.result;
            });
        EXPECT_EQ(TDialogRunner::getOpenFileName(nullptr, QStringLiteral("Open"), QString(), QStringLiteral("*.fcs")),
                  QString::fromLatin1(c.expected));
    }
}

TEST(DialogRunner, AnUnattendedRunLogsEachDialogAndTakesItsDefault)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("dialogs.txt"));
    qputenv("ZARVO_DIALOG_LOG", log.toLocal8Bit());
    QDialog dialog;
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = QStringLiteral("Quorla");
    request.text = QStringLiteral("Two\nlines");
    request.buttons = {QStringLiteral("OK")};
    request.defaultResult = 1;
    EXPECT_EQ(TDialogRunner::exec(dialog, request), 1);
    EXPECT_TRUE(TDialogRunner::getSaveFileName(nullptr, QStringLiteral("Save"), QString(), QString()).isEmpty());
    qunsetenv("ZARVO_DIALOG_LOG");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("message\tQuorla\tTwo\\nlines\tOK\t1\nsave-file\tSave\t\tOK|Cancel\t0\n"));
}

TEST(DialogRunner, AScopedHandlerPutsThePreviousOneBack)
{
    int outer = 0;
    TScopedDialogHandler first(
        [&](TDialogRunner::Request&)
        {
            ++outer;
            return 1;
        });
    {
        TScopedDialogHandler second([](TDialogRunner::Request&) { return 0; });
        QDialog dialog;
        EXPECT_EQ(TDialogRunner::exec(dialog, {}), 0);
    }
    QDialog dialog;
    EXPECT_EQ(TDialogRunner::exec(dialog, {}), 1);
    EXPECT_EQ(outer, 1);
}
