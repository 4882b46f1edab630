/*
 * Runs a batch job under a small frameless progress window, one call of the caller's step per idle
 * turn, with the turns supplied by the TIdleForm base. Run resets the widgets and hands the step
 * to RunIdle; the step reports through Advance and ends the job with Finish. A cancel only raises
 * CancelRequested and greys the button, so a step that is executing is not cut short by the click.
 */
#include "dialogs/TAProgress.h"

#include "vcl/TFrameworkLook.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TAProgress::TAProgress(QWidget* mainForm) : TIdleForm<QDialog>(mainForm)
{
    setObjectName(QStringLiteral("AProgress"));
    setWindowTitle(QStringLiteral("Batch Printing Progress"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(410, 150);
    ApplyFrameworkLook(this);
    setStyleSheet(styleSheet() + QStringLiteral("QDialog { border: 1px solid #6f8fb0; }"));
    lbProcessHeading = new QLabel(QStringLiteral("Printing selected samples ..."), this);
    lbProcessHeading->setObjectName(QStringLiteral("lbProcessHeading"));
    QFont bold = lbProcessHeading->font();
    bold.setBold(true);
    lbProcessHeading->setFont(bold);
    lbStepDetail = new QLabel(this);
    lbStepDetail->setObjectName(QStringLiteral("lbStepDetail"));
    ctrlProgressBar = new QProgressBar(this);
    ctrlProgressBar->setObjectName(QStringLiteral("ctrlProgressBar"));
    ctrlProgressBar->setTextVisible(true);
    BtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setAutoDefault(false);
    BtCancel->setMinimumWidth(110);
    connect(BtCancel, &QPushButton::clicked, this, &TAProgress::BtnCanelClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbProcessHeading);
    layout->addWidget(lbStepDetail);
    layout->addWidget(ctrlProgressBar);
    layout->addWidget(BtCancel, 0, Qt::AlignHCenter);
}

int TAProgress::Run(const QString& caption, int maximum, Step step)
{
    CancelRequested = false;
    // The form can be run again: a cancelled job leaves the button disabled and reading "Please
    // Wait ...", so both are put back before the new step starts.
    BtCancel->setEnabled(true);
    BtCancel->setText(QStringLiteral("Cancel"));
    lbStepDetail->clear();
    // With a maximum of 0 Qt draws a busy bar instead of a percentage.
    ctrlProgressBar->setMaximum(maximum);
    ctrlProgressBar->setValue(0);
    setWindowTitle(caption);
    return RunIdle(std::move(step));
}

void TAProgress::IdleStep()
{
    IdleTurn();
}

void TAProgress::Advance(const QString& text)
{
    lbStepDetail->setText(text);
    // QProgressBar ignores a value beyond its maximum: with a maximum of 3, a fourth call asks for
    // 4 and the bar stays at 3.
    ctrlProgressBar->setValue(ctrlProgressBar->value() + 1);
}

void TAProgress::Finish()
{
    EndIdle(1);
}

void TAProgress::BtnCanelClicked()
{
    BtCancel->setEnabled(false);
    BtCancel->setText(QStringLiteral("Please Wait ..."));
    CancelRequested = true;
}

void TAProgress::reject()
{
    // While a job is active the close is left to the idle turn, so the step is not left behind by
    // a window that has gone.
    if (Active)
        BtnCanelClicked();
    else
        QDialog::reject();
}

void TAProgress::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
