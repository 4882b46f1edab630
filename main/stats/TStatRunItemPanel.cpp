/*
 * Shows the statistics table of the current analysed group and hands that same view to printing,
 * copying and CSV export. slotCurrentGroupChanged() exchanges the view's model, and the other
 * actions work with whatever the view then holds. Which columns are visible is derived by
 * applyShowFlags(true), after the set-up dialog and whenever the panel is shown. The export
 * follows that state, so a column hidden on screen is missing from the file too.
 */
#include "stats/TStatRunItemPanel.h"

#include "kit/TDialogRunner.h"
#include "kit/TMainWindowServices.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "stats/TStatPanelPrinting.h"
#include "stats/TStatRunItemSetupDialog.h"
#include "stats/TStatRunItemTableView.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
using TStatPanelPrinting::csvCell;
} // namespace

TStatRunItemPanel::TStatRunItemPanel(QWidget* mainWindow)
    : TFloatingPanel(mainWindow)
    , mMainWindow(mainWindow)
{
    move(200, 100);
    setMinimumSize(400, 250);
    setWindowTitle(tr("Group Stats"));
    // The limit is taken once, from the main window's size at construction.
    if (mainWindow)
        setMaximumSize(mainWindow->width(), mainWindow->height());
    initPanel(tr("Show Group Stats"), tr("Hide Group Stats"), tr("G"));

    auto* layout = new QVBoxLayout;
    mView = new TStatRunItemTableView(this);
    mView->setObjectName(QStringLiteral("groupStatsView"));
    layout->addWidget(mView);
    auto* buttons = new QDialogButtonBox(Qt::Horizontal);
    // The Ok button raises the box's accepted() signal, which is why Setup is connected through
    // the box and the two others through clicked().
    mSetupButton = buttons->addButton(QDialogButtonBox::Ok);
    mSetupButton->setText(tr(" Setup "));
    mSetupButton->setObjectName(QStringLiteral("setupButton"));
    mExportButton = buttons->addButton(tr(" Export To CSV "), QDialogButtonBox::ActionRole);
    mExportButton->setObjectName(QStringLiteral("exportCsvButton"));
    mPrintButton = buttons->addButton(tr(" Print Stats "), QDialogButtonBox::ActionRole);
    mPrintButton->setObjectName(QStringLiteral("printStatsButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TStatRunItemPanel::slotShowSetup);
    connect(mExportButton, &QPushButton::clicked, this, &TStatRunItemPanel::slotExportCSV);
    connect(mPrintButton, &QPushButton::clicked, this, &TStatRunItemPanel::slotPrintStats);
    layout->addWidget(buttons);
    panelLayout()->addLayout(layout);
    hide();
}

QIcon TStatRunItemPanel::createIcon(const QString& text)
{
    const QString image = QStringLiteral(":/Auvelle/cal_32x32.png");
    return QFile::exists(image) ? QIcon(image) : TFloatingPanel::createIcon(text);
}

void TStatRunItemPanel::slotCurrentGroupChanged(TGroup* group)
{
    // A group of any other type casts to null and is then treated like no analysed group.
    auto* analysed = qobject_cast<TAnalysedGroup*>(group);
    // A null group always goes on to the reset below: mCurrentGroup clears itself when its group
    // is destroyed, so finding it null does not prove that the view was already switched.
    if (group && analysed == mCurrentGroup.data())
        return;
    mCurrentGroup = analysed;
    mView->showModel(analysed ? analysed->statModel() : nullptr);
    mView->repaint();
    mView->resizeColumnsToContents();
}

// Only export and print follow the flag; the Setup button keeps its state.
void TStatRunItemPanel::setControlsDisabled(bool disabled)
{
    mExportButton->setDisabled(disabled);
    mPrintButton->setDisabled(disabled);
}

void TStatRunItemPanel::slotShowSetup()
{
    TStatRunItemSetupDialog dialog(mMainWindow, this);
    dialog.setGeometry(geometry());
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    TDialogRunner::exec(dialog, request);
    // The dialog has its own view on the same model. Hidden columns belong to a view, not to the
    // model, so this view must derive them again from flags changed there.
    mView->applyShowFlags(true);
    mView->repaint();
}

void TStatRunItemPanel::slotCopy()
{
    TStatPanelPrinting::copyView(mView);
}

void TStatRunItemPanel::slotPrintStats()
{
    TStatPanelPrinting::runPrintPreview(this);
}

void TStatRunItemPanel::slotPrintPreviewRequested(QPrinter* printer)
{
    if (!TStatPanelPrinting::paperIsLargeEnough(printer))
        return;
    QString header = tr("Group Stats ");
    if (mCurrentGroup)
        header += tr(" for  ") + mCurrentGroup->name(0);
    TStatPanelPrinting::printView(printer, mView, header);
}

// Writes the preamble, one header line and then one line per run. Without a model the preamble is
// the whole result.
QByteArray TStatRunItemPanel::csvBytes() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = TStatPanelPrinting::csvPreamble(mCurrentGroup);
    TStatItemModel* model = mView->statModel();
    if (!model)
        return text.toLatin1();
    text += crlf + crlf + crlf;
    for (int c = 0; c < model->columnCount(); ++c)
    {
        if (mView->isColumnHidden(c))
            continue;
        // A header of two lines, "A" above "B", becomes "A B" and so stays on one line of the
        // file.
        QString header = model->headerData(c, Qt::Horizontal).toString();
        text += csvCell(header.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    text += crlf;
    // Half the cells of a recalculation in slices would be older than the others: it ends first.
    if (model->isRecalculatingInSlices())
    {
        // The model is fetched again after the wait, not assumed to be the same. If the view has
        // none by then, the text ends after the header line.
        model->waitForSlices();
        model = mView->statModel();
        if (!model)
            return text.toLatin1();
    }
    // Runs later; what is written here are the values shown now.
    model->slotRecalcStats();
    // Starts at 1 because row 0 holds the Show flags, not a run.
    for (int row = 1; row < model->rowCount(); ++row)
    {
        for (int c = 0; c < model->columnCount(); ++c)
        {
            if (!mView->isColumnHidden(c))
                text += csvCell(model->index(row, c).data(Qt::DisplayRole).toString());
        }
        text += crlf;
    }
    return text.toLatin1();
}

void TStatRunItemPanel::slotExportCSV()
{
    // The bytes are passed as a function, so they are built from the view's state at the time it
    // is called.
    TStatPanelPrinting::exportCsv(mMainWindow, true, [this] { return csvBytes(); });
}

void TStatRunItemPanel::showEvent(QShowEvent* event)
{
    TFloatingPanel::showEvent(event);
    // Flags may have changed while the panel was hidden, so visibility is settled before the
    // widths.
    mView->applyShowFlags(true);
    mView->resizeColumnsToContents();
}

void TStatRunItemPanel::contextMenuEvent(QContextMenuEvent* event)
{
    // A request from the keyboard opens no menu.
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    QMenu menu(this);
    if (TMainWindowServices* services = TMainWindowServices::instance())
        menu.setPalette(services->menuBarPalette());
    menu.addAction(tr("Copy to Clipboard"), this, &TStatRunItemPanel::slotCopy);
    menu.exec(event->globalPos());
    event->accept();
}
