/*
 * Lists short parameter names beside editable long names and writes the long names back on Update.
 * The rows come from the current group item's run or, failing that, from the acquisition's event
 * repository. Each row keeps its parameter index and full short name in item data roles, and the
 * update works from those rather than from the visible text. An edit travels from the table's
 * dataChanged through signalParameterChanged to the slot that enables Update. The
 * "Disable_Method_Change" right is checked when filling, on each edit and again before writing.
 */
#include "shell/TParameterNameDialog.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"
#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "kit/TAccessRights.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The parameter's index in the run or repository that filled the table. It can differ from the
// row, because a run's list may leave parameters out.
constexpr int kIndexRole = Qt::UserRole + 1;
// The complete short name, kept apart because the visible text may have lost its "Lin" ending.
constexpr int kShortRole = Qt::UserRole + 2;

bool methodChangeDisabled()
{
    return TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Method_Change"));
}

// Gives null when the manager or its engine is missing, so callers need to test only the result.
CZarvoEventRepository* repositoryOf(TAcqManager* manager)
{
    CPlenwickAssayEngine* engine = manager ? manager->assayEngine() : nullptr;
    return engine ? engine->GetActiveEventRepository() : nullptr;
}
} // namespace

TParameterNameTable::TParameterNameTable(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent)
{
}

// Turns the view's change notification into a plain row number. Only the first row of a changed
// range is reported, which is enough for an edit of a single cell.
void TParameterNameTable::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles)
{
    QTableWidget::dataChanged(topLeft, bottomRight, roles);
    emit signalParameterChanged(topLeft.row());
}

TParameterNameDialog::TParameterNameDialog(QWidget* parent, TAssayManager* groupAccess, TAcqManager* acqManager)
    : QDialog(parent)
    , mGroupAccess(groupAccess)
    , mAcqManager(acqManager)
{
    move(500, 75);
    setMinimumWidth(300);
    setWindowTitle(tr("Parameter Names"));
    auto* layout = new QVBoxLayout(this);

    mCaption = new QLabel(tr("Parameter Names"), this);
    mCaption->setGeometry(0, 10, 300, 20);
    QFont font = mCaption->font();
    font.setPointSize(16);
    font.setWeight(QFont::Bold);
    mCaption->setFont(font);
    mCaption->setAlignment(Qt::AlignCenter);
    layout->addWidget(mCaption);

    mTable = new TParameterNameTable(1, 2, this);
    mTable->setHorizontalHeaderLabels({tr("Short Name"), tr("Long or Stain Name")});
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->horizontalHeader()->setStretchLastSection(true);
    QPalette rows = mTable->verticalHeader()->palette();
    rows.setColor(QPalette::Window, Qt::white);
    mTable->verticalHeader()->setPalette(rows);
    mTable->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(mTable);

    // Connect only after the table is filled. Filling also raises dataChanged, and the slot would
    // then reach for the Update button while mButtons is still null. Without a source the table
    // keeps its one empty row and is never connected, so Update stays disabled.
    if ((mGroupAccess || mAcqManager) && fillTable())
        connect(mTable, &TParameterNameTable::signalParameterChanged, this, &TParameterNameDialog::slotParameterChanged);

    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtons->button(QDialogButtonBox::Ok)->setText(tr("Update"));
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(mButtons, &QDialogButtonBox::accepted, this, &TParameterNameDialog::slotBtnUpdateClicked);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(mButtons);
    resize(300, 550);
}

QPushButton* TParameterNameDialog::updateButton() const
{
    return mButtons->button(QDialogButtonBox::Ok);
}

// Undoes joinNames: "CD4 (FL1)" with short name "FL1" loses the five characters "(FL1)" and then
// the trailing space, leaving "CD4". Text without exactly that ending comes back unchanged,
// untrimmed.
QString TParameterNameDialog::stripShortName(const QString& longName, const QString& shortName)
{
    const QString suffix = QStringLiteral("(") + shortName + QStringLiteral(")");
    if (!longName.endsWith(suffix, Qt::CaseSensitive))
        return longName;
    return longName.left(longName.size() - suffix.size()).trimmed();
}

// The short name must be the full one, including any "Lin", or stripShortName will not find the
// ending again when the dialog is next opened.
QString TParameterNameDialog::joinNames(const QString& longName, const QString& shortName)
{
    return longName + QStringLiteral(" (") + shortName + QStringLiteral(")");
}

void TParameterNameDialog::addRow(int row, int index, const QString& shown, const QString& fullShort,
                                  const QString& longName, bool editable)
{
    auto* shortItem = new QTableWidgetItem(shown);
    // Enabled only: the short name identifies the parameter and can be neither selected nor
    // edited.
    shortItem->setFlags(Qt::ItemIsEnabled);
    shortItem->setData(kIndexRole, index);
    shortItem->setData(kShortRole, fullShort);
    mTable->setItem(row, 0, shortItem);
    // The ending is matched against the full short name, not the shortened text in the first
    // column.
    auto* longItem = new QTableWidgetItem(stripShortName(longName, fullShort));
    QFont font = longItem->font();
    font.setBold(false);
    longItem->setFont(font);
    longItem->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled);
    mTable->setItem(row, 1, longItem);
}

