// The marker list panel of one plot: its markers in a grid where they are renamed, recoloured, given a bar
// height, removed, promoted to the global region list or demoted; all of it sent on "OK".
#pragma once

#include "TToolPanel.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

class TMarkerListPanel : public TToolPanel
{
    Q_OBJECT
public:
    explicit TMarkerListPanel(TAEightPlotForm& form);

    void ShowMarkerList(int plot);
    void FillMarkerList(int plot);
    void OnBtnRemoveMarkerClicked();
    void OnBtnAddToGlobalListClicked();
    void OnBtnDemoteToLocalMarkerClicked();
    void Reset() { FillMarkerList(mPlot); }
    void Commit() override;
    void Cancel();
    // The quadrant colours of a row in the "QuadStat Colors" panel; its "X" writes them back.
    void OpenQuadStatColors(int row);
    void OnBtnQSColorCloseClicked();

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    int Plot() const { return mPlot; }

    QTableWidget* gridMarkerList = nullptr;
    QCheckBox* cbAllowOverlap = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnAddToGlobal = nullptr;
    QPushButton* BtnRemove = nullptr;
    QPushButton* BtnDemote = nullptr;
    QMenu* pmMarkerListMenu = nullptr;
    QFrame* PQuadStatColors = nullptr;
    std::array<QLineEdit*, 4> QuadColourEdits{}; // LowerLeft, LowerRight, UpperLeft, UpperRight

private:
    std::vector<int> SelectedRows() const;
    void Normalise(int row, int column);
    int mPlot = 1;
    int mQuadRow = -1;
    bool mFilling = false;
};
