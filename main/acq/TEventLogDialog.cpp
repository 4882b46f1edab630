/*
 * Builds a log window whose rows come from fillLog and whose check boxes hold a bit mask of entry
 * types. A click on a box changes the mask first and then calls fillLog, so an override that reads
 * the mask sees the new choice. fillLog and the export slot are virtual, which lets a derived
 * dialog supply both while the layout stays here.
 */
#include "acq/TEventLogDialog.h"

#include "kit/TDialogRunner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TEventLogDialog::TEventLogDialog(QWidget* parent, bool fillNow) : QDialog(parent)
{
    move(300, 75);
    setMinimumWidth(500);
    setWindowTitle(tr("FCS Event Log"));

    auto* layout = new QVBoxLayout(this);
    QFont plain = font();
    plain.setBold(false);

    mTitleLabel = new QLabel(tr("FCS Event Log"), this);
    QFont titleFont = mTitleLabel->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    mTitleLabel->setFont(titleFont);
    mTitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(mTitleLabel);

    mEntryList = new QListWidget(this);
    mEntryList->setFont(plain);
    layout->addWidget(mEntryList);
    // During construction a virtual call reaches this class's fillLog, not an override, so a
    // derived dialog has to fill its own rows once it is built. The list must already exist here.
    if (fillNow)
        fillLog();

    auto* boxes = new QHBoxLayout;
    mTypeGroup = new QButtonGroup(this);
    // Several types may be ticked at once. The button ids are the mask bits themselves, and all
    // boxes start ticked to match the initial AllTypes.
    mTypeGroup->setExclusive(false);
    const std::pair<QString, int> types[] = {
        {tr("Actions"), Action}, {tr("Status"), Status}, {tr("Warnings"), Warning}, {tr("Errors"), Error}};
    for (const auto& [text, id] : types)
    {
        auto* box = new QCheckBox(text, this);
        box->setFont(plain);
        box->setChecked(true);
        mTypeGroup->addButton(box, id);
        boxes->addWidget(box);
    }
    boxes->addStretch();
    layout->addLayout(boxes);
    connect(mTypeGroup, &QButtonGroup::idClicked, this, &TEventLogDialog::slotCheckBoxClicked);

    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, Qt::Horizontal, this);
    QPushButton* exportButton = mButtonBox->button(QDialogButtonBox::Save);
    // Only the caption changes: the button keeps its Save identity, by which exportButton() finds
    // it.
    exportButton->setText(QStringLiteral("Export"));
    connect(exportButton, &QPushButton::clicked, this, &TEventLogDialog::slotExportButtonClicked);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(mButtonBox);

    resize(500, 550);
}

int TEventLogDialog::showEventLog(QWidget* mainWindow)
{
    TEventLogDialog dialog(mainWindow, true);
    return TDialogRunner::exec(dialog, TDialogRunner::Request());
}

QPushButton* TEventLogDialog::exportButton() const
{
    return mButtonBox->button(QDialogButtonBox::Save);
}

QStringList TEventLogDialog::rows() const
{
    QStringList texts;
    for (int row = 0; row < mEntryList->count(); ++row)
        texts << mEntryList->item(row)->text();
    return texts;
}

bool TEventLogDialog::fillLog()
{
    mEntryList->addItem(tr("Log not available."));
    return true;
}

void TEventLogDialog::slotCheckBoxClicked(int nId)
{
    // With all four ticked the mask is 15; unticking Warnings (4) leaves 11, and ticking it again
    // gives 15.
    QAbstractButton* box = mTypeGroup->button(nId);
    if (box && box->isChecked())
        mTypeMask |= nId;
    else
        mTypeMask &= ~nId;
    fillLog();
}

void TEventLogDialog::slotExportButtonClicked()
{
}
