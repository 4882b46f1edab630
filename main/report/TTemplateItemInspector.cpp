/*
 * Builds the inspector panel and moves values between its widgets and one layout item. setItem
 * chooses the item, itemUpdated copies the stored values into the widgets, and
 * slotItemPropertiesChanged refills the property table and takes over the item's lock state.
 * Nothing typed or toggled reaches the item until apply writes it all back, announces the change
 * and reads the item again; cancel simply reads it again. Without an item the panel is emptied,
 * disabled and locked. The alignment values serve as button ids, and the flags of a table cell
 * record whether its property is a boolean, so filling and applying must agree on both.
 */
#include "report/TTemplateItemInspector.h"

#include "report/TItemPropertyDelegate.h"

#include "report/TTemplateLayout.h"
#include "report/TTemplateLayoutItem.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// Marks the key of a boolean property. The table shows the key without it, and apply adds it again
// to reach the same property.
const QString kBoolSuffix = QStringLiteral(".bool");
// Centred both ways, Qt::AlignVCenter (128) plus Qt::AlignHCenter (4); stored when no radio button
// is checked.
constexpr int kNoAlignment = 132;

// The alignment grid's values, row by row from the top left.
constexpr int kAlignments[9] = {33, 36, 34, 129, 132, 130, 65, 68, 66};

// Gives the grid row of the vertical part of an alignment, or -1 if it has none. With
// alignmentColumn it finds the index into kAlignments: 68 is AlignBottom (64) plus AlignHCenter
// (4), so row 2, column 1 and index 2 * 3 + 1 = 7, which holds 68 again.
int alignmentRow(int value)
{
    if (value & Qt::AlignTop)
        return 0;
    if (value & Qt::AlignVCenter)
        return 1;
    if (value & Qt::AlignBottom)
        return 2;
    return -1;
}

// The horizontal counterpart of alignmentRow. If several horizontal flags are set, the first one
// tested wins.
int alignmentColumn(int value)
{
    if (value & Qt::AlignLeft)
        return 0;
    if (value & Qt::AlignHCenter)
        return 1;
    if (value & Qt::AlignRight)
        return 2;
    return -1;
}

// The form class is no QObject and has no tr of its own; this one gives its texts a fixed
// translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("TTemplateItemInspectorClass", text);
}
// The panel is 300 x 430: its boxes keep to tight margins.
template <typename Layout>
Layout* compact(Layout* layout)
{
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    return layout;
}
} // namespace

