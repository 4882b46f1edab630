/*
 * Lets the user edit the statistics template of the panel's current group item. refreshTemplate
 * must run before each opening, since it loads the template and binds the item; the dialog keeps
 * no item of its own and asks the panel again in each action. Adding goes through a further dialog
 * whose answers are passed to the template, while deleting goes by the stat name in the selected
 * row. The table is a direct view of the template, so its rows change with it, and the row headers
 * are reset afterwards.
 */
#include "stats/TStatItemTableSetupDialog.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TMessageBox.h"
#include "model/TGroupItem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"
#include "regions/TStatTemplate.h"
#include "stats/TNewExpressionDialog.h"
#include "stats/TNewStatDialog.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatItemTableView.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Null when there is no item, no method or no template; showTemplate answers null with the view's
// default template.
TStatTemplate* templateOf(TGroupItem* item)
{
    TAnalysisMethod* method = item ? item->analysisMethod() : nullptr;
    return method ? method->statTemplate() : nullptr;
}
} // namespace

TStatItemTableSetupDialog::TStatItemTableSetupDialog(QWidget* mainWindow, TStatItemTablePanel* panel)
    : QDialog(mainWindow)
    , mPanel(panel)
{
    move(200, 100);
    setMinimumSize(400, 250);
    setWindowTitle(tr("Current Run Stats Setup"));
    auto* layout = new QVBoxLayout(this);
    mTitleLabel = new QLabel(tr("Current Run Stats Setup"));
    QFont font = mTitleLabel->font();
    font.setPointSize(16);
    font.setBold(true);
    font.setWeight(QFont::Bold);
    mTitleLabel->setFont(font);
    mTitleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(mTitleLabel);
    mView = new TStatItemTableView(this);
    mView->setObjectName(QStringLiteral("currentRunStatsSetupView"));
    // The view's constructor turns row moving off; here it is wanted, and the view turns such a
    // drag into a move of the template's row.
    mView->verticalHeader()->setSectionsMovable(true);
    layout->addWidget(mView);

    mButtonBox = new QDialogButtonBox(Qt::Horizontal);
    QPushButton* done = mButtonBox->addButton(QDialogButtonBox::Ok);
    done->setText(tr("Done"));
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // These rights are prohibitions: when one applies to the user, its button is not created at
    // all. They are asked while the dialog is built, not at each opening.
    if (!TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Stat_Creation")))
    {
        QPushButton* add = mButtonBox->addButton(tr(" Add New Stat "), QDialogButtonBox::ActionRole);
        add->setObjectName(QStringLiteral("addNewStatButton"));
        connect(add, &QPushButton::clicked, this, &TStatItemTableSetupDialog::slotAddNewStat);
    }
    if (!TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Expression_Creation")))
    {
        QPushButton* add = mButtonBox->addButton(tr(" Add New Expression "), QDialogButtonBox::ActionRole);
        add->setObjectName(QStringLiteral("addNewExpressionButton"));
        connect(add, &QPushButton::clicked, this, &TStatItemTableSetupDialog::slotAddNewExpression);
    }
    // One permitted kind of deletion is enough for the button; slotDeleteStat then checks the
    // right that fits the selected row.
    if (!TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Expression_Deletion"))
        || !TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Stat_Deletion")))
    {
        QPushButton* remove = mButtonBox->addButton(tr(" Delete "), QDialogButtonBox::ActionRole);
        remove->setObjectName(QStringLiteral("deleteButton"));
        connect(remove, &QPushButton::clicked, this, &TStatItemTableSetupDialog::slotDeleteStat);
    }
    layout->addWidget(mButtonBox);
    mView->applyShowFlags(false);
}

void TStatItemTableSetupDialog::refreshTemplate()
{
    TGroupItem* item = mPanel ? mPanel->currentGroupItem() : nullptr;
    mView->showTemplate(templateOf(item));
    mView->bindGroupItem(item);
    // setModel returns at once when the template is unchanged, so the flags are applied here as
    // well.
    mView->applyShowFlags(false);
    mView->resizeColumnsToContents();
}

void TStatItemTableSetupDialog::slotAddNewStat()
{
    TGroupItem* item = mPanel ? mPanel->currentGroupItem() : nullptr;
    TAnalysisMethod* method = item ? item->analysisMethod() : nullptr;
    TRegionManager* regions = item ? item->regionManager() : nullptr;
    TGateManager* gates = item ? item->gateManager() : nullptr;
    // The two managers are needed to turn the region and gate names chosen in the dialog into
    // objects.
    if (!item || !method || !regions || !gates)
    {
        TMessageBox::critical(this, tr("Add New Stat"),
                              item ? tr("Sorry, no Analysis Method is associated with this group.")
                                   : tr("Sorry, No group is selected."));
        return;
    }
    TNewStatDialog dialog(this, item, QStringLiteral("Stat"), QString(), false, QString(), QString());
    if (!dialog.execChooseMarker())
        return;
    TRegion* region = regions->findRegion(dialog.markerName());
    TGate* gate = gates->findGate(dialog.gateName());
    QStringList names;
    QList<int> metrics;
    QStringList parameters;
    // The three lists run in parallel: entry i of each describes one stat. With a count of 3 the
    // template gets three names, metrics and parameter texts, while region, gate and quadrants are
    // given once for all three.
    for (int i = 0; i < dialog.statCount(); ++i)
    {
        metrics.append(dialog.statMetric(i));
        names.append(dialog.statName(i));
        parameters.append(dialog.statParameterText(i));
    }
    method->statTemplate()->addStats(names, metrics, parameters, region, gate, dialog.selectedQuadrants(), -1);
    // A QStandardItemModel shows the row number where a row has no header of its own, so the
    // headers are reset after rows were added.
    mView->resetRowHeaders();
}

void TStatItemTableSetupDialog::slotAddNewExpression()
{
    TGroupItem* item = mPanel ? mPanel->currentGroupItem() : nullptr;
    TAnalysisMethod* method = item ? item->analysisMethod() : nullptr;
    // An expression needs only the method; no region or gate is looked up, and addStat gets null
    // for both.
    if (!method)
    {
        TMessageBox::critical(this, tr("Add New Expression"),
                              tr("Sorry, no Analysis Method is associated with this group."));
        return;
    }
    TNewExpressionDialog dialog(this, method->statTemplate(), QStringLiteral("Stat"), QString());
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    if (TDialogRunner::exec(dialog, request) != QDialog::Accepted)
        return;
    method->statTemplate()->addStat(dialog.name(), nullptr, nullptr, QString(), TStatTemplate::kCustomExpression, {},
                                    false, dialog.expressionText(), -1);
    mView->resetRowHeaders();
}

void TStatItemTableSetupDialog::slotDeleteStat()
{
    TStatTemplate* statTemplate = mView->currentTemplate();
    const QModelIndexList selected = mView->selectionModel() ? mView->selectionModel()->selectedRows()
                                                             : QModelIndexList();
    if (!statTemplate || selected.isEmpty())
        return;
    const int row = selected.first().row();
    // A user barred only from deleting stats still has the button: an expression row passes this
    // check, a stat row returns without a message.
    const QString right = statTemplate->isExpressionRow(row) ? QStringLiteral("Disable_Expression_Deletion")
                                                             : QStringLiteral("Disable_Stat_Deletion");
    if (TAccessRights::appliesToCurrentUser(right))
        return;
    TStatTemplate* current = templateOf(mPanel ? mPanel->currentGroupItem() : nullptr);
    // Row 0 carries the Show check marks and is not a stat, so selecting it deletes nothing.
    if (current && row > 0)
    {
        const QStandardItem* name = statTemplate->item(row, TStatTemplate::kStatNameColumn);
        if (name)
            current->deleteStat(name->text());
    }
    // A single row left is the Show row, so there is no stat to stay selected.
    if (statTemplate->rowCount() < 2)
        mView->clearSelection();
    mView->resetRowHeaders();
}
