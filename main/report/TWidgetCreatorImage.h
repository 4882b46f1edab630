// The "Picture" item kind: a picture kept inside the layout as hexadecimal PNG under "ImageData", pasted
// from the clipboard or dropped on the item, copied back, drawn scaled to fit or at its own size.
#pragma once

#include "report/TTemplateWidgetCreator.h"

#include <QImage>
#include <QPointer>

class TWidgetCreatorImage : public TWidgetCreatorAbstract
{
    Q_OBJECT
public:
    TWidgetCreatorImage(QWidget* owner, const QString& displayName);

    QWidget* createWidget(const TPropertyMap& properties) override;
    void registerItem(TTemplateLayoutItem* item) override;
    void destroyItem(TTemplateLayoutItem* item) override;
    void setItemEditMode(TTemplateLayoutItem* item, bool on) override;
    void setItemSelected(TTemplateLayoutItem* item, bool selected) override;
    void setItemLocked(TTemplateLayoutItem* item, bool locked) override;
    void applyItemProperties(TTemplateLayoutItem* item) override;
    void printItem(QPainter* painter, TTemplateLayoutItem* item) override;
    void installItemEventFilters(TTemplateLayoutItem* item) override;
    void removeItemEventFilters(TTemplateLayoutItem* item) override;
    void itemDragEnterEvent(TTemplateLayoutItem* item, QDragEnterEvent* event) override;
    void itemDragMoveEvent(TTemplateLayoutItem* item, QDragMoveEvent* event) override;
    void itemDropEvent(TTemplateLayoutItem* item, QDropEvent* event) override;
    QStringList propertyNames(TTemplateLayoutItem* item) override;

    TTemplateLayoutItem* selectedItem() const { return mSelectedItem; }
    // The widget shows the image and "ImageData" holds it; a null image removes both.
    void setItemImage(TTemplateLayoutItem* item, const QImage& image);
    static QString encodeImage(const QImage& image);
    static QImage decodeImage(const QString& text);

public slots:
    virtual void slotCopy();
    virtual void slotPaste();

private:
    TTemplateLayoutItem* itemOfAction() const;

    TTemplateLayoutItem* mSelectedItem = nullptr;
};
