/*
 * Takes free text from the operator and adds it to the engine's event log line by line between two
 * marker entries. ShowComments stores the engine and runs the modal choice; the save handler reads
 * the memo, writes the entries and then reports the change to the owner. Only Clear empties the
 * memo, so its text is still there at the next showing, after a save too. The owner is held by
 * reference and must outlive the dialog.
 */
#include "dialogs/TALogComment.h"

#include "app/TZarvoCore.h"
#include "dialogs/IAcquisitionOwner.h"
#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TALogComment::TALogComment(IAcquisitionOwner& owner, QWidget* mainForm) : QDialog(mainForm), mOwner(owner)
{
    setObjectName(QStringLiteral("ALogComment"));
    setWindowTitle(QStringLiteral("Log Comments"));
    setFixedSize(670, 572);
    ApplyFrameworkLook(this);
    auto* title = new QLabel(QStringLiteral("Enter comments to the Event Log:"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(QFont(QStringLiteral("Times New Roman"), 24));
    title->setAlignment(Qt::AlignCenter);
    MemoComments = new QPlainTextEdit(this);
    MemoComments->setObjectName(QStringLiteral("MemoComments"));
    QFont courier(QStringLiteral("Courier New"), 13);
    courier.setStyleHint(QFont::Monospace);
    MemoComments->setFont(courier);
    MemoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoComments->setToolTip(QStringLiteral("Type comments to enter into the Event Log"));
    BtnClear = new QPushButton(QStringLiteral("Clear"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnClear->setToolTip(QStringLiteral("Clears the comments field"));
    BtnSaveComments = new QPushButton(QStringLiteral("Save Comments to Log"), this);
    BtnSaveComments->setObjectName(QStringLiteral("BtnSaveComments"));
    BtnSaveComments->setToolTip(QStringLiteral("Saves the comments to the Event Log and closes the Comments window."));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(
        QStringLiteral("Closes the Comments window without entering the comments into the Event Log."));
    connect(BtnClear, &QPushButton::clicked, this, &TALogComment::BtnClearClick);
    connect(BtnSaveComments, &QPushButton::clicked, this, &TALogComment::BtnSaveCommentsClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TALogComment::BtnCancelClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtnClear, BtnSaveComments, BtnCancel})
    {
        button->setAutoDefault(false);
        button->setMinimumWidth(110);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(MemoComments, 1);
    layout->addLayout(buttons);
}

int TALogComment::ShowComments(ZarvoHandle engine)
{
    mEngine = engine;
    // Sets the result back to Cancel, so that the 1 of an earlier save does not linger.
    setResult(2);
    // Text from the last showing may still be there; the cursor goes behind it so that typing
    // continues it.
    MemoComments->moveCursor(QTextCursor::End);
    MemoComments->setFocus();
    return AskModalChoice(*this, windowTitle(),
                          {{BtnSaveComments, BtnSaveComments->text(), 1}, {BtnCancel, BtnCancel->text(), 2}}, 0);
}

void TALogComment::BtnSaveCommentsClick()
{
    // This hides the dialog and sets its result but does not leave the method; the memo keeps its
    // text and can still be read below.
    done(1);
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    // The Latin-1 copy is a temporary that lives until the call has returned. Without the library
    // function the entry is skipped.
    const auto add = [&](const QString& line) {
        if (core.ZarvoAssayEngine_AddLogEntry)
            core.ZarvoAssayEngine_AddLogEntry(mEngine, 2, line.toLatin1().constData());
    };
    add(QStringLiteral("*** BEGIN COMMENTS"));
    const QStringList lines = MemoComments->toPlainText().split(QLatin1Char('\n'));
    // A memo's last line break ends its last line; it starts no empty one.
    qsizetype count = lines.size();
    // "a\nb\n" splits into "a", "b" and "", and two lines are written. Blank lines in the middle
    // stay. An empty memo splits into one empty piece, so just the two markers are written.
    if (count > 0 && lines.last().isEmpty())
        --count;
    for (qsizetype i = 0; i < count; ++i)
        add(lines[i]);
    add(QStringLiteral("*** END COMMENTS"));
    // Comes after the last entry, and also when the memo was empty.
    mOwner.SetForceModified();
}

void TALogComment::BtnClearClick()
{
    MemoComments->clear();
}

void TALogComment::showEvent(QShowEvent* event)
{
    // Centred over the top-level window that holds the parent; without a parent the position is
    // left alone.
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
