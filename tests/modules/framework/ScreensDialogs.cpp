// The framework's shared dialogs and the worklist's save alert as the operator sees them.
#include "dialogs/IAcquisitionOwner.h"
#include "dialogs/TACustomDotsToDisplay.h"
#include "dialogs/TAFCSLogForm.h"
#include "dialogs/TAGateError.h"
#include "dialogs/TALogComment.h"
#include "dialogs/TAParamNamesDlg.h"
#include "dialogs/TAProgress.h"
#include "dialogs/TASessionMsg.h"
#include "dialogs/TATimeScale.h"
#include "dialogs/TAWait.h"
#include "dialogs/TAZarvoSettings.h"
#include "dialogs/TAdjustDlg.h"
#include "kit/TScreenRegistry.h"
#include "vcl/TModalChoice.h"
#include "vcl/TTrackBar.h"
#include "worklist/TSaveAlert.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace
{
// Fixed answers for the dialogs that ask their owner about the acquisition: nothing is running,
// the settings count as adjusted and access is full. With constant answers a screen looks the same
// on each run and needs no instrument.
struct ScreenOwner : IAcquisitionOwner
{
    bool IsProtocolRunning() const override { return false; }
    bool SettingsAdjusted() const override { return true; }
    bool HasFullAccess() const override { return true; }
    // Zero is the handle of no engine, so a dialog built with this owner has to cope without one.
    ZarvoHandle AssayEngine() const override { return 0; }
    void SetForceModified() override {}
};

// The forms outlive the lambdas that build them, so the owner they are given by reference must
// outlive them too. A function-local static does that, and it is built on first use, whatever
// order the file's constants are initialised in. The dialogs share the one object, which works
// because it holds no state.
ScreenOwner& Owner()
{
    static ScreenOwner owner;
    return owner;
}

// Each constant registers its screen in its constructor, during static initialisation. The first
// two strings name the group and the screen, and the lambda builds a fresh form on each call.
const TScreenRegistry::Add wait("framework", "dialog-please-wait", [] { return new TAWait; });

const TScreenRegistry::Add settings("framework", "dialog-settings-choice", [] {
    auto* form = new TAZarvoSettings(Owner());
    return form;
});

// The worklist choice is the settings dialog with other captions, so a layout change in
// TAZarvoSettings shows up in this screen as well.
const TScreenRegistry::Add worklistChoice("framework", "dialog-worklist-choice", [] {
    auto* form = new TAZarvoSettings(Owner());
    // As AskWorklistChoice leaves it, without asking.
    SetModalCaption(form->btAdjustSettings, QStringLiteral("Select\rWorklist"));
    SetModalCaption(form->btSaveSettings, QStringLiteral("Run Loaded\rWorklist"));
    // The new captions are of unequal length; one fixed width keeps the three visible buttons
    // alike.
    for (QPushButton* button : {form->btAdjustSettings, form->btSaveSettings, form->BtCancel})
        button->setFixedWidth(110);
    form->BtOK->hide();
    // The button stays visible but disabled, so the screen also shows how a choice that cannot be
    // taken looks.
    form->btSaveSettings->setEnabled(false);
    return form;
});

const TScreenRegistry::Add session("framework", "dialog-new-data-set", [] { return new TASessionMsg; });

const TScreenRegistry::Add sessionAppendOnly("framework", "dialog-new-data-set-append-only", [] {
    auto* form = new TASessionMsg;
    // Hiding the button does not change the message, so the text that explains the missing choice
    // is set beside it.
    form->BtOverwrite->hide();
    form->LMsg->setText(QStringLiteral("You are not allowed to overwrite the selected file.\n\nDo you want to:"));
    return form;
});

const TScreenRegistry::Add progress("framework", "dialog-batch-progress", [] {
    auto* form = new TAProgress;
    // The maximum goes first, because QProgressBar ignores a value outside its range. Here 5 of 12
    // fills about 42 percent of the bar. The detail text is a separate string and must be kept in
    // step with the value by hand.
    form->ctrlProgressBar->setMaximum(12);
    form->ctrlProgressBar->setValue(5);
    form->lbStepDetail->setText(QStringLiteral("Printing sample 5 of 12: A05"));
    return form;
});

const TScreenRegistry::Add progressCancelled("framework", "dialog-batch-progress-cancelled", [] {
    auto* form = new TAProgress;
    form->ctrlProgressBar->setMaximum(12);
    form->ctrlProgressBar->setValue(7);
    form->lbStepDetail->setText(QStringLiteral("Printing sample 7 of 12: A07"));
    // The cancel handler is called directly, with no click or event loop needed. It comes after
    // the value and the text, so that nothing set here overwrites what the handler changes.
    form->BtnCanelClicked();
    return form;
});

const TScreenRegistry::Add eventLog("framework", "dialog-event-log", [] {
    auto* form = new TAFCSLogForm;
    // In the warning line \xb5 is the micro sign, as QStringLiteral builds UTF-16. A hex escape
    // runs on for as long as hex digits follow: the L ends it, but a letter from A to F in its
    // place would be taken into the number.
    form->MemoEventLog->setPlainText(QStringLiteral(
        "12/28/2026 09:14:02 *** STATUS: Session Opened\n"
        "12/28/2026 09:14:05 *** ACTION: Adjust Settings started\n"
        "12/28/2026 09:16:40 *** WARNING: More than 500 particles/\xb5L. Sample is too concentrated. Please dilute "
        "or accuracy may be compromised.\n"
        "12/28/2026 09:18:11 *** ACTION: Sample A01 acquired\n"
        "12/28/2026 09:20:37 *** ERROR: The pump has reached the end. You should run this sample again.\n"));
    return form;
});

const TScreenRegistry::Add comments("framework", "dialog-log-comments", [] {
    auto* form = new TALogComment(Owner());
    form->MemoComments->setPlainText(QStringLiteral("Tray refilled with fresh buffer.\nLot 7 of the CD4 stain."));
    return form;
});

const TScreenRegistry::Add names("framework", "dialog-parameter-names", [] {
    auto* form = new TAParamNamesDlg;
    form->FormShow(); // no engine: every row hidden, then the rows a build would give
    // Each pair is the long name, then the short one: the third row puts CD4 in the edit field and
    // FL1 in the label. The index i runs over the form's three row arrays in parallel, so each of
    // them needs at least as many entries as there are pairs here; rows past the last pair stay
    // hidden.
    const char* rows[][2] = {{"FSC", "FSC"}, {"SSC", "SSC"}, {"CD4", "FL1"}, {"CD8", "FL2"},
                             {"CD3", "FL3"}, {"Viability", "FL4"}, {"Time", "Time"}};
    int i = 0;
    for (const auto& row : rows)
    {
        form->LbParamNo[size_t(i)]->show();
        form->LbShortName[size_t(i)]->setText(QString::fromLatin1(row[1]));
        form->LbShortName[size_t(i)]->show();
        form->txtLongName[size_t(i)]->setText(QString::fromLatin1(row[0]));
        form->txtLongName[size_t(i)]->show();
        ++i;
    }
    return form;
});

const TScreenRegistry::Add timeScale("framework", "dialog-time-scale", [] {
    auto* form = new TATimeScale;
    // The position is set first and the change handler then called by hand, so the screen does not
    // depend on SetPosition raising the change itself.
    form->TimeScaleTrack->SetPosition(300);
    form->OnTimeScaleChanged();
    return form;
});

const TScreenRegistry::Add timeScaleNoEngine("framework", "dialog-time-scale-no-engine", [] {
    auto* form = new TATimeScale;
    // Here no position is set: what the handler shows follows from what FormShow leaves when there
    // is no engine.
    form->FormShow();
    form->OnTimeScaleChanged();
    return form;
});

const TScreenRegistry::Add gateError("framework", "dialog-gate-error", [] {
    auto* form = new TAGateError;
    // Only the name is at fault in this example: it holds a comma, so the name field and the label
    // about its characters are red while the definition stays green. The colours are set by hand;
    // no check of the gate runs here.
    form->LbErrorMsg->setText(QStringLiteral("The gate name is not valid. Please correct it."));
    form->editGateName->setText(QStringLiteral("R1,Live"));
    form->editGateName->setStyleSheet(QStringLiteral("color: red;"));
    form->editGateDef->setText(QStringLiteral("R1 AND R2"));
    form->editGateDef->setStyleSheet(QStringLiteral("color: green;"));
    form->lbNameChars->setStyleSheet(QStringLiteral("color: red;"));
    return form;
});

const TScreenRegistry::Add dots("framework", "dialog-dots-to-display", [] { return new TACustomDotsToDisplay; });

const TScreenRegistry::Add adjust("framework", "dialog-adjust-settings", [] { return new TAdjustDlg; });

const TScreenRegistry::Add saveAlert("framework", "worklist-save-alert", [] { return new TSaveAlert; });
} // namespace
