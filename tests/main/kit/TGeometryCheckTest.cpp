// The window geometry check: what an operator would find covered, cut or clipped is named; what a window has
// on purpose (the allowance table) is not.
#include "kit/TGeometryCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Paints each cell's text at its lower right, as the tray's places do, and reports it with the mark beside it;
// a text too wide for its cell runs past its right border.
class TCornerLabelDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        const QRect ink = painter->fontMetrics().boundingRect(text).translated(option.rect.right() - 28,
                                                                                option.rect.bottom() - 4);
        painter->drawText(ink.bottomLeft(), text);
        // A place marked "*" has its mark drawn over its label.
        const QRect mark = text.endsWith(QLatin1Char('*')) ? QRect(ink.topLeft(), QSize(14, 14))
                                                           : QRect(option.rect.left() + 2, option.rect.top() + 2, 14, 14);
        painter->drawEllipse(mark);
        GeometryCheck::ReportPaintedCell(option.widget, option.rect, {{text, ink}, {QStringLiteral("mark of ") + text, mark}});
    }
};

struct Window
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Window()
    {
        window->resize(600, 400);
        window->show();
    }
    template <class W>
    W* Add(const QString& name, QRect geometry, QWidget* parent = nullptr)
    {
        auto* w = new W(parent ? parent : window.get());
        w->setObjectName(name);
        w->setGeometry(geometry);
        w->show();
        return w;
    }
    QStringList Faults() const { return GeometryCheck::Check(window.get()); }
};
} // namespace

TEST(GeometryCheck, ALabelUnderAPlotIsNamedWithThePlotOverIt)
{
    Window w;
    auto* label = w.Add<QLabel>(QStringLiteral("LbCount"), QRect(20, 20, 80, 20));
    label->setText(QStringLiteral("Count"));
    w.Add<QWidget>(QStringLiteral("BasePlot1"), QRect(0, 0, 300, 200));
    EXPECT_EQ(w.Faults(), QStringList{QStringLiteral("BasePlot1 covers LbCount")});
    // Beside the plot the label is the operator's.
    label->move(320, 20);
    EXPECT_TRUE(w.Faults().isEmpty()) << w.Faults().join('\n').toStdString();
    // Touching borders are no cover.
    label->move(299, 20);
    EXPECT_TRUE(w.Faults().isEmpty()) << w.Faults().join('\n').toStdString();
}

TEST(GeometryCheck, CaptionsWiderThanTheirRoomAreNamed)
{
    Window w;
    struct Case
    {
        QWidget* widget;
        const char* fault;
    };
    auto* label = w.Add<QLabel>(QStringLiteral("LbLimit"), QRect(0, 0, 60, 20));
    label->setText(QStringLiteral("High concentration warning limit (cells/µL)"));
    auto* button = w.Add<QPushButton>(QStringLiteral("BtClean"), QRect(0, 30, 40, 24));
    button->setText(QStringLiteral("Clean && Rinse"));
    auto* check = w.Add<QCheckBox>(QStringLiteral("CbAllow"), QRect(0, 60, 40, 20));
    check->setText(QStringLiteral("Allow 200 µL Well Timeout"));
    auto* group = w.Add<QGroupBox>(QStringLiteral("GBWorklist"), QRect(0, 90, 30, 60));
    group->setTitle(QStringLiteral("Worklist"));
    const QStringList faults = w.Faults();
    for (const char* expected : {"its label LbLimit has", "\"Clean & Rinse\" needs", "its button CbAllow has",
                                 "its group GBWorklist is 30 wide"})
        EXPECT_TRUE(faults.filter(QString::fromUtf8(expected)).size() == 1) << expected << "\n"
                                                                           << faults.join('\n').toStdString();
    EXPECT_EQ(faults.size(), 4);
    // Given the room, or eliding on purpose, nothing is said.
    label->resize(label->sizeHint().width(), 20);
    button->resize(button->sizeHint());
    check->resize(check->sizeHint());
    group->setProperty("elides", true);
    EXPECT_TRUE(w.Faults().isEmpty()) << w.Faults().join('\n').toStdString();
}

