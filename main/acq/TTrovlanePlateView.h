// The worklist editor's plate table: a grid of round wells, marked wells painted blue.
#pragma once

#include "acq/TTrovlaneTableView.h"

class TLineWidget;

class TTrovlanePlateView : public TTrovlaneTableView
{
    Q_OBJECT
public:
    explicit TTrovlanePlateView(QWidget* parent = nullptr);

    // Three quarters of the width.
    int heightForWidth(int width) const override;

    // Rebuilds the acquisition list in plate order, row by row or column by column, each cell once.
    void sortPlateAcquisitionList(bool byRow);

    // The separator at the view's left edge, above the headers and cells.
    TLineWidget* lineWidget() const { return mLineWidget; }

signals:
    void signalAnchorIndexChanged(const QModelIndex& newIndex);

protected:
    bool acceptsModel(QAbstractItemModel* model) const override;
    QPoint toolTipPosition(const QModelIndex& index) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    TLineWidget* mLineWidget = nullptr;
};
