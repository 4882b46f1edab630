/*
 * Builds the preview form in code and turns changes of its controls into preview updates. Requests
 * gather in slotBackgroundUpdatePreview, a zero timer leads to slotUpdateStarted, and there the
 * preview widget emits paintRequested, which the dialog passes on. The flags mUpdatePending,
 * mUpdating and mUpdateAgain keep preview passes from nesting, since painting can let the event
 * loop run. Save as PDF emits the same signal with a printer of its own, so one receiver serves
 * both. setVisible connects the controls, so values set before the dialog is shown start no pass
 * of their own.
 */
#include "report/TPrintPreviewDialog.h"

#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "kit/TPdfFile.h"
#include "kit/TSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

// The printer is borrowed, may be null and otherwise has to outlive the dialog, whose destructor
// still uses it. With a printer, the preview made by setupUi is replaced by one bound to it;
// without one, that first preview stays and Save as PDF is hidden.
TPrintPreviewDialog::TPrintPreviewDialog(QWidget* parent, QPrinter* printer)
    : QDialog(parent)
    , documentName(tr("Untitled"))
    , printer(printer)
{
    setupUi();
    if (printer)
    {
        // The layout is reached through the old preview, so it has to be looked up before the
        // delete below.
        QBoxLayout* box = qobject_cast<QBoxLayout*>(mPrintPreviewWidget->parentWidget()->layout());
        auto* preview = new QPrintPreviewWidget(printer, this);
        preview->setObjectName(QStringLiteral("mPrintPreviewWidget"));
        delete mPrintPreviewWidget;
        mPrintPreviewWidget = preview;
        // Index 0 puts the new preview back above the button row, with the stretch of 1 its
        // predecessor had.
        if (box)
            box->insertWidget(0, preview, 1);
    }
    else
        mSaveAsPDFButton->hide();
    if (QGraphicsView* pages = mPrintPreviewWidget->findChild<QGraphicsView*>())
    {
        pages->verticalScrollBar()->hide();
        // A scroll area receives its paint events on the viewport, so the event filter has to sit
        // there and not on the view.
        mPagesView = pages->viewport();
        mPagesView->installEventFilter(this);
    }
    // Shown by the first update, so that showing the dialog does not make the pages in one go; its place is
    // kept meanwhile.
    QSizePolicy keepPlace = mPrintPreviewWidget->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    mPrintPreviewWidget->setSizePolicy(keepPlace);
    mPrintPreviewWidget->hide();
    // Bold is switched off explicitly, so these widgets stay regular even if the dialog or the
    // group box has a bold font.
    QFont plain = mSamplesPerPageLabel->font();
    plain.setBold(false);
    for (QWidget* widget : std::initializer_list<QWidget*>{mIncludeStatsCB, mUseTemplateLayoutRB, mUseCustomLayoutRB,
                                                           mPlotListWidget, mSamplesPerPageLabel, mRowsPerSampleLabel,
                                                           mCustomLayoutInfoLabel})
        widget->setFont(plain);
    // Matches the template radio button, which setupUi checks. setUseTemplateLayout and
    // slotLayoutTypeButtonClicked keep the two in step afterwards.
    mCustomLayoutWidget->setEnabled(false);

    // Slots run in the order they were connected, so cancelRequested is already set when reject
    // closes the dialog, and painting that is still under way can see it.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TPrintPreviewDialog::slotCancelRequested);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mSaveAsPDFButton, &QPushButton::clicked, this, &TPrintPreviewDialog::slotSaveAsPDF);
}

TPrintPreviewDialog::~TPrintPreviewDialog()
{
    // An empty file name takes the shared printer out of printing to a file, so no file name stays
    // behind for its next user.
    if (printer)
        printer->setOutputFileName(QString());
}

