// The main window's printouts: page set-up, print and print preview of the runs selected on the plate, in
// the analysed group's template layouts, in the custom layout of the preview, or classic (caption lines in
// the page header, the visible plots, the run's statistics table), and the editing of the print layouts.
#include "shell/TMainWindowBase.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "model/TStatItemModel.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "report/TEditPrintLayoutDialog.h"
#include "report/TPrintItemKinds.h"
#include "report/TPrintPreviewDialog.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TWidgetCreatorPlot.h"
#include "stats/TPrintHelper.h"
#include "stats/TPrintPageLayoutHelper.h"
#include "stats/TStatRunItemTableView.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>

#include <iterator>
#include <memory>

namespace
{
// This right governs two things: the "Printed By" title of the pages and the operator caption
// built in sampleCaptions.
const QString kFullNameRight = QStringLiteral("Include_Full_User_Name_on_printouts");
const QString kReviewedByRight = QStringLiteral("Include_ReviewedBy_field_on_printouts");

// Hands out an item only when it has an analysed group, so callers may use analysedGroup() on the
// result without testing it again.
TGroupItem* currentItemWithGroup(TAssayManager* assay)
{
    TGroupItem* item = assay && assay->groupModel() ? assay->groupModel()->currentGroupItem() : nullptr;
    return item && item->analysedGroup() ? item : nullptr;
}

// Only the first entry counts. An empty first entry gives an empty list even when later entries
// hold text, so callers can take first() after one isEmpty() test.
QStringList firstNonEmpty(const QStringList& list)
{
    return list.isEmpty() || list.first().isEmpty() ? QStringList() : QStringList{list.first()};
}

// A throw-away group report workspace in print mode holding the print kinds, with the layout loaded.
struct PrintWorkspace
{
    // The creators are registered before the layout is imported, so that they are in place when it
    // is read. Each one is parented to the workspace and is deleted with it, so nothing outside
    // the struct may keep a pointer to a kind.
    PrintWorkspace(TAssayManager* assay, const QString& layout, bool withPlots)
    {
        workspace.setPrintMode(true);
        kinds = createPrintItemKinds(&workspace, withPlots ? assay : nullptr);
        for (TTemplateWidgetCreator* kind : kinds)
        {
            kind->setParent(&workspace);
            workspace.addWidgetCreator(kind);
            if (auto* plots = qobject_cast<TWidgetCreatorPlot*>(kind))
                plotKind = plots;
        }
        workspace.slotImportFromXml(layout);
    }
    QSize preferredSize() const { return workspace.templateLayout()->originalSize(); }
    // Changes the run shown. The slot takes the new item and the previous one, so the old item is
    // detached in a first call and the new one attached in a second. The plot creator is told
    // separately.
    void bind(TGroupItem* item)
    {
        workspace.slotSetBaseGroupItem(nullptr, workspace.baseGroupItem());
        workspace.slotSetBaseGroupItem(item, nullptr);
        if (plotKind)
            plotKind->slotBaseGroupItemUpdated(item);
    }

    TTemplateWorkspaceForAnalyzedGroup workspace;
    QList<TTemplateWidgetCreator*> kinds;
    // Stays null when no plot creator is among the kinds; bind tests for that.
    TWidgetCreatorPlot* plotKind = nullptr;
};
} // namespace

namespace
{
// The printing system's paper count, in its order.
constexpr QPageSize::PageSizeId kPaperSizes[] = {
    QPageSize::A4,     QPageSize::B5,      QPageSize::Letter, QPageSize::Legal,  QPageSize::Executive,
    QPageSize::A0,     QPageSize::A1,      QPageSize::A2,     QPageSize::A3,     QPageSize::A5,
    QPageSize::A6,     QPageSize::A7,      QPageSize::A8,     QPageSize::A9,     QPageSize::B0,
    QPageSize::B1,     QPageSize::B10,     QPageSize::B2,     QPageSize::B3,     QPageSize::B4,
    QPageSize::B6,     QPageSize::B7,      QPageSize::B8,     QPageSize::B9,     QPageSize::C5E,
    QPageSize::Comm10E, QPageSize::DLE,    QPageSize::Folio,  QPageSize::Ledger, QPageSize::Tabloid,
};
} // namespace

// A stored setting is an index into kPaperSizes, so reordering the table would change the meaning
// of settings already saved. 0 gives A4 and 29 gives Tabloid; -1 or 30 falls outside and gives
// Letter.
QPageSize::PageSizeId TMainWindowBase::pageSizeOfSetting(int paperSize)
{
    if (paperSize < 0 || paperSize >= int(std::size(kPaperSizes)))
        return QPageSize::Letter;
    return kPaperSizes[paperSize];
}

// The reverse of pageSizeOfSetting. A size that is not in the table gives -1, which
// pageSizeOfSetting would turn into Letter, so such a size does not survive the round trip.
int TMainWindowBase::settingOfPageSize(QPageSize::PageSizeId id)
{
    for (int i = 0; i < int(std::size(kPaperSizes)); ++i)
    {
        if (kPaperSizes[i] == id)
            return i;
    }
    return -1;
}

