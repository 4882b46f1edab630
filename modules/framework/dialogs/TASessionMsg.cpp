/*
 * Asks what to do about an existing file, with up to three buttons that each close the form with a
 * fixed number. Ask prepares the buttons and the text for one question, then gives AskModalChoice
 * a table of the same buttons, captions and results. The numbers in that table repeat those the
 * click handlers pass to done, so the two must be changed together.
 */
#include "dialogs/TASessionMsg.h"

#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TASessionMsg::TASessionMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ASessionMsg"));
    setWindowTitle(QStringLiteral("New Data Set"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    ApplyFrameworkLook(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    LMsg = new QLabel(QStringLiteral("This file already exists.\n\nDo you want to:"), this);
    LMsg->setObjectName(QStringLiteral("LMsg"));
    LMsg->setWordWrap(true);
    LMsg->setMinimumSize(300, 80);
    LMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BtAppend = new QPushButton(QStringLiteral("&Append"), this);
    BtAppend->setObjectName(QStringLiteral("BtAppend"));
    BtOverwrite = new QPushButton(QStringLiteral("&Overwrite"), this);
    BtOverwrite->setObjectName(QStringLiteral("BtOverwrite"));
    BtCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    connect(BtAppend, &QPushButton::clicked, this, [this] { done(7); });
    connect(BtOverwrite, &QPushButton::clicked, this, [this] { done(6); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(LMsg, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtAppend, BtOverwrite, BtCancel})
    {
        // Buttons in a QDialog are auto-default otherwise, which would let Return press one of
        // them, Overwrite included.
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so it shrinks or grows as Ask hides buttons or
    // sets a longer text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TASessionMsg::Ask(bool showAppend, bool showOverwrite, const QString& message, bool cancelAsSaveAs)
{
    // Both flags are applied on each call, so a button hidden for one question can come back for
    // the next.
    BtAppend->setVisible(showAppend);
    BtOverwrite->setVisible(showOverwrite);
    // Only the label's copy has its line ends changed; AskModalChoice gets the message as it was
    // passed.
    LMsg->setText(QString(message).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    BtCancel->setText(cancelAsSaveAs ? QStringLiteral("Save As") : QStringLiteral("&Cancel"));
    // The captions are read after the lines above have set them, so the third entry says "Save As"
    // whenever the button does.
    return AskModalChoice(*this, message,
                          {{BtAppend, BtAppend->text(), 7},
                           {BtOverwrite, BtOverwrite->text(), 6},
                           {BtCancel, BtCancel->text(), 2}},
                          0);
}

void TASessionMsg::showEvent(QShowEvent* event)
{
    // Centred on the free area of the primary screen, not on the parent.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
