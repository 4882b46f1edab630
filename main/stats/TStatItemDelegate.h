// The item delegate of the current-run statistics table: decimal-aligned values, selection drawn as two
// lines, and the editor of each template column under the user's rights and unique stat names.
#pragma once

#include <QItemDelegate>
#include <QPointer>

class TStatTemplate;

class TStatItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TStatItemDelegate(QObject* parent = nullptr);

    TStatTemplate* statTemplate() const { return mTemplate; }
    void setStatTemplate(TStatTemplate* statTemplate) { mTemplate = statTemplate; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    void drawFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect) const override;
    // Control held while an editor opens lists every parameter of the run.
    virtual bool isControlHeld() const;

private:
    QPointer<TStatTemplate> mTemplate;
};
