/*
 * Sets a colour picker above OK and Cancel in a modal dialog of fixed size. The picker holds the
 * colour, and setColor and color only pass it through; the buttons decide nothing but the dialog's
 * result, so a caller has to check that result before using the colour.
 */
#include "kit/TColorPickerDialog.h"

#include "kit/TColorPicker.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TColorPickerDialog::TColorPickerDialog(QWidget* parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TColorPickerDialogClass"));
    setModal(true);
    mColorPicker = new TColorPicker(this);
    mColorPicker->setObjectName(QStringLiteral("mColorPicker"));
    mBtnOK = new QPushButton(QCoreApplication::translate("TColorPickerDialogClass", "OK"), this);
    mBtnOK->setObjectName(QStringLiteral("mBtnOK"));
    // An auto-default button becomes the default when it gets the focus; with this off on both
    // buttons, Enter stays with OK.
    mBtnOK->setAutoDefault(false);
    mBtnOK->setDefault(true);
    mBtnCancel = new QPushButton(QCoreApplication::translate("TColorPickerDialogClass", "Cancel"), this);
    mBtnCancel->setObjectName(QStringLiteral("mBtnCancel"));
    mBtnCancel->setAutoDefault(false);
    setWindowTitle(tr("Color Picker Dialog"));

    mButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("mButtonBox"));
    mButtonBox->addButton(mBtnOK, QDialogButtonBox::AcceptRole);
    mButtonBox->addButton(mBtnCancel, QDialogButtonBox::RejectRole);

    auto* column = new QVBoxLayout;
    column->addWidget(mColorPicker);
    column->addStretch();
    column->addWidget(mButtonBox);
    auto* row = new QHBoxLayout(this);
    row->addLayout(column);
    // Taken only after the layouts are filled, as the hint is worked out from their contents.
    setFixedSize(minimumSizeHint());

    connect(mBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(mBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TColorPickerDialog::setColor(const QColor& color)
{
    mColorPicker->setOldColor(color);
}

QColor TColorPickerDialog::color() const
{
    return mColorPicker->color();
}

void TColorPickerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt shows the children before the parent's show event, so the picker has already chosen its
    // focus proxy and the focus goes on to the hue or red field.
    mColorPicker->setFocus();
}
