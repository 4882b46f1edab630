// The legend editor ("Legend Properties"): colour, font, frame and visibility of a panel's legend.
#pragma once

#include "plot/KrelDialogs.h"

#include <QDialog>

class IKrelLegende;
class QCheckBox;
class QLabel;
class QPushButton;
class TKrelColorButton;

class TDlgKrelLegende32 : public QDialog
{
public:
    explicit TDlgKrelLegende32(IKrelLegende& legende, QWidget* parent = nullptr);

    IKrelLegende& Legende() const { return mLegende; }
    void FormShow();
    void FonteClick();
    void OKBtnClick();
    // Modal through the dialog seam; its buttons in the order OK, Cancel.
    int Execute();

    TKrelColorButton* LegendColor = nullptr;
    QCheckBox* LegendFrame = nullptr;
    QCheckBox* LegendVisible = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Fonte = nullptr;
    TKrelFontDialog LegendFont;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    IKrelLegende& mLegende;
};

class TKrelSystemeAxe32;
// What the panel's "&Legend..." opens (only with a graph and a legend).
void ShowKrelLegendEditor(TKrelSystemeAxe32& panel);
