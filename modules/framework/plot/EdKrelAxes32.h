// The axis editor: visibility, span, ticks, title, labels, orientation and colour of one axis, with a
// backup that Cancel puts back.
#pragma once

#include "plot/KrelAxes32.h"
#include "plot/KrelDialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TKrelColorButton;

class TDlgKrelAxes32 : public QDialog
{
public:
    explicit TDlgKrelAxes32(QWidget* parent = nullptr);

    void LoadAxis(TKrelAxes32& axis);
    // Every field is read first: a refused one (or a setting the axis refuses) is named in a message and
    // nothing is written; false then.
    bool ApplyToAxis();
    TKrelAxes32* Axis() const { return mAxis; }
    const TKrelAxes32& Backup() const { return mBackup; }
    // Modal through the dialog seam; its buttons in the order OK, Cancel, "Apply".
    int Execute();

    void BtAppliqueClick();
    void OkClick();
    void AnnuleClick();
    void Edit1Change();
    void font1Click();
    void font2Click();
    void Edit6Change();
    void reject() override;

    QTabWidget* Nb = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* Title = nullptr;
    QWidget* Graduations = nullptr;
    QCheckBox* ckVisible = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QCheckBox* CkGrille = nullptr;
    QLineEdit* Edit6 = nullptr;
    TKrelRadioGroup* RGLog = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* ckTitre = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* font1 = nullptr;
    TKrelRadioGroup* Orient = nullptr;
    TKrelRadioGroup* Sens = nullptr;
    QCheckBox* CkGrad = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* font2 = nullptr;
    TKrelColorButton* Color1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    TKrelFontDialog fd1;
    TKrelFontDialog Fd2;

private:
    TKrelAxes32* mAxis = nullptr;
    TKrelAxes32 mBackup;
};

// What an axis's ShowEditor opens: the editor over the axis's panel, with that caption.
void ShowKrelAxisEditor(TKrelAxes32& axis, const QString& caption);