// Creates all widgets and fills the public pointers. Everything ends up below the panel in the Qt
// object tree, so the panel deletes it and the form itself owns nothing. The form must not be used
// before this has run.
void TTemplateItemInspectorClass::setupUi(QWidget* panel)
{
    panel->setWindowTitle(tr("Item Inspector"));
    actionApply = new QAction(tr("Apply"), panel);
    actionCancel = new QAction(tr("Cancel"), panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    tabWidget = new QTabWidget(panel);
    auto* geometryTab = new QWidget;
    auto* geometryLayout = compact(new QVBoxLayout(geometryTab));

    groupBox_2 = new QGroupBox(tr("Size"), geometryTab);
    auto* sizeGrid = compact(new QGridLayout(groupBox_2));
    const char* sizeLabels[] = {"X:", "Y:", "Width:", "Height:"};
    // Pointers to the member pointers let one loop create the four named fields. Each row holds
    // two label and field pairs: for Height, i = 3 gives row 1, label in column 2 and field in
    // column 3. Four characters allow values from -999 to 9999.
    QLineEdit** edits[] = {&mXLE, &mYLE, &mWidthLE, &mHeightLE};
    for (int i = 0; i < 4; ++i)
    {
        *edits[i] = new QLineEdit(groupBox_2);
        (*edits[i])->setMaxLength(4);
        (*edits[i])->setMaximumWidth(64);
        sizeGrid->addWidget(new QLabel(tr(sizeLabels[i]), groupBox_2), i / 2, (i % 2) * 2);
        sizeGrid->addWidget(*edits[i], i / 2, (i % 2) * 2 + 1);
    }
    geometryLayout->addWidget(groupBox_2);

    // The anchors sit on the sides of a square they name; the resize switches beside and below it.
    groupBox_3 = new QGroupBox(tr("Anchoring and Resizing"), geometryTab);
    auto* anchorGrid = compact(new QGridLayout(groupBox_3));
    QCheckBox** boxes[] = {&cbAnchorTop, &cbAnchorBottom, &cbAnchorLeft, &cbAnchorRight, &cbResizableH, &cbResizableV};
    for (QCheckBox** box : boxes)
        *box = new QCheckBox(groupBox_3);
    auto* frame = new QLabel(groupBox_3);
    frame->setFrameShape(QFrame::Box);
    frame->setMinimumSize(36, 14);
    anchorGrid->addWidget(cbAnchorTop, 0, 1, Qt::AlignCenter);
    anchorGrid->addWidget(cbAnchorLeft, 1, 0, Qt::AlignCenter);
    anchorGrid->addWidget(frame, 1, 1);
    anchorGrid->addWidget(cbAnchorRight, 1, 2, Qt::AlignCenter);
    anchorGrid->addWidget(cbAnchorBottom, 2, 1, Qt::AlignCenter);
    anchorGrid->addWidget(new QLabel(QStringLiteral("\u2194"), groupBox_3), 0, 3, Qt::AlignRight);
    anchorGrid->addWidget(cbResizableH, 0, 4);
    anchorGrid->addWidget(new QLabel(QStringLiteral("\u2195"), groupBox_3), 2, 3, Qt::AlignRight);
    anchorGrid->addWidget(cbResizableV, 2, 4);
    geometryLayout->addWidget(groupBox_3);

    groupBox_4 = new QGroupBox(tr("Alignment"), geometryTab);
    auto* alignmentLayout = compact(new QHBoxLayout(groupBox_4));
    groupBox_5 = new QGroupBox(groupBox_4);
    auto* alignmentGrid = compact(new QGridLayout(groupBox_5));
    mFixedAspectRatioAlignmentButtonGroup = new QButtonGroup(panel);
    mFixedAspectRatioAlignmentButtonGroup->setExclusive(true);
    // The order must match kAlignments, since the loop pairs both by index: i = 5 is the centre
    // right button, with id 130, in row 1 and column 2.
    QRadioButton** radios[] = {&mFixedAspectRatioRB_TopLeft,    &mFixedAspectRatioRB_TopCenter,
                               &mFixedAspectRatioRB_TopRight,   &mFixedAspectRatioRB_CenterLeft,
                               &mFixedAspectRatioRB_CenterCenter, &mFixedAspectRatioRB_CenterRight,
                               &mFixedAspectRatioRB_BottomLeft, &mFixedAspectRatioRB_BottomCenter,
                               &mFixedAspectRatioRB_BottomRight};
    for (int i = 0; i < 9; ++i)
    {
        *radios[i] = new QRadioButton(groupBox_5);
        // With the alignment as id, checkedId gives apply the value to store, and button finds the
        // radio button for a stored value.
        mFixedAspectRatioAlignmentButtonGroup->addButton(*radios[i], kAlignments[i]);
        alignmentGrid->addWidget(*radios[i], i / 3, i % 3);
    }
    alignmentLayout->addStretch();
    alignmentLayout->addWidget(groupBox_5);
    alignmentLayout->addStretch();
    geometryLayout->addWidget(groupBox_4);
    tabWidget->addTab(geometryTab, tr("Geometry"));

    // Created without a parent; addTab below hands it to the tab widget.
    propertyTable = new QTableWidget(0, 2);
    propertyTable->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    propertyTable->setAlternatingRowColors(true);
    propertyTable->setSortingEnabled(true);
    propertyTable->horizontalHeader()->hide();
    propertyTable->verticalHeader()->hide();
    propertyTable->horizontalHeader()->setStretchLastSection(true);
    propertyTable->setColumnWidth(0, 180);
    tabWidget->addTab(propertyTable, tr("Properties"));
    layout->addWidget(tabWidget);

    arrangementBox = new QGroupBox(tr("Arrangement"), panel);
    auto* arrangementGrid = compact(new QGridLayout(arrangementBox));
    bringToFrontButton = new QPushButton(tr("Bring To Front"), arrangementBox);
    bringForwardButton = new QPushButton(tr("Bring Forward"), arrangementBox);
    sendBackwardButton = new QPushButton(tr("Send Backward"), arrangementBox);
    sendToBackButton = new QPushButton(tr("Send To Back"), arrangementBox);
    arrangementGrid->addWidget(bringToFrontButton, 0, 0);
    arrangementGrid->addWidget(bringForwardButton, 0, 1);
    arrangementGrid->addWidget(sendBackwardButton, 1, 0);
    arrangementGrid->addWidget(sendToBackButton, 1, 1);
    layout->addWidget(arrangementBox);

    auto* buttons = new QHBoxLayout;
    lockButton = new QPushButton(panel);
    lockButton->setCheckable(true);
    deleteButton = new QPushButton(tr("Delete"), panel);
    cancelButton = new QPushButton(tr("Cancel"), panel);
    applyButton = new QPushButton(tr("Apply"), panel);
    buttons->addWidget(lockButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(applyButton);
    layout->addLayout(buttons);
    // The buttons only trigger the actions, so the inspector needs to connect just the actions to
    // its apply and cancel slots.
    QObject::connect(cancelButton, &QPushButton::clicked, actionCancel, &QAction::trigger);
    QObject::connect(applyButton, &QPushButton::clicked, actionApply, &QAction::trigger);
}

TTemplateItemInspector::TTemplateItemInspector(QWidget* parent)
    : QWidget(parent), mLockIcon(QStringLiteral(":/Auvelle/lock_16x16.png")),
      mUnlockIcon(QStringLiteral(":/Auvelle/ulock_16x16.png"))
{
    ui.setupUi(this);
    // The form must be set up first, because the delegate is made for its table. Column 1 holds
    // the values.
    mDelegate = new TItemPropertyDelegate(ui.propertyTable);
    ui.propertyTable->setItemDelegateForColumn(1, mDelegate);
    connect(ui.actionApply, &QAction::triggered, this, &TTemplateItemInspector::apply);
    // Cancel throws away what was typed: the panel shows the item's stored values again.
    connect(ui.actionCancel, &QAction::triggered, this, &TTemplateItemInspector::cancel);
    connect(ui.deleteButton, &QPushButton::clicked, this, &TTemplateItemInspector::remove);
    // A click on the lock changes the panel only; the item learns of it in apply.
    connect(ui.lockButton, &QPushButton::toggled, this, &TTemplateItemInspector::setLocked);
    connect(ui.bringToFrontButton, &QPushButton::clicked, this, &TTemplateItemInspector::signalBringToFront);
    connect(ui.bringForwardButton, &QPushButton::clicked, this, &TTemplateItemInspector::signalBringForward);
    connect(ui.sendBackwardButton, &QPushButton::clicked, this, &TTemplateItemInspector::signalSendBackward);
    connect(ui.sendToBackButton, &QPushButton::clicked, this, &TTemplateItemInspector::signalSendToBack);
    // Starts in the empty state. This comes last because setItem uses both the form and the
    // delegate.
    setItem(nullptr);
}

TTemplateItemInspector::~TTemplateItemInspector()
{
    // A view does not own its delegate, so the table must let go of it before it is deleted. The
    // table still exists here, as child widgets are deleted later, in the QWidget destructor.
    ui.propertyTable->setItemDelegateForColumn(1, nullptr);
    delete mDelegate;
}

QList<QCheckBox*> TTemplateItemInspector::checkBoxes() const
{
    return {ui.cbAnchorTop, ui.cbAnchorBottom, ui.cbAnchorLeft, ui.cbAnchorRight, ui.cbResizableH, ui.cbResizableV};
}

// Shows another item, or the empty state for null. Passing the current item again discards
// unapplied input, which is how cancel works.
void TTemplateItemInspector::setItem(TTemplateLayoutItem* item)
{
    const bool on = item != nullptr;
    for (QWidget* widget : {static_cast<QWidget*>(ui.tabWidget), static_cast<QWidget*>(ui.lockButton),
                            static_cast<QWidget*>(ui.deleteButton), static_cast<QWidget*>(ui.cancelButton),
                            static_cast<QWidget*>(ui.applyButton)})
        widget->setEnabled(on);
    // Must be set before itemUpdated is called, which ignores any item other than the current one.
    mItem = item;
    mDelegate->setItem(item);
    if (item)
    {
        itemUpdated(item);
        return;
    }
    for (QLineEdit* edit : {ui.mXLE, ui.mYLE, ui.mWidthLE, ui.mHeightLE})
        edit->clear();
    for (QCheckBox* box : checkBoxes())
    {
        box->setTristate(true);
        // The partly checked state stands for "no value", as there is no item to read a flag from.
        box->setCheckState(Qt::PartiallyChecked);
    }
    ui.propertyTable->setRowCount(0);
    // The arrangement box lies outside the tab widget and is not in the list above, so without an
    // item it is the lock that disables it.
    setLocked(true);
}

void TTemplateItemInspector::itemUpdated(TTemplateLayoutItem* item)
{
    // News about an item that is not shown must not overwrite the fields of the one that is.
    if (!item || item != mItem)
        return;
    ui.mXLE->setText(QString::number(item->intProperty(QStringLiteral("OriginalX"))));
    ui.mYLE->setText(QString::number(item->intProperty(QStringLiteral("OriginalY"))));
    ui.mWidthLE->setText(QString::number(item->intProperty(QStringLiteral("OriginalWidth"))));
    ui.mHeightLE->setText(QString::number(item->intProperty(QStringLiteral("OriginalHeight"))));
    const std::pair<QCheckBox*, const char*> flags[] = {{ui.cbAnchorBottom, "AnchorBottom"},
                                                        {ui.cbAnchorTop, "AnchorTop"},
                                                        {ui.cbAnchorLeft, "AnchorLeft"},
                                                        {ui.cbAnchorRight, "AnchorRight"},
                                                        {ui.cbResizableV, "ResizableVertically"},
                                                        {ui.cbResizableH, "ResizableHorizontally"}};
    for (const auto& [box, key] : flags)
    {
        // An item's flag is either on or off, so this ends the third state left by the empty
        // panel.
        box->setTristate(false);
        box->setChecked(item->boolProperty(QString::fromLatin1(key)));
    }
    const int alignment = item->intProperty(QStringLiteral("FixedAspectRatioAlignment"));
    const int row = alignmentRow(alignment);
    const int column = alignmentColumn(alignment);
    // The id is looked up through kAlignments rather than taken from the stored value, since
    // button returns null for an unknown id. A value of 49, which is 33 with another flag (16)
    // added, still finds row 0, column 0 and id 33. A value that lacks one direction leaves the
    // radio buttons as they are.
    if (row >= 0 && column >= 0)
        ui.mFixedAspectRatioAlignmentButtonGroup->button(kAlignments[row * 3 + column])->setChecked(true);
    slotItemPropertiesChanged();
}

// Rebuilds the table from the item's current properties, dropping edits that were not applied. It
// also resets the lock button, through setLocked at the end.
void TTemplateItemInspector::slotItemPropertiesChanged()
{
    QTableWidget* table = ui.propertyTable;
    // With sorting on, setting a key cell could move its row at once, and the value cell would
    // then land beside a different key.
    table->setSortingEnabled(false);
    table->setRowCount(0);
    if (!mItem)
        return;
    QStringList keys = mItem->propertyKeys(true);
    keys.sort();
    table->setRowCount(int(keys.size()));
    for (int row = 0; row < keys.size(); ++row)
    {
        const QString& key = keys.at(row);
        const bool isBool = key.endsWith(kBoolSuffix);
        auto* keyCell = new QTableWidgetItem(isBool ? key.chopped(kBoolSuffix.size()) : key);
        // The key cannot be edited, because apply builds the property's key from this text.
        keyCell->setFlags(Qt::NoItemFlags);
        auto* valueCell = new QTableWidgetItem;
        if (isBool)
        {
            valueCell->setTextAlignment(Qt::AlignCenter);
            // The checkable flag also tells apply that this row is a boolean; text cells must not
            // carry it.
            valueCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            valueCell->setCheckState(mItem->boolProperty(key) ? Qt::Checked : Qt::Unchecked);
        }
        else
        {
            valueCell->setText(mItem->stringProperty(key));
            valueCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        }
        table->setItem(row, 0, keyCell);
        table->setItem(row, 1, valueCell);
    }
    table->setSortingEnabled(true);
    // Orders the rows by the text shown, without the suffix, whatever column was sorted before.
    table->sortItems(0);
    setLocked(mItem->boolProperty(QStringLiteral("ItemLocked")));
}

// Sets the lock button and enables or disables the editing widgets to match. The lock, Delete,
// Cancel and Apply buttons are left alone, so a locked item can still be unlocked and that change
// applied.
void TTemplateItemInspector::setLocked(bool locked)
{
    {
        // setChecked would otherwise emit toggled, which is connected to this slot. The inner
        // block lets the signals flow again right afterwards.
        const QSignalBlocker blocker(ui.lockButton);
        ui.lockButton->setChecked(locked);
    }
    ui.lockButton->setIcon(locked ? mLockIcon : mUnlockIcon);
    const bool editable = !locked;
    for (QWidget* widget : {static_cast<QWidget*>(ui.mXLE), static_cast<QWidget*>(ui.mYLE),
                            static_cast<QWidget*>(ui.mWidthLE), static_cast<QWidget*>(ui.mHeightLE),
                            static_cast<QWidget*>(ui.propertyTable), static_cast<QWidget*>(ui.arrangementBox),
                            static_cast<QWidget*>(ui.bringToFrontButton), static_cast<QWidget*>(ui.bringForwardButton),
                            static_cast<QWidget*>(ui.sendBackwardButton), static_cast<QWidget*>(ui.sendToBackButton)})
        widget->setEnabled(editable);
    for (QCheckBox* box : checkBoxes())
        box->setEnabled(editable);
    for (QAbstractButton* radio : ui.mFixedAspectRatioAlignmentButtonGroup->buttons())
        radio->setEnabled(editable);
}

// Writes the whole panel into the item, changed or not, then lets the item apply it. Does nothing
// without an item.
void TTemplateItemInspector::apply()
{
    // Keeps working on the same item even if a receiver of itemPropertiesChanged selects another
    // one; itemUpdated then leaves the new item's fields alone.
    TTemplateLayoutItem* item = mItem;
    if (!item)
        return;
    const std::pair<QLineEdit*, const char*> geometry[] = {{ui.mXLE, "OriginalX"},
                                                           {ui.mYLE, "OriginalY"},
                                                           {ui.mWidthLE, "OriginalWidth"},
                                                           {ui.mHeightLE, "OriginalHeight"}};
    for (const auto& [edit, key] : geometry)
        item->setIntProperty(QString::fromLatin1(key), edit->text().toInt());
    const std::pair<QCheckBox*, const char*> flags[] = {{ui.cbAnchorTop, "AnchorTop"},
                                                        {ui.cbAnchorLeft, "AnchorLeft"},
                                                        {ui.cbAnchorRight, "AnchorRight"},
                                                        {ui.cbAnchorBottom, "AnchorBottom"},
                                                        {ui.cbResizableH, "ResizableHorizontally"},
                                                        {ui.cbResizableV, "ResizableVertically"}};
    for (const auto& [box, key] : flags)
        item->setBoolProperty(QString::fromLatin1(key), box->checkState() != Qt::Unchecked);
    const int alignment = ui.mFixedAspectRatioAlignmentButtonGroup->checkedId();
    // checkedId is -1 when no button is checked.
    item->setIntProperty(QStringLiteral("FixedAspectRatioAlignment"), alignment > 0 ? alignment : kNoAlignment);
    QTableWidget* table = ui.propertyTable;
    for (int row = 0; row < table->rowCount(); ++row)
    {
        const QTableWidgetItem* keyCell = table->item(row, 0);
        const QTableWidgetItem* valueCell = table->item(row, 1);
        // A table returns null for a cell that was never set.
        if (!keyCell || !valueCell)
            continue;
        if (valueCell->flags() & Qt::ItemIsUserCheckable)
            item->setBoolProperty(keyCell->text() + kBoolSuffix, valueCell->checkState() == Qt::Checked);
        else
            item->setStringProperty(keyCell->text(), valueCell->text());
    }
    // The lock is taken from the button, after the table rows, and all values are stored before
    // applyProperties runs.
    item->setLocked(ui.lockButton->isChecked());
    item->applyProperties();
    emit itemPropertiesChanged(item);
    // Show what was stored, so a field that was no number reads 0 as the item now has it.
    itemUpdated(item);
    // An item without a widget, or one whose parent has a different layout, needs no layout
    // update.
    if (QWidget* widget = item->widget())
        if (QWidget* host = widget->parentWidget())
            if (auto* layout = qobject_cast<TTemplateLayout*>(host->layout()))
                layout->update();
}

void TTemplateItemInspector::cancel()
{
    // Reads all stored values again, the lock included; without an item it just restores the empty
    // state.
    setItem(mItem);
}

void TTemplateItemInspector::clear()
{
    setItem(nullptr);
}

// Only asks for the removal. The panel goes on showing the item until setItem or clear is called.
void TTemplateItemInspector::remove()
{
    if (mItem)
        emit removeItem(mItem);
}