// Made when it opens, so that it shows the printer as the stored settings and earlier set-ups left it.
void TMainWindowBase::on_actionPage_Setup_triggered()
{
    if (!mPrinter)
        return;
    // The dialog works on mPrinter itself, so an accepted set-up holds for later prints and
    // previews without being copied.
    QPageSetupDialog dialog(mPrinter.get(), this);
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    TDialogRunner::exec(dialog, request);
}

void TMainWindowBase::on_actionPrint_triggered()
{
    if (!mPrinter)
        return;
    QPrintDialog dialog(mPrinter.get(), this);
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    // Called directly, not through a preview dialog's signal, so sender() is no preview dialog
    // there: the options remembered from the last preview apply and all pages are printed.
    if (TDialogRunner::exec(dialog, request) == QDialog::Accepted)
        slotPrintPreviewRequested(mPrinter.get());
}

QStringList TMainWindowBase::printPlotNames() const
{
    if (auto* workspace = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(mTemplateView.data()))
        return workspace->plotNames();
    return QStringList();
}

// Fills the dialog from the remembered options and runs it. While it is open, each paintRequested
// reaches slotPrintPreviewRequested with the dialog as sender, which copies the options back into
// the members. After acceptance the same slot is called directly and prints every page with those
// options.
void TMainWindowBase::on_actionPrint_Preview_triggered()
{
    TGroupItem* item = currentItemWithGroup(mAssayManager);
    if (!item || !mPrinter)
        return;
    TPrintPreviewDialog dialog(this, mPrinter.get());
    if (TRunItem* run = item->runItem())
    {
        QString name = run->name(0);
        // The suffix is dropped in any letter case: "run01.FCS" becomes "run01".
        if (name.endsWith(QStringLiteral(".fcs"), Qt::CaseInsensitive))
            name.chop(4);
        dialog.documentName = name;
    }
    TAnalysedGroup* group = item->analysedGroup();
    // The statistics printed are of one calculation, not half of one served in slices.
    if (group && group->statModel() && group->statModel()->isRecalculatingInSlices())
        group->statModel()->waitForSlices();
    TAnalysisMethod* method = group->analysisMethod();
    const bool available = method && !firstNonEmpty(method->printBodyTemplates()).isEmpty();
    // The choice is remembered between previews, so it is withdrawn here when the current method
    // has no body template to print with.
    if (!available)
        mUseTemplateLayout = false;
    dialog.setTemplateLayoutAvailable(available);
    dialog.setUseTemplateLayout(mUseTemplateLayout);
    connect(&dialog, &TPrintPreviewDialog::paintRequested, this, &TMainWindowBase::slotPrintPreviewRequested);

    if (qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(mTemplateView.data()))
    {
        const QStringList names = printPlotNames();
        // An empty remembered list means that all plots are offered, and all checked.
        if (mPrintPlotNames.isEmpty())
            mPrintPlotNames = names;
        // Remembered plots that still exist come first, in their remembered order; the rest follow
        // unchecked. With B, A remembered and A, B, C present, the list is B, A, C with only C
        // unchecked.
        QStringList shown;
        for (const QString& name : mPrintPlotNames)
            if (names.contains(name))
                shown.append(name);
        QStringList unchecked;
        for (const QString& name : names)
            if (!shown.contains(name))
            {
                shown.append(name);
                unchecked.append(name);
            }
        dialog.setPlotList(shown, unchecked);
    }
    TStatItemModel* stats = group->statModel();
    dialog.setIncludeStatsEnabled(stats && stats->columnCount() > 4);
    dialog.setIncludeStats(mIncludeStats);
    dialog.setRowsPerSample(mRowsPerSample);
    dialog.setSamplesPerPage(mSamplesPerPage);
    dialog.setGeometry(geometry());
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    if (TDialogRunner::exec(dialog, request) == QDialog::Accepted)
        slotPrintPreviewRequested(mPrinter.get());
}

// Collects the runs in the order in which the selection model reports the cells, without sorting;
// that order carries through to the printout. Selected cells without a run are skipped, and a
// missing view or model gives an empty list.
QList<TGroupItem*> TMainWindowBase::selectedPrintItems() const
{
    QList<TGroupItem*> items;
    TTableProxyView* view = mAssayManager ? mAssayManager->plateView() : nullptr;
    TTableProxyModel* model = mAssayManager ? mAssayManager->tableProxyModel() : nullptr;
    if (!view || !model || !view->selectionModel())
        return items;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        if (TGroupItem* item = model->itemAt(index.row(), index.column()))
            items.append(item);
    return items;
}

