/*
 * Lays out a fixed note, two entry fields and the OK and Cancel buttons, and hands the entries out
 * through two getters. The fields are the sole store: the getters read them directly, so they must
 * be called while the dialog object still exists. Cancel does not clear the fields, so the caller
 * has to check the dialog's result before using them.
 */
#include "ProxyAuthenticationDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

ProxyAuthenticationDlg::ProxyAuthenticationDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProxyAuthenticationDlgClass"));
    setWindowTitle(tr("Proxy Settings"));
    resize(417, 234);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setFrameShadow(QFrame::Plain);
    textEdit->setLineWidth(0);
    textEdit->setFrameShape(QFrame::NoFrame);
    // A QTextEdit paints on its viewport, so both the widget and its viewport give up their
    // background; together with the missing frame and interaction the note looks like a plain
    // label.
    textEdit->viewport()->setAutoFillBackground(false);
    textEdit->setAutoFillBackground(false);
    textEdit->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    textEdit->setFocusPolicy(Qt::NoFocus);
    textEdit->setAcceptDrops(false);
    textEdit->setReadOnly(true);
    textEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    textEdit->setHtml(
        tr("<p style=\"margin:0; font-size:8pt;\">Your internet connection uses a proxy that requires "
           "authentication.</p><p style=\"margin:0; font-size:8pt;\">Please specify the authentication "
           "parameters.</p>"));
    verticalLayout->addWidget(textEdit);

    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto* label = new QLabel(tr("Username:"), widget);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mUsername = new QLineEdit(widget);
    mUsername->setObjectName(QStringLiteral("mUsername"));
    auto* label2 = new QLabel(tr("Password:"), widget);
    label2->setObjectName(QStringLiteral("label_2"));
    label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mPassword = new QLineEdit(widget);
    mPassword->setObjectName(QStringLiteral("mPassword"));
    // Masks what is displayed; text() still returns the characters as typed.
    mPassword->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(mUsername, 0, 1);
    gridLayout->addWidget(label2, 1, 0);
    gridLayout->addWidget(mPassword, 1, 1);
    verticalLayout->addWidget(widget);

    auto* widget2 = new QWidget(this);
    widget2->setObjectName(QStringLiteral("widget_2"));
    auto* horizontalLayout = new QHBoxLayout(widget2);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer takes the spare width and pushes both buttons to the right edge.
    horizontalLayout->addItem(new QSpacerItem(234, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancelButton = new QPushButton(tr("Cancel"), widget2);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    okButton = new QPushButton(tr("OK"), widget2);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    horizontalLayout->addWidget(cancelButton);
    horizontalLayout->addWidget(okButton);
    verticalLayout->addWidget(widget2);

    for (QWidget* w : {static_cast<QWidget*>(mUsername), static_cast<QWidget*>(mPassword),
                       static_cast<QWidget*>(okButton), static_cast<QWidget*>(cancelButton)})
        w->setFocusPolicy(Qt::TabFocus);
    // Each call links one pair, and starting where the previous one ended gives a single chain
    // from user name through password and OK to Cancel.
    setTabOrder(mUsername, mPassword);
    setTabOrder(mPassword, okButton);
    setTabOrder(okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Return in either field accepts at once, without a check for content, so the user name or the
    // password can be empty in an accepted dialog.
    connect(mUsername, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(mPassword, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString ProxyAuthenticationDlg::userName() const
{
    return mUsername->text();
}

// Returns the plain text behind the mask, untrimmed.
QString ProxyAuthenticationDlg::password() const
{
    return mPassword->text();
}
