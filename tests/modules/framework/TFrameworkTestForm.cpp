#include "TFrameworkTestForm.h"

#include "app/TCommonZarvo.h"
#include "app/TModuleStart.h"
#include "forms/TAZarvoMsg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrameworkTestForm::TFrameworkTestForm(TACommonZarvo& common, QWidget* parent) : QWidget(parent), mCommon(common)
{
    setObjectName(QStringLiteral("FrameworkTestForm"));
    BtAsk = new QPushButton(QStringLiteral("Ask"), this);
    BtAsk->setObjectName(QStringLiteral("BtAsk"));
    BtWait = new QPushButton(QStringLiteral("Wait"), this);
    BtWait->setObjectName(QStringLiteral("BtWait"));
    BtAbout = new QPushButton(QStringLiteral("About"), this);
    BtAbout->setObjectName(QStringLiteral("BtAbout"));
    LAnswer = new QLabel(QStringLiteral("No answer yet"), this);
    LAnswer->setObjectName(QStringLiteral("LAnswer"));
    LUser = new QLabel(QStringLiteral("User: ") + common.UserText, this);
    LUser->setObjectName(QStringLiteral("LUser"));

    connect(BtAsk, &QPushButton::clicked, this, [this] {
        const int result = ModuleMsg().ShowMsg(QStringLiteral("Do you want to count the stand-in's events?"),
                                               QStringLiteral("Yes"), true, QStringLiteral("No"));
        LAnswer->setText(result == 1 ? QStringLiteral("Answered Yes") : QStringLiteral("Answered No"));
        mCommon.EventLog().AddEntry(LAnswer->text());
    });
    connect(BtWait, &QPushButton::clicked, this, [this] {
        auto steps = std::make_shared<int>(0);
        TAZarvoWaitMsg& wait = ModuleWaitMsg();
        const int result = wait.ShowWait(QStringLiteral("Counting"), 0, true, [steps, &wait] {
            wait.SetText(QStringLiteral("Step %1 of 3").arg(++*steps));
            if (*steps == 3)
                wait.Finish();
        });
        LAnswer->setText(QStringLiteral("Wait ended with %1 after %2 steps").arg(result).arg(*steps));
    });
    connect(BtAbout, &QPushButton::clicked, this, [this] { mCommon.ShowAbout(this); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtAsk);
    buttons->addWidget(BtWait);
    buttons->addWidget(BtAbout);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(LAnswer);
    layout->addStretch();
    layout->addWidget(LUser);
    resize(640, 400);
}