// The date and time come from mPrintTime, taken once at the start of a print, so that all pages
// carry the same moment even when printing takes long. Only the page number differs between calls.
void TMainWindowBase::setPrintFields(TTemplateWorkspace* workspace, int page) const
{
    const QLocale locale;
    workspace->setFieldValue(QStringLiteral("{PRINT SHORT DATE}"), locale.toString(mPrintTime.date(), QLocale::ShortFormat));
    workspace->setFieldValue(QStringLiteral("{PRINT DATE}"), locale.toString(mPrintTime.date(), QLocale::LongFormat));
    workspace->setFieldValue(QStringLiteral("{PRINT TIME}"), locale.toString(mPrintTime.time(), QLocale::ShortFormat));
    workspace->setFieldValue(QStringLiteral("{#}"), QString::number(page));
}

// The one entry for printing and for drawing the preview. It resets the state of the previous
// print, checks the paper, prepares the page helper, takes over the options when a preview dialog
// is the sender, and then passes the selected runs to printTemplate or printClassic.
void TMainWindowBase::slotPrintPreviewRequested(QPrinter* printer)
{
    // The header and footer slots draw whatever these strings hold, so leftovers of an earlier
    // print would appear on the pages of this one.
    mPrintHeaderLayout.clear();
    mPrintFooterLayout.clear();
    mPrintTime = QDateTime::currentDateTime();
    if (!printer || printer->height() < 400 || printer->width() < 300)
    {
        TMessageBox::warning(this, windowTitle(), tr("Paper is too small to print."));
        return;
    }
    // Declared before the helper, which keeps a pointer to it, and so outlives it.
    TPrintPageLayoutHelper layout;
    layout.title = QStringLiteral("Quorla ") + QCoreApplication::applicationVersion();
    auto helper = std::make_unique<TPrintHelperPlus>(printer, &layout);
    if (TAccessRights::appliesToCurrentUser(kFullNameRight))
        helper->setTitle(tr("Printed By: %1").arg(TAccessRights::fullUserName(true)));
    if (TAccessRights::appliesToCurrentUser(kReviewedByRight))
        helper->setFootnote(tr("Reviewed By: "));
    // With full page off, the painter's origin is the corner of the printable area and not that of
    // the sheet.
    printer->setFullPage(false);

    // Below 1 stands for "draw every page"; pageShown reads it that way.
    int previewPage = -1;
    mPrintDialog = qobject_cast<TPrintPreviewDialog*>(sender());
    if (mPrintDialog)
    {
        mUseTemplateLayout = mPrintDialog->useTemplateLayout();
        mPrintPlotNames = mPrintDialog->checkedPlots();
        mSamplesPerPage = mPrintDialog->samplesPerPage();
        mRowsPerSample = mPrintDialog->rowsPerSample();
        mIncludeStats = mPrintDialog->includeStats();
        previewPage = mPrintDialog->currentPreviewPage();
        // The preview can ask for painting many times with the same dialog, and the unique flag
        // keeps one connection. Being queued, progress reaches the dialog only when events are
        // processed, which letPrintTurn does between samples.
        connect(this, &TMainWindowBase::signalPrintProgress, mPrintDialog.data(),
                &TPrintPreviewDialog::slotUpdateProgress,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    QList<TGroupItem*> items = selectedPrintItems();
    if (mDesignerMode || mTemplateMode)
        printTemplate(*helper, layout, items, previewPage);
    else
        printClassic(*helper, layout, items, previewPage);
    // The helper is destroyed while the layout it points to still exists, and before the closing
    // progress signal.
    helper.reset();
    mPrintDialog = nullptr;
    emit signalPrintProgress(0, 0, 0);
}

// Events are processed first so that a click on Cancel can arrive at all. The dialog is tested
// again afterwards because handling those events may have cleared the pointer. A print without a
// preview dialog cannot be cancelled here.
bool TMainWindowBase::printCancelled()
{
    if (!mPrintDialog)
        return false;
    letPrintTurn();
    return mPrintDialog && mPrintDialog->cancelRequested;
}

// Between samples and plots, while a PDF is written or the preview makes its pages (it shows none of them
// meanwhile).
void TMainWindowBase::letPrintTurn()
{
    if (mPrintDialog && (mPrintDialog->isSavingPdf() || mPrintDialog->isMakingPreview()))
        QCoreApplication::processEvents();
}

// Decides only whether a page is drawn. Callers must still call newPage and advance their
// positions for pages that are not shown, or the page numbers would no longer match those of the
// full printout.
static bool pageShown(TPrintHelper& helper, int previewPage)
{
    return previewPage < 1 || helper.pageNumber() == previewPage;
}

// Prints the runs in batches of one analysed group each, since templates belong to the group's
// method. Runs of groups A, B, A come out as both A runs, then B. Each batch goes through the
// method's print templates or through the live template view; the statistics follow at the end.
void TMainWindowBase::printTemplate(TPrintHelper& helper, TPrintPageLayoutHelper& layout, QList<TGroupItem*> items,
                                    int previewPage)
{
    // The loop below empties items, and the statistics need the whole selection afterwards.
    const QList<TGroupItem*> selected = items;
    layout.customHeader = mUseTemplateLayout;
    layout.customFooter = mUseTemplateLayout;
    connect(&layout, &TPrintPageLayoutHelper::signalPrintHeader, this, &TMainWindowBase::slotHandlePrintHeaderRequest);
    connect(&layout, &TPrintPageLayoutHelper::signalPrintFooter, this, &TMainWindowBase::slotHandlePrintFooterRequest);
    const int total = int(items.size());
    int done = 0;
    emit signalPrintProgress(0, total, 0);
    bool cancelled = false;
    while (!items.isEmpty() && !cancelled)
    {
        TAnalysedGroup* group = items.first()->analysedGroup();
        QList<TGroupItem*> batch;
        for (TGroupItem* item : items)
            if (item->analysedGroup() == group)
                batch.append(item);
        // Every pass removes at least the first item, so the outer loop ends.
        for (TGroupItem* item : batch)
            items.removeAll(item);
        // Every batch starts a page of its own.
        helper.setPageCursor(0);
        TAnalysisMethod* method = group ? group->analysisMethod() : nullptr;
        if (mUseTemplateLayout)
        {
            const QStringList header = method ? firstNonEmpty(method->printHeaderTemplates()) : QStringList();
            const QStringList footer = method ? firstNonEmpty(method->printFooterTemplates()) : QStringList();
            // Heights for a method without header or footer templates; a template found below
            // replaces them with its own height.
            layout.headerHeight = 25;
            layout.footerHeight = 15;
            if (!header.isEmpty())
            {
                // A workspace built only to learn the layout's height, without plots. The text
                // itself is kept in mPrintHeaderLayout, and printHeaderFooterLayout builds it anew
                // for each page that asks for it.
                PrintWorkspace measure(mAssayManager, header.first(), false);
                mPrintHeaderLayout = header.first();
                layout.headerHeight = measure.preferredSize().height();
            }
            if (!footer.isEmpty())
            {
                PrintWorkspace measure(mAssayManager, footer.first(), false);
                mPrintFooterLayout = footer.first();
                layout.footerHeight = measure.preferredSize().height();
            }
            // Each run's block is a turn of its own; Cancel is taken at the batch's end, as before.
            const int before = done;
            printGroupBody(helper, group, batch, previewPage, [&] {
                emit signalPrintProgress(0, total, ++done);
                letPrintTurn();
            });
            // printGroupBody can return without calling back for any run, for instance when the
            // group has no method. Setting the count from the batch size keeps progress right: 3
            // done and a batch of 4 gives 7 either way.
            done = before + int(batch.size());
            emit signalPrintProgress(0, total, done);
            cancelled = printCancelled();
            continue;
        }
        layout.headerHeight = 25;
        layout.footerHeight = 15;
        // Here the workspace on screen is borrowed for printing. Its run and print mode are
        // changed for the batch and put back below.
        auto* workspace = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(mTemplateView.data());
        TGroupItem* remembered = workspace ? workspace->baseGroupItem() : nullptr;
        if (workspace)
            workspace->setPrintMode(true);
        // A page is opened whenever w is 0, so three bands and five samples give one page of three
        // and one of two. There must be at least one band, as both at(w) and the remainder depend
        // on it.
        const QList<QRect> bands = helper.pageBands(mSamplesPerPage);
        int w = 0;
        for (TGroupItem* item : batch)
        {
            if (w == 0)
                helper.newPage();
            // Only the samples of the page drawn are bound: a preview page costs one page of samples.
            if (pageShown(helper, previewPage))
            {
                if (workspace)
                {
                    // Detach first, then attach, in the same order as PrintWorkspace::bind.
                    workspace->slotSetBaseGroupItem(nullptr, workspace->baseGroupItem());
                    workspace->slotSetBaseGroupItem(item, nullptr);
                }
                printSampleBlock(helper, item, mPrintPlotNames, bands.at(w), mRowsPerSample);
            }
            emit signalPrintProgress(0, total, ++done);
            // Leaves only the sample loop, so that the workspace is still restored below before
            // the outer loop sees the cancel.
            if ((cancelled = printCancelled()))
                break;
            w = (w + 1) % int(bands.size());
        }
        // Reached after a cancel too. Without it the screen would stay in print mode and show the
        // last printed run instead of the user's.
        if (workspace)
        {
            workspace->setPrintMode(false);
            workspace->slotSetBaseGroupItem(nullptr, workspace->baseGroupItem());
            workspace->slotSetBaseGroupItem(remembered, nullptr);
        }
    }
    // Runs for both kinds of layout, as the template branch also ends its batches in the loop
    // above.
    if (!cancelled && mIncludeStats)
        printSelectedStats(helper, selected, previewPage);
}

void TMainWindowBase::printSelectedStats(TPrintHelper& helper, const QList<TGroupItem*>& items, int previewPage)
{
    // The statistics of the printed runs' groups, one table each, row 0 and the printed runs' rows shown.
    QList<TAnalysedGroup*> groups;
    // Groups are listed once each, in the order of their first run in the selection.
    for (TGroupItem* item : items)
        if (item->analysedGroup() && !groups.contains(item->analysedGroup()))
            groups.append(item->analysedGroup());
    for (TAnalysedGroup* group : groups)
    {
        TStatItemModel* model = group->statModel();
        if (!model)
            continue;
        // The group statistics as their panel shows them: the chosen columns, no Show row.
        TStatRunItemTableView view;
        view.showModel(model);
        view.applyShowFlags(true);
        view.resize(helper.pageRect().size());
        view.resizeColumnsToContents();
        // Row 0 is never hidden: it is in the list, and the hiding loop starts at 1.
        QList<int> shown{0};
        for (TGroupItem* item : items)
            if (TAnalysedGroupItem* analysed = item->asAnalysedGroupItem())
                shown.append(model->rowOf(analysed));
        for (int row = 1; row < model->rowCount(); ++row)
            view.setRowHidden(row, !shown.contains(row));
        helper.printTableView(&view, previewPage, true);
    }
}

// Picks the layout for a batch: the first body template, or the method's layout settings when it
// has no templates. Without a printer or a method nothing is printed and itemPrinted is never
// called.
void TMainWindowBase::printGroupBody(TPrintHelper& helper, TAnalysedGroup* group, const QList<TGroupItem*>& items,
                                     int previewPage, const std::function<void()>& itemPrinted)
{
    TAnalysisMethod* method = group ? group->analysisMethod() : nullptr;
    if (!helper.printer() || !method)
        return;
    QStringList layouts = method->printBodyTemplates();
    if (layouts.isEmpty())
        layouts = QStringList{method->layoutSettings()};
    printBodyLayout(helper, items, layouts.first(), previewPage, itemPrinted);
}

// Stacks one block per run down the page, all drawn through a single workspace that is rebound for
// each run. The helper's page cursor carries the state: 0 means that the next run must open a
// page. printTemplate sets it to 0 before each batch, so the first block starts at the top.
void TMainWindowBase::printBodyLayout(TPrintHelper& helper, const QList<TGroupItem*>& items, const QString& layout,
                                      int previewPage, const std::function<void()>& itemPrinted)
{
    const QRect page = helper.pageRect();
    PrintWorkspace print(mAssayManager, layout, true);
    const QSize preferred = print.preferredSize();
    // Scales the layout to the page width and keeps its proportions: 400 by 200 on a page 800 wide
    // becomes 400 high. Multiplying before dividing keeps the integer result exact enough, and a
    // width below 1 gives 0 instead of a division by zero.
    const int height = preferred.width() < 1 ? 0 : preferred.height() * page.width() / preferred.width();
    if (height < 1)
        return;
    print.workspace.resize(page.width(), height);
    QRect block(page.left(), page.top(), page.width(), height);
    for (TGroupItem* item : items)
    {
        if (helper.pageCursor() == 0)
        {
            helper.newPage();
            block.moveTop(page.top());
            helper.setPageCursor(block.top());
        }
        // Binding and statistics are the costly part and are skipped for pages not drawn; the
        // cursor below still moves, so page numbers stay the same.
        if (pageShown(helper, previewPage))
        {
            print.bind(item);
            setPrintFields(&print.workspace, helper.pageNumber());
            print.workspace.slotApplyStatsHandler();
            print.workspace.renderToPainter(helper.painter(), block.topLeft());
        }
        block.translate(0, height);
        // The block already stands where the next run would go. On a page from 50 to 1049 with
        // blocks 400 high, runs sit at 50 and 450; a third would end at 1249, so the cursor goes
        // to 0. The page is opened only when another run comes, which avoids an empty last page. A
        // block taller than the page still gets one page per run.
        if (block.bottom() > page.bottom())
        {
            block.moveTop(page.top());
            helper.setPageCursor(0);
        }
        else
            helper.setPageCursor(block.top());
        // The callback may be an empty function, and calling that would throw.
        if (itemPrinted)
            itemPrinted();
    }
}

// Widens the layout to the page but keeps its preferred height, unlike the body, because
// printTemplate reserved exactly that height. No run is bound, so only the print fields are filled
// in. A footer 60 high on a printer height of 1100 starts at 1040.
void TMainWindowBase::printHeaderFooterLayout(TPrintHelper& helper, const QString& layout, bool header)
{
    if (layout.isEmpty() || !helper.printer())
        return;
    PrintWorkspace print(mAssayManager, layout, false);
    const int height = print.preferredSize().height();
    print.workspace.resize(helper.pageRect().width(), height);
    setPrintFields(&print.workspace, helper.pageNumber());
    print.workspace.slotApplyStatsHandler();
    const QPoint at = header ? QPoint(0, 0) : QPoint(0, helper.printer()->height() - height);
    print.workspace.renderToPainter(helper.painter(), at);
}

// Connected to the page layout helper in printTemplate, not called directly. An empty layout text
// makes it draw nothing.
void TMainWindowBase::slotHandlePrintHeaderRequest(TPrintHelper& helper)
{
    printHeaderFooterLayout(helper, mPrintHeaderLayout, true);
}

void TMainWindowBase::slotHandlePrintFooterRequest(TPrintHelper& helper)
{
    printHeaderFooterLayout(helper, mPrintFooterLayout, false);
}

// Builds the captions shared by both print styles. A missing item or run leaves the label with an
// empty value, so the lines keep their places. The operator caption stays a null string without
// the right, which printSampleBlock takes as "do not draw".
TMainWindowBase::SampleCaptions TMainWindowBase::sampleCaptions(TGroupItem* item) const
{
    SampleCaptions captions;
    TRunItem* run = item ? item->runItem() : nullptr;
    if (run && !run->sampleId().isEmpty())
        captions.sampleId = tr("Sample ID: %1").arg(run->sampleId());
    else
        captions.sampleId = tr("Sample ID: %1").arg(QString());
    captions.well = tr("Well Number: %1").arg(item ? item->wellLocation().name() : QString());
    // Only the file's name is printed, without its folders.
    captions.fileName = tr("File Name: %1").arg(run ? QFileInfo(run->filePath()).fileName() : QString());
    if (TAccessRights::appliesToCurrentUser(kFullNameRight))
        captions.operatorName = tr("Operator: %1").arg(run ? run->keyword(QStringLiteral("ZRV$USERNAME")) : QString());
    return captions;
}

// Draws one sample into its band: two caption lines, then the grid of plots, then a rule towards
// the next band. The caller has already opened the page and, where there is a template workspace,
// bound the sample to it.
void TMainWindowBase::printSampleBlock(TPrintHelper& helper, TGroupItem* item, const QStringList& plotNames,
                                       const QRect& band, int rowsPerSample)
{
    QPainter* painter = helper.painter();
    QFont font(QStringLiteral("Verdana"), 7);
    font.setBold(false);
    painter->save();
    // Many samples on a small page: a sample stays within its band.
    painter->setClipRect(band, Qt::IntersectClip);
    painter->setFont(font);
    // Measured for the printer and not the screen, since their resolutions differ and the caption
    // rows are laid out in printer units.
    const int line = QFontMetrics(font, helper.printer()).height();
    const SampleCaptions captions = sampleCaptions(item);
    QRect row(band.left(), band.top(), band.width(), line);
    painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, captions.well);
    if (!captions.operatorName.isNull())
        painter->drawText(row, Qt::AlignHCenter | Qt::AlignVCenter, captions.operatorName);
    painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, captions.sampleId);
    row.translate(0, line);
    painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, captions.fileName);
    // Ends the clip to the band along with the caption font; plots set a clip of their own in
    // printPlot.
    painter->restore();

    const QRect area(band.left(), row.bottom() + 1 + 3, band.width(), band.bottom() - 3 - (row.bottom() + 1 + 3) + 1);
    // Cells are matched to plot names by index, so there must never be more cells than names.
    const QList<QRect> cells = helper.gridCells(area, int(plotNames.size()), rowsPerSample);
    for (int i = 0; i < cells.size(); ++i)
    {
        // A plot of a large run is a turn of its own.
        if (i > 0)
            letPrintTurn();
        // A name without a plot leaves its cell empty; the other plots keep their positions.
        if (TPlotBase* plot = mAssayManager ? mAssayManager->findPlot(plotNames.at(i)) : nullptr)
            printPlot(helper, item, plot, cells.at(i));
    }
    // The rule separates samples, so it is drawn only if another band of the same height fits
    // below after a gap of 8. With the page ending at 999 and bands 400 high, a band ending at 499
    // would be followed by one ending at 907 and gets the rule; the band ending at 907 does not.
    if (band.bottom() + 8 + band.height() <= helper.pageRect().bottom())
    {
        painter->save();
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(band.left(), band.bottom(), band.right(), band.bottom());
        painter->restore();
    }
}

