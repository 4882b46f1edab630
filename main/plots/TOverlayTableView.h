// The table of a plot's overlay rows: row headers dragged to reorder them, clicks that toggle and recolour,
// a line-style editor, and one frame around the selected row.
#pragma once

#include <QItemDelegate>
#include <QPointer>
#include <QTableView>
#include <QVector>

class TOverlayGuardObject;
class TOverlayItem;
class TOverlayItemHead;
class TOverlayModel;
class TOverlayTableView;

class TOverlayDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TOverlayDelegate(TOverlayTableView* view);

    TOverlayModel* overlayModel() const { return mModel; }
    void setOverlayModel(TOverlayModel* model) { mModel = model; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

public slots:
    void slotLineStyleActivated(int index);

private:
    TOverlayItem* overlayItem(const QModelIndex& index) const;

    TOverlayTableView* mView = nullptr;
    TOverlayModel* mModel = nullptr;
};

class TOverlayTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TOverlayTableView(QWidget* parent = nullptr);

    // Only overlay models (or none) may be shown.
    void setModel(QAbstractItemModel* model) override;
    virtual TOverlayModel* overlayModel() const;
    virtual void setOverlayModel(TOverlayModel* model);
    // The head of the current cell's row, or null.
    TOverlayItemHead* currentHead() const;
    // Index = Qt pen style 0 to 4.
    const QVector<QIcon>& lineStyleIcons() const { return mLineStyleIcons; }

    QSize sizeHint() const override;

signals:
    void signalHeadItemChanged(TOverlayItemHead* head);

public slots:
    void slotItemClicked(const QModelIndex& index);
    void slotRowMoved();
    void slotModelDestroyed(QObject* object);
    void slotDataChangedHandler(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    void showEvent(QShowEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followVisualOrder();
    void forgetCurrentHead();
    void rememberCurrentHead(TOverlayItemHead* head);

    TOverlayModel* mModel = nullptr;
    QVector<QIcon> mLineStyleIcons;
    TOverlayItemHead* mCurrentHead = nullptr;
    // Tells whether the remembered head still exists.
    QPointer<TOverlayGuardObject> mCurrentHeadGuard;
    TOverlayDelegate* mDelegate = nullptr;
};
