// The statistics table of an analysed group, one row per run: the group panel shows the chosen columns,
// its set-up dialog the Show row and fixed columns with the runs movable.
#pragma once

#include <QPointer>
#include <QTableView>

class TStatItemModel;
class TStatRunItemDelegate;

class TStatRunItemTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TStatRunItemTableView(QWidget* parent = nullptr);

    virtual TStatItemModel* statModel() const;
    virtual void showModel(TStatItemModel* model);

    TStatItemModel* defaultModel() const { return mDefaultModel; }
    bool displayMode() const { return mDisplayMode; }
    void applyShowFlags(bool displayMode);
    void resetRowHeaders();

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

signals:
    void signalRefreshRequest();

public slots:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void slotVerticalSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void modelDestroyed();
    void slotHandleRefreshRequest();

private:
    QPointer<TStatItemModel> mModel;
    TStatItemModel* mDefaultModel = nullptr;
    TStatRunItemDelegate* mDelegate = nullptr;
    bool mDisplayMode = false;
    bool mRefreshPending = false;
};
