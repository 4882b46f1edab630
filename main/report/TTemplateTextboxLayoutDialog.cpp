/*
 * Turns the checked stats and wells into a table of text fields and proposes the table's size.
 * Each change of a check mark or option runs slotUpdateDefaultValues, which sets the row and
 * column spinners; the cell texts are made separately by buildCells. So buildCells has to run
 * after the last change and before cellText is read. Rotate is applied on reading, not on
 * building. The user may still alter the spinners, so the table asked for can be larger or smaller
 * than the built cells.
 */
#include "report/TTemplateTextboxLayoutDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// Used by the form class, which has no tr of its own; the dialog's members use their inherited tr,
// with the dialog's own context.
QString formTr(const char* text)
{
    return QCoreApplication::translate("TTemplateTextboxLayoutDialogClass", text);
}

QSpinBox* spinner(QWidget* parent, int minimum, int maximum, int value)
{
    // The range is set before the value, because a spin box cuts a value to its current range.
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// A proposal larger than the box allows raises its maximum rather than being cut.
void propose(QSpinBox* box, int value)
{
    // With a maximum of 20, a proposal of 25 raises the maximum to 25; a later smaller proposal
    // does not lower it again.
    if (value > box->maximum())
        box->setMaximum(value);
    box->setValue(value);
}
} // namespace

void TTemplateTextboxLayoutDialogClass::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("TTemplateTextboxLayoutDialogClass"));
    dialog->setWindowTitle(formTr("Table autofiller"));
    dialog->resize(460, 420);
    auto* layout = new QVBoxLayout(dialog);
    auto* top = new QHBoxLayout;

    auto* options = new QVBoxLayout;
    mHeaderCB = new QCheckBox(formTr("Add Header"), dialog);
    mForAllWellsCB = new QCheckBox(formTr("For all wells"), dialog);
    mRotateCB = new QCheckBox(formTr("Rotate"), dialog);
    options->addWidget(mHeaderCB);
    options->addWidget(mForAllWellsCB);
    options->addWidget(mRotateCB);
    auto* sizes = new QFormLayout;
    // These starting sizes stand until the first stat is checked.
    mColumnCountSpinner = spinner(dialog, 1, 20, 2);
    mRowCountSpinner = spinner(dialog, 1, 20, 3);
    mBorderWidthSpinner = spinner(dialog, 0, 10, 1);
    mCellPaddingSpinner = spinner(dialog, 0, 10, 2);
    mCellSpacingSpinner = spinner(dialog, 0, 10, 0);
    sizes->addRow(formTr("Column count"), mColumnCountSpinner);
    sizes->addRow(formTr("Row count"), mRowCountSpinner);
    sizes->addRow(formTr("Border width"), mBorderWidthSpinner);
    sizes->addRow(formTr("Cell padding"), mCellPaddingSpinner);
    sizes->addRow(formTr("Cell spacing"), mCellSpacingSpinner);
    options->addLayout(sizes);
    options->addStretch();
    top->addLayout(options);

    auto* stats = new QVBoxLayout;
    stats->addWidget(new QLabel(formTr("Stats"), dialog));
    mStatNameList = new QListWidget(dialog);
    mStatNameList->setSelectionMode(QAbstractItemView::MultiSelection);
    stats->addWidget(mStatNameList);
    top->addLayout(stats, 1);

    auto* wells = new QVBoxLayout;
    mWellLocLabel = new QLabel(formTr("Wells"), dialog);
    wells->addWidget(mWellLocLabel);
    mWellLocList = new QListWidget(dialog);
    mWellLocList->setSelectionMode(QAbstractItemView::MultiSelection);
    wells->addWidget(mWellLocList);
    top->addLayout(wells, 1);
    layout->addLayout(top);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    layout->addWidget(buttonBox);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

TTemplateTextboxLayoutDialog::TTemplateTextboxLayoutDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    ui.setupUi(this);
    // A list reports a toggled check mark as a change of the item.
    connect(ui.mStatNameList, &QListWidget::itemChanged, this, &TTemplateTextboxLayoutDialog::slotUpdateDefaultValues);
    connect(ui.mWellLocList, &QListWidget::itemChanged, this, &TTemplateTextboxLayoutDialog::slotUpdateDefaultValues);
    for (QCheckBox* box : {ui.mHeaderCB, ui.mForAllWellsCB, ui.mRotateCB})
        connect(box, &QCheckBox::toggled, this, &TTemplateTextboxLayoutDialog::slotUpdateDefaultValues);
    // Run once by hand to hide the well list, since "For all wells" starts unchecked.
    slotUpdateDefaultValues();
}