// Creates the widgets and layouts and sets their starting values. It has to run first in the
// constructor, because everything after it dereferences the form members. Signals are connected
// elsewhere.
void TPrintPreviewDialog::setupUi()
{
    setObjectName(QStringLiteral("TPrintPreviewDialog"));
    setWindowTitle(tr("Print Preview"));
    resize(615, 513);
    setMinimumSize(350, 250);
    setSizeGripEnabled(true);
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    top->addLayout(row, 1);

    auto* left = new QWidget(this);
    left->setMaximumWidth(250);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    mIncludeStatsCB = new QCheckBox(tr("Include stats"), left);
    mIncludeStatsCB->setObjectName(QStringLiteral("mIncludeStatsCB"));
    mUseTemplateLayoutRB = new QRadioButton(tr("Use Template Layout"), left);
    mUseTemplateLayoutRB->setObjectName(QStringLiteral("mUseTemplateLayoutRB"));
    mUseTemplateLayoutRB->setChecked(true);
    mUseCustomLayoutRB = new QRadioButton(tr("Use Custom Layout"), left);
    mUseCustomLayoutRB->setObjectName(QStringLiteral("mUseCustomLayoutRB"));
    mLayoutButtonGroup = new QButtonGroup(this);
    mLayoutButtonGroup->setObjectName(QStringLiteral("mLayoutButtonGroup"));
    // Exclusive, so checking one radio button from code also unchecks the other; the setters rely
    // on this and touch just one of them.
    mLayoutButtonGroup->setExclusive(true);
    mLayoutButtonGroup->addButton(mUseTemplateLayoutRB);
    mLayoutButtonGroup->addButton(mUseCustomLayoutRB);

    mCustomLayoutWidget = new QGroupBox(left);
    mCustomLayoutWidget->setObjectName(QStringLiteral("mCustomLayoutWidget"));
    auto* grid = new QGridLayout(mCustomLayoutWidget);
    mCustomLayoutInfoLabel = new QLabel(tr("Check the plots to print. Drag plots to reorder."), mCustomLayoutWidget);
    mCustomLayoutInfoLabel->setObjectName(QStringLiteral("mCustomLayoutInfoLabel"));
    mCustomLayoutInfoLabel->setWordWrap(true);
    mPlotListWidget = new QListWidget(mCustomLayoutWidget);
    mPlotListWidget->setObjectName(QStringLiteral("mPlotListWidget"));
    mPlotListWidget->setDragEnabled(true);
    // Rows can be dragged only within this list. Their order matters, because checkedPlots returns
    // the names row by row.
    mPlotListWidget->setDragDropMode(QAbstractItemView::InternalMove);
    mPlotListWidget->setDefaultDropAction(Qt::MoveAction);
    mSamplesPerPageSB = new QSpinBox(mCustomLayoutWidget);
    mSamplesPerPageSB->setObjectName(QStringLiteral("mSamplesPerPageSB"));
    // The spin box clamps what setSamplesPerPage passes in: 0 becomes 1 and 25 becomes 20.
    mSamplesPerPageSB->setRange(1, 20);
    mSamplesPerPageSB->setValue(1);
    mSamplesPerPageLabel = new QLabel(tr("Samples per page"), mCustomLayoutWidget);
    mSamplesPerPageLabel->setObjectName(QStringLiteral("mSamplesPerPageLabel"));
    mRowsPerSampleSB = new QSpinBox(mCustomLayoutWidget);
    mRowsPerSampleSB->setObjectName(QStringLiteral("mRowsPerSampleSB"));
    mRowsPerSampleSB->setRange(1, 5);
    mRowsPerSampleSB->setValue(1);
    mRowsPerSampleLabel = new QLabel(tr("Rows per sample"), mCustomLayoutWidget);
    mRowsPerSampleLabel->setObjectName(QStringLiteral("mRowsPerSampleLabel"));
    grid->addWidget(mCustomLayoutInfoLabel, 0, 0, 1, 2);
    grid->addWidget(mPlotListWidget, 1, 0, 1, 2);
    grid->addWidget(mSamplesPerPageSB, 2, 0);
    grid->addWidget(mSamplesPerPageLabel, 2, 1);
    grid->addWidget(mRowsPerSampleSB, 3, 0);
    grid->addWidget(mRowsPerSampleLabel, 3, 1);

    leftLayout->addWidget(mIncludeStatsCB);
    leftLayout->addWidget(mUseTemplateLayoutRB);
    leftLayout->addWidget(mUseCustomLayoutRB);
    leftLayout->addWidget(mCustomLayoutWidget, 1);
    row->addWidget(left);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    mPrintPreviewWidget = new QPrintPreviewWidget(right);
    rightLayout->addWidget(mPrintPreviewWidget, 1);
    auto* buttons = new QHBoxLayout;
    // Creates a button, stores it in the member passed by reference and appends it to the row.
    // Push buttons in a dialog are auto-default unless told otherwise, and then Enter could turn a
    // page or zoom instead of pressing Ok.
    auto button = [&](QPushButton*& member, const char* name, const QString& text) {
        member = new QPushButton(text, right);
        member->setObjectName(QString::fromLatin1(name));
        member->setAutoDefault(false);
        buttons->addWidget(member);
    };
    button(mPreviousPageButton, "mPreviousPageButton", tr("Previous Page"));
    button(mNextPageButton, "mNextPageButton", tr("Next Page"));
    button(mFitToPageButton, "mFitToPageButton", tr("Fit to Page"));
    button(mFitToWidthButton, "mFitToWidthButton", tr("Fit to Width"));
    button(mZoomInButton, "mZoomInButton", tr("Zoom In"));
    button(mZoomOutButton, "mZoomOutButton", tr("Zoom Out"));
    rightLayout->addLayout(buttons);
    mProgressBar = new QProgressBar(right);
    mProgressBar->setObjectName(QStringLiteral("mProgressBar"));
    mProgressBar->setValue(0);
    mProgressBar->setTextVisible(false);
    // Stays hidden until slotUpdateProgress gets a range that is not empty.
    mProgressBar->hide();
    rightLayout->addWidget(mProgressBar);
    row->addWidget(right, 1);

    auto* bottom = new QHBoxLayout;
    mSaveAsPDFButton = new QPushButton(tr("Save as PDF"), this);
    mSaveAsPDFButton->setObjectName(QStringLiteral("mSaveAsPDFButton"));
    mSaveAsPDFButton->setAutoDefault(false);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(mSaveAsPDFButton);
    bottom->addStretch(1);
    bottom->addWidget(buttonBox);
    top->addLayout(bottom);
}

