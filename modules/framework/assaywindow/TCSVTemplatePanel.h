// The CSV statistics template panel: per plot a grid of check boxes (statistics by row, "All Events" and
// the plot's markers by column), the results file's columns as a tree beside it and their count, held to
// 256 columns.
#pragma once

#include "TCSVTemplate.h"
#include "TToolPanel.h"

#include <array>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeWidget;

class TCSVTemplatePanel : public TToolPanel
{
    Q_OBJECT
public:
    explicit TCSVTemplatePanel(TAEightPlotForm& form);

    // Opens on the plot (plot 1 without one).
    void ShowCSVTemplate(int plot);
    // Tree, flags and grid from the engine's saved flags ("Reset" too).
    void BuildCSVColumnTree();
    void LoadCSVTemplateGrid(int plot);
    void StoreCSVTemplateGrid(int plot);
    void SetCSVColumnCount(int count);
    void ToggleCSVTemplateCell(int column, int row);
    void OnBtnPlotCSVStatsClicked(int plot);
    void Commit() override;
    void Cancel();

    int CurrentPlot() const { return mPlot; }
    const EightPlot::TCSVTemplate& Model() const { return mModel; }

    std::array<QPushButton*, 9> BtnPlotCSVStats{}; // 1..8
    QTableWidget* gridCSVStatsTemplate = nullptr;
    QTreeWidget* csvTreeView = nullptr;
    QLabel* lnCSVColumnCount = nullptr;
    QLabel* lbNote = nullptr;
    QLabel* lbCSVTemplateWarning = nullptr;
    QPushButton* BtnReset = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowGrid();
    void ShowTree();
    EightPlot::TCSVTemplate mModel;
    std::vector<EightPlot::TCSVTemplate::TGridColumn> mGrid;
    int mPlot = 1;
    QTimer* mBlink = nullptr;
};
