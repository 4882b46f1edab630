// The template workspace's layout: places every item from its stored reference geometry, anchoring and
// resizing flags, scaled to the workspace's size, and keeps the stacking order (first item at the bottom).
#pragma once

#include <QLayout>
#include <QList>
#include <QSize>

class TTemplateLayoutItem;

class TTemplateLayout : public QLayout
{
    Q_OBJECT
public:
    TTemplateLayout(QWidget* parent, int width, int height);
    ~TTemplateLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    virtual void addWidget(QWidget* widget);
    virtual void detachItem(QLayoutItem* item);
    virtual int indexOfWidget(QWidget* widget) const;
    virtual int bringForward(QWidget* widget);
    virtual int sendBackward(QWidget* widget);
    virtual int bringToFront(QWidget* widget);
    virtual int sendToBack(QWidget* widget);
    virtual int restack();
    virtual void setOriginalSize(int width, int height);
    virtual QSize originalSize() const;
    virtual void setEditMode(bool on);
    virtual bool isEditMode() const;
    // A reference size of 0 on an axis leaves that axis as stored (no scale can be taken from it); sizes
    // never come out negative.
    virtual QRect itemGeometry(TTemplateLayoutItem* item, const QRect& rect) const;

    TTemplateLayoutItem* templateItemAt(int index) const;

private:
    int moveTo(QWidget* widget, int target);

    QList<TTemplateLayoutItem*> mItems;
    QSize mOriginalSize;
    bool mEditMode = false;
};
