// The instrument settings of an analysed group's runs: one row per run, each raw parameter's voltage and gain.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>

class TGroup;
class TRunItem;

class TInstrumentSettingsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TInstrumentSettingsModel(QObject* parent = nullptr);

    // Rows again from the group's runs; the columns are the first run's raw parameters.
    void refresh(const TGroup* group);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QPointer<TRunItem>> mRuns;
    QStringList mParameters;
};
