/*
 * Shows the event log that an assay engine hands over as one block of text, and saves that text to
 * a file. The constructor fills the list at once. Filling and exporting take the same path: get
 * the engine from the manager, let selectLog choose which log it serves, then fetch the entries.
 * The list follows the type mask, while an export asks for all types. Without an engine the list
 * stays empty and exporting is refused.
 */
#include "acq/TAcqEventLogDialog.h"

#include "acq/TAcqManager.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"

#include "engine/CZarvoAssayEngine.h"
#include "platform/ZarvoSystem.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>

TAcqEventLogDialog::TAcqEventLogDialog(QWidget* mainWindow, TAcqManager* acqManager)
    : TEventLogDialog(mainWindow, false), mAcqManager(acqManager)
{
    // fillLog fails only when there is no engine, so an empty log still leaves Export enabled.
    if (!fillLog())
        exportButton()->setEnabled(false);
}

int TAcqEventLogDialog::showEventLog(QWidget* mainWindow, TAcqManager* acqManager)
{
    TAcqEventLogDialog dialog(mainWindow, acqManager);
    return TDialogRunner::exec(dialog, TDialogRunner::Request());
}

CZarvoAssayEngine* TAcqEventLogDialog::logEngine() const
{
    return mAcqManager ? mAcqManager->engine() : nullptr;
}

// The engine must not be null. As it was obtained through mAcqManager, the manager is used here
// without a test of its own.
void TAcqEventLogDialog::selectLog(CZarvoAssayEngine* engine) const
{
    if (engine->GetActiveFCSSession())
        return;
    TAssayManager* workspace = mAcqManager->assayManager();
    TGroupModel* model = workspace ? workspace->groupModel() : nullptr;
    TGroupItem* item = model ? model->currentGroupItem() : nullptr;
    TRunItem* run = item ? item->runItem() : nullptr;
    // Only a run read from a session file has a stored log; the live run has no file.
    if (run && !run->filePath().isEmpty())
        engine->ExtractLog(run->filePath());
}

bool TAcqEventLogDialog::fillLog()
{
    CZarvoAssayEngine* engine = logEngine();
    if (!engine)
        return false;
    selectLog(engine);
    mEntryList->clear();
    QString text;
    engine->GetAllLogEntries(mTypeMask, text);
    // Empty parts are kept, so blank log lines stay as rows: "a\r\n\r\nb" gives three rows, and an
    // empty text gives one blank row.
    mEntryList->addItems(text.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts));
    return true;
}

void TAcqEventLogDialog::slotExportButtonClicked()
{
    CZarvoAssayEngine* engine = logEngine();
    if (!engine)
    {
        TMessageBox::warning(this, windowTitle(), tr("Cannot export event log."));
        return;
    }
    selectLog(engine);
    QString text;
    engine->GetAllLogEntries(AllTypes, text);
    const QString fileName = TDialogRunner::getSaveFileName(this, tr("Export Event Log"), QDir::currentPath(),
                                                            tr("Log File (*.log)"));
    if (fileName.isEmpty())
        return;
    // Written as it comes: the lines end in CR LF already, so no line-feed translation.
    QSaveFile file(fileName);
    const QByteArray bytes = text.toLatin1();
    // The conditions run in order and stop at the first failure. QSaveFile writes to a temporary
    // file, so a failed open or write leaves an existing log of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !ZarvoSystem::CommitWhole(file))
        TMessageBox::warning(this, windowTitle(),
                             tr("Cannot export event log to %1.").arg(QDir::toNativeSeparators(fileName)));
}