TEST(GeometryCheck, AWidgetCutByItsWindowOrItsHolderIsNamedButNotAScrolledPage)
{
    Window w;
    w.Add<QPushButton>(QStringLiteral("BtEdge"), QRect(580, 10, 60, 24));
    auto* holder = w.Add<QWidget>(QStringLiteral("PHolder"), QRect(0, 100, 200, 100));
    w.Add<QWidget>(QStringLiteral("PInner"), QRect(150, 10, 100, 50), holder);
    const QStringList faults = w.Faults();
    EXPECT_TRUE(faults.contains(QStringLiteral("BtEdge lies partly outside its window"))) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("PInner lies partly outside PHolder, which holds it")))
        << faults.join('\n').toStdString();
    // A page larger than its scroll area is scrolled, not cut.
    Window scrolled;
    auto* area = scrolled.Add<QScrollArea>(QStringLiteral("SAList"), QRect(0, 0, 200, 100));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PPage"));
    page->resize(400, 400);
    new QPushButton(QStringLiteral("Far"), page);
    area->setWidget(page);
    QApplication::processEvents();
    EXPECT_TRUE(scrolled.Faults().isEmpty()) << scrolled.Faults().join('\n').toStdString();
    // What a scrolled page holds is checked as anywhere else: a lamp over a label on a tool box's page.
    auto* lamp = new QLabel(QStringLiteral("Cleaning Pump"), page);
    lamp->setObjectName(QStringLiteral("LEDLamp"));
    lamp->setGeometry(20, 40, 120, 20);
    auto* half = new QLabel(QStringLiteral("Half"), page);
    half->setObjectName(QStringLiteral("LHalfStep"));
    half->setGeometry(20, 40, 40, 20);
    half->stackUnder(lamp);
    lamp->show();
    half->show();
    QApplication::processEvents();
    EXPECT_TRUE(scrolled.Faults().contains(QStringLiteral("LEDLamp covers LHalfStep"))) << scrolled.Faults().join('\n').toStdString();
    // A window's client that scrolls on a small screen ("checkedPage") is a page whose own holders still
    // cut: a group past the client's edge is named, and the client itself may run past its viewport.
    Window small;
    auto* frame = small.Add<QScrollArea>(QStringLiteral("SAAppClient"), QRect(0, 0, 300, 200));
    frame->setProperty("checkedPage", true);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("PAppClient"));
    client->resize(500, 300);
    auto* group = new QWidget(client);
    group->setObjectName(QStringLiteral("GBAdjust"));
    group->setGeometry(400, 250, 120, 80);
    frame->setWidget(client);
    QApplication::processEvents();
    EXPECT_EQ(small.Faults(), QStringList{QStringLiteral("GBAdjust lies partly outside PAppClient, which holds it")});
}

TEST(GeometryCheck, TheAllowanceTableExcusesDeliberateOverlapsOnly)
{
    Window w;
    w.Add<QWidget>(QStringLiteral("GBPlot8"), QRect(0, 0, 300, 300));
    // The worklist page over the plots is listed, once it hides what it covers (a panel painting only its
    // controls lets the plot show between them).
    auto* worklistPage = w.Add<QWidget>(QStringLiteral("PanelTrovlane"), QRect(200, 200, 200, 150));
    w.Add<QPushButton>(QStringLiteral("BtTrovlane"), QRect(10, 10, 180, 25), worklistPage);
    EXPECT_EQ(w.Faults(), QStringList{QStringLiteral("PanelTrovlane lets GBPlot8 show through it")});
    worklistPage->setAutoFillBackground(true);
    EXPECT_TRUE(w.Faults().isEmpty()) << w.Faults().join('\n').toStdString();
    // The adjust group over a plot is no allowance: the window hides a plot it covers, whole, while it shows
    // (a plot left under it showed its number and a cut axis beside the group).
    Window adjusting;
    adjusting.Add<QWidget>(QStringLiteral("GBPlot8"), QRect(0, 0, 300, 300));
    adjusting.Add<QWidget>(QStringLiteral("GBAdjust"), QRect(200, 200, 200, 150))->setAutoFillBackground(true);
    EXPECT_EQ(adjusting.Faults(), QStringList{QStringLiteral("GBAdjust covers GBPlot8")});
    // The loader frame over a plot is no allowance at all: it stands beside or under the plots.
    w.Add<QWidget>(QStringLiteral("AutoLoader"), QRect(0, 250, 100, 100))->setAutoFillBackground(true);
    EXPECT_TRUE(w.Faults().contains(QStringLiteral("AutoLoader covers GBPlot8")));
    // Nor a zoomed plot over its neighbour: the window hides the plots a zoom stands over.
    Window grid;
    grid.Add<QWidget>(QStringLiteral("GBPlot4"), QRect(300, 0, 290, 290));
    auto* zoomed = grid.Add<QWidget>(QStringLiteral("GBPlot3"), QRect(0, 0, 500, 390));
    zoomed->setAutoFillBackground(true);
    zoomed->setProperty("zoomed", true);
    EXPECT_EQ(grid.Faults(), QStringList{QStringLiteral("GBPlot3 covers GBPlot4")});
    // A cover that is to hide what it stands over may not stand under it: a check box over the worklist page.
    Window page;
    page.Add<QWidget>(QStringLiteral("PanelTrovlane"), QRect(0, 0, 600, 400))->setAutoFillBackground(true);
    page.Add<QCheckBox>(QStringLiteral("cbPlot1RectRegion"), QRect(20, 300, 200, 20));
    EXPECT_EQ(page.Faults(), QStringList{QStringLiteral("cbPlot1RectRegion stands over PanelTrovlane, which is to cover it")});
    for (const GeometryCheck::TAllowance& a : GeometryCheck::Allowances())
        EXPECT_GT(std::strlen(a.reason), 20u) << a.what << " over " << a.where << " says why";
}

