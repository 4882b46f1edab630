// What the plate and tube tables share: a model of their own kind, cells that always fill the viewport, the
// acquisition list (the cells marked for acquisition, in acquisition order), the context menu with its three
// actions, tool tips that ask the owner for their text, and the cell painter's focus colours.
#pragma once

#include "acq/TTrovlaneTrayModel.h"

#include <QModelIndexList>
#include <QPointer>
#include <QTableView>

class QAction;
class TTrovlaneCellDelegate;

class TTrovlaneTableView : public QTableView
{
    Q_OBJECT
public:
    explicit TTrovlaneTableView(QWidget* parent = nullptr);

    // Accepts only a model of the table's own kind; a null model clears it.
    void setModel(QAbstractItemModel* model) override;
    virtual void setTableModel(TTrovlaneTrayModel* model);
    // Shares the viewport among the rows and columns so that the cells fill it exactly.
    virtual void fitCellsToViewport();

    TTrovlaneTrayModel* trayModel() const { return mModel; }
    TTrovlaneCellDelegate* cellDelegate() const;

    QSize sizeHint() const override;

    // The acquisition action's text follows the editor's "Acquire this sample" box.
    void setMenuText(QString text);
    QString menuText() const;

    // The acquisition list.
    QModelIndexList acquisitionList() const { return mAcquisitionList; }
    void appendToAcquisitionList(int row, int column);
    // Appends every selected cell not yet listed (add), or removes every occurrence of each selected cell.
    void markSelectionForAcquisition(bool add);
    void clearAcquisitionList() { mAcquisitionList.clear(); }
    bool isInAcquisitionList(const QModelIndex& index) const { return mAcquisitionList.contains(index); }
    static int removeAllOccurrences(QModelIndexList& list, const QModelIndex& index);

    // The keys held at the mouse press being handled; none outside a press (a selection made by code).
    Qt::KeyboardModifiers pressModifiers() const { return mPressModifiers; }

signals:
    void signalShowWellParams();
    void signalContextMenuEvent();
    void signalToolTipInfo(int row, int column);
    void signalExportCSV();
    void signalCopyToClipboard();
    void signalAcquireClicked();
    void signalSortAcqList();
    void itemClicked(const QModelIndex& index);

public slots:
    void copy();
    void createGroup();
    void exportCSV();

protected:
    // Whether the model is of the table's kind.
    virtual bool acceptsModel(QAbstractItemModel* model) const = 0;
    // The row and column the tool tip of a cell is asked with.
    virtual QPoint toolTipPosition(const QModelIndex& index) const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    QModelIndexList mAcquisitionList;

private:
    QPointer<TTrovlaneTrayModel> mModel;
    QAction* mAcquisitionAction = nullptr;
    QAction* mCopyAction = nullptr;
    QAction* mExportAction = nullptr;
    Qt::KeyboardModifiers mPressModifiers;
};
