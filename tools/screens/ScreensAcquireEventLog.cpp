// The event log window as a technician opens it after a short worklist: every line, then only the warnings
// and errors, and the generic window of a program that keeps no log.
#include "TScreenRegistry.h"

#include "acq/TAcqEventLogDialog.h"
#include "acq/TAcqManager.h"

#include "builds/Quorla/CPlenwickAssayEngine.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <memory>

namespace
{
// The engine and the manager the dialog reads, living as long as the dialog does.
class TLogSource : public QObject
{
public:
    // The lines are logged before the manager is given the engine, so a dialog built on this
    // manager starts from a finished worklist.
    explicit TLogSource(QObject* parent) : QObject(parent), mManager(this)
    {
        mEngine.ResetLogFile();
        const std::pair<EZarvoLogType, const char*> lines[] = {
            {ZarvoLogStatus, "Acquisition Session Started"},
            {ZarvoLogStatus, "User: technician (Operator)"},
            {ZarvoLogAction, "Start Worklist button clicked"},
            {ZarvoLogStatus, "Adjust Settings Protocol started at well A01"},
            {ZarvoLogStatus, "Sampling Protocol started at well A01"},
            {ZarvoLogStatus, "Sample A01 ended: 5000 events"},
            {ZarvoLogStatus, "Sampling Protocol started at well A02"},
            {ZarvoLogWarning, "Flow rate below 0.10 uL/s at well A02"},
            {ZarvoLogStatus, "Sample A02 ended: 5000 events"},
            {ZarvoLogStatus, "Sampling Protocol started at well A03"},
            {ZarvoLogError, "Capillary clog detected at well A03"},
            {ZarvoLogAction, "Abort button clicked"},
            {ZarvoLogWarning, "Worklist aborted at well A03"},
            {ZarvoLogStatus, "Quick Clean Protocol started at tube w4"},
        };
        // Entries go in one by one in list order, which sets the sequence of the log. fromLatin1
        // turns each byte into one character, so the texts keep to plain ASCII, as in "uL".
        for (const auto& [type, text] : lines)
            mEngine.AddLogEntry(type, QString::fromLatin1(text));
        mManager.setEngine(&mEngine);
    }
    TAcqManager* manager() { return &mManager; }

private:
    // Declared before the manager and so destroyed after it: the engine pointer the manager was
    // given stays valid for the manager's whole life.
    CPlenwickAssayEngine mEngine;
    TAcqManager mManager;
};

// Clicks the type button of each id in the list; an empty list leaves the dialog as it was
// constructed. Each id must belong to the button group, because button() returns null for an
// unknown one.
TAcqEventLogDialog* makeDialog(std::initializer_list<int> unchecked)
{
    // The dialog needs the manager in its constructor, yet is also to own it. The holder carries
    // the source until the dialog exists and is then made its child, so the source is deleted only
    // after the dialog's own destructor body has run.
    auto* holder = new QObject;
    auto* source = new TLogSource(holder);
    auto* dialog = new TAcqEventLogDialog(nullptr, source->manager());
    holder->setParent(dialog);
    // A click also emits the button's clicked signal, which setChecked would not.
    for (int id : unchecked)
        dialog->typeGroup()->button(id)->click();
    return dialog;
}

const TScreenRegistry::Add kAll("acquire", "event-log", [] { return makeDialog({}); });
// Of the fourteen lines, nine are status and two are action, which leaves two warnings and one
// error for this picture.
const TScreenRegistry::Add kProblems("acquire", "event-log-warnings-errors",
                                     [] { return makeDialog({TEventLogDialog::Action, TEventLogDialog::Status}); });
const TScreenRegistry::Add kGeneric("acquire", "event-log-not-available",
                                    [] { return new TEventLogDialog(nullptr, true); });
} // namespace