// Replaces the entries, so earlier check marks are lost. The list's signals are blocked because
// each new entry would otherwise run slotUpdateDefaultValues; the callers run it once afterwards.
void TTemplateTextboxLayoutDialog::fill(QListWidget* list, const QStringList& names)
{
    const QSignalBlocker blocker(list);
    list->clear();
    for (const QString& name : names)
    {
        // Giving the list as parent appends the entry and makes the list its owner.
        auto* entry = new QListWidgetItem(name, list);
        // Entries are not selectable: only the check marks count.
        entry->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        entry->setCheckState(Qt::Unchecked);
    }
}

// The names come in list order, not in the order they were checked.
QStringList TTemplateTextboxLayoutDialog::checked(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
    {
        const QListWidgetItem* entry = list->item(i);
        if (entry->checkState() == Qt::Checked)
            names.append(entry->text());
    }
    return names;
}

void TTemplateTextboxLayoutDialog::setStatNames(const QStringList& names)
{
    fill(ui.mStatNameList, names);
    slotUpdateDefaultValues();
}

void TTemplateTextboxLayoutDialog::setWellLocations(const QStringList& wells)
{
    fill(ui.mWellLocList, wells);
    slotUpdateDefaultValues();
}

// Proposes the size that fits the checked entries. Three stats with a header give 4 rows by 2
// columns, and Rotate makes that 2 by 4. Three stats for five wells give 4 rows by 6 columns. A
// proposal replaces whatever the user had typed into the two spinners.
void TTemplateTextboxLayoutDialog::slotUpdateDefaultValues()
{
    const int statCount = int(checked(ui.mStatNameList).size());
    const int wellCount = int(checked(ui.mWellLocList).size());
    const bool header = ui.mHeaderCB->isChecked();
    const bool allWells = ui.mForAllWellsCB->isChecked();
    ui.mWellLocList->setVisible(allWells);
    ui.mWellLocLabel->setVisible(allWells);
    // With no stat checked the sizes stay as they are; the well list's visibility is already up to
    // date by then.
    if (statCount == 0)
        return;
    int rows = statCount;
    int columns = 2;
    if (allWells)
    {
        rows = statCount + 1;
        columns = wellCount + 1;
    }
    // For all wells the header row is always made and already counted.
    else if (header)
        rows += 1;
    const bool rotate = ui.mRotateCB->isChecked();
    propose(ui.mRowCountSpinner, rotate ? columns : rows);
    propose(ui.mColumnCountSpinner, rotate ? rows : columns);
}

// Builds the unrotated table, one row per stat. A stat S gives the row "S", "[[S]]"; for all
// wells, with W1 and W2 checked, it gives "S", "[[W1:S]]", "[[W2:S]]" under the row "Stat", "W1",
// "W2".
void TTemplateTextboxLayoutDialog::buildCells()
{
    mCells.clear();
    const QStringList stats = checked(ui.mStatNameList);
    // Wells keep their check marks while the list is hidden, so they are used only if allWells is
    // set.
    const QStringList wells = checked(ui.mWellLocList);
    const bool allWells = ui.mForAllWellsCB->isChecked();
    if (allWells)
        mCells.append(QStringList{tr("Stat")} + wells);
    else if (ui.mHeaderCB->isChecked())
        mCells.append({tr("Stat"), tr("Value")});
    for (const QString& stat : stats)
    {
        QStringList row{stat};
        if (allWells)
        {
            // Both names go in through one arg call, so a place marker inside a well name stays
            // plain text.
            for (const QString& well : wells)
                row.append(QStringLiteral("[[%1:%2]]").arg(well, stat));
        }
        else
            row.append(QStringLiteral("[[%1]]").arg(stat));
        mCells.append(row);
    }
}

// Row and column count in the inserted table. With Rotate on, cell (0, 2) is read from built row
// 2, column 0, following the box's state at the time of the call.
QString TTemplateTextboxLayoutDialog::cellText(int row, int column) const
{
    if (ui.mRotateCB->isChecked())
        std::swap(row, column);
    // Reached when the spinners ask for more than was built, or before buildCells has run.
    if (row < 0 || row >= mCells.size() || column < 0 || column >= mCells.at(row).size())
        return tr("Cell");
    return mCells.at(row).at(column);
}

int TTemplateTextboxLayoutDialog::columnCount() const
{
    return ui.mColumnCountSpinner->value();
}

int TTemplateTextboxLayoutDialog::rowCount() const
{
    return ui.mRowCountSpinner->value();
}

int TTemplateTextboxLayoutDialog::borderWidth() const
{
    return ui.mBorderWidthSpinner->value();
}

int TTemplateTextboxLayoutDialog::cellPadding() const
{
    return ui.mCellPaddingSpinner->value();
}

int TTemplateTextboxLayoutDialog::cellSpacing() const
{
    return ui.mCellSpacingSpinner->value();
}
