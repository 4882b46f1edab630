/*
 * Shows one table row per group item, with well, sample ID and an editable quantity, and writes
 * the quantities back when the dialog is accepted. Row r stands for mItems[r] throughout, and the
 * quantity cell's text is the only store of an edit until then. Loading, pasting and reading the
 * sample IDs all write that text through setQuantityText; copying and saving read it back through
 * quantityAt. The form and its cells must exist before the values are loaded.
 */
#include "stats/TIC50SetupDialog.h"

#include "kit/TMainWindowServices.h"
#include "kit/TWellLocation.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "stats/TQtyDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// Drops every digit past the given count after the decimal point, keeping an exponent; only when that many
// digits follow the point.
QString trimDecimals(const QString& text, int digits)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // The last digit to keep must lie inside the text: "12.5" with four digits has its point at 2,
    // and 2 + 4 reaches past the size of 4, so it comes back unchanged.
    if (point < 0 || point + digits >= text.size())
        return text;
    for (int i = 1; i <= digits; ++i)
    {
        // A shorter fraction before an exponent stops here: in "1.5e-05" the second character
        // after the point is "e", so nothing is cut.
        if (!text.at(point + i).isDigit())
            return text;
    }
    // From here end skips the surplus digits and stops at an exponent: "1.23457e-05" keeps
    // "1.2345", skips "7" and gets "e-05" back.
    qsizetype end = point + digits + 1;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.left(point + digits + 1) + text.mid(end);
}

double numberOrZero(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}
} // namespace

TIC50SetupDialog::TIC50SetupDialog(TAnalysedGroup* group, QWidget* parent)
    : QDialog(parent)
    , mGroup(group)
{
    // The list is taken once, so the rows do not follow later changes to the group's membership.
    // Without a group it stays empty and the table has no rows.
    if (mGroup)
        mItems = mGroup->groupItems();
    setupForm();
    setWindowTitle(tr("IC50 Setup Dialog"));

    // Hovering, clicking, pressing and activating all end in the same handler, which moves the
    // selection to the quantity cell of the row concerned. cellEntered fires for plain hovering
    // only because mouse tracking is switched on below.
    connect(mTableWidget, &QTableWidget::cellEntered, this, &TIC50SetupDialog::slotCellActivatedHandler);
    connect(mTableWidget, &QTableWidget::cellClicked, this, &TIC50SetupDialog::slotCellActivatedHandler);
    connect(mTableWidget, &QTableWidget::cellPressed, this, &TIC50SetupDialog::slotCellActivatedHandler);
    connect(mTableWidget, &QTableWidget::cellActivated, this, &TIC50SetupDialog::slotCellActivatedHandler);
    connect(mTableWidget, &QTableWidget::itemClicked, this, &TIC50SetupDialog::slotItemActivatedHandler);
    // Saving hangs on accepted alone, so Cancel, Escape or closing the window leaves the runs and
    // the group untouched.
    connect(this, &QDialog::accepted, this, &TIC50SetupDialog::slotSaveValues);
    connect(mButtonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &QDialog::accept);
    connect(mButtonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);
    mTableWidget->setItemDelegateForColumn(kQuantityColumn, new TQtyDelegate(this));
    // ActionRole keeps the dialog open on a click, so the user can check the quantities read from
    // the sample IDs before OK.
    mUseSampleIdButton = mButtonBox->addButton(tr(" Use Sample ID "), QDialogButtonBox::ActionRole);
    mUseSampleIdButton->setObjectName(QStringLiteral("mUseSampleIdButton"));
    connect(mUseSampleIdButton, &QPushButton::clicked, this, &TIC50SetupDialog::slotUseSampleIDClicked);

    mTableWidget->setColumnCount(3);
    mTableWidget->setRowCount(int(mItems.size()));
    for (int row = 0; row < mItems.size(); ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            auto* cell = new QTableWidgetItem;
            // Only the quantity cell is selectable, so selecting a row marks just that cell; wells
            // and sample IDs cannot be edited.
            cell->setFlags(column == kQuantityColumn
                               ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled
                               : Qt::ItemIsEnabled);
            QFont font = cell->font();
            font.setBold(false);
            cell->setFont(font);
            mTableWidget->setItem(row, column, cell);
        }
    }
    mTableWidget->setHorizontalHeaderLabels({tr("Well"), tr("Sample ID"), tr("Quantity")});
    mTableWidget->horizontalHeader()->setStretchLastSection(true);
    // The headers stay plain: the selected quantity is marked in the table itself.
    mTableWidget->horizontalHeader()->setHighlightSections(false);
    mTableWidget->verticalHeader()->setHighlightSections(false);
    mTableWidget->verticalHeader()->setDefaultSectionSize(mTableWidget->fontMetrics().height() + 4);
    mTableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    mTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTableWidget->setMouseTracking(true);

    // Needs the cells created above, since the well and sample ID cells are used without a null
    // check.
    slotLoadValues();
    // Starts on the first row; in an empty table the handler finds no cell and returns.
    slotCellActivatedHandler(0, 0);
}

