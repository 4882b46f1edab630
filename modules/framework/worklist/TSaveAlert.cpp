/*
 * Asks whether to save a changed worklist and gives back the answer as a number. The constructor
 * builds the question and three buttons and wires each click to a slot that closes the dialog with
 * its own code. Execute hands the question and the buttons with their codes to AskModalChoice, and
 * showEvent moves the dialog over its owner's window as it appears.
 */
#include "worklist/TSaveAlert.h"

#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TSaveAlert::TSaveAlert(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SaveAlert"));
    setWindowTitle(QStringLiteral("Save Alert"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    ApplyFrameworkLook(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    LbText = new QLabel(QStringLiteral("Do you want to save the changes you made to the Worklist?"), this);
    LbText->setObjectName(QStringLiteral("LbText"));
    LbText->setWordWrap(true);
    LbText->setMinimumWidth(260);
    BtnYes = new QPushButton(QStringLiteral("Yes"), this);
    BtnYes->setObjectName(QStringLiteral("BtnYes"));
    BtnNo = new QPushButton(QStringLiteral("No"), this);
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnYes, &QPushButton::clicked, this, &TSaveAlert::BtnYesClick);
    connect(BtnNo, &QPushButton::clicked, this, &TSaveAlert::BtnNoClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TSaveAlert::BtnCancelClick);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(LbText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtnYes, BtnNo, BtnCancel})
    {
        // QDialog makes its push buttons auto-default, so Enter could click one of them; switched
        // off, Enter does not pick an answer by accident.
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TSaveAlert::Execute()
{
    // Keep these codes equal to the ones the click slots pass to done().
    return AskModalChoice(*this, LbText->text(),
                          {{BtnYes, QStringLiteral("Yes"), 6}, {BtnNo, QStringLiteral("No"), 7},
                           {BtnCancel, QStringLiteral("Cancel"), 2}});
}

void TSaveAlert::showEvent(QShowEvent* event)
{
    // With the owner's centre at (500, 400) and a 300 x 120 dialog, whose own centre is (149, 59),
    // the dialog moves to (351, 341).
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
