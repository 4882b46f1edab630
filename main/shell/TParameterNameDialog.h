// Gives each measured parameter a long or stain name beside its fixed short name: for the runs of the current
// analysis item or, without one, for the running acquisition's event repository. The long name is stored as
// the name followed by the short name in round brackets.
#pragma once

#include <QDialog>
#include <QList>
#include <QTableWidget>

class QDialogButtonBox;
class QLabel;
class TAcqManager;
class TAssayManager;

class TParameterNameTable : public QTableWidget
{
    Q_OBJECT

public:
    TParameterNameTable(int rows, int columns, QWidget* parent = nullptr);

signals:
    void signalParameterChanged(int row);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
};

class TParameterNameDialog : public QDialog
{
    Q_OBJECT

public:
    TParameterNameDialog(QWidget* parent, TAssayManager* groupAccess, TAcqManager* acqManager);

    TParameterNameTable* table() const { return mTable; }
    QPushButton* updateButton() const;

    static QString stripShortName(const QString& longName, const QString& shortName);
    static QString joinNames(const QString& longName, const QString& shortName);

public slots:
    void slotParameterChanged(int row);
    void slotBtnUpdateClicked();

private:
    bool fillTable();
    void addRow(int row, int index, const QString& shown, const QString& fullShort, const QString& longName,
                bool editable);

    QLabel* mCaption = nullptr;
    TAssayManager* mGroupAccess = nullptr;
    TAcqManager* mAcqManager = nullptr;
    TParameterNameTable* mTable = nullptr;
    QDialogButtonBox* mButtons = nullptr;
    QList<int> mChangedRows;
};
