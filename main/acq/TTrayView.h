// The picture of one tray: the tube rack above the plate, two tables edge to edge. It keeps the one current
// location (a well or a tube) with its name, turns clicks into well and tube numbers, passes the tables'
// requests on as its own signals and offers the selection operations its owners call. It draws nothing
// itself: the tables and their cell painters do.
#pragma once

#include "kit/TWellLocation.h"

#include <QAbstractItemView>
#include <QList>
#include <QModelIndexList>
#include <QString>
#include <QWidget>

class QKeyEvent;
class TTrovlanePlateModel;
class TTrovlanePlateView;
class TTrovlaneTubeModel;
class TTrovlaneTubeView;

class TTrayView : public QWidget
{
    Q_OBJECT
public:
    explicit TTrayView(QWidget* parent = nullptr);

    // Selects the well, makes it the current location and announces it; nothing outside the plate.
    void selectWell(int row, int column);
    // The same for tube 1 to 16, unless it is unselectable.
    void selectTube(int tube);
    // Clears both tables' selections; the current location stays.
    void clearSelection();
    void setTubesDisabled(bool disabled);
    void setPlateDisabled(bool disabled);
    void setContextMenuEnabled(bool enabled);
    void setSelectionMode(QAbstractItemView::SelectionMode mode);
    void setSelectionBehavior(QAbstractItemView::SelectionBehavior behavior);
    // Tubes that can be neither clicked nor selected.
    void setUnselectableTubes(const QList<int>& tubes);
    QList<int> unselectableTubes() const { return mUnselectableTubes; }

    // The tube table's cell of tube 1 to 16; invalid for any other number.
    QModelIndex tubeIndex(int tube) const;
    // The tube of a tube-table cell; 0 for a cell without one.
    int tubeNumber(int row, int column) const;
    int plateRowCount() const;

    // Tubes first, then wells, each in its table's selection order. A tube is (-1, number - 1).
    QModelIndexList selectedIndexes() const;
    QList<TWellLocation> selectedLocations() const;
    // The two tables' acquisition lists, tubes first.
    QModelIndexList acquisitionIndexes() const;
    QList<TWellLocation> acquisitionLocations() const;
    void clearAcquisitionLists();

    // Enter moves a single selection to the next marked cell in acquisition order, Shift+Enter to the
    // previous.
    void handleKeyPress(QKeyEvent* event);

    // Reads a well or tube name of two or three characters, rows A to H or T: "B5" is (1, 4), "A12" (0, 11)
    // and "T3" (-1, 3): a tube keeps its number. False for anything else, row and column untouched.
    static bool parseWellName(const QString& name, int& row, int& column);

    // The current location: a well (tube 0) or a tube (row and column -1); its name ("A01", "T3").
    int currentRow() const { return mCurrentRow; }
    int currentColumn() const { return mCurrentColumn; }
    int currentTube() const { return mCurrentTube; }
    QString currentName() const { return mCurrentName; }

    TTrovlanePlateModel* plateModel() const { return mPlateModel; }
    TTrovlanePlateView* plateView() const { return mPlateView; }
    TTrovlaneTubeModel* tubeModel() const { return mTubeModel; }
    TTrovlaneTubeView* tubeView() const { return mTubeView; }

signals:
    void signalWellSelected(int row, int column);
    void signalTubeSelected(int tube);
    void signalShowWellParams();
    void signalContextMenuEvent();
    void signalToolTipInfo(int row, int column);
    void signalExportCSV();
    void signalAcquireClicked();
    void signalSortAcqList();

public slots:
    void slotPlateClicked(const QModelIndex& index);
    void slotTubeClicked(const QModelIndex& index);
    void slotShowWellParams() { emit signalShowWellParams(); }
    void slotContextMenuEvent() { emit signalContextMenuEvent(); }
    void slotToolTipInfo(int row, int column) { emit signalToolTipInfo(row, column); }
    void slotExportCSV() { emit signalExportCSV(); }
    void slotAcquireClicked() { emit signalAcquireClicked(); }
    void slotSortAcqList() { emit signalSortAcqList(); }
    // A picture of the whole tray on the clipboard.
    void slotCopyToClipboard();

private:
    TTrovlanePlateModel* mPlateModel = nullptr;
    TTrovlanePlateView* mPlateView = nullptr;
    TTrovlaneTubeModel* mTubeModel = nullptr;
    TTrovlaneTubeView* mTubeView = nullptr;
    int mCurrentRow = -1;
    int mCurrentColumn = -1;
    int mCurrentTube = 0;
    QList<int> mUnselectableTubes;
    QString mCurrentName;
    // While selectWell or selectTube selects: the table's click is theirs and is announced once, by them.
    bool mSelecting = false;
};