// The run's parameter name is the short name; the text kept with it ($PnS) is the long name.
bool TParameterNameDialog::fillTable()
{
    const bool editable = !methodChangeDisabled();
    TGroupModel* model = mGroupAccess ? mGroupAccess->groupModel() : nullptr;
    TGroupItem* item = model ? model->currentGroupItem() : nullptr;
    TRunItem* run = item ? item->runItem() : nullptr;
    if (run)
    {
        // For a single tube file each parameter is listed. Otherwise only those with zero decades
        // are, and slotBtnUpdateClicked passes their names on to the log partners.
        const bool singleScale = run->isSingleTubeFile();
        QList<int> listed;
        for (int i = 0; i < run->parameterCount(); ++i)
        {
            if (run->parameter(i).decades == 0.0 || singleScale)
                listed.append(i);
        }
        if (!listed.isEmpty())
        {
            mTable->setRowCount(int(listed.size()));
            for (int row = 0; row < listed.size(); ++row)
            {
                const TParamInfo info = run->parameter(listed[row]);
                QString shown = info.name;
                // Only the display is shortened: "FL1Lin" is shown as "FL1", while addRow still
                // receives "FL1Lin" as the full short name.
                if (!singleScale && shown.endsWith(QStringLiteral("Lin")))
                    shown.chop(3);
                addRow(row, listed[row], shown, info.name, info.shortName, editable);
            }
            mTable->resizeColumnsToContents();
            return true;
        }
    }
    // Reached when there is no current run or when none of its parameters was listed. Here row and
    // parameter index are the same.
    CZarvoEventRepository* repository = repositoryOf(mAcqManager);
    if (repository && repository->GetNumParameters() > 0)
    {
        mTable->setRowCount(repository->GetNumParameters());
        for (int i = 0; i < repository->GetNumParameters(); ++i)
        {
            QString longName;
            QString shortName;
            repository->GetParameterName(i, longName, shortName);
            addRow(i, i, shortName, shortName, longName, editable);
        }
        mTable->resizeColumnsToContents();
        return true;
    }
    return false;
}

void TParameterNameDialog::slotParameterChanged(int row)
{
    // A row is recorded once, however often it is edited. The record does not limit the update,
    // which goes through all rows.
    if (methodChangeDisabled() || mChangedRows.contains(row))
        return;
    mChangedRows.append(row);
    updateButton()->setEnabled(true);
}

void TParameterNameDialog::slotBtnUpdateClicked()
{
    // Returns without accept(), so the dialog stays open and nothing is written.
    if (methodChangeDisabled())
        return;
    TGroupModel* model = mGroupAccess ? mGroupAccess->groupModel() : nullptr;
    TGroupItem* item = model ? model->currentGroupItem() : nullptr;
    TRunItem* current = item ? item->runItem() : nullptr;
    CZarvoEventRepository* repository = repositoryOf(mAcqManager);
    for (int row = 0; row < mTable->rowCount(); ++row)
    {
        QTableWidgetItem* shortItem = mTable->item(row, 0);
        QTableWidgetItem* longItem = mTable->item(row, 1);
        // The placeholder row of an unfilled table has no items and is passed over.
        if (!shortItem || !longItem)
            continue;
        const QString shortName = shortItem->data(kShortRole).toString();
        const int index = shortItem->data(kIndexRole).toInt();
        const QString text = joinNames(longItem->text(), shortName);
        if (current && qobject_cast<TAcqRunItem*>(current))
        {
            // A run still being acquired is changed alone and by the stored index, without
            // touching the other runs of its group.
            current->setParameterShortName(index, text);
        }
        else if (current)
        {
            // Runs of a group need not share the parameter order: each is matched by the short name.
            TGroup* group = item->analysedGroup() ? static_cast<TGroup*>(item->analysedGroup()) : item->parentGroup();
            // The analysed group takes precedence over the parent group; with neither, just the
            // current run is renamed.
            const QList<TRunItem*> runs = group ? group->runItems() : QList<TRunItem*>{current};
            for (TRunItem* run : runs)
            {
                // The stored index belongs to the current run only, so it is looked up afresh
                // here. A null run or one lacking this parameter is skipped.
                const int own = run ? run->parameterIndex(shortName) : -1;
                if (own < 0)
                    continue;
                run->setParameterShortName(own, text);
                if (run->isSingleTubeFile())
                    continue;
                // The log partner gets the same long name but its own short name in the brackets.
                // With "CD4" typed for "FL1Lin" and a partner called "FL1Log", the two texts are
                // "CD4 (FL1Lin)" and "CD4 (FL1Log)".
                const QString sibling = run->logPartnerName(shortName);
                const int siblingIndex = sibling.isEmpty() ? -1 : run->parameterIndex(sibling);
                if (siblingIndex >= 0)
                    run->setParameterShortName(siblingIndex, joinNames(longItem->text(), sibling));
            }
        }
        else if (repository)
        {
            int type = 0;
            int channel = 0;
            // SetParameterName takes channel and type flags along with the names, so the present
            // values are read first and handed back with the new text.
            repository->GetParamType(index, type);
            repository->GetChannelForParam(index, channel);
            repository->SetParameterName(index, text, shortName, channel, type == 2, type == 3);
        }
    }
    if (mAcqManager && mAcqManager->isRefreshTimerRunning())
        mAcqManager->refreshTick();
    if (model && model->currentGroup())
    {
        TGroup* group = model->currentGroup();
        // Clearing the group first makes the second call a real change of group, although it is
        // the same group. The pointer is saved beforehand because currentGroup() would no longer
        // return it.
        model->setCurrentGroup(nullptr, true);
        model->setCurrentGroup(group, true);
    }
    accept();
}
