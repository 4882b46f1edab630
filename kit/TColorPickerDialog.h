// The modal "Color Picker Dialog": a colour picker over OK and Cancel.
#pragma once

#include <QColor>
#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class TColorPicker;

class TColorPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TColorPickerDialog(QWidget* parent = nullptr);

    // The colour the dialog opens with; shown in both swatches until the user changes it.
    void setColor(const QColor& color);
    QColor color() const;

    QPushButton* mBtnOK = nullptr;
    QPushButton* mBtnCancel = nullptr;
    TColorPicker* mColorPicker = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
