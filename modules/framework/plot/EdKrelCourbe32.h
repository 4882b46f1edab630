// The curve editor ("Curve settings"): title, visibility, line and marker of one curve.
#pragma once

#include "plot/KrelGraphs32.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TKrelColorButton;

class TDlgKrelCourbe32 : public QDialog
{
public:
    explicit TDlgKrelCourbe32(QWidget* parent = nullptr);

    TKrelCourbe32* Courbe = nullptr;
    void FormShow();
    // Every number is read first: a refused one is named in a message, the editor stays open and the
    // curve is left as it was.
    void OKBtnClick();
    // Modal through the dialog seam; its buttons in the order OK, Cancel.
    int Execute();

    QLineEdit* Etitre = nullptr;
    QCheckBox* CbVisible = nullptr;
    QLineEdit* EWidth = nullptr;
    QComboBox* ECurveStyle = nullptr;
    TKrelColorButton* CurveColor = nullptr;
    QLineEdit* ESize = nullptr;
    QLineEdit* ESpace = nullptr;
    QComboBox* EMarkerStyle = nullptr;
    QCheckBox* CbFilled = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// What a curve's ShowSettings opens.
void ShowKrelCurveEditor(TKrelCourbe32& courbe);
