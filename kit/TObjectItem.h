// An item of the program's object trees: name, tool tip, font, icon, check state and flags, owning its
// children and keeping its model told of every change. Values live in column 0.
#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>

class TObjectTreeModel;

class TObjectItem : public QObject
{
    Q_OBJECT

public:
    explicit TObjectItem(QObject* parent = nullptr);
    // A detached copy of the item and clones of its children.
    TObjectItem(const TObjectItem& source);
    TObjectItem& operator=(const TObjectItem&) = delete;
    ~TObjectItem() override;

    virtual TObjectItem* clone() const;
    virtual QString name(int column) const;
    virtual void setName(int column, const QString& text);
    virtual QString toolTip(int column) const;
    virtual void setToolTip(int column, const QString& text);
    virtual QFont itemFont(int column) const;
    virtual void setItemFont(int column, const QFont& font);
    virtual QPixmap pixmap(int column) const;
    virtual void setPixmap(int column, const QPixmap& pixmap);
    virtual int checkState(int column) const;
    virtual void setCheckState(int column, int state);
    virtual void itemChanged();

    Qt::ItemFlags flags() const { return mFlags; }
    void setFlags(Qt::ItemFlags flags);
    void addFlags(Qt::ItemFlags flags);

    TObjectTreeModel* model() const { return mModel; }
    TObjectItem* parentItem() const;

    int childCount() const { return int(mChildren.size()); }
    TObjectItem* child(int row) const;
    int indexOfChild(const TObjectItem* item) const;
    TObjectItem* childByName(const QString& text) const;

    void insertChild(int row, TObjectItem* item);
    void appendChild(TObjectItem* item);
    TObjectItem* takeChild(int row);
    void removeChild(TObjectItem* item);

signals:
    void signalNameChanged();
    void signalItemChanged();

private:
    friend class TObjectTreeModel;
    void setModelOfSubtree(TObjectTreeModel* model);
    void renumberChildren(int from);

    Qt::ItemFlags mFlags;
    TObjectTreeModel* mModel = nullptr;
    QString mName;
    QFont mFont;
    QPixmap mPixmap;
    std::unique_ptr<QString> mToolTip;
    int mCheckState = 0;
    QList<TObjectItem*> mChildren;
    int mRow = -1; // position in the parent's children; -1 when not listed there
};