TEST(GeometryCheck, PaintedTextsOverEachOtherOrAWidgetOrCutAreNamed)
{
    Window w;
    auto* plot = w.Add<QWidget>(QStringLiteral("BasePlot2"), QRect(0, 0, 300, 250));
    w.Add<QWidget>(QStringLiteral("ButtonPanelPlot2"), QRect(270, 2, 20, 16), plot);
    const QList<GeometryCheck::TPaintedText> texts{{QStringLiteral("caption"), QRect(40, 4, 80, 14)},
                                                   {QStringLiteral("yTick0"), QRect(20, 10, 30, 12)},
                                                   {QStringLiteral("xTitle"), QRect(240, 230, 80, 14)},
                                                   {QStringLiteral("yTitle"), QRect(250, 4, 30, 12)}};
    plot->setProperty("paintedTexts", GeometryCheck::EncodePaintedTexts(texts));
    ASSERT_EQ(GeometryCheck::PaintedTexts(plot).size(), 4);
    const QStringList faults = w.Faults();
    EXPECT_TRUE(faults.contains(QStringLiteral("the painted texts caption and yTick0 of BasePlot2 overlap")))
        << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("the painted text xTitle of BasePlot2 is cut by its edge")));
    EXPECT_TRUE(faults.contains(QStringLiteral("the painted text yTitle of BasePlot2 runs under ButtonPanelPlot2")));
    EXPECT_EQ(faults.size(), 3) << faults.join('\n').toStdString();
}

// A caption's label or check box placed over a plot's grid (inside its frame, over the top grid lines) is
// named, whether it is the plot's child or a sibling stacked after it; one beside the grid is not.
TEST(GeometryCheck, AWidgetOverAPlotsGridIsNamed)
{
    Window w;
    auto* plot = w.Add<QWidget>(QStringLiteral("DrevanePlot1"), QRect(10, 40, 300, 250));
    plot->setProperty("plotGrid", QRect(40, 20, 240, 200));
    w.Add<QLabel>(QStringLiteral("LbNotGated"), QRect(60, 25, 80, 14), plot)->setText(QStringLiteral("Not Gated"));
    w.Add<QCheckBox>(QStringLiteral("CbGated"), QRect(160, 62, 20, 16));
    w.Add<QCheckBox>(QStringLiteral("CbBeside"), QRect(160, 10, 20, 16));
    const QStringList faults = w.Faults();
    EXPECT_TRUE(faults.contains(QStringLiteral("LbNotGated stands over the grid of DrevanePlot1")))
        << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("CbGated stands over the grid of DrevanePlot1")))
        << faults.join('\n').toStdString();
    EXPECT_FALSE(faults.join('\n').contains(QStringLiteral("CbBeside"))) << faults.join('\n').toStdString();
}

TEST(GeometryCheck, WhatADelegatePaintsIsHeldToItsCell)
{
    GeometryCheck::WantPaintedTexts(true);
    Window w;
    auto* view = w.Add<QTableView>(QStringLiteral("TubeView"), QRect(10, 10, 400, 120));
    QStandardItemModel model(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("w%1").arg(3 * r + c + 1)));
    // A place whose label is too long for its cell, and one whose mark stands on its label.
    model.item(1, 1)->setText(QStringLiteral("w5*"));
    model.item(1, 2)->setText(QStringLiteral("w6 of the rack"));
    view->setModel(&model);
    view->setItemDelegate(new TCornerLabelDelegate(view));
    for (int c = 0; c < 3; ++c)
        view->setColumnWidth(c, 70);
    view->grab();
    const QStringList faults = w.Faults();
    EXPECT_TRUE(faults.contains(QStringLiteral("the painted text w6 of the rack of TubeView is cut by its cell")))
        << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("the painted texts w5* and mark of w5* of TubeView overlap")))
        << faults.join('\n').toStdString();
    // The short labels stay whole inside their cells, clear of their marks.
    EXPECT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
    // Each paint reports anew: with the long label gone, nothing is left to name.
    model.item(1, 1)->setText(QStringLiteral("w5"));
    model.item(1, 2)->setText(QStringLiteral("w6"));
    view->grab();
    EXPECT_TRUE(w.Faults().isEmpty()) << w.Faults().join('\n').toStdString();
    GeometryCheck::WantPaintedTexts(false);
}
