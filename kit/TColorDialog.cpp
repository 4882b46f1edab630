#include "kit/TColorDialog.h"

#include "kit/QtColorTriangle.h"
#include "kit/TColorPicker.h"
#include "kit/TColorPickerDialog.h"
#include "kit/TDialogRunner.h"

// Picking a new colour gives it full opacity; the user set the transparency on purpose, so a new colour
// keeps it, and only a change of alpha alone changes the alpha.
void TColorDialog::slotColorChanged(const QColor& color)
{
    if (color.rgb() == mColor.rgb())
    {
        mColor = color;
        return;
    }
    QColor kept = color;
    kept.setAlpha(mColor.alpha());
    mColor = kept;
}

QColor TColorDialog::getColor(const QColor& initial, QWidget* parent, const QString& title,
                              QColorDialog::ColorDialogOptions)
{
    TColorDialog chooser;
    TColorPickerDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setColor(initial);
    chooser.mColor = initial;
    connect(dialog.mColorPicker->mColorTriangle, &QtColorTriangle::colorChanged, &chooser,
            &TColorDialog::slotColorChanged);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Dialog;
    request.title = title;
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.defaultResult = 0;
    const int result = TDialogRunner::exec(dialog, request);
    if (result == QDialog::Accepted && chooser.mColor.isValid())
        return chooser.mColor;
    return initial;
}
