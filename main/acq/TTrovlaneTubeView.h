// The worklist editor's tube table: the ten numbered sample tubes and the six special positions w1 to w6
// (tubes 11 to 16); cells without a tube and unselectable tubes never stay selected.
#pragma once

#include "acq/TTrovlaneTableView.h"

#include <QList>

class TTrovlaneTubeView : public TTrovlaneTableView
{
    Q_OBJECT
public:
    explicit TTrovlaneTubeView(QWidget* parent = nullptr);

    // As high as the cells' rows take at the columns' width.
    int heightForWidth(int width) const override;

    void setUnselectableTubes(const QList<int>& tubes) { mUnselectableTubes = tubes; }
    QList<int> unselectableTubes() const { return mUnselectableTubes; }
    bool isUnselectable(int tube) const { return mUnselectableTubes.contains(tube); }

    // The tube in a cell (0 for none), and the cell of a tube (invalid outside 1 to 16).
    int tubeNumberAt(int row, int column) const;
    QModelIndex indexOfTube(int tube) const;
    int tubeCapacity() const { return 16; }
    int tubeCount() const { return 10; }

    // Rebuilds the acquisition list as the sample tubes 1 to 10 in number order, each once.
    void sortTubeAcquisitionList();

protected:
    bool acceptsModel(QAbstractItemModel* model) const override;
    QPoint toolTipPosition(const QModelIndex& index) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    QList<int> mUnselectableTubes;
};
