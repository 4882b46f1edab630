/*
 * Lays out a window of named buttons and labels on PAppClient; the question, the wait and the
 * settings choice leave their outcome in LAnswer, where it can be read back. Construction stores
 * only the engine factory, and FormShow starts the engine with it. The base class's show and the
 * tray selection callback follow only when that start succeeds. UpdateDisplays reads the engine's
 * event count into LEvents, RefreshDuringRun calls it after the base class's refresh, and
 * ResetPlots sets LEventsShown back.
 */
#include "TFrameworkTestForm.h"

#include "app/TCommonZarvo.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "dialogs/TAZarvoSettings.h"
#include "app/TAZarvoMsg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Only the address of this function is used here: the shorter constructor passes it on as the
// default factory, and the engine is made from it later, in FormShow.
extern "C" ZarvoHandle CreateZarvoSallowmarAssayEngine(ZarvoHandle driver, int* result);

TFrameworkTestForm::TFrameworkTestForm(TACommonZarvo& common, QWidget* parent)
    : TFrameworkTestForm(common, &CreateZarvoSallowmarAssayEngine, parent)
{
}

TFrameworkTestForm::TFrameworkTestForm(TACommonZarvo& common, EngineFactory factory, QWidget* parent)
    : TADAQFormBase(parent), mCommon(common), mFactory(factory)
{
    setObjectName(QStringLiteral("FrameworkTestForm"));
    LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
    BtAsk = new QPushButton(QStringLiteral("Ask"), PAppClient);
    BtAsk->setObjectName(QStringLiteral("BtAsk"));
    BtWait = new QPushButton(QStringLiteral("Wait"), PAppClient);
    BtWait->setObjectName(QStringLiteral("BtWait"));
    BtAbout = new QPushButton(QStringLiteral("About"), PAppClient);
    BtAbout->setObjectName(QStringLiteral("BtAbout"));
    BtSettings = new QPushButton(QStringLiteral("Settings"), PAppClient);
    BtSettings->setObjectName(QStringLiteral("BtSettings"));
    BtReady = new QPushButton(QStringLiteral("Next Sample"), PAppClient);
    BtReady->setObjectName(QStringLiteral("BtReady"));
    LAnswer = new QLabel(QStringLiteral("No answer yet"), PAppClient);
    LAnswer->setObjectName(QStringLiteral("LAnswer"));
    // The user text is joined into the label once, at construction, so a later change of UserText
    // does not show here.
    LUser = new QLabel(QStringLiteral("User: ") + common.UserText, PAppClient);
    LUser->setObjectName(QStringLiteral("LUser"));
    LEvents = new QLabel(QStringLiteral("0 events"), PAppClient);
    LEvents->setObjectName(QStringLiteral("LEvents"));
    LEvents->setStyleSheet(QStringLiteral("font: bold 16pt;"));
    LEventsShown = new QLabel(QStringLiteral("No events shown"), PAppClient);
    LEventsShown->setObjectName(QStringLiteral("LEventsShown"));

    connect(BtAsk, &QPushButton::clicked, this, [this] {
        const int result = ModuleMsg().ShowMsg(QStringLiteral("Do you want to count the stand-in's events?"),
                                               QStringLiteral("Yes"), true, QStringLiteral("No"));
        // Any result other than 1 counts as No, so a question that ends some other way is also
        // shown and logged as "Answered No". The log entry is taken from the label, which keeps
        // the two in step.
        LAnswer->setText(result == 1 ? QStringLiteral("Answered Yes") : QStringLiteral("Answered No"));
        mCommon.EventLog().AddEntry(LAnswer->text());
    });
    connect(BtWait, &QPushButton::clicked, this, [this] {
        // The step count is shared between the callback and this handler: the callback raises it,
        // and the handler reads it after ShowWait has returned. Held by shared pointer, it lives
        // as long as either of them needs it.
        auto steps = std::make_shared<int>(0);
        TAZarvoWaitMsg& wait = ModuleWaitMsg();
        const int result = wait.ShowWait(QStringLiteral("Counting"), 0, true, [steps, &wait] {
            // The count is raised before it is shown, so the texts run from "Step 1 of 3" to "Step
            // 3 of 3", and the call that shows the third one also asks the wait to finish.
            wait.SetText(QStringLiteral("Step %1 of 3").arg(++*steps));
            if (*steps == 3)
                wait.Finish();
        });
        LAnswer->setText(QStringLiteral("Wait ended with %1 after %2 steps").arg(result).arg(*steps));
    });
    connect(BtAbout, &QPushButton::clicked, this, [this] { mCommon.ShowAbout(this); });
    connect(BtReady, &QPushButton::clicked, this, [this] { SetReadyForNextSample(true); });
    connect(BtSettings, &QPushButton::clicked, this, [this] {
        // The dialog sees this window through mOwner, which answers from the form's state at the
        // moment it is asked, not from a copy made here.
        TAZarvoSettings choice(mOwner, this);
        const int result = choice.AskSettingsChoice();
        LAnswer->setText(QStringLiteral("Settings choice %1").arg(result));
        // Choice 9 goes on to ActionThresholdExecute once its number is in the label; the other
        // results are only displayed.
        if (result == 9)
            ActionThresholdExecute(this);
    });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtAsk, BtWait, BtAbout, BtSettings, BtReady})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* sequence = new QHBoxLayout;
    // The buttons of this row are made from actions inherited from the base class, while those of
    // the row below have click handlers connected above.
    sequence->addWidget(ActionButton(ActionNewSession, QStringLiteral("BtSession")));
    sequence->addWidget(ActionButton(ActionThreshold, QStringLiteral("BtAdjust")));
    sequence->addWidget(ActionButton(ActionStart, QStringLiteral("BtStart")));
    sequence->addWidget(ActionButton(ActionNext, QStringLiteral("BtNext")));
    sequence->addWidget(ActionButton(ActionEscape, QStringLiteral("BtEscape")));
    sequence->addWidget(ActionButton(ActionBackFlush, QStringLiteral("BtBackflush")));
    sequence->addWidget(ActionButton(ActionQuickClean, QStringLiteral("BtQuickClean")));
    sequence->addStretch();
    auto* layout = new QVBoxLayout(PAppClient);
    layout->addLayout(sequence);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addWidget(LAnswer);
    layout->addSpacing(24);
    layout->addWidget(LEvents);
    layout->addWidget(LEventsShown);
    layout->addStretch();
    layout->addWidget(LUser);

    // A button under a panel, for the runner's refusal of what the operator cannot reach.
    auto* under = new QPushButton(QStringLiteral("Under"), PAppClient);
    under->setObjectName(QStringLiteral("BtUnder"));
    // Placed by hand and not added to the layout, so the layout never moves it and its position
    // relative to the cover stays fixed.
    under->setGeometry(600, 300, 80, 24);
    auto* cover = new QFrame(PAppClient);
    cover->setObjectName(QStringLiteral("PCover"));
    cover->setFrameShape(QFrame::Box);
    cover->setAutoFillBackground(true);
    // The cover spans x 580 to 719 and y 280 to 349, which takes in the whole button at 600 to 679
    // and 300 to 323. The next pair starts at y 380, clear of it.
    cover->setGeometry(580, 280, 140, 70);
    cover->raise();
    // A button another window of the program may stand over: BtTool opens that tool window on it.
    auto* underTool = new QPushButton(QStringLiteral("Under Tool"), PAppClient);
    underTool->setObjectName(QStringLiteral("BtUnderTool"));
    underTool->setGeometry(600, 380, 80, 24);
    auto* tool = new QPushButton(QStringLiteral("Tool"), PAppClient);
    tool->setObjectName(QStringLiteral("BtTool"));
    tool->setGeometry(700, 380, 80, 24);
    connect(tool, &QPushButton::clicked, this, [this, underTool] {
        // The window has this form as its parent, so it is deleted with the form if it was not
        // closed before; closing it deletes it at once.
        auto* window = new QWidget(this, Qt::Tool);
        window->setObjectName(QStringLiteral("PToolWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A tool window is placed in screen coordinates, hence the mapping. It starts 20 pixels
        // left of and above the 80 by 24 button and measures 120 by 64, which leaves a margin of
        // 20 on every side.
        window->setGeometry(QRect(underTool->mapToGlobal(QPoint(-20, -20)), QSize(120, 64)));
        window->show();
        window->raise();
    });
}

// Makes a button that follows an action: text and enabled state come from the action, and a click
// triggers it. Only the object name belongs to the button itself. The caller still has to put it
// into a layout.
QToolButton* TFrameworkTestForm::ActionButton(QAction* action, const QString& name)
{
    auto* button = new QToolButton(PAppClient);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setMinimumSize(96, 40);
    return button;
}

void TFrameworkTestForm::FormShow()
{
    // Without an engine the base class's show is skipped, and no callback is registered on an
    // empty handle.
    if (!StartEngine(mFactory))
        return;
    TADAQFormBase::FormShow();
    // The device form asks the operator for the tray's well of Adjust Settings; the stand-in takes A1.
    auto& core = TZarvoCore::Instance().Table();
    // The entry may be missing from the core's table, in which case nothing is registered.
    if (core.ZarvoAssayEngine_RegisterTraySelection)
        core.ZarvoAssayEngine_RegisterTraySelection(EngineHandle, [](intptr_t, long* row, long* column) {
            *row = 1;
            *column = 1;
            return true;
        });
}

void TFrameworkTestForm::UpdateDisplays()
{
    // Before the engine exists the handle is zero and the count is taken as 0, so this can be
    // called without an engine.
    const int32_t events = EngineHandle ? TZarvoCore::Instance().Table().Zarvo13_GetNumEvents(EngineHandle) : 0;
    LEvents->setText(QStringLiteral("%1 events").arg(events));
    // Both conditions count: events left over while the refresh timer is idle do not set the
    // label, and neither does a running timer with no events yet.
    if (events > 0 && RefreshTimer->isActive())
        LEventsShown->setText(QStringLiteral("Events shown"));
}

void TFrameworkTestForm::RefreshDuringRun()
{
    // The base class refreshes first, so the count shown below is read after its work.
    TADAQFormBase::RefreshDuringRun();
    UpdateDisplays();
}

void TFrameworkTestForm::ResetPlots()
{
    LEventsShown->setText(QStringLiteral("No events shown"));
}
