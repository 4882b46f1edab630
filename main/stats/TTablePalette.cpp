/*
 * Offers the controls for a table's headers, orientation, rows and columns, with two lists of
 * names to tick, and passes their changes on as signals. The widgets themselves hold the state:
 * the slots write into them, and a change made by a slot is signalled just like one made by the
 * user. Filling a list with names clears its ticks, so the names have to be set before the
 * selected names.
 */
#include "stats/TTablePalette.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
// The context is part of the key under which translations are found. If it or the text differs
// from the translation file, the untranslated text is shown.
QString formText(const char* text)
{
    return QCoreApplication::translate("TTablePaletteClass", text);
}

// What counts in these lists is the tick of a row, not its highlighting. Sorting stays off so that
// names keep the order in which they are given.
QListWidget* fieldList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setDropIndicatorShown(false);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSortingEnabled(false);
    return list;
}
}

TTablePalette::TTablePalette(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TTablePaletteClass"));
    resize(400, 400);
    setMinimumSize(400, 400);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* outer = new QVBoxLayout(this);

    auto* layoutBox = new QGroupBox(this);
    layoutBox->setObjectName(QStringLiteral("groupBox_2"));
    mLayoutBox = layoutBox;
    auto* layoutGrid = new QGridLayout(layoutBox);
    layoutGrid->setSpacing(5);
    mShowColumnHeaderCB = new QCheckBox(layoutBox);
    mShowColumnHeaderCB->setObjectName(QStringLiteral("mShowColumnHeaderCB"));
    mShowRowHeaderCB = new QCheckBox(layoutBox);
    mShowRowHeaderCB->setObjectName(QStringLiteral("mShowRowHeaderCB"));
    auto* headers = new QHBoxLayout;
    headers->addWidget(mShowColumnHeaderCB);
    headers->addWidget(mShowRowHeaderCB);
    headers->addStretch();
    layoutGrid->addLayout(headers, 0, 0, 1, 4);
    auto* line = new QFrame(layoutBox);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layoutGrid->addWidget(line, 1, 0, 1, 4);
    mStatNamesAsRowsRB = new QRadioButton(layoutBox);
    mStatNamesAsRowsRB->setObjectName(QStringLiteral("mStatNamesAsRowsRB"));
    // Set before the connections are made, so the initial state is not signalled.
    mStatNamesAsRowsRB->setChecked(true);
    mStatNamesAsColumnsRB = new QRadioButton(layoutBox);
    mStatNamesAsColumnsRB->setObjectName(QStringLiteral("mStatNamesAsColumnsRB"));
    // The group makes the two buttons exclusive: checking one unchecks the other.
    mButtonGroup = new QButtonGroup(this);
    mButtonGroup->setObjectName(QStringLiteral("buttonGroup"));
    mButtonGroup->addButton(mStatNamesAsRowsRB);
    mButtonGroup->addButton(mStatNamesAsColumnsRB);
    layoutGrid->addWidget(mStatNamesAsRowsRB, 2, 0);
    layoutGrid->addWidget(mStatNamesAsColumnsRB, 3, 0);
    // The buttons get no text here; retranslate() supplies it.
    auto button = [layoutBox](const char* name) {
        auto* b = new QPushButton(layoutBox);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    mAddRowButton = button("mAddRowButton");
    mAddColumnButton = button("mAddColumnButton");
    mDeleteRowButton = button("mDeleteRowButton");
    mDeleteColumnButton = button("mDeleteColumnButton");
    layoutGrid->addWidget(mAddRowButton, 2, 1);
    layoutGrid->addWidget(mAddColumnButton, 3, 1);
    layoutGrid->addWidget(mDeleteRowButton, 2, 2);
    layoutGrid->addWidget(mDeleteColumnButton, 3, 2);
    layoutGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    outer->addWidget(layoutBox);

    auto* fieldsBox = new QGroupBox(this);
    fieldsBox->setObjectName(QStringLiteral("groupBox_6"));
    mFieldsBox = fieldsBox;
    auto* fields = new QHBoxLayout(fieldsBox);
    auto* statsBox = new QGroupBox(fieldsBox);
    statsBox->setObjectName(QStringLiteral("groupBox_7"));
    mStatsBox = statsBox;
    mStatNameLW = fieldList(statsBox, "mStatNameLW");
    (new QVBoxLayout(statsBox))->addWidget(mStatNameLW);
    auto* propertiesBox = new QGroupBox(fieldsBox);
    propertiesBox->setObjectName(QStringLiteral("groupBox_8"));
    mPropertiesBox = propertiesBox;
    mPropertyNameLW = fieldList(propertiesBox, "mPropertyNameLW");
    (new QVBoxLayout(propertiesBox))->addWidget(mPropertyNameLW);
    fields->addWidget(statsBox);
    fields->addWidget(propertiesBox);
    outer->addWidget(fieldsBox, 1);

    // retranslate() only sets texts on rows that exist, so these empty rows have to be there
    // first.
    for (int i = 0; i < 5; ++i)
        mStatNameLW->addItem(QString());
    for (int i = 0; i < 3; ++i)
        mPropertyNameLW->addItem(QString());
    // Runs before the connections, because each new item text raises itemChanged, which would be
    // reported as a changed selection.
    retranslate();

    // itemChanged covers ticking and unticking, the changes that the user can make to these rows.
    connect(mStatNameLW, &QListWidget::itemChanged, this, &TTablePalette::slotStatSelectionChanged);
    connect(mPropertyNameLW, &QListWidget::itemChanged, this, &TTablePalette::slotPropertySelectionChanged);
    // One of the two radio buttons is enough: every switch toggles it exactly once, true meaning
    // stats as rows. Listening to both would report each switch twice.
    connect(mStatNamesAsRowsRB, &QRadioButton::toggled, this, &TTablePalette::signalLayoutToggled);
    connect(mShowRowHeaderCB, &QCheckBox::toggled, this, &TTablePalette::signalShowRowHeader);
    connect(mShowColumnHeaderCB, &QCheckBox::toggled, this, &TTablePalette::signalShowColumnHeader);
    connect(mAddRowButton, &QPushButton::clicked, this, &TTablePalette::signalAddRow);
    connect(mAddColumnButton, &QPushButton::clicked, this, &TTablePalette::signalAddColumn);
    connect(mDeleteRowButton, &QPushButton::clicked, this, &TTablePalette::signalDeleteRow);
    connect(mDeleteColumnButton, &QPushButton::clicked, this, &TTablePalette::signalDeleteColumn);
}

void TTablePalette::retranslate()
{
    setWindowTitle(formText("Form"));
    static_cast<QGroupBox*>(mLayoutBox)->setTitle(formText("Layout"));
    mShowColumnHeaderCB->setText(formText("Show Column Header"));
    mShowRowHeaderCB->setText(formText("Show Row Header"));
    mStatNamesAsRowsRB->setText(formText("Use Stats as Rows"));
    mStatNamesAsColumnsRB->setText(formText("Use Stats as Columns"));
    mAddRowButton->setText(formText("Add Row"));
    mAddColumnButton->setText(formText("Add Column"));
    mDeleteRowButton->setText(formText("Delete Row"));
    mDeleteColumnButton->setText(formText("Delete Column"));
    static_cast<QGroupBox*>(mFieldsBox)->setTitle(formText(" Check fields to include: "));
    static_cast<QGroupBox*>(mStatsBox)->setTitle(formText(" Stats "));
    const char* stats[] = {"Stat 1", "Stat 2", "Stat 3", "Stat 4", "Stat 5"};
    // With sorting on, a new text could move its row and the next index would then hit a different
    // one. The earlier setting is put back afterwards.
    bool sorting = mStatNameLW->isSortingEnabled();
    mStatNameLW->setSortingEnabled(false);
    // Texts go by position, and the second bound keeps item() from returning null when the list is
    // shorter than five rows.
    for (int i = 0; i < 5 && i < mStatNameLW->count(); ++i)
        mStatNameLW->item(i)->setText(formText(stats[i]));
    mStatNameLW->setSortingEnabled(sorting);
    static_cast<QGroupBox*>(mPropertiesBox)->setTitle(formText(" Properties "));
    const char* properties[] = {"One", "Two", "Three"};
    sorting = mPropertyNameLW->isSortingEnabled();
    mPropertyNameLW->setSortingEnabled(false);
    for (int i = 0; i < 3 && i < mPropertyNameLW->count(); ++i)
        mPropertyNameLW->item(i)->setText(formText(properties[i]));
    mPropertyNameLW->setSortingEnabled(sorting);
}

// Locks the lists and the header and orientation choices; the buttons for adding and deleting rows
// and columns are not touched.
void TTablePalette::slotSetLocked(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{mStatNameLW, mPropertyNameLW, mStatNamesAsRowsRB,
                                                      mStatNamesAsColumnsRB, mShowRowHeaderCB, mShowColumnHeaderCB})
        w->setEnabled(!locked);
}

