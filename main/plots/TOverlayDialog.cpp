/*
 * Shows the overlays of one plot in a table and lets the user delete them, reorder them or read
 * short hints. setPlot hands the plot's attached model to the table view, and from then on the
 * dialog asks the view for the model and the current head instead of keeping them itself. The
 * view's signal about the current head switches the Delete button, and deleting moves the
 * selection to a neighbouring row. The model's base head is never deleted from here.
 */
#include "plots/TOverlayDialog.h"

#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "plots/TOverlayModel.h"
#include "plots/TOverlayTableView.h"
#include "plots/TPlotBase.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
QLabel* helpLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = parent->font();
    font.setBold(false);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Hidden from the start, so the hints take no room in the layout until Help is clicked.
    label->hide();
    return label;
}
} // namespace

TOverlayDialog::TOverlayDialog(QWidget* parent) : QDialog(parent)
{
    resize(800, 300);
    setSizeGripEnabled(true);

    mOuterLayout = new QHBoxLayout(this);
    mInnerLayout = new QVBoxLayout;
    mOuterLayout->addLayout(mInnerLayout);

    mButtonBox = new QDialogButtonBox(Qt::Vertical, this);
    // The action role does not close the dialog, so several overlays can be deleted in a row.
    mDeleteButton = mButtonBox->addButton(tr("Delete"), QDialogButtonBox::ActionRole);
    mDeleteButton->setObjectName(QStringLiteral("mBtnDelete"));
    mDeleteButton->setEnabled(false);
    mCloseButton = mButtonBox->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    mCloseButton->setObjectName(QStringLiteral("mBtnClose"));
    mHelpButton = mButtonBox->addButton(tr("Help"), QDialogButtonBox::HelpRole);
    for (QPushButton* button : {mDeleteButton, mCloseButton, mHelpButton})
        button->setAutoDefault(false);
    mCloseButton->setDefault(true);
    connect(mDeleteButton, &QPushButton::clicked, this, &TOverlayDialog::slotDeleteItem);
    connect(mCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mHelpButton, &QPushButton::clicked, this, &TOverlayDialog::slotHelp);
    mOuterLayout->addWidget(mButtonBox);

    auto* title = new QLabel(tr("Overlay Setup"), this);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 4);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    mInnerLayout->addWidget(title);

    auto* plotRow = new QHBoxLayout;
    plotRow->addStretch();
    auto* plotLabel = new QLabel(tr("Plot:"), this);
    plotLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    plotRow->addWidget(plotLabel);
    mPlotNameLabel = new QLabel(this);
    mPlotNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    plotRow->addWidget(mPlotNameLabel);
    plotRow->addStretch();
    mInnerLayout->addLayout(plotRow);

    mHelpText1 = helpLabel(tr("Drag wells into the list to add overlays."), "mHelpText1", this);
    mHelpText2 =
        helpLabel(tr("You can also drag wells directly into a plot to add overlays."), "mHelpText2", this);
    mHelpText3 = helpLabel(tr("Drag the left header of an overlay row up or down to change overlay order."),
                           "mHelpText3", this);
    for (QLabel* label : {mHelpText1, mHelpText2, mHelpText3})
        mInnerLayout->addWidget(label);

    mTableView = new TOverlayTableView(this);
    mInnerLayout->addWidget(mTableView);
    connect(mTableView, &TOverlayTableView::signalHeadItemChanged, this,
            &TOverlayDialog::slotHeadItemChanged);
}

void TOverlayDialog::setPlot(TPlotBase* plot)
{
    TOverlayModel* model = plot ? plot->attachedModel() : nullptr;
    // Nothing is known to be current in the new model yet; the view's signal enables the button
    // again.
    mDeleteButton->setEnabled(false);
    // Covers both no plot and a plot without a model: the view is emptied and the old name
    // removed.
    if (!model)
    {
        mTableView->setOverlayModel(nullptr);
        mPlotNameLabel->clear();
        return;
    }
    mTableView->setOverlayModel(model);
    TGroupItem* item = plot->baseGroupItem();
    // A plot without a base item passes a null group.
    model->updateSampleIds(item ? item->parentGroup() : nullptr);
    mPlotNameLabel->setText(plot->plotName());
}

void TOverlayDialog::showEvent(QShowEvent* event)
{
    // Hints opened earlier are put away each time the dialog is shown.
    for (QLabel* label : {mHelpText1, mHelpText2, mHelpText3})
        label->hide();
    QDialog::showEvent(event);
    // Widths are taken after the base class has handled the event. A table of 500, a button box of
    // 90, outer margins of 9 and 9 and inner ones of 0 give 500 + 90 + 18 + 30 = 638; the height
    // stays as it is.
    const QMargins outer = mOuterLayout->contentsMargins();
    const QMargins inner = mInnerLayout->contentsMargins();
    const int width = mTableView->sizeHint().width() + mButtonBox->width() + outer.left() + outer.right() +
                      inner.left() + inner.right() + 30;
    resize(width, height());
}

void TOverlayDialog::slotHelp()
{
    for (QLabel* label : {mHelpText1, mHelpText2, mHelpText3})
        label->show();
}

void TOverlayDialog::slotHeadItemChanged(TOverlayItemHead* head)
{
    TOverlayModel* model = mTableView->overlayModel();
    // No head, or the base head, disables the button; without a model, any head enables it.
    mDeleteButton->setEnabled(head && (!model || head != model->baseHead()));
}

void TOverlayDialog::slotDeleteItem()
{
    TOverlayModel* model = mTableView->overlayModel();
    TOverlayItemHead* head = model ? mTableView->currentHead() : nullptr;
    // Repeats the button's rule, so the base head survives even if the slot is called without the
    // button.
    if (!head || head == model->baseHead())
        return;
    QHeaderView* header = mTableView->verticalHeader();
    // Rows can be dragged into another order, so the place on screen differs from the model's row.
    // It must be read before the removal, while the head still has a row; the head is not used
    // afterwards.
    const int position = header ? header->visualIndex(head->row()) : 0;
    model->removeOverlay(head);
    if (!header)
    {
        mTableView->setCurrentIndex(model->index(0, 0));
        return;
    }
    // Selects the row shown just above the deleted one: a head deleted at position 2 hands over to
    // position 1. The lookup comes after the removal, as row numbers may have shifted. Position 0
    // falls back to row 0.
    const int row = position - 1 >= 0 ? header->logicalIndex(position - 1) : 0;
    // logicalIndex gives -1 for a position that no longer exists; row 0 is taken then.
    mTableView->selectRow(std::max(row, 0));
}

void TOverlayDialog::slotCurrentGroupItemChanged(TGroupItem* newItem, TGroupItem* oldItem)
{
    // Closes the dialog when no item is current any more or the new one belongs to another
    // analysed group. Moving between items of one group keeps it open, and so does a first item
    // with no predecessor.
    if (!newItem || (oldItem && newItem->analysedGroup() != oldItem->analysedGroup()))
        done(0);
}
