// A stand-in item kind for any item type, used by tools, screens and tests where the real kinds are not
// wanted: its widget paints the item's type, plot name and the {WELL} field.
#pragma once

#include "report/TTemplateWidgetCreator.h"
#include "report/TTemplateWorkspace.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

// Paints a framed placeholder. The drawing is kept apart from the paint event so that printItem()
// can send the same content to another painter.
class TPlainItemWidget : public QWidget
{
public:
    TPlainItemWidget(QWidget* parent, QString type) : QWidget(parent), mType(std::move(type)) {}

    // Set by TPlainItemKind::registerItem(); until then only the type is painted. The widget does
    // not own the item.
    TTemplateLayoutItem* item = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintContent(painter);
    }

public:
    void paintContent(QPainter& painter)
    {
        painter.fillRect(rect(), QColor(250, 250, 240));
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(Qt::NoBrush);
        // An outline reaches one pixel past its rectangle at the right and bottom, so a 100 by 50
        // widget needs 99 by 49 to show all four sides.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QString text = mType;
        if (item)
        {
            // For type "Plot" and plot name "A" the first line reads "Plot A"; the filled field
            // goes on the second.
            if (item->hasProperty(QStringLiteral("PlotName")))
                text += QStringLiteral(" ") + item->stringProperty(QStringLiteral("PlotName"));
            if (TTemplateWorkspace* host = item->workspace())
                text += QStringLiteral("\n") + host->fillTextFields(QStringLiteral("[[{WELL}]]"));
        }
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop, text);
    }

private:
    QString mType;
};

class TPlainItemKind : public TWidgetCreatorAbstract
{
public:
    TPlainItemKind(QWidget* owner, const QString& type, const QString& name = QString())
        : TWidgetCreatorAbstract(owner, type, name.isEmpty() ? type : name)
    {
    }

    // The properties are ignored. The widget starts hidden, and created counts the calls.
    QWidget* createWidget(const TPropertyMap&) override
    {
        ++created;
        auto* widget = new TPlainItemWidget(owner(), itemType());
        widget->hide();
        widget->setFocusPolicy(Qt::NoFocus);
        return widget;
    }

    // Needs the item's widget to exist already, because the link from widget to item is made here;
    // a widget of another type is left unlinked.
    void registerItem(TTemplateLayoutItem* item) override
    {
        TWidgetCreatorAbstract::registerItem(item);
        item->setProperties(defaults);
        if (auto* widget = dynamic_cast<TPlainItemWidget*>(item->widget()))
            widget->item = item;
    }

    void refreshItem(TTemplateLayoutItem* item) override
    {
        ++refreshes[item];
        TWidgetCreatorAbstract::refreshItem(item);
    }

    // Draws from the painter's origin, so the caller has to move the painter to the item's place
    // first.
    void printItem(QPainter* painter, TTemplateLayoutItem* item) override
    {
        if (auto* widget = item ? dynamic_cast<TPlainItemWidget*>(item->widget()) : nullptr)
            widget->paintContent(*painter);
    }

    bool ownsItemWidgets() const override { return !keepsWidgets; }

    // Stored on every new item before its own map, as a kind's default values are.
    TPropertyMap defaults;
    int created = 0;
    bool keepsWidgets = false;
    // Refreshes per item, counted from 0. The pointers serve only as keys and are not followed.
    QMap<TTemplateLayoutItem*, int> refreshes;
};
