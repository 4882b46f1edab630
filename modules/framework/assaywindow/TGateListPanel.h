// The gate list panel: the engine's gates in a grid (state, name, definition, colour) beside the global
// regions they are written over; edits reach the engine on "OK", each refusal offered for correction in
// the gate error dialog.
#pragma once

#include "TToolPanel.h"

#include <cstdint>

class QPushButton;
class QTableWidget;
class QTreeWidget;

class TGateListPanel : public TToolPanel
{
    Q_OBJECT
public:
    explicit TGateListPanel(TAEightPlotForm& form);

    static constexpr int kMaxGates = 32;

    void ShowGateList(uint32_t modifiedGates);
    void FillGateList();
    void OnBtnAddGateClicked();
    void OnBtnDeleteGateclicked();
    void Commit() override;
    void Cancel();
    // Tab: the editing moves to the next name, definition or colour cell of a row not marked for deletion.
    void TabToNextCell();

    uint32_t ModifiedGates = 0;
    QTableWidget* gridGateList = nullptr;
    QTreeWidget* regionListBox = nullptr;
    QPushButton* BtnAddGate = nullptr;
    QPushButton* BtnDeleteGate = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Normalise(int row, int column);
    void ClearGrid();
    bool mFilling = false;
};