// Connects or disconnects the controls that ask for a new preview. mVisibleConnected makes
// repeated calls with the same value harmless; without it, showing the dialog twice would connect
// each control twice.
void TPrintPreviewDialog::connectChanges(bool on)
{
    if (on == mVisibleConnected)
        return;
    mVisibleConnected = on;
    if (on)
    {
        // Queued, so the slot runs from the event loop after the control has finished its own
        // change, not in the middle of it.
        connect(mIncludeStatsCB, &QCheckBox::stateChanged, this, &TPrintPreviewDialog::slotBackgroundUpdatePreview,
                Qt::QueuedConnection);
        connect(mSamplesPerPageSB, &QSpinBox::valueChanged, this, &TPrintPreviewDialog::slotBackgroundUpdatePreview,
                Qt::QueuedConnection);
        connect(mRowsPerSampleSB, &QSpinBox::valueChanged, this, &TPrintPreviewDialog::slotBackgroundUpdatePreview,
                Qt::QueuedConnection);
        connect(mPlotListWidget, &QListWidget::itemChanged, this, &TPrintPreviewDialog::slotBackgroundUpdatePreview,
                Qt::QueuedConnection);
        connect(mPlotListWidget->model(), &QAbstractItemModel::rowsMoved, this,
                &TPrintPreviewDialog::slotBackgroundUpdatePreview, Qt::QueuedConnection);
        connect(mLayoutButtonGroup, &QButtonGroup::buttonClicked, this,
                &TPrintPreviewDialog::slotLayoutTypeButtonClicked);
        connect(mPrintPreviewWidget, &QPrintPreviewWidget::previewChanged, this,
                &TPrintPreviewDialog::slotPreviewChangedHandler);
    }
    else
    {
        disconnect(mIncludeStatsCB, nullptr, this, nullptr);
        disconnect(mSamplesPerPageSB, nullptr, this, nullptr);
        disconnect(mRowsPerSampleSB, nullptr, this, nullptr);
        disconnect(mPlotListWidget, nullptr, this, nullptr);
        disconnect(mPlotListWidget->model(), nullptr, this, nullptr);
        disconnect(mLayoutButtonGroup, nullptr, this, nullptr);
        // Names the signal, unlike the lines above: the same widget's paintRequested connection,
        // made in setVisible, has to survive.
        disconnect(mPrintPreviewWidget, &QPrintPreviewWidget::previewChanged, this, nullptr);
    }
}