// Fits the plot into its cell with the proportions it has on screen and places it at the cell's
// top left corner, not centred.
void TMainWindowBase::printPlot(TPrintHelper& helper, TGroupItem* item, TPlotBase* plot, const QRect& cell)
{
    if (!plot || cell.width() < 1 || cell.height() < 1)
        return;
    const double aspect = plot->width() < 1 ? 1.0 : double(plot->height()) / plot->width();
    QSize size;
    // Whichever side is the tighter one is filled. In a 260 by 260 cell a 400 by 200 plot becomes
    // 260 by 130, and a 200 by 400 plot 130 by 260. An aspect of 0 takes the first branch, so the
    // division in the other one never meets a zero.
    if (aspect < double(cell.height()) / cell.width())
        size = QSize(cell.width(), int(cell.width() * aspect));
    else
        size = QSize(int(cell.height() / aspect), cell.height());
    // A plot much flatter or taller than its cell can come out less than a pixel high or wide.
    if (size.isEmpty())
        return;
    QPainter* painter = helper.painter();
    painter->save();
    painter->translate(cell.topLeft());
    // Set after the translation, so the clip is given in the plot's own coordinates.
    painter->setClipRect(QRect(QPoint(0, 0), size));
    TWidgetCreatorPlot::renderPlot(painter, plot, item, size);
    painter->restore();
}