void TIC50SetupDialog::setupForm()
{
    setObjectName(QStringLiteral("TIC50SetupDialog"));
    setWindowTitle(QStringLiteral("TIC50SetupDialog"));
    resize(450, 359);
    mVBoxLayout = new QVBoxLayout(this);
    mVBoxLayout->setObjectName(QStringLiteral("vboxLayout"));
    mVBoxLayout->setSpacing(6);
    mVBoxLayout->setContentsMargins(11, 11, 11, 11);
    mHBoxLayout = new QHBoxLayout;
    mHBoxLayout->setObjectName(QStringLiteral("hboxLayout"));
    mHBoxLayout->setSpacing(6);
    mTableWidget = new QTableWidget(this);
    mTableWidget->setObjectName(QStringLiteral("mTableWidget"));
    mButtonBox = new QDialogButtonBox(Qt::Vertical, this);
    mButtonBox->setObjectName(QStringLiteral("mButtonBox"));
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mHBoxLayout->addWidget(mTableWidget);
    mHBoxLayout->addWidget(mButtonBox);
    mVBoxLayout->addLayout(mHBoxLayout);
}

QString TIC50SetupDialog::quantityText(double quantity)
{
    return trimDecimals(QString::number(quantity, 'g', 6), 4);
}

double TIC50SetupDialog::quantityAt(int row) const
{
    const QTableWidgetItem* cell = mTableWidget->item(row, kQuantityColumn);
    return cell ? numberOrZero(cell->text()) : 0.0;
}

void TIC50SetupDialog::setQuantityText(int row, const QString& text)
{
    if (QTableWidgetItem* cell = mTableWidget->item(row, kQuantityColumn))
        cell->setText(text);
}

// Copies every row, not just the selected one, one number per line and without a final line break.
// Text that is no number is copied as 0.
void TIC50SetupDialog::slotCopy()
{
    QStringList lines;
    for (int row = 0; row < mTableWidget->rowCount(); ++row)
        lines.append(QString::number(quantityAt(row), 'g', 6));
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(lines.join(QLatin1Char('\n')));
}

void TIC50SetupDialog::slotPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    // The topmost selected row receives the first value; with no selection, -1 is raised to row 0.
    int first = -1;
    for (const QTableWidgetItem* cell : mTableWidget->selectedItems())
        first = first < 0 ? cell->row() : std::min(first, cell->row());
    first = std::max(first, 0);
    const QString text = data->text();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    const QStringList fields = text.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    // The separator that yields more parts wins: "1\n2\n3" has three lines against one field and
    // fills three rows, "1\t2" fills two. Empty parts are kept and write 0, so later values stay
    // in their rows. A carriage return before a line break is trimmed when the number is read.
    const QStringList& parts = lines.size() > fields.size() ? lines : fields;
    // Values beyond the last row are dropped: three values pasted from row 3 of a five-row table
    // fill rows 3 and 4.
    for (int k = 0; k < parts.size() && first + k < mTableWidget->rowCount(); ++k)
        setQuantityText(first + k, quantityText(numberOrZero(parts[k])));
}