// Showing and hiding both pass through here, possibly many times, hence the unique connections.
// Those made here stay when the dialog hides; the ones in connectChanges come and go with its
// visibility.
void TPrintPreviewDialog::setVisible(bool visible)
{
    mProgressBar->hide();
    // Signal to signal: the preview's request for pages leaves the dialog as its own
    // paintRequested, with the preview's printer as argument.
    connect(mPrintPreviewWidget, &QPrintPreviewWidget::paintRequested, this, &TPrintPreviewDialog::paintRequested,
            Qt::UniqueConnection);
    connect(mPreviousPageButton, &QPushButton::clicked, this, &TPrintPreviewDialog::slotPreviousPage,
            Qt::UniqueConnection);
    connect(mNextPageButton, &QPushButton::clicked, this, &TPrintPreviewDialog::slotNextPage, Qt::UniqueConnection);
    connect(mFitToPageButton, &QPushButton::clicked, this, &TPrintPreviewDialog::slotFitToPage, Qt::UniqueConnection);
    connect(mFitToWidthButton, &QPushButton::clicked, this, &TPrintPreviewDialog::slotFitToWidth,
            Qt::UniqueConnection);
    connect(mZoomInButton, &QPushButton::clicked, this, &TPrintPreviewDialog::slotZoomIn, Qt::UniqueConnection);
    connect(mZoomOutButton, &QPushButton::clicked, this, &TPrintPreviewDialog::slotZoomOut, Qt::UniqueConnection);
    connectChanges(visible);
    // The update is requested after this call, since slotBackgroundUpdatePreview ignores requests
    // while the dialog is not visible.
    QDialog::setVisible(visible);
    if (visible)
        slotBackgroundUpdatePreview();
}

bool TPrintPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here. Just paints of the page view are held back, and just
    // during an update; input and resizing still get through.
    if (mUpdating && watched == mPagesView && event->type() == QEvent::Paint)
        return true;
    return QDialog::eventFilter(watched, event);
}

// Without a template the choice disappears and the custom layout is forced. When a template
// becomes available again, the radio buttons return but the checked one stays, so the caller picks
// the layout with setUseTemplateLayout.
void TPrintPreviewDialog::setTemplateLayoutAvailable(bool available)
{
    mUseTemplateLayoutRB->setEnabled(available);
    mUseCustomLayoutRB->setEnabled(available);
    mUseTemplateLayoutRB->setVisible(available);
    mUseCustomLayoutRB->setVisible(available);
    if (!available)
    {
        mUseCustomLayoutRB->setChecked(true);
        // Checking a button from code does not emit buttonClicked, so the slot is called directly
        // to enable the custom controls.
        slotLayoutTypeButtonClicked(mUseCustomLayoutRB);
    }
}