// Gives each run its own pages: first the plots, then the statistics table. Cancel is honoured
// between runs, so a run that was begun is printed to its end.
void TMainWindowBase::printClassic(TPrintHelper& helper, TPrintPageLayoutHelper& layout, QList<TGroupItem*> items,
                                   int previewPage)
{
    const int total = int(items.size());
    int done = 0;
    emit signalPrintProgress(0, total, 0);
    for (TGroupItem* item : items)
    {
        const SampleCaptions captions = sampleCaptions(item);
        // Set before the run's first page is opened; the text stays in force for its statistics
        // pages as well.
        layout.setHeaderText(captions.sampleId + QLatin1Char('\n') + captions.well + QLatin1Char('\n') +
                             captions.fileName);
        printClassicPlots(helper, item, previewPage);
        printStatsTable(helper, item, previewPage);
        emit signalPrintProgress(0, total, ++done);
        if (printCancelled())
            break;
    }
}

// Flows the visible plots in squares of 260 from left to right, then downwards, below the space
// kept for the page header. The first page is opened ahead of any test, so a run without visible
// plots still gets one.
void TMainWindowBase::printClassicPlots(TPrintHelper& helper, TGroupItem* item, int previewPage)
{
    helper.newPage();
    if (!mAssayManager || !helper.printer())
        return;
    const int pageWidth = helper.printer()->width();
    const int pageHeight = helper.printer()->height();
    QPoint at(10, 125);
    for (TPlotBase* plot : mAssayManager->plotList())
    {
        if (!plot || !plot->isVisibleTo(this))
            continue;
        // On a page 800 wide plots stand at x 10 and 290; a third at 570 would end at 830, beyond
        // 780, and wraps to the next row, 285 lower.
        if (at.x() + 260 > pageWidth - 20)
            at = QPoint(10, at.y() + 285);
        // Checked after the wrap, because only a wrap moves the row down. On a page 800 high rows
        // start at 125 and 410; one at 695 would end at 955, so a new page begins.
        if (at.y() + 260 > pageHeight - 20)
        {
            helper.newPage();
            at = QPoint(10, 125);
        }
        if (pageShown(helper, previewPage))
            printPlot(helper, item, plot, QRect(at, QSize(260, 260)));
        // Moves on even when the plot was not drawn, so a single preview page has the same
        // arrangement as in the full printout.
        at.rx() += 280;
    }
}

