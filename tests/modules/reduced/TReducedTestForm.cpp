#include "TReducedTestForm.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

extern "C" ZarvoHandle CreateZarvoMarloAssayEngine(ZarvoHandle driver, int* result);

TReducedTestForm::TReducedTestForm(TACommonZarvo& common, QWidget* parent)
    : TReducedTestForm(common, &CreateZarvoMarloAssayEngine, parent)
{
}

TReducedTestForm::TReducedTestForm(TACommonZarvo&, EngineFactory factory, QWidget* parent)
    : TAReducedForm(parent), mFactory(factory)
{
    setObjectName(QStringLiteral("ReducedTestForm"));
    LMLTitle->setText(QStringLiteral("Zarvo Reduced Test"));
    LEvents = new QLabel(QStringLiteral("0 events"), PAppClient);
    LEvents->setObjectName(QStringLiteral("LEvents"));
    LEvents->setStyleSheet(QStringLiteral("font: bold 16pt;"));
    LEventsShown = new QLabel(QStringLiteral("No events shown"), PAppClient);
    LEventsShown->setObjectName(QStringLiteral("LEventsShown"));

    auto* sequence = new QHBoxLayout;
    sequence->addWidget(ActionButton(ActionNewSession, QStringLiteral("BtSession")));
    sequence->addWidget(ActionButton(ActionEscape, QStringLiteral("BtEscape")));
    sequence->addWidget(ActionButton(ActionQuickClean, QStringLiteral("BtQuickClean")));
    sequence->addStretch();
    auto* layout = new QVBoxLayout(PAppClient);
    layout->addLayout(sequence);
    layout->addSpacing(24);
    layout->addWidget(LEvents);
    layout->addWidget(LEventsShown);
    layout->addStretch();
}

QToolButton* TReducedTestForm::ActionButton(QAction* action, const QString& name)
{
    auto* button = new QToolButton(PAppClient);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setMinimumSize(96, 40);
    return button;
}

void TReducedTestForm::FormShow()
{
    if (!StartEngine(mFactory))
        return;
    TAReducedForm::FormShow();
}

void TReducedTestForm::UpdateDisplays()
{
    const int32_t events = EngineHandle ? TZarvoCore::Instance().Table().Zarvo13_GetNumEvents(EngineHandle) : 0;
    LEvents->setText(QStringLiteral("%1 events").arg(events));
}

void TReducedTestForm::ShowFlowInfo()
{
    ++FlowInfoShown;
    TAReducedForm::ShowFlowInfo();
}

void TReducedTestForm::RedrawPlots(bool restart)
{
    ++PlotsRedrawn;
    RedrawRestarted = restart;
    UpdateDisplays();
    if (EngineHandle && TZarvoCore::Instance().Table().Zarvo13_GetNumEvents(EngineHandle) > 0)
        LEventsShown->setText(QStringLiteral("Events shown"));
}

void TReducedTestForm::ResetPlots()
{
    LEventsShown->setText(QStringLiteral("No events shown"));
}