// Asking for the template layout while it is unavailable changes no radio button; asking for the
// custom layout works in either case.
void TPrintPreviewDialog::setUseTemplateLayout(bool use)
{
    if (mUseTemplateLayoutRB->isEnabled())
        (use ? mUseTemplateLayoutRB : mUseCustomLayoutRB)->setChecked(true);
    else if (!use)
        mUseCustomLayoutRB->setChecked(true);
    mCustomLayoutWidget->setEnabled(mUseCustomLayoutRB->isChecked());
    slotBackgroundUpdatePreview();
}

bool TPrintPreviewDialog::useTemplateLayout() const
{
    return mUseTemplateLayoutRB->isEnabled() && mUseTemplateLayoutRB->isChecked();
}

// A disabled box is also unchecked, so includeStats cannot report true for statistics that are
// unavailable. Enabling does not restore the check: call this before setIncludeStats, which stores
// false while the box is disabled.
void TPrintPreviewDialog::setIncludeStatsEnabled(bool enabled)
{
    mIncludeStatsCB->setEnabled(enabled);
    if (!enabled)
        mIncludeStatsCB->setChecked(false);
}

void TPrintPreviewDialog::setIncludeStats(bool include)
{
    mIncludeStatsCB->setChecked(mIncludeStatsCB->isEnabled() && include);
}

bool TPrintPreviewDialog::includeStats() const
{
    return mIncludeStatsCB->isChecked();
}

int TPrintPreviewDialog::samplesPerPage() const
{
    return mSamplesPerPageSB->value();
}

void TPrintPreviewDialog::setSamplesPerPage(int count)
{
    mSamplesPerPageSB->setValue(count);
}

int TPrintPreviewDialog::rowsPerSample() const
{
    return mRowsPerSampleSB->value();
}

void TPrintPreviewDialog::setRowsPerSample(int count)
{
    mRowsPerSampleSB->setValue(count);
}

// Replaces the list. Names in unchecked that are missing from all have no effect, and a name
// listed twice gets the same check state in both rows.
void TPrintPreviewDialog::setPlotList(const QStringList& all, const QStringList& unchecked)
{
    mPlotListWidget->clear();
    for (const QString& name : all)
    {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(name, mPlotListWidget);
        // Drop-enabled is left out on purpose of order: a dragged plot then lands between rows and
        // not on top of another one.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(unchecked.contains(name) ? Qt::Unchecked : Qt::Checked);
    }
}

// Follows the rows as they stand after dragging. With B checked, A unchecked and C checked, in
// that order, the result is B, C.
QStringList TPrintPreviewDialog::checkedPlots() const
{
    QStringList names;
    for (int i = 0; i < mPlotListWidget->count(); ++i)
        if (mPlotListWidget->item(i)->checkState() == Qt::Checked)
            names.append(mPlotListWidget->item(i)->text());
    return names;
}

int TPrintPreviewDialog::currentPreviewPage() const
{
    return savingPdf ? -1 : mPrintPreviewWidget->currentPage();
}

// Pages count from 1, so on the first page nothing moves.
void TPrintPreviewDialog::slotPreviousPage()
{
    if (mPrintPreviewWidget->currentPage() > 1)
        mPrintPreviewWidget->setCurrentPage(mPrintPreviewWidget->currentPage() - 1);
    // The preview may already have reported the turn through previewChanged. The second call does
    // no harm, because the handler compares the page with lastPreviewPage.
    slotPreviewChangedHandler();
}

void TPrintPreviewDialog::slotNextPage()
{
    if (mPrintPreviewWidget->currentPage() < mPrintPreviewWidget->pageCount())
        mPrintPreviewWidget->setCurrentPage(mPrintPreviewWidget->currentPage() + 1);
    slotPreviewChangedHandler();
}

