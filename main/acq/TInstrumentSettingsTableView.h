// Shows one instrument settings table, or its own empty one: the Show row's check boxes decide which of the
// first 58 columns show, run rows carry no number and the Show row stays on top.
#pragma once

#include <QPointer>
#include <QTableView>

class TInstrumentSettingsDelegate;
class TInstrumentSettingsModel;

class TInstrumentSettingsTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TInstrumentSettingsTableView(QWidget* parent = nullptr);

    // Any model but an instrument settings table is a programming error.
    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;

    virtual TInstrumentSettingsModel* instrumentModel() const;
    // Null shows the empty default table.
    virtual void setInstrumentModel(TInstrumentSettingsModel* model);

    TInstrumentSettingsModel* defaultModel() const { return mDefaultModel; }
    bool isSetupHidden() const { return mSetupHidden; }
    // True hides the Show row and every column whose Show box is cleared; false shows them all.
    void applySetupVisibility(bool hidden);
    void relabelRows();

protected slots:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void slotVerticalSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void modelDestroyed();

private:
    QPointer<TInstrumentSettingsModel> mCurrentModel;
    TInstrumentSettingsModel* mDefaultModel = nullptr;
    bool mSetupHidden = false;
    TInstrumentSettingsDelegate* mDelegate = nullptr;
};