// Checks the wanted button and leaves unchecking the other to the group. If the orientation really
// changes, signalLayoutToggled follows; asking for the present one emits nothing.
void TTablePalette::slotSetStatsUsedForRows(bool rows)
{
    (rows ? mStatNamesAsRowsRB : mStatNamesAsColumnsRB)->setChecked(true);
}

// toggled() fires only on a real change, so a caller connected in both directions does not go
// round in circles.
void TTablePalette::slotSetShowRowHeader(bool show)
{
    mShowRowHeaderCB->setChecked(show);
}

void TTablePalette::slotSetShowColumnHeader(bool show)
{
    mShowColumnHeaderCB->setChecked(show);
}

// Replaces all rows; clear() deletes the old items and the list owns the new ones. An empty list
// of names leaves the widget empty.
void TTablePalette::setNames(QListWidget* list, const QStringList& names)
{
    list->clear();
    for (const QString& name : names)
    {
        auto* item = new QListWidgetItem(name);
        // Without the selectable flag a row can be ticked but not highlighted, whatever selection
        // mode the list has.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The item does not belong to a list yet, so setting its flags and tick raises no
        // itemChanged, and filling a list reports no selection.
        item->setCheckState(Qt::Unchecked);
        list->addItem(item);
    }
}

// Makes the ticks match the names exactly, case included. Names without a row are ignored, rows
// with the same text are ticked together, and an empty list unticks everything.
void TTablePalette::setChecked(QListWidget* list, const QStringList& names)
{
    for (int i = 0; i < list->count(); ++i)
    {
        QListWidgetItem* item = list->item(i);
        // Every row whose tick changes raises its own signal. Going from A to B in a list of both
        // first reports an empty selection and then B, so receivers see the steps in between.
        item->setCheckState(names.contains(item->text(), Qt::CaseSensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

// The result follows the order of the rows, not the order in which they were ticked.
QStringList TTablePalette::checkedNames(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
    {
        if (list->item(i)->checkState() == Qt::Checked)
            names.append(list->item(i)->text());
    }
    return names;
}

// The new rows start unticked, so slotSetSelectedStatNames() has to be called afterwards.
void TTablePalette::slotSetStatNames(const QStringList& names)
{
    setNames(mStatNameLW, names);
}

void TTablePalette::slotSetSelectedStatNames(const QStringList& names)
{
    setChecked(mStatNameLW, names);
}

// Sends the complete list of ticked names, read anew, and not just the row that changed.
void TTablePalette::slotStatSelectionChanged()
{
    emit signalStatSelectionChanged(checkedNames(mStatNameLW));
}

// Property names go through the same helpers as the stats but into their own list, so the ticks of
// one list never affect the other.
void TTablePalette::slotSetPropertyNames(const QStringList& names)
{
    setNames(mPropertyNameLW, names);
}

void TTablePalette::slotSetSelectedPropertyNames(const QStringList& names)
{
    setChecked(mPropertyNameLW, names);
}

// A caller that sets several ticks through slotSetSelectedPropertyNames() gets here once per
// changed row, as with the stats.
void TTablePalette::slotPropertySelectionChanged()
{
    emit signalPropertySelectionChanged(checkedNames(mPropertyNameLW));
}
