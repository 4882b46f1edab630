// The cleaning program as the operator sees it: the window idle on the plate and on the small instrument,
// a sequence running, the tray message with parking (tube 7 picked) and without, the parking question,
// the clean history, the event log, a protocol's prompt and the start-up's messages.
#include "TCleanCore.h"
#include "TCleanLogForm.h"
#include "TCleanTray.h"
#include "UCleanShutdown.h"

#include "app/TCommonZarvo.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "forms/TADAQFormBase.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "kit/TScreenRegistry.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoLoaderBase.h"
#include "vcl/TVclControls.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>

// Registers named screens of the cleaning program, each with a function that builds its widget in
// a fixed state. The window and log builders first call IdleCore, which puts local functions into
// the shared core tables so that no engine is needed. The tray, log and message builders install a
// scoped handler that answers the dialog's question at once, then put back what the closing
// question changed. Handlers must therefore exist before the call that asks, and the tables must
// be filled before a form is made.
const TModuleProgram& ZarvoModuleProgram();

namespace
{
TACommonZarvo& Common()
{
    // Built on first use and deliberately held by a bare pointer, so it is not destroyed at exit
    // and remains valid for any window that still refers to it.
    static TACommonZarvo* common = []
    {
        TVersionInfo info;
        info.ProductName = QStringLiteral("Zarvo Clean & Shutdown");
        info.FileDescription = info.ProductName;
        return new TACommonZarvo(info, TUserName(QStringLiteral("lab\\technician")));
    }();
    return *common;
}

// The engine's log as the viewer gets it.
const char kLog[] = "29-Dec-2026 17:40:02  STATUS : Zarvo Clean assay module launched \r\n"
                    "29-Dec-2026 17:40:31  STATUS : Clean & Shutdown Protocol started. \r\n"
                    "29-Dec-2026 17:40:31  STATUS : Starting Quick Clean with water at T01. \r\n"
                    "29-Dec-2026 17:44:12  STATUS : Backflush Protocol from T02 initiated. \r\n"
                    "29-Dec-2026 17:52:40  STATUS : Parking Capillary in Tube 07 \r\n"
                    "29-Dec-2026 17:52:49  STATUS : Cleaning and Shutdown protocol completed. \r\n"
                    "29-Dec-2026 17:53:05  ACTION : Capillary Shutdown button Clicked to park capillary at Tube 5 \r\n";

// An idle instrument and engine, for what the window asks while it is drawn.
void IdleCore()
{
    // Called for its effect alone: the shared object exists before the tables are changed.
    Common();
    // A reference, so the assignments remain in the shared table after the return; calling
    // IdleCore again just sets the same functions.
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_GetAllLogEntries = [](ZarvoHandle, int32_t, char** text)
    {
        *text = static_cast<char*>(std::malloc(sizeof kLog));
        // The size of kLog counts its closing zero, so the copy is a terminated string.
        std::memcpy(*text, kLog, sizeof kLog);
    };
    // Must stay the counterpart of the malloc above; changing how the text is allocated means
    // changing this too.
    t.FreeLogBuffer = [](char* text) { std::free(text); };
    auto& c = TCleanCore::Instance().Table();
    c.ZarvoCleanShutdownAssayEngine_CanPerformParking = [](ZarvoHandle) { return true; };
    c.ZarvoAssayEngine_GetCleanHistoryFileName = [](ZarvoHandle, char* buffer, int size)
    {
        // LogForm writes its sample history to this same path; the two must be changed together.
        const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/ZarvoClean_screens_history.csv"));
        std::strncpy(buffer, path.constData(), size_t(size));
        return 0;
    };
}

// The window without its engine: the show's arrangement, the phase and the buttons as a run leaves them.
struct CleanScreen : TACleanShutdown
{
    // Both flags are read in FormShow, so they have to be set before the window is shown.
    bool small = false;
    bool running = false;
    // A nonzero handle with no engine opened behind it; the functions IdleCore installs ignore the
    // handle they receive.
    CleanScreen() : TACleanShutdown(Common()) { EngineHandle = 1; }
    void FormShow() override
    {
        Vimo2Instrument = small;
        // Just one of the two is switched on: small shows the acquisition box and hides the loader
        // panel, otherwise the reverse.
        Vimo2AcquisitionGroupBox->setVisible(small);
        AutoLoader->PanelWidget()->setVisible(!small);
        ArrangeLoaderFrame();
        ArrangeWindow();
        // The tray is in, as the base's show finds it.
        AutoLoader->Button(ELoaderButton::LoadEject)->setText(QStringLiteral("Eject Tray"));
        StatusBar->SetPanelText(0, QStringLiteral("User: lab\\technician"));
        if (running)
        {
            WorklistProtocol = 31;
            CurrentProtocol = 32;
            LAutoTitle->setText(QStringLiteral("Backflush Protocol from T02"));
            LCDTime->setText(QStringLiteral("00:41"));
            LCDTimeOut->setText(QStringLiteral("01:30"));
            // Tray and SB are reached through TAutoLoader, so the running screen depends on the
            // window's loader being of that class.
            auto* loader = dynamic_cast<TAutoLoader*>(AutoLoader);
            // The second argument is the tube, here 2, in step with the title's T02 and the status
            // text below.
            loader->Tray->SetSelection(0, 2);
            loader->SB->SetPanelText(0, QStringLiteral("Loading Tube no. 2"));
        }
        // These follow the protocol numbers set above, so the buttons are worked out for a running
        // sequence and not for an idle one.
        UpdateLoaderButtons();
        UpdateControlStates();
        if (small)
            LAutoTitle->setText(QStringLiteral("Ready to Start"));
    }
    // Empty, so the window does not pick up the arguments of the process that shows the screens.
    QStringList CommandLine() const override { return {}; }
};

QWidget* Window(bool small, bool running)
{
    // The tables come first, as the form may call into the core as soon as it is made.
    IdleCore();
    auto* form = new CleanScreen;
    form->small = small;
    form->running = running;
    return form;
}

// The tray message as the question leaves it: asked and answered at once, the picks made first.
QWidget* TrayQuestion(const QString& message, bool selection, int tube)
{
    auto* dialog = new TCleanTrayMessage;
    dialog->SetCleaningLayout();
    QSize shown;
    int labelHeight = 0;
    int buttonsTop = 0;
    // Runs inside ShowTrayMessage and stands for the operator. It captures the local variables by
    // reference, so the sizes it records are available once the question has returned.
    TScopedDialogHandler answer([&](TDialogRunner::Request&)
                                {
                                    // Tube 0 means no pick. Otherwise the pick goes through the
                                    // same mouse handler as a click on the tube's shape.
                                    if (tube)
                                        dialog->AutoLoaderBase->WellTMouseUp(dialog->AutoLoaderBase->GetTubeShape(tube));
                                    // Measured while the question is open and after the pick,
                                    // because the layout does not survive the question's end.
                                    shown = dialog->size();
                                    labelHeight = dialog->LMsg->height();
                                    buttonsTop = dialog->BtOK->y();
                                    return 2;
                                });
    int column = 0;
    int row = 0;
    dialog->ShowTrayMessage(message, selection, column, row);
    // Back as it stood during the question.
    dialog->setFixedSize(shown);
    dialog->LMsg->resize(dialog->LMsg->width(), labelHeight);
    // The text is copied because replace works in place and message is const. A line break written
    // as "\n\r" becomes one "\n": "A\n\rB" is shown as "A\nB".
    dialog->LMsg->setText(QString(message).replace(QLatin1String("\n\r"), QLatin1String("\n")));
    dialog->BtOK->move(dialog->BtOK->x(), buttonsTop);
    dialog->BtCancel->move(dialog->BtCancel->x(), buttonsTop);
    // Disabled only when a tube is wanted and none is picked: (true, 0) gives false, while (true,
    // 7) and (false, 0) give true.
    dialog->BtOK->setEnabled(!selection || tube != 0);
    if (selection)
        dialog->Label1->setText(QStringLiteral("Click on a tube to select it."));
    if (selection && tube)
        dialog->AutoLoaderBase->SetSelection(0, tube);
    // Ownership passes to the caller; the handler ends here, so later questions are no longer
    // answered by it.
    return dialog;
}

QWidget* LogForm(bool history)
{
    IdleCore();
    QFile file(QDir::tempPath() + QStringLiteral("/ZarvoClean_screens_history.csv"));
    if (file.open(QIODevice::WriteOnly))
        file.write("User, Date, Time, Status\r\n"
                   "John Smith, 27-DEC-2026, 17:31:54, Complete\r\n"
                   "lab\\technician, 28-DEC-2026, 18:02:11, Aborted\r\n"
                   "lab\\technician, 29-DEC-2026, 17:52:49, Complete\r\n");
    // Closing flushes the text to disk before the form below reads the file.
    file.close();
    auto* form = new TCleanLogForm;
    // Must be in place before either Show call, which would otherwise wait for an operator.
    TScopedDialogHandler answer([](TDialogRunner::Request&) { return 0; });
    if (history)
        form->ShowHistoryLog(1);
    else
        form->ShowLog(1);
    // Read again: the answered question's hide cleared the memo.
    if (!history)
        form->RefreshLog();
    // The width stays as the form set it; the few history rows need less height than the log.
    form->resize(form->width(), history ? 260 : 420);
    return form;
}

// The message form as its question leaves it (asked and answered at once).
TAZarvoMsg* Message(const QString& text, bool second)
{
    auto* form = new TAZarvoMsg;
    TScopedDialogHandler answer([](TDialogRunner::Request&) { return 1; });
    // The Cancel caption is passed in every case; the flag before it is true for the protocol
    // prompt and false for the start-up messages.
    form->ShowMsg(text, QStringLiteral("OK"), second, QStringLiteral("Cancel"));
    return form;
}
} // namespace

