/*
 * Builds the fixed-size message form and runs it modally, and derives the wait form from it.
 * ShowMsg fills the label and buttons, then the dialog seam runs the form until a button or key
 * handler ends it with done(1) or done(2). The wait form uses the same widgets but runs the
 * caller's step through RunIdle; after a step AfterIdleStep checks the time limit, and its cancel
 * button only sets a flag. ShowWait must set the start second and the limit before the run begins.
 */
#include "app/TAZarvoMsg.h"

#include "kit/TDialogRunner.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

TAZarvoMsg::TAZarvoMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AZarvoMsg"));
    setWindowTitle(QStringLiteral("Message"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    LMsg = new QLabel(this);
    LMsg->setObjectName(QStringLiteral("LMsg"));
    LMsg->setWordWrap(true);
    LMsg->setFixedSize(279, 122);
    LMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BtOK = new QPushButton(QStringLiteral("OK"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    // With autoDefault off, Enter is left to keyPressEvent, which takes it as the first button.
    for (QPushButton* button : {BtOK, BtCancel})
    {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    connect(BtOK, &QPushButton::clicked, this, [this] { BtOKClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(LMsg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtOK);
    buttons->addWidget(BtCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The window follows its contents, so it resizes when FitMessage changes the label's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TAZarvoMsg::ShowMsg(const QString& text, const QString& firstCaption, bool showSecond,
                        const QString& secondCaption)
{
    // The screen-saver query of the original answers false here: a message is shown at once.
    // A carriage return alone breaks the line on screen as CR LF does; the question keeps the text.
    LMsg->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    FitMessage();
    BtOK->setText(firstCaption);
    BtOK->setVisible(true);
    BtCancel->setText(secondCaption);
    BtCancel->setVisible(showSecond);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = windowTitle();
    request.text = text;
    request.buttons = showSecond ? QStringList{firstCaption, secondCaption} : QStringList{firstCaption};
    request.defaultResult = 1;
    try
    {
        // An exception out of the modal run becomes 0, a result neither button handler gives.
        return TDialogRunner::exec(*this, request);
    }
    catch (...)
    {
        return 0;
    }
}

// The form's own text room, and more where a text needs it: a long file name (a word that wraps nowhere) widens
// it, up to what the screen leaves, and more lines heighten it, so that nothing of a question is cut off.
void TAZarvoMsg::FitMessage()
{
    // A word 400 pixels wide gives a room of 404, one of 700 is held to 640. A text 50 high keeps
    // the form's 122, one of 200 gets 204.
    constexpr int kWidth = 279, kHeight = 122, kWidest = 640, kTallest = 480;
    const QFontMetrics metrics(LMsg->font());
    int width = kWidth;
    for (const QString& line : LMsg->text().split(QLatin1Char('\n')))
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            width = std::max(width, metrics.horizontalAdvance(word) + 4);
    width = std::min(width, kWidest);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignLeft, LMsg->text());
    LMsg->setFixedSize(width, std::clamp(needed.height() + 4, kHeight, kTallest));
}

void TAZarvoMsg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        BtOKClick();
        return;
    case Qt::Key_Escape:
        // QDialog's own handling of Escape would reject the form with 0, which ShowMsg keeps for a
        // failure; here it counts as the second button.
        event->accept();
        BtCancelClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TAZarvoMsg::BtOKClick()
{
    done(1);
}

void TAZarvoMsg::BtCancelClick()
{
    done(2);
}

TAZarvoWaitMsg::TAZarvoWaitMsg(QWidget* parent) : TIdleForm<TAZarvoMsg>(parent)
{
    setObjectName(QStringLiteral("AZarvoWaitMsg"));
    setWindowTitle(QStringLiteral("Wait Message"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A steady clock, so that a change of the system time during a job neither shortens nor
    // stretches the limit.
    mClock = []
    {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
}

// The clock must be callable, as NowSecond calls it unchecked, and must be set before ShowWait,
// which takes StartSecond from it.
void TAZarvoWaitMsg::SetClock(Clock clock)
{
    mClock = std::move(clock);
}

int64_t TAZarvoWaitMsg::NowSecond() const
{
    return mClock() / 1000;
}

int TAZarvoWaitMsg::ShowWait(const QString& caption, int timeLimit, bool stopCaption, Step step)
{
    // The form can be run again: a stop in an earlier run left this flag set and the button
    // disabled, so both are put back.
    CancelRequested = false;
    setWindowTitle(caption);
    TimeLimit = timeLimit;
    BtOK->hide();
    BtCancel->setText(stopCaption ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
    BtCancel->show();
    BtCancel->setEnabled(true);
    StartSecond = NowSecond();
    return RunIdle(std::move(step));
}

void TAZarvoWaitMsg::OnIdle()
{
    IdleTurn();
}

void TAZarvoWaitMsg::AfterIdleStep()
{
    // Whole seconds are compared: with a limit of 5, a start at 10900 ms counts as second 10, and
    // the run ends at the first check from 16000 ms on.
    if (TimeLimit != 0 && NowSecond() - StartSecond > TimeLimit)
        EndIdle(1);
}

void TAZarvoWaitMsg::SetText(const QString& text)
{
    LMsg->setText(text);
}

void TAZarvoWaitMsg::Finish()
{
    EndIdle(1);
}

void TAZarvoWaitMsg::BtCancelClick()
{
    // Only asks for the stop and blocks a second click; unlike the base form's handler it does not
    // call done.
    CancelRequested = true;
    BtCancel->setEnabled(false);
}
