// The table of a method's statistics template, shared by the current-run panel (display mode: Show row and
// unchecked columns hidden) and its set-up dialog (everything shown, rows and columns movable).
#pragma once

#include <QPointer>
#include <QTableView>

class QDrag;
class TGroupItem;
class TStatItemDelegate;
class TStatTemplate;

class TStatItemTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TStatItemTableView(QWidget* parent = nullptr);

    virtual TStatTemplate* currentTemplate() const;
    // Null shows the view's own default template.
    virtual void showTemplate(TStatTemplate* statTemplate);
    virtual void setDragPixmap(QDrag* drag, const QModelIndex& index, const QString& text);

    TStatTemplate* defaultTemplate() const { return mDefaultTemplate; }
    TStatItemDelegate* statDelegate() const { return mDelegate; }
    bool displayMode() const { return mDisplayMode; }
    void applyShowFlags(bool displayMode);
    // Follows the order stored in the template and does not change it.
    void applyVisualOrder();
    void resetRowHeaders();
    void setLiveMode(int mode);
    // Holds for the template now shown and is dropped when another replaces it.
    void bindGroupItem(TGroupItem* item);

    QSize sizeHint() const override;
    // Takes a TStatTemplate or null; another kind of model ends the program.
    void setModel(QAbstractItemModel* model) override;

signals:
    void signalDataChanged();
    // Sent by dataChanged and received through a queued connection.
    void signalRefreshRequest();

public slots:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void slotVerticalSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void slotHorizontalSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void modelDestroyed();
    void slotHandleRefreshRequest();

protected:
    void showEvent(QShowEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // A method's template can be destroyed while it is shown, which sets this pointer to null.
    QPointer<TStatTemplate> mTemplate;
    // Child of the view, used while there is no other template to show.
    TStatTemplate* mDefaultTemplate = nullptr;
    TStatItemDelegate* mDelegate = nullptr;
    // The mode last given to applyShowFlags, used again when a method's template is set.
    bool mDisplayMode = false;
    // True from the first data change until the queued refresh has finished.
    bool mRefreshPending = false;
};