// Each builder is wrapped in a function because these constants are initialised before main, when
// Qt does not yet allow a widget to be created.
const TScreenRegistry::Add idlePlate("ZarvoClean", "window-idle-plate", [] { return Window(false, false); });
const TScreenRegistry::Add idleSmall("ZarvoClean", "window-idle-small-instrument", [] { return Window(true, false); });
const TScreenRegistry::Add running("ZarvoClean", "window-sequence-running", [] { return Window(false, true); });
// Selection with tube 7: the handler clicks tube 7, OK ends up enabled and the tube is selected
// again after the question.
const TScreenRegistry::Add trayParking("ZarvoClean", "tray-message-parking-tube-7",
                                       [] { return TrayQuestion(CleanTexts::kParkingInstruction, true, 7); });
const TScreenRegistry::Add trayFill("ZarvoClean", "tray-message-without-parking",
                                    [] { return TrayQuestion(CleanTexts::kFillInstruction, false, 0); });
// Selection without a pick: the hint to click a tube is shown and OK stays disabled.
const TScreenRegistry::Add parking("ZarvoClean", "parking-question",
                                   [] { return TrayQuestion(CleanTexts::kParkingPosition, true, 0); });
const TScreenRegistry::Add history("ZarvoClean", "clean-history", [] { return LogForm(true); });
const TScreenRegistry::Add eventLog("ZarvoClean", "event-log", [] { return LogForm(false); });
const TScreenRegistry::Add prompt("ZarvoClean", "protocol-prompt", [] {
    return Message(TProtocolPrompt::Question(QStringLiteral(
                       "Remove the old sample tube and load a new sample tube Half-filled with Cleaning Solution")),
                   true);
});
// The text is made from the program record, so a change to its values needs no second edit here.
const TScreenRegistry::Add version("ZarvoClean", "start-wrong-library-version",
                                   [] { return Message(ModuleVersionMessage(ZarvoModuleProgram()), false); });
const TScreenRegistry::Add oneAssay("ZarvoClean", "start-another-assay-running", [] {
    return Message(QStringLiteral("An assay is already running. You cannot run more than one assay at a time."), false);
});
const TScreenRegistry::Add settings("ZarvoClean", "start-engine-settings-unread",
                                    [] { return Message(TADAQFormBase::EngineStartMessage(8), false); });
// The wording is written out here, so a change to the program's own message has to be repeated by
// hand.
const TScreenRegistry::Add parkingRefused("ZarvoClean", "parking-not-enabled", [] {
    return Message(QStringLiteral("Parking not enabled. TERN version is 203"), false);
});