// Splits a table too large for one page into tiles. An off-screen view is cut down to the rows and
// columns that fit, by hiding the others, and drawn once per tile. All column bands of a set of
// rows are printed before the next rows start, and row 0 is repeated on every page.
void TMainWindowBase::printStatsTable(TPrintHelper& helper, TGroupItem* item, int previewPage)
{
    TAnalysedGroup* group = item ? item->analysedGroup() : nullptr;
    TStatItemModel* model = group ? group->statModel() : nullptr;
    if (!helper.printer() || !model || model->rowCount() < 1)
        return;
    TStatRunItemTableView view;
    view.showModel(model);
    view.applyShowFlags(true);
    // A stretched last column would spoil the sum of column widths that decides where a band ends.
    view.horizontalHeader()->setStretchLastSection(false);
    view.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    const int pageWidth = helper.printer()->width();
    const int pageHeight = helper.printer()->height();
    const int rows = model->rowCount();
    // The columns the panel shows; the column bands run over them.
    QList<int> shown;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!view.isColumnHidden(c))
            shown.append(c);
    const int columns = int(shown.size());
    // Row 0 is on each page, so the rows to be divided start at 1. A model holding only row 0
    // still gives one page.
    int firstRow = 1;
    int firstColumn = 0;
    while (true)
    {
        view.resizeColumnsToContents();
        view.resizeRowsToContents();
        view.setGeometry(0, 0, pageWidth, pageHeight - 130);
        helper.newPage();
        // Shows again the rows that the previous tile hid at its end. This must come before the
        // measuring, because a hidden row reports a height of 0.
        for (int r = 1; r < rows; ++r)
            view.setRowHidden(r, r < firstRow);
        int height = view.horizontalHeader()->height() + view.rowHeight(0);
        int nextRow = rows;
        for (int r = firstRow; r < rows; ++r)
        {
            // The first row of a tile is taken whatever its height; otherwise a row taller than
            // the page would never be passed and the loop would not end. On a page 1000 high the
            // limit is 820: with 50 for header and row 0 and rows of 20, rows 1 to 38 reach 810
            // and row 39 starts the next tile.
            if (r > firstRow && height + view.rowHeight(r) > pageHeight - 180)
            {
                nextRow = r;
                break;
            }
            height += view.rowHeight(r);
        }
        for (int r = nextRow; r < rows; ++r)
            view.setRowHidden(r, true);
        // Works through shown, not the model's column numbers, so columns that the panel hides are
        // never made visible here.
        for (int c = 0; c < columns; ++c)
            view.setColumnHidden(shown.at(c), c < firstColumn);
        int width = view.verticalHeader()->isHidden() ? 0 : view.verticalHeader()->width();
        int nextColumn = columns;
        for (int c = firstColumn; c < columns; ++c)
        {
            // As with the rows, the first column of a band is always taken, so that each pass
            // makes progress.
            if (c > firstColumn && width + view.columnWidth(shown.at(c)) > pageWidth)
            {
                nextColumn = c;
                break;
            }
            width += view.columnWidth(shown.at(c));
        }
        for (int c = nextColumn; c < columns; ++c)
            view.setColumnHidden(shown.at(c), true);
        // Shrinks the view to exactly the measured tile, so the picture has no empty margin and
        // can be centred: a tile 500 wide on a page of 800 starts at 150.
        view.resize(width, height);
        if (pageShown(helper, previewPage))
        {
            // Rendered on a printer a widget becomes a picture of pixels; recorded first, it prints as text.
            QPicture picture;
            QPainter recorder(&picture);
            view.render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            recorder.end();
            helper.painter()->drawPicture(QPoint((pageWidth - width) / 2, 120), picture);
        }
        // Columns advance first, and rows only when the last band is done. Two row tiles and two
        // column bands print as rows 1 with bands 1 and 2, then rows 2 with bands 1 and 2.
        if (nextColumn < columns)
            firstColumn = nextColumn;
        else if (nextRow < rows)
        {
            firstColumn = 0;
            firstRow = nextRow;
        }
        else
            break;
    }
}

