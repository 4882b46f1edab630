// A small item kind for the workspace tests and screens: its widget paints the item's type and fields.
#pragma once

#include "report/TTemplateWidgetCreator.h"
#include "report/TTemplateWorkspace.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

class TTestItemWidget : public QWidget
{
public:
    TTestItemWidget(QWidget* parent, QString type) : QWidget(parent), mType(std::move(type)) {}

    // Not owned. It is null until registerItem() sets it, and painting then shows the type alone.
    TTemplateLayoutItem* item = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintContent(painter);
    }

public:
    // Shared by paintEvent() and the kind's printItem(), so screen and print show the same
    // content.
    void paintContent(QPainter& painter)
    {
        painter.fillRect(rect(), QColor(250, 250, 240));
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(Qt::NoBrush);
        // drawRect() with a one-pixel pen reaches one pixel past the rectangle's size, so the
        // right and bottom edges are pulled in to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QString text = mType;
        if (item)
        {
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

class TTestItemKind : public TWidgetCreatorAbstract
{
public:
    TTestItemKind(QWidget* owner, const QString& type, const QString& name = QString())
        : TWidgetCreatorAbstract(owner, type, name.isEmpty() ? type : name)
    {
    }

    QWidget* createWidget(const TPropertyMap&) override
    {
        ++created;
        auto* widget = new TTestItemWidget(owner(), itemType());
        // Starts hidden, so that a new child does not appear along with its parent before
        // something shows it.
        widget->hide();
        widget->setFocusPolicy(Qt::NoFocus);
        return widget;
    }

    void registerItem(TTemplateLayoutItem* item) override
    {
        // The base class registers the item first; the default property and the widget's link back
        // to the item are added afterwards.
        TWidgetCreatorAbstract::registerItem(item);
        item->setBoolProperty(QStringLiteral("Default.bool"), true);
        if (auto* widget = dynamic_cast<TTestItemWidget*>(item->widget()))
            widget->item = item;
    }

    void refreshItem(TTemplateLayoutItem* item) override
    {
        // A missing entry starts at zero, so the first refresh of an item counts as 1.
        ++refreshes[item];
        TWidgetCreatorAbstract::refreshItem(item);
    }

    void printItem(QPainter* painter, TTemplateLayoutItem* item) override
    {
        // A null item or a widget of another class prints nothing.
        if (auto* widget = item ? dynamic_cast<TTestItemWidget*>(item->widget()) : nullptr)
            widget->paintContent(*painter);
    }

    bool ownsItemWidgets() const override { return !keepsWidgets; }

    int created = 0;
    // Setting this makes ownsItemWidgets() return false, so a test can switch ownership without a
    // second kind.
    bool keepsWidgets = false;
    QMap<TTemplateLayoutItem*, int> refreshes;
};