void TPrintPreviewDialog::slotZoomIn()
{
    // Leaves the fit modes first, as they would work out the scale from the window size again.
    // Each step multiplies by 1.5, so two steps from 1.0 give 2.25, and two steps of slotZoomOut
    // lead back.
    if (mPrintPreviewWidget->zoomMode() != QPrintPreviewWidget::CustomZoom)
        mPrintPreviewWidget->setZoomMode(QPrintPreviewWidget::CustomZoom);
    mPrintPreviewWidget->zoomIn(1.5);
}

void TPrintPreviewDialog::slotZoomOut()
{
    if (mPrintPreviewWidget->zoomMode() != QPrintPreviewWidget::CustomZoom)
        mPrintPreviewWidget->setZoomMode(QPrintPreviewWidget::CustomZoom);
    mPrintPreviewWidget->zoomOut(1.5);
}

void TPrintPreviewDialog::slotFitToPage()
{
    mPrintPreviewWidget->fitInView();
}

void TPrintPreviewDialog::slotFitToWidth()
{
    mPrintPreviewWidget->fitToWidth();
}

// The bar shows only for a real range: 0, 12, 3 displays it a quarter full, and 0, 0, 0 hides it.
// The range is set before the value because a progress bar ignores values outside its range.
void TPrintPreviewDialog::slotUpdateProgress(int min, int max, int val)
{
    mProgressBar->setVisible(max > min);
    if (mProgressBar->minimum() != min)
        mProgressBar->setMinimum(min);
    if (mProgressBar->maximum() != max)
        mProgressBar->setMaximum(max);
    mProgressBar->setValue(val);
}

void TPrintPreviewDialog::slotLayoutTypeButtonClicked(QAbstractButton* button)
{
    mCustomLayoutWidget->setEnabled(button == mUseCustomLayoutRB);
    slotBackgroundUpdatePreview();
}

// Folds many requests into few updates. Three changes before the timer fires give one update, and
// five changes during an update give one more after it. Requests while hidden are dropped, since
// setVisible asks for a fresh update on showing.
void TPrintPreviewDialog::slotBackgroundUpdatePreview()
{
    // Deferred to the event loop, so the change notifications that asked for it are all handled first; one
    // update at a time.
    if (!isVisible() || mUpdatePending)
        return;
    if (mUpdating)
    {
        // A timer would not help here: it could fire while the running update turns the event
        // loop, and slotUpdateStarted would then discard it.
        mUpdateAgain = true;
        return;
    }
    mUpdatePending = true;
    QTimer::singleShot(0, this, &TPrintPreviewDialog::slotUpdateStarted);
}

void TPrintPreviewDialog::slotUpdateStarted()
{
    // Cleared before the early return, or else a skipped update would block all later requests.
    mUpdatePending = false;
    if (!isVisible() || mUpdating || savingPdf)
        return;
    mUpdating = true;
    ++mUpdateCount;
    // Remembered so that slotPreviewChangedHandler can tell a real page turn from other preview
    // changes during the pass.
    mMakingPage = currentPreviewPage();
    // The pages are made with the event loop turning between samples. The preview shows none meanwhile,
    // since it frees the pages it shows as it begins the new ones, and Save as PDF waits for them.
    mPrintPreviewWidget->setUpdatesEnabled(false);
    // The earlier state is put back afterwards, so a button that was disabled for another reason
    // stays disabled.
    const bool canSave = mSaveAsPDFButton->isEnabled();
    mSaveAsPDFButton->setEnabled(false);
    // Emits paintRequested and returns once the receiver has painted the pages.
    mPrintPreviewWidget->updatePreview();
    if (mPrintPreviewWidget->isHidden())
        mPrintPreviewWidget->show();
    mSaveAsPDFButton->setEnabled(canSave);
    mPrintPreviewWidget->setUpdatesEnabled(true);
    // Has to be cleared before the repeat below, which would otherwise only set mUpdateAgain again
    // and never start a timer.
    mUpdating = false;
    slotUpdateComplete();
    // A change made while the pages were made is shown by another update.
    if (mUpdateAgain)
    {
        mUpdateAgain = false;
        slotBackgroundUpdatePreview();
    }
}

