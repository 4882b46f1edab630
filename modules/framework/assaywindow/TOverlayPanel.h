// The overlay settings panel of one plot: other samples of the open data file drawn over the plot, each
// in its own colour (and fill on histograms); sent to the engine on "OK".
#pragma once

#include "TToolPanel.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

class TOverlayPanel : public TToolPanel
{
    Q_OBJECT
public:
    explicit TOverlayPanel(TAEightPlotForm& form);

    void ShowOverlaySettings(int plot);
    void FillOverlayGrid(int plot);
    // The sample list's entry (0 "<Blank>") chosen for a row; a sample already in the grid selects its row.
    void ChooseSample(int row, int entry);
    void ToggleFill(int row);
    void RemoveRows(int first, int last);
    void MoveRow(int row, bool up);
    void Commit() override;
    void Cancel();

    // A row's sample index (-1 for none), its colours and fill.
    int SampleOf(int row) const;
    QString Cell(int row, int column) const;
    bool FillOn(int row) const;
    int Plot() const { return mPlot; }

    QTableWidget* gridOverlaySamplesList = nullptr;
    QComboBox* cbOverlaySampleList = nullptr;
    QCheckBox* cbShowOverlay = nullptr;
    QPushButton* BtnMoveUp = nullptr;
    QPushButton* BtnMoveDown = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    void SetRow(int row, int sample, const QString& id, const QString& line, const QString& fill, bool fillOn);
    void ClearRow(int row);
    bool Histogram() const;
    int mPlot = 1;
};
