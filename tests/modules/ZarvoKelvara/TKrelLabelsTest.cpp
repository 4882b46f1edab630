// The framed label and the legend of this program's plot package: the legend's entries follow the visible
// curves of its plot panel, its size follows its entries and DeltaX, entries beyond the count are refused,
// and a label without caption takes no room.
#include "KrelLabels.h"

#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <memory>
#include <stdexcept>

namespace
{
class TPlainLabel : public TLabelBase
{
public:
    using TLabelBase::TLabelBase;
    void Draw(Vcl::TCanvas&, QPoint, double, double) override {}
};

struct Chart
{
    QWidget owner;
    TKrelSystemeAxe32* panel = new TKrelSystemeAxe32(&owner);
    TKrelGraph32 graph;
    std::vector<std::unique_ptr<TKrelCourbe32>> curves;
    TKrelLegende32* legend = new TKrelLegende32(&owner);

    Chart(std::initializer_list<std::pair<const char*, bool>> captions)
    {
        for (const auto& [caption, visible] : captions)
        {
            auto curve = std::make_unique<TKrelCourbe32>();
            curve->SetCaption(QString::fromLatin1(caption));
            curve->SetVisible(visible);
            curve->PenCourbe.Color = Vcl::clRed;
            curve->SetGraph(&graph);
            curves.push_back(std::move(curve));
        }
        panel->SetGraphe(&graph);
    }
    ~Chart()
    {
        delete legend;
        curves.clear();
    }
};
} // namespace

TEST(KrelLegend, WithoutAPlotPanelOneEntryLegendAndOneSampleLine)
{
    QWidget owner;
    owner.resize(200, 100);
    TKrelLegende32 legend(&owner);
    legend.SetColor(Vcl::clBlue);
    legend.AdjustSize();
    ASSERT_EQ(legend.EntryCount(), 1);
    EXPECT_EQ(legend.Entry(0), QStringLiteral("Legend"));
    EXPECT_EQ(legend.EntryCurve(0), nullptr);
    EXPECT_EQ(legend.DeltaX(), 20);
    EXPECT_TRUE(legend.DragSouris);
    // Drawn on a white picture: the one sample line, in the legend's colour on its own background, so only
    // the frame (black) stands out from the fill where the line would be.
    QImage image(legend.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Vcl::TCanvas canvas(painter);
        legend.Draw(canvas, QPoint(0, 0), 1, 1);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(image.width() / 2, 1), QColor(Qt::blue));
}

TEST(KrelLegend, EntriesAreTheVisibleCurvesAndSizeFollowsThem)
{
    Chart chart({{"Avg. Standards", true}, {"Hidden", false}, {"Unknowns", true}});
    chart.legend->SetSysteme(chart.panel);
    EXPECT_EQ(chart.panel->Legende(), chart.legend);
    ASSERT_EQ(chart.legend->EntryCount(), 2);
    EXPECT_EQ(chart.legend->Entry(0), QStringLiteral("Avg. Standards"));
    EXPECT_EQ(chart.legend->Entry(1), QStringLiteral("Unknowns"));
    EXPECT_EQ(chart.legend->EntryCurve(1), chart.curves[2].get());
    const int textHeight = chart.legend->TextHeight(QStringLiteral("H"));
    const int widest = chart.legend->TextWidth(QStringLiteral("Avg. Standards"));
    EXPECT_EQ(chart.legend->height(), 2 * textHeight + 4 * TLabelBase::kBorderY);
    EXPECT_EQ(chart.legend->width(), widest + 20 + 8 * TLabelBase::kBorderX);

    // The panel that goes takes the link with it: one entry "Legend" again.
    delete chart.panel;
    chart.panel = nullptr;
    ASSERT_EQ(chart.legend->EntryCount(), 1);
    EXPECT_EQ(chart.legend->Entry(0), QStringLiteral("Legend"));
}

TEST(KrelLegend, DeltaXResizesOnlyWhenItChanges)
{
    Chart chart({{"Std Curve", true}});
    chart.legend->SetSysteme(chart.panel);
    const int width = chart.legend->width();
    chart.legend->SetDeltaX(30);
    EXPECT_EQ(chart.legend->width(), width + 10);
    // Unchanged: no re-sizing, so a size set by hand stays.
    chart.legend->resize(7, 7);
    chart.legend->SetDeltaX(30);
    EXPECT_EQ(chart.legend->size(), QSize(7, 7));
}

TEST(KrelLegend, AnEntryBeyondTheCountIsRefused)
{
    Chart chart({{"a", true}, {"b", true}, {"c", true}, {"d", true}});
    chart.legend->SetSysteme(chart.panel);
    ASSERT_EQ(chart.legend->EntryCount(), 4);
    EXPECT_EQ(chart.legend->Entry(3), QStringLiteral("d"));
    for (int index : {4, 5, -1})
    {
        try
        {
            chart.legend->Entry(index);
            ADD_FAILURE() << "entry " << index << " was given";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "Index of Legend out of bounds.");
        }
    }
}

TEST(KrelLabel, SizeFollowsTheCaptionAndAnEmptyOneTakesNoRoom)
{
    QWidget owner;
    TPlainLabel label(&owner);
    EXPECT_EQ(label.pos(), QPoint(10, 10));
    EXPECT_EQ(label.width(), 50);
    label.SetText(QStringLiteral("R\u00b2 = 0.998"));
    EXPECT_EQ(label.size(), QSize(label.TextWidth(label.GetText()) + 8, label.TextHeight(label.GetText()) + 4));
    label.SetText(QString());
    EXPECT_EQ(label.size(), QSize(0, 0));
    // Without auto-size the caption leaves the size alone.
    label.AutoSize = false;
    label.resize(40, 12);
    label.SetText(QStringLiteral("a longer caption"));
    EXPECT_EQ(label.size(), QSize(40, 12));
}
