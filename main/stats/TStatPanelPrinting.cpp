#include "stats/TStatPanelPrinting.h"

#include "kit/TDialogRunner.h"
#include "kit/TMainWindowServices.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "report/TPrintHelper.h"
#include "report/TPrintPageLayoutHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QPrintPreviewDialog>
#include <QPrinter>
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
    QPrinter* printer = services ? services->printer() : nullptr;
    if (!printer)
        return;
    QWidget* window = services->window();
    QPrintPreviewDialog dialog(printer, window);
    if (window)
        dialog.setGeometry(window->geometry());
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
    if (printer && printer->height() >= 400 && printer->width() >= 300)
        return true;
    TMessageBox::warning(mainWindow(), mainWindowTitle(),
                         QCoreApplication::translate("TStatPanelPrinting", "Paper is too small to print."));
    return false;
}

void printView(QPrinter* printer, const QTableView* view, const QString& headerText)
{
    TPrintPageLayoutHelper layout;
    layout.setTitle(mainWindowTitle());
    layout.setHeaderText(headerText);
    TPrintHelper helper(printer, &layout);
    helper.printTableView(view, 0, true);
}

void copyView(const QTableView* view)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(tableViewToText(view, false, true));
}
} // namespace TStatPanelPrinting
