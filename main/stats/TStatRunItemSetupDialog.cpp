/*
 * Puts a second TStatRunItemTableView on the model of the panel's current group. Because both
 * views share that model, ticks and row moves made here change it at once; "Done" only closes the
 * dialog and has nothing left to apply.
 */
#include "stats/TStatRunItemSetupDialog.h"

#include "model/TAnalysedGroup.h"
#include "stats/TStatRunItemPanel.h"
#include "stats/TStatRunItemTableView.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TStatRunItemSetupDialog::TStatRunItemSetupDialog(QWidget* mainWindow, TStatRunItemPanel* panel)
    : QDialog(mainWindow)
    , mPanel(panel)
{
    move(200, 100);
    setMinimumSize(400, 250);
    setWindowTitle(tr("Group Stats Setup"));
    auto* layout = new QVBoxLayout(this);
    mTitleLabel = new QLabel(tr("Group Stats Setup"));
    QFont font = mTitleLabel->font();
    font.setPointSize(16);
    font.setBold(true);
    font.setWeight(QFont::Bold);
    mTitleLabel->setFont(font);
    mTitleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(mTitleLabel);
    mView = new TStatRunItemTableView(this);
    mView->setObjectName(QStringLiteral("groupStatsSetupView"));
    // The view's constructor switches moving off; only here can runs be dragged.
    mView->verticalHeader()->setSectionsMovable(true);
    TAnalysedGroup* group = panel ? panel->currentGroup() : nullptr;
    // showModel() keeps the display mode, false since the view's constructor, so the Show row is
    // visible and the stat columns are hidden.
    mView->showModel(group ? group->statModel() : nullptr);
    mView->resizeColumnsToContents();
    layout->addWidget(mView);
    mButtonBox = new QDialogButtonBox(Qt::Horizontal);
    mButtonBox->addButton(QDialogButtonBox::Ok)->setText(tr("Done"));
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(mButtonBox);
}
