/*
 * Gives the statistics panels their common output: print preview, printed table, clipboard text
 * and CSV file. Printer, window and last folder come from TMainWindowServices, and each use allows
 * for there being no such instance. runPrintPreview only opens the dialog; painting happens when
 * the dialog signals the receiver, which can then check paperIsLargeEnough and call printView.
 * exportCsv takes the file's contents as a callback and writes them in one piece.
 */
#include "stats/TStatPanelPrinting.h"

#include "kit/TDialogRunner.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "platform/ZarvoSystem.h"
#include "stats/TPrintHelper.h"
#include "stats/TPrintPageLayoutHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTableView>

namespace TStatPanelPrinting
{
namespace
{
QWidget* mainWindow()
{
    TMainWindowServices* services = TMainWindowServices::instance();
    return services ? services->window() : nullptr;
}
} // namespace

QString mainWindowTitle()
{
    QWidget* window = mainWindow();
    return window ? window->windowTitle() : QString();
}

void runPrintPreview(QObject* receiver)
{
    TMainWindowServices* services = TMainWindowServices::instance();
    // Without main window services or a printer no preview opens.
    QPrinter* printer = services ? services->printer() : nullptr;
    if (!printer)
        return;
    QWidget* window = services->window();
    QPrintPreviewDialog dialog(printer, window);
    if (window)
        dialog.setGeometry(window->geometry());
    // Connected by name, because the receiver is known only as a QObject. Its slot must match this
    // text exactly, which is checked only at run time.
    QObject::connect(&dialog, SIGNAL(paintRequested(QPrinter*)), receiver,
                     SLOT(slotPrintPreviewRequested(QPrinter*)));
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    TDialogRunner::exec(dialog, request);
}

bool paperIsLargeEnough(QPrinter* printer)
{
    // Both sides must reach their limit: a page 2000 high and 290 wide fails on the width. A null
    // printer is refused with the same warning.
    if (printer && printer->height() >= 400 && printer->width() >= 300)
        return true;
    TMessageBox::warning(mainWindow(), mainWindowTitle(),
                         QCoreApplication::translate("TStatPanelPrinting", "Paper is too small to print."));
    return false;
}

void printView(QPrinter* printer, const QTableView* view, const QString& headerText)
{
    // Declared before the helper, which gets its address, so that it is destroyed after it.
    TPrintPageLayoutHelper layout;
    layout.title = mainWindowTitle();
    layout.setHeaderText(headerText);
    TPrintHelper helper(printer, &layout);
    helper.printTableView(const_cast<QTableView*>(view), 0, true);
}

void copyView(const QTableView* view)
{
    copyText(tableViewToText(view, false, true));
}

void copyText(const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QString csvCell(const QString& text)
{
    // The comma belongs to the cell, so the last cell of a line has one too; abc becomes a blank,
    // abc and a comma.
    return QStringLiteral(" %1,").arg(csvQuote(text));
}

QString csvPreamble(const TAnalysedGroup* group)
{
    // A gap anywhere in this chain leaves the serial number empty; its line is written all the
    // same.
    const TGroup* source = group ? group->sourceGroup() : nullptr;
    const TGroupItem* item = source ? source->currentItem() : nullptr;
    const TRunItem* run = item ? item->runItem() : nullptr;
    const QString crlf = QStringLiteral("\r\n");
    auto tr = [](const char* text) { return QCoreApplication::translate("TStatPanelPrinting", text); };
    QString text = tr("Current Date: ") + QDate::currentDate().toString(QStringLiteral("dd-MMM-yyyy"));
    text += crlf + tr("Instrument Serial Number: ") + (run ? run->serialNumber() : QString());
    text += crlf + tr("Software Name: Quorla");
    text += crlf + tr("Version Number: ") + applicationVersionText();
    return text;
}

void exportCsv(QWidget* parent, bool makeWritable, const std::function<QByteArray()>& bytes)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("TStatPanelPrinting", text); };
    TMainWindowServices* services = TMainWindowServices::instance();
    QString folder = services ? services->lastDirectory() : QString();
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString fileName = TDialogRunner::getSaveFileName(parent, tr("Export CSV"), folder, tr("CSV Files (*.csv)"));
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName);
    // Remembered once a file is chosen, even if the export fails later.
    if (services)
        services->setLastDirectory(info.absolutePath());
    const QString title = mainWindowTitle();

    // Read-only by the permission bits: root may write anything, yet a read-only file stays read-only.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
    {
        // The permissions are touched only with makeWritable set; without it, or when the change
        // fails, the export stops here.
        if (!makeWritable || !QFile::setPermissions(fileName, info.permissions() | QFileDevice::WriteOwner))
        {
            TMessageBox::warning(parent, title, tr("Selected CSV file is readonly."));
            return;
        }
    }
    // Written beside the old file and put in its place only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
    {
        TMessageBox::warning(parent, title, tr("Selected CSV file could not be opened."));
        return;
    }
    // The contents are built only after a file was chosen and opened, so a cancelled export does
    // not build them.
    const QByteArray data = bytes();
    // After a short write the QSaveFile is told to discard its temporary file, so an incomplete
    // table does not replace the old file.
    if (file.write(data) != data.size())
        file.cancelWriting();
    if (!ZarvoSystem::CommitWhole(file))
        TMessageBox::warning(parent, title, tr("Selected CSV file could not be written."));
}
} // namespace TStatPanelPrinting