// The three edit actions work on a copy of the method's list and store it only when the dialog is
// accepted, so a cancelled edit leaves the method unchanged.
void TMainWindowBase::on_actionEditPrintLayoutHeader_triggered()
{
    TGroupItem* item = currentItemWithGroup(mAssayManager);
    TAnalysisMethod* method = item ? item->analysedGroup()->analysisMethod() : nullptr;
    if (!method)
        return;
    QStringList layouts = method->printHeaderTemplates();
    if (editPrintLayouts(layouts, tr("Edit Print Header Layout"), false))
        method->setPrintHeaderTemplates(layouts);
}

void TMainWindowBase::on_actionEditPrintLayout_triggered()
{
    TGroupItem* item = currentItemWithGroup(mAssayManager);
    TAnalysisMethod* method = item ? item->analysedGroup()->analysisMethod() : nullptr;
    if (!method)
        return;
    QStringList layouts = method->printBodyTemplates();
    // Only the body passes true for the dialog's body mode; header and footer pass false.
    if (editPrintLayouts(layouts, tr("Edit Print Body Layout"), true))
        method->setPrintBodyTemplates(layouts);
}

void TMainWindowBase::on_actionEditPrintLayoutFooter_triggered()
{
    TGroupItem* item = currentItemWithGroup(mAssayManager);
    TAnalysisMethod* method = item ? item->analysedGroup()->analysisMethod() : nullptr;
    if (!method)
        return;
    QStringList layouts = method->printFooterTemplates();
    if (editPrintLayouts(layouts, tr("Edit Print Footer Layout"), false))
        method->setPrintFooterTemplates(layouts);
}

// Runs the layout dialog for the current run and returns true only on acceptance; in all other
// cases layouts is left as it came in. The template view leaves edit mode first, and that mode is
// not switched on again here.
bool TMainWindowBase::editPrintLayouts(QStringList& layouts, const QString& title, bool bodyMode)
{
    TGroupItem* item = currentItemWithGroup(mAssayManager);
    auto* workspace = qobject_cast<TTemplateWorkspace*>(mTemplateView.data());
    if (!item)
        return false;
    if (workspace)
        workspace->setEditMode(false);
    TEditPrintLayoutDialog dialog(this, bodyMode, mAssayManager);
    dialog.setWindowTitle(title);
    dialog.setLayoutList(layouts);
    dialog.loadForGroupItem(item);
    // The template view is deactivated while the dialog is open. The activation after it comes
    // before the result is tested, so that a cancelled dialog cannot leave the view inactive.
    if (workspace)
        workspace->slotWorkspaceDeactivated();
    TDialogRunner::Request request;
    request.title = title;
    request.dialog = &dialog;
    const int result = TDialogRunner::exec(dialog, request);
    if (workspace)
        workspace->slotWorkspaceActivated();
    if (result != QDialog::Accepted)
        return false;
    layouts = dialog.layoutList();
    return true;
}
