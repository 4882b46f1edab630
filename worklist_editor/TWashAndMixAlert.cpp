#include "TWashAndMixAlert.h"

#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TWashAndMixAlert::TWashAndMixAlert(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("WashAndMixAlert"));
    setWindowTitle(QStringLiteral("WashAndMixAlert"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    ApplyFrameworkLook(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    LbText = new QLabel(
        QStringLiteral("Setting the checkbox will overwrite tubes that are in use. Do you want to do that?"), this);
    LbText->setObjectName(QStringLiteral("LbText"));
    LbText->setWordWrap(true);
    LbText->setMinimumWidth(280);
    BtnYes = new QPushButton(QStringLiteral("Yes"), this);
    BtnYes->setObjectName(QStringLiteral("BtnYes"));
    BtnYes->setDefault(true);
    BtnNo = new QPushButton(QStringLiteral("No"), this);
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    connect(BtnYes, &QPushButton::clicked, this, &TWashAndMixAlert::BtnYesClick);
    connect(BtnNo, &QPushButton::clicked, this, &TWashAndMixAlert::BtnNoClick);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(LbText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtnYes, BtnNo})
    {
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TWashAndMixAlert::Execute()
{
    return AskModalChoice(*this, LbText->text(),
                          {{BtnYes, QStringLiteral("Yes"), 6}, {BtnNo, QStringLiteral("No"), 7}});
}

void TWashAndMixAlert::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

QString TrovlaneVersionText(int major, int minor, int release, int build)
{
    QString text = QStringLiteral("%1.%2").arg(major).arg(minor);
    if (build != 0)
    {
        static const char* const stages[] = {"dev", "alpha", "beta", "fc"};
        text += QLatin1String(release >= 1 && release <= 4 ? stages[release - 1] : "-???-") + QString::number(build);
    }
    else if (release != 0)
        text += QStringLiteral(".%1").arg(release);
    return text;
}