void TPrintPreviewDialog::slotUpdateComplete()
{
    // The page just made counts as seen, so a later previewChanged on the same page starts no
    // update.
    lastPreviewPage = currentPreviewPage();
}

// previewChanged also comes from zooming and from the update itself, so only a different page
// counts. With page 2 recorded, turning to page 3 records 3 and asks for one update; zooming on
// page 3 then asks for none.
void TPrintPreviewDialog::slotPreviewChangedHandler()
{
    if (mUpdating)
    {
        // Another page turned to while the pages are made.
        if (currentPreviewPage() != mMakingPage)
            mUpdateAgain = true;
        return;
    }
    if (savingPdf)
        return;
    const int page = currentPreviewPage();
    if (page == lastPreviewPage)
        return;
    lastPreviewPage = page;
    slotBackgroundUpdatePreview();
}

// Only raises the flag. Painting code can poll it, and saveAsPdf reads it when painting has ended.
void TPrintPreviewDialog::slotCancelRequested()
{
    cancelRequested = true;
}

void TPrintPreviewDialog::slotSaveAsPDF()
{
    // The slot can be reached again while painting turns the event loop, so a running save or
    // preview pass turns it away.
    if (!printer || savingPdf || mUpdating)
        return;
    TSettings settings;
    QString folder = settings.value(QStringLiteral("PrintPreview.LastDir")).toString();
    if (folder.isEmpty())
        folder = QDir::current().absolutePath();
    QString fileName = TDialogRunner::getSaveFileName(this, tr("Save as PDF"),
                                                      folder + QLatin1Char('/') + documentName + QStringLiteral(".pdf"),
                                                      tr("PDF Files (*.pdf)"));
    if (fileName.isEmpty())
        return;
    // The suffix check ignores case: "plots.PDF" stays as it is, while "plots" becomes
    // "plots.pdf".
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    settings.setValue(QStringLiteral("PrintPreview.LastDir"), QFileInfo(fileName).absolutePath());
    // A cancelled save is no error and gets no message; it goes on to close the dialog.
    if (!saveAsPdf(fileName) && !cancelRequested)
    {
        // The preview stays open, so that another place can be chosen.
        TMessageBox::critical(this, tr("Save as PDF"), tr("The PDF file %1 could not be written.")
                                                           .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    // A finished PDF closes the dialog as rejected too, so the caller sees Accepted only after Ok.
    reject();
}

bool TPrintPreviewDialog::saveAsPdf(const QString& fileName)
{
    if (!printer)
        return false;
    // The file appears whole or not at all: painting goes into a file beside it.
    TPdfFile::TPartFile part(fileName);
    if (part.name().isEmpty())
        return false;
    // A printer of its own with the same page: switching the shared printer's output would take away the
    // pages the preview shows.
    QPrinter pdf(QPrinter::ScreenResolution);
    // Resolution, page layout and full-page mode are copied, so page rectangles and font sizes in
    // device units come out as they do for the shared printer.
    pdf.setResolution(printer->resolution());
    pdf.setPageLayout(printer->pageLayout());
    pdf.setFullPage(printer->fullPage());
    pdf.setDocName(documentName);
    // Set explicitly, so the format does not depend on how the part file's name ends.
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(part.name());
    // While this is set, currentPreviewPage returns -1 and slotUpdateStarted begins no preview
    // pass. The receiver paints before emit returns, so the flag covers the whole job.
    savingPdf = true;
    emit paintRequested(&pdf);
    savingPdf = false;
    // The flag is tested first: after a cancel, commit is not called at all.
    return !cancelRequested && part.commit();
}