void TIC50SetupDialog::slotLoadValues()
{
    for (int row = 0; row < mItems.size(); ++row)
    {
        TGroupItem* item = mItems[row];
        // An item without a run still shows its well and quantity, but has an empty sample ID and
        // is skipped on saving.
        TRunItem* run = item ? item->runItem() : nullptr;
        mTableWidget->item(row, kWellColumn)->setText(item ? item->wellLocation().name() : QString());
        mTableWidget->item(row, kSampleIdColumn)->setText(run ? run->sampleId() : QString());
        setQuantityText(row, quantityText(item ? item->quantity() : 0.0));
    }
}

// The vehicle control marked from the sample IDs is applied here with the quantities, so Cancel drops both.
void TIC50SetupDialog::slotSaveValues()
{
    for (int row = 0; row < mItems.size(); ++row)
    {
        TGroupItem* item = mItems[row];
        if (TRunItem* run = item ? item->runItem() : nullptr)
            run->setQuantity(quantityAt(row));
    }
    if (!mGroup)
        return;
    // The pointer is null when no control was marked or the marked item has since been destroyed;
    // the group's current item then stays as it is.
    if (mPendingReference)
        mGroup->setCurrentItem(mPendingReference);
    // Comes last, so the group is told of the change only after the quantities and the reference
    // are in place.
    mGroup->slotMethodChanged();
}

void TIC50SetupDialog::slotUseSampleIDClicked(bool)
{
    for (int row = 0; row < mTableWidget->rowCount(); ++row)
    {
        const QString sampleId = mTableWidget->item(row, kSampleIdColumn)->text();
        // Only the text before the first space counts: "10 nM" gives 10 and "VC 2" gives "VC". A
        // leading space makes it empty, which leaves the row as it is.
        const QString token = sampleId.section(QLatin1Char(' '), 0, 0);
        const double quantity = numberOrZero(token);
        // Zero, negative and unreadable numbers do not overwrite a quantity already in the table.
        if (quantity > 0.0)
            setQuantityText(row, quantityText(quantity));
        else if (token.compare(QLatin1String("VC"), Qt::CaseInsensitive) == 0 && row < mItems.size())
            mPendingReference = mItems[row];
    }
}

void TIC50SetupDialog::slotItemActivatedHandler(QTableWidgetItem* item)
{
    if (item)
        slotCellActivatedHandler(item->row(), item->column());
}

// The column is ignored: whichever cell was hit, the quantity cell becomes current, so an edit or
// a paste starts in that row.
void TIC50SetupDialog::slotCellActivatedHandler(int row, int)
{
    QTableWidgetItem* cell = mTableWidget->item(row, kQuantityColumn);
    if (!cell)
        return;
    mTableWidget->clearSelection();
    mTableWidget->setCurrentItem(cell);
    cell->setSelected(true);
}

void TIC50SetupDialog::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Mouse)
    {
        // A menu request from the keyboard is passed on to the parent instead of being handled
        // here.
        event->ignore();
        return;
    }
    // popup() returns at once, so the menu must live on the heap; it deletes itself when it
    // closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("mContextMenu"));
    if (TMainWindowServices* services = TMainWindowServices::instance())
        menu->setPalette(services->menuBarPalette());
    menu->addAction(tr("Copy Values"), this, &TIC50SetupDialog::slotCopy);
    menu->addAction(tr("Paste Values"), this, &TIC50SetupDialog::slotPaste);
    menu->popup(event->globalPos());
    event->accept();
}
