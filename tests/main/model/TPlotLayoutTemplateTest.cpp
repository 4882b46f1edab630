// Applying a plot layout template keeps the quadrant labels of analysed-group plots, by plot name.
#include "model/TPlotLayoutTemplate.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A workspace whose import rebuilds every layout item without labels, as a real layout import does.
class TFakeTarget : public IPlotLayoutTarget
{
public:
    // The object is the handle the interface passes around and stays the same for the plot's
    // lifetime, while the item carries the label properties and is replaced on import.
    struct Plot
    {
        std::unique_ptr<QObject> object = std::make_unique<QObject>();
        QString name;
        bool inAnalysedWorkspace = true;
        bool visible = true;
        std::unique_ptr<QObject> item = std::make_unique<QObject>();
    };
    std::vector<Plot> list;
    bool shown = true;
    QStringList calls;

    // Takes at most as many labels as kQuadLabelProperties has entries. The returned reference
    // holds only until the next add, since the vector may move its elements; the QObjects behind
    // the unique_ptrs keep their addresses.
    Plot& add(const QString& name, const QStringList& labels = {})
    {
        list.emplace_back();
        Plot& plot = list.back();
        plot.name = name;
        for (int i = 0; i < labels.size(); ++i)
            plot.item->setProperty(kQuadLabelProperties[i], labels[i]);
        return plot;
    }
    const Plot* find(QObject* object) const
    {
        for (const Plot& plot : list)
        {
            if (plot.object.get() == object)
                return &plot;
        }
        return nullptr;
    }
    QStringList labels(int index) const
    {
        QStringList texts;
        // A property that was never set gives an invalid QVariant, whose text is empty, so a fresh
        // item still yields one string per property.
        for (const char* property : kQuadLabelProperties)
            texts << list[size_t(index)].item->property(property).toString();
        return texts;
    }

    bool hasTemplateWorkspace() const override { return shown; }
    QList<QObject*> plots() const override
    {
        QList<QObject*> objects;
        for (const Plot& plot : list)
            objects.append(plot.object.get());
        return objects;
    }
    QString plotName(QObject* plot) const override { return find(plot)->name; }
    QObject* layoutItem(QObject* plot) const override
    {
        const Plot* found = find(plot);
        // A null item is how a plot outside the analysed workspace shows itself to the code under
        // test.
        return found->inAnalysedWorkspace ? found->item.get() : nullptr;
    }
    void importFromXml(const QString& xml) override
    {
        calls << "import " + xml;
        // Replacing an item deletes the old one with its labels. They survive only if they were
        // read before the import, and item pointers fetched earlier must not be used after it.
        for (Plot& plot : list)
            plot.item = std::make_unique<QObject>();
    }
    void reapplyItem(QObject* plot, QObject*) override { calls << "apply " + find(plot)->name; }
    bool isPlotVisible(QObject* plot) const override { return find(plot)->visible; }
    void relayout(QObject* plot) override { calls << "relayout " + find(plot)->name; }
};
} // namespace

TEST(PlotLayoutTemplate, LabelsSurviveTheImportByPlotName)
{
    TFakeTarget target;
    target.add("CD4 vs CD8", {"UL", "UR", "LL", "LR"});
    target.add("Dot", {"a", "b"}).visible = false;       // two labels set: the others come back empty
    target.add("Outside", {"x", "y", "z", "w"}).inAnalysedWorkspace = false;
    target.add("Plain");

    applyPlotLayoutTemplateXml(target, "<Layout/>");

    EXPECT_EQ(target.labels(0), (QStringList{"UL", "UR", "LL", "LR"}));
    EXPECT_EQ(target.labels(1), (QStringList{"a", "b", "", ""}));
    EXPECT_EQ(target.labels(2), (QStringList{"", "", "", ""})); // left alone: nothing restored, no apply
    EXPECT_EQ(target.labels(3), (QStringList{"", "", "", ""}));
    // The order counts: the import first, then for each plot the apply before its relayout. "Dot"
    // is hidden, so it is applied without a relayout, and "Outside" does not appear.
    EXPECT_EQ(target.calls, (QStringList{"import <Layout/>", "apply CD4 vs CD8", "relayout CD4 vs CD8", "apply Dot",
                                         "apply Plain", "relayout Plain"}));
}

TEST(PlotLayoutTemplate, PlotsOfOneNameShareTheLaterPlotsLabels)
{
    TFakeTarget target;
    target.add("Quad", {"1", "2", "3", "4"});
    target.add("Quad", {"5", "6", "7", "8"});
    applyPlotLayoutTemplateXml(target, "<Layout/>");
    // Labels are kept under the plot name, so 5 to 8 of the second "Quad" replace 1 to 4 before
    // anything is restored, and both plots receive them.
    EXPECT_EQ(target.labels(0), (QStringList{"5", "6", "7", "8"}));
    EXPECT_EQ(target.labels(1), (QStringList{"5", "6", "7", "8"}));
}

TEST(PlotLayoutTemplate, WithoutATemplateWorkspaceNothingHappens)
{
    TFakeTarget target;
    target.shown = false;
    target.add("Quad", {"1", "2", "3", "4"});
    applyPlotLayoutTemplateXml(target, "<Layout/>");
    // Not even the import may run, so the items and their labels stay the ones set above.
    EXPECT_TRUE(target.calls.isEmpty());
    EXPECT_EQ(target.labels(0), (QStringList{"1", "2", "3", "4"}));
}
