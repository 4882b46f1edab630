/*
 * Builds the form in two stages, setupUi creating the widgets and the constructor laying them out
 * and connecting them. A choice comes back from the tray as a signal, whether it began as a click
 * or in preselectTube. The matching slot stores it in the public fields, shows its name and
 * enables OK. Each slot resets the other kind's fields, so they describe either a well or a tube.
 * With setOkEnabled the caller can hold OK back until then.
 */
#include "acq/TPlateDialog.h"

#include "acq/TTrayView.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTubeView.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The widgets are only children of the dialog here; none is in verticalLayout until the
// constructor adds it.
void Ui_TPlateDialogClass::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("TPlateDialogClass"));
    verticalLayout = new QVBoxLayout(dialog);

    mTitle = new QLabel(dialog);
    mTitle->setObjectName(QStringLiteral("mTitle"));
    QFont titleFont = mTitle->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    mTitle->setFont(titleFont);
    mTitle->setAlignment(Qt::AlignCenter);

    mMessage = new QLabel(dialog);
    mMessage->setObjectName(QStringLiteral("mMessage"));
    QFont messageFont = mMessage->font();
    messageFont.setPointSize(9);
    messageFont.setBold(false);
    mMessage->setFont(messageFont);
    mMessage->setAlignment(Qt::AlignCenter);
    mMessage->setWordWrap(true);

    mTrayWidget = new TTrayView(dialog);
    mTrayWidget->setObjectName(QStringLiteral("mTrayWidget"));
    mTrayWidget->setFixedSize(301, 341);
    // Twelve plate columns share those 301 pixels: narrower than the style's least section.
    mTrayWidget->plateView()->horizontalHeader()->setMinimumSectionSize(8);
    QFont trayFont = mTrayWidget->font();
    trayFont.setBold(false);
    mTrayWidget->setFont(trayFont);

    mSelectedWellLabel = new QLabel(dialog);
    mSelectedWellLabel->setObjectName(QStringLiteral("mSelectedWellLabel"));
    mSelectedWell = new QLabel(dialog);
    mSelectedWell->setObjectName(QStringLiteral("mSelectedWell"));
    QFont wellFont = mSelectedWell->font();
    wellFont.setBold(true);
    mSelectedWell->setFont(wellFont);

    mButtonBox = new QDialogButtonBox(dialog);
    mButtonBox->setObjectName(QStringLiteral("mButtonBox"));
    mButtonBox->setOrientation(Qt::Horizontal);
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // Comes last because it writes into labels that must already exist.
    retranslateUi(dialog);
}

void Ui_TPlateDialogClass::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QDialog::tr("Select "));
    mTitle->setText(QDialog::tr("Title"));
    mMessage->setText(QDialog::tr("Select well or tube."));
    mSelectedWellLabel->setText(QDialog::tr("Selected Location:"));
    mSelectedWell->setText(QStringLiteral("A01"));
}

TPlateDialog::TPlateDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Removes the "A01" that retranslateUi put there, so no location looks chosen before the tray
    // reports one. Calling retranslateUi again would bring it back.
    mSelectedWell->clear();

    verticalLayout->addWidget(mTitle);
    verticalLayout->addWidget(mMessage);
    verticalLayout->addWidget(mTrayWidget, 0, Qt::AlignHCenter);
    verticalLayout->addSpacing(2);
    auto* selectedRow = new QHBoxLayout;
    selectedRow->addWidget(mSelectedWellLabel);
    selectedRow->addWidget(mSelectedWell);
    selectedRow->addStretch();
    verticalLayout->addLayout(selectedRow);
    verticalLayout->addSpacing(10);
    verticalLayout->addWidget(mButtonBox);
    // Takes up spare height at the bottom, so the rows above stay together when the dialog is
    // taller than they need.
    verticalLayout->addStretch();
    setSizeGripEnabled(false);

    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel leaves the selection fields as they are, so a caller must check the dialog's result
    // before reading them.
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected in the constructor, so a tube proposed before the dialog runs already reaches the
    // slots.
    connect(mTrayWidget, &TTrayView::signalWellSelected, this, &TPlateDialog::slotWellSelected);
    connect(mTrayWidget, &TTrayView::signalTubeSelected, this, &TPlateDialog::slotTubeSelected);
}

void TPlateDialog::setTitle(const QString& text)
{
    mTitle->setText(text);
}

void TPlateDialog::setMessage(const QString& text)
{
    mMessage->setText(text);
}

// Call this before preselectTube: the tray checks the list at the moment a tube is selected.
void TPlateDialog::setExcludedTubes(const QList<int>& tubes)
{
    mTrayWidget->setUnselectableTubes(tubes);
}

QList<int> TPlateDialog::excludedTubes() const
{
    return mTrayWidget->unselectableTubes();
}

// An accepted tube runs slotTubeSelected before this returns, so the fields, the label and OK are
// already set. A caller who wants OK disabled has to disable it afterwards.
void TPlateDialog::preselectTube(int tube)
{
    // The tray refuses excluded and unknown tubes: nothing is chosen then.
    mTrayWidget->selectTube(tube);
}

// Stops the user's input only; preselectTube still works on a disabled tray.
void TPlateDialog::setTrayDisabled(bool disabled)
{
    mTrayWidget->setDisabled(disabled);
}

// The button lookup relies on setupUi having added the standard OK button.
void TPlateDialog::setOkEnabled(bool enabled)
{
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(enabled);
}

bool TPlateDialog::isOkEnabled() const
{
    return mButtonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

// Row and column count from 0, so well B5 arrives as (1, 4); tube 0 marks the choice as a well.
void TPlateDialog::slotWellSelected(int row, int column)
{
    mSelectedRow = row;
    mSelectedColumn = column;
    mSelectedTube = 0;
    // One position is chosen: a tube left highlighted would look chosen as well.
    mTrayWidget->tubeView()->clearSelection();
    // The tray stores the name before it emits the signal, so this reads the new location's name.
    mSelectedWell->setText(mTrayWidget->currentName());
    setOkEnabled(true);
}

void TPlateDialog::slotTubeSelected(int tubeNo)
{
    // -1 marks the choice as a tube, as 0 cannot: row 0, column 0 is a real well.
    mSelectedRow = -1;
    mSelectedColumn = -1;
    mSelectedTube = tubeNo;
    mTrayWidget->plateView()->clearSelection();
    mSelectedWell->setText(mTrayWidget->currentName());
    setOkEnabled(true);
}
