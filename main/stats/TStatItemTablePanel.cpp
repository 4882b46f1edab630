/*
 * Shows the statistics template of the current group item's analysis method in a read-only table,
 * with buttons for set-up and printing and a menu for copying. A new group item arrives through
 * slotCurrentGroupItemChanged, which picks the template and binds the item to it; the item, live
 * mode and column choices are then held by that template. The set-up dialog asks the panel for the
 * current item and edits the same template, so the panel reapplies column order and hiding once
 * the dialog closes. Printing opens a preview that calls back into slotPrintPreviewRequested.
 */
#include "stats/TStatItemTablePanel.h"

#include "kit/TDialogRunner.h"
#include "kit/TMainWindowServices.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TStatTemplate.h"
#include "stats/TStatItemTableSetupDialog.h"
#include "stats/TStatItemTableView.h"
#include "stats/TStatPanelPrinting.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TStatItemTablePanel::TStatItemTablePanel(QWidget* mainWindow)
    : TFloatingPanel(mainWindow)
    , mMainWindow(mainWindow)
{
    move(200, 100);
    setMinimumSize(400, 250);
    setWindowTitle(tr("Current Run Stats"));
    initPanel(tr("Show Current Run Stats"), tr("Hide Current Run Stats"), tr("S"));

    auto* layout = new QVBoxLayout;
    mView = new TStatItemTableView(this);
    mView->setObjectName(QStringLiteral("currentRunStatsView"));
    mView->horizontalHeader()->setSectionsMovable(false);
    mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Puts the view in display mode before a method's template arrives; setModel reapplies that
    // mode to each such template shown later.
    mView->applyShowFlags(true);
    layout->addWidget(mView);
    auto* buttons = new QDialogButtonBox(Qt::Horizontal);
    // The standard Ok button is only relabelled, so its click arrives as the box's accepted signal
    // and opens the set-up.
    mSetupButton = buttons->addButton(QDialogButtonBox::Ok);
    mSetupButton->setText(tr(" Setup "));
    mSetupButton->setObjectName(QStringLiteral("setupButton"));
    mPrintButton = buttons->addButton(tr(" Print Stats "), QDialogButtonBox::ActionRole);
    mPrintButton->setObjectName(QStringLiteral("printStatsButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TStatItemTablePanel::slotShowSetup);
    connect(mPrintButton, &QPushButton::clicked, this, &TStatItemTablePanel::slotPrintStats);
    layout->addWidget(buttons);
    panelLayout()->addLayout(layout);
    hide();

    mSetupDialog = new TStatItemTableSetupDialog(mainWindow, this);
    mView->resizeColumnsToContents();
    mView->setDragEnabled(true);
    mView->setDragDropMode(QAbstractItemView::DragOnly);
}

// The dialog is the main window's child; it goes with the panel all the same.
TStatItemTablePanel::~TStatItemTablePanel()
{
    // The QPointer is null if the main window has already deleted the dialog, and deleting null
    // does nothing.
    delete mSetupDialog.data();
}

QIcon TStatItemTablePanel::createIcon(const QString& text)
{
    const QString image = QStringLiteral(":/Auvelle/table_32x32.png");
    return QFile::exists(image) ? QIcon(image) : TFloatingPanel::createIcon(text);
}

void TStatItemTablePanel::slotCurrentGroupItemChanged(TGroupItem* item)
{
    mCurrentGroupItem = item;
    TAnalysisMethod* method = item ? item->analysisMethod() : nullptr;
    TStatTemplate* statTemplate = method ? method->statTemplate() : nullptr;
    // The template comes first, because binding and live mode act on whichever template the view
    // shows. Without one the view falls back to its own default, which is left without an item.
    mView->showTemplate(statTemplate);
    mView->bindGroupItem(statTemplate ? item : nullptr);
    mView->setLiveMode(0);
    mView->repaint();
    mView->resizeColumnsToContents();
}

void TStatItemTablePanel::setTableMode(int mode)
{
    mView->setLiveMode(mode);
    mView->repaint();
    mView->resizeColumnsToContents();
}

void TStatItemTablePanel::setControlsDisabled(bool disabled)
{
    mSetupButton->setDisabled(disabled);
    mPrintButton->setDisabled(disabled);
    // Closing the dialog ends the exec in slotShowSetup, which then turns dragging on again and
    // takes over the new columns.
    if (disabled && mSetupDialog->isVisible())
        mSetupDialog->accept();
}

void TStatItemTablePanel::slotShowSetup()
{
    mView->setDragEnabled(false);
    mSetupDialog->setGeometry(geometry());
    // The same dialog object serves every opening, so it must fetch the current item's template
    // anew each time.
    mSetupDialog->refreshTemplate();
    TDialogRunner::Request request;
    request.title = mSetupDialog->windowTitle();
    request.dialog = mSetupDialog;
    TDialogRunner::exec(*mSetupDialog, request);
    mView->setDragEnabled(true);
    // The dialog left the column order and check marks in the shared template; this view takes
    // them over here.
    mView->applyVisualOrder();
    mView->applyShowFlags(true);
    mView->repaint();
}

void TStatItemTablePanel::slotCopy()
{
    TStatPanelPrinting::copyView(mView);
}

void TStatItemTablePanel::slotPrintStats()
{
    TStatPanelPrinting::runPrintPreview(this);
}

void TStatItemTablePanel::slotPrintPreviewRequested(QPrinter* printer)
{
    if (!TStatPanelPrinting::paperIsLargeEnough(printer))
        return;
    // A missing item, run or session leaves its label with an empty text, so the header keeps
    // three lines.
    TRunItem* run = mCurrentGroupItem ? mCurrentGroupItem->runItem() : nullptr;
    TSession* session = run ? run->session() : nullptr;
    const QStringList lines = {
        tr("Well Number: ") + (mCurrentGroupItem ? mCurrentGroupItem->wellLocation().name() : QString()),
        tr("Sample ID: ") + (run ? run->sampleId() : QString()),
        tr("Group Name: ") + (session ? session->name(0) : QString()),
    };
    TStatPanelPrinting::printView(printer, mView, lines.join(QLatin1Char('\n')));
}

void TStatItemTablePanel::showEvent(QShowEvent* event)
{
    TFloatingPanel::showEvent(event);
    // Check marks may have changed while the panel was hidden, and a changed item by itself does
    // not hide or show columns.
    mView->applyShowFlags(true);
    mView->resizeColumnsToContents();
}

void TStatItemTablePanel::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    QMenu menu(this);
    if (TMainWindowServices* services = TMainWindowServices::instance())
        menu.setPalette(services->menuBarPalette());
    menu.addAction(tr("Copy to Clipboard"), this, &TStatItemTablePanel::slotCopy);
    menu.exec(event->globalPos());
    event->accept();
}

TStatItemTableSetupDialog* TStatItemTablePanel::setupDialog() const
{
    return mSetupDialog;
}
