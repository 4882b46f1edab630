// The graph editor ("Graph Properties"): the panel's colour around the plot and the graph's own.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TKrelColorButton;
class TKrelSystemeAxe32;

class TDlgKrelGraph32 : public QDialog
{
public:
    explicit TDlgKrelGraph32(TKrelSystemeAxe32& panel);

    TKrelSystemeAxe32& Panel() const { return mPanel; }
    void FormShow();
    void OKBtnClick();
    // Modal through the dialog seam; its buttons in the order OK, Cancel.
    int Execute();

    QLabel* LAB = nullptr;
    TKrelColorButton* AB = nullptr;
    TKrelColorButton* CG = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    TKrelSystemeAxe32& mPanel;
};

// What the panel's "Graph's Back&color ..." opens (only with a graph).
void ShowKrelGraphEditor(TKrelSystemeAxe32& panel);
