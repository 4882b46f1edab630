// The models of the plate and tube tables: they only size the grid and label its headers; the cells
// themselves are painted by the tables' delegates.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class TTrovlaneTrayModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TTrovlaneTrayModel(int rows, int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Stores nothing: reports the cell as changed so that its view repaints it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // Rows lettered from "A", columns numbered from 1; ignored unless both are above 0.
    virtual void setSize(int rows, int columns);
    virtual bool hasCell(int row, int column) const;

private:
    int mRows = 0;
    int mColumns = 0;
    QStringList mVerticalLabels;
    QStringList mHorizontalLabels;
};

// 8 rows by 12 columns at first.
class TTrovlanePlateModel : public TTrovlaneTrayModel
{
    Q_OBJECT
public:
    explicit TTrovlanePlateModel(QObject* parent = nullptr) : TTrovlaneTrayModel(8, 12, parent) {}
};

// The tube rack: 16 positions on 3 rows by 7 columns. Columns 0 and 1 hold the six special positions
// (tubes 11 to 16, shown as w1 to w6), columns 2 to 6 the sample tubes 10 down to 1 in their first two rows.
class TTrovlaneTubeModel : public TTrovlaneTrayModel
{
    Q_OBJECT
public:
    explicit TTrovlaneTubeModel(QObject* parent = nullptr) : TTrovlaneTrayModel(3, 7, parent) {}

    // The tube in a cell; 0 for a cell without one.
    static int tubeNumberAt(int row, int column);
    // The cell of tube 1 to 16; false for any other number.
    static bool cellOfTube(int tube, int& row, int& column);
    static constexpr int kTubeCapacity = 16;
    static constexpr int kSampleTubes = 10;
};
