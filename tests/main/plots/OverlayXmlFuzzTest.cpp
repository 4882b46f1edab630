// Mutated "overlayModel" elements inside plot settings, read, copied, applied to a histogram plot of an
// analysed group and drawn: no crash, and the model stays whole (a base row, each row once in the order, at
// most 401 rows).
#include "HistogramFixtures.h"

#include "kit/TDialogRunner.h"
#include "plots/THistPlotter.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotSettings2.h"
#include "support/TTraceRecorder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

namespace
{
// One pool serves every attribute, so a value shaped for one often lands in another, such as
// "true" in a colour or "A01" in an order list. Some entries sit at integer limits: 2147483648 is
// one more than the largest 32-bit int.
const char* const kHostileValues[] = {"",
                                      "-1,-1",
                                      "0,0",
                                      "0,1",
                                      "2147483647,2147483647",
                                      "-1,9",
                                      "-1,10",
                                      "-2147483648,0",
                                      "A01",
                                      "Tube03",
                                      "1,2,3",
                                      ",",
                                      "true",
                                      "TRUEx",
                                      "false",
                                      "-1",
                                      "2147483648",
                                      "99",
                                      "5",
                                      "ffffffff",
                                      "100000000",
                                      "nan",
                                      "0,1,1,1,1,0,-1,99999,,",
                                      "x",
                                      "400,0,1,400"};

// Tags and attributes are chosen by index modulo the array size, so adding or removing an entry in
// these lists changes the documents that later rounds produce.
const char* const kTags[] = {"overlayItem", "overlayItemBase", "visualItem", "overlayModel", "other"};
const char* const kAttributes[] = {"wellLocation", "show",      "lineStyle", "lineColor",
                                   "fill",         "fillColor", "baseItem",  "visualOrder"};

// Replaces attribute values, adds attributes, copies, moves and drops elements; the document stays well
// formed.
void mutate(QDomDocument& document, std::mt19937& random)
{
    // Only the attributes, tags and positions of the root's direct children are changed; the root
    // keeps its name and attributes.
    QDomElement root = document.documentElement();
    const auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
    const int steps = 1 + int(random() % 8);
    for (int step = 0; step < steps; ++step)
    {
        // Rebuilt at each step, because the step before may have added or removed children, and a
        // removed one must not serve as an insertion point.
        std::vector<QDomElement> elements;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            elements.push_back(e);
        // Drops can empty the root. Adding an element here keeps the modulo below from dividing by
        // zero.
        if (elements.empty())
        {
            root.appendChild(document.createElement(QString::fromLatin1(pick(kTags))));
            continue;
        }
        QDomElement element = elements[random() % elements.size()];
        switch (random() % 6)
        {
        case 0:
        case 1:
            element.setAttribute(QString::fromLatin1(pick(kAttributes)),
                                 QString::fromLatin1(pick(kHostileValues)));
            break;
        case 2:
            // The counter starts at 0, 1 or 2 and runs down to 0 inclusive, so this makes one to
            // three deep copies. They produce the duplicate rows that expectWhole looks for.
            for (int copies = int(random() % 3); copies >= 0; --copies)
                root.insertBefore(element.cloneNode(true), elements[random() % elements.size()]);
            break;
        case 3:
            root.removeChild(element);
            break;
        case 4:
            element.setTagName(QString::fromLatin1(pick(kTags)));
            break;
        default:
            // The new element nests one level down. Later steps collect only the root's children,
            // so it changes again only when its parent is copied or removed.
            element.appendChild(document.createElement(QString::fromLatin1(pick(kTags))));
            break;
        }
    }
}

// Checks the rules a model must keep whatever was read; the text is printed so that a failing
// document can be seen. An ASSERT here leaves only this function, and the calling round goes on.
void expectWhole(const TOverlayModel& model, const QByteArray& text)
{
    // Must come first and stop the check, since the base row is fetched by index right after it.
    ASSERT_GE(model.rowCount(), 1) << text.toStdString();
    EXPECT_LE(model.rowCount(), TOverlayModel::kMaxRows);
    EXPECT_EQ(model.baseHead(), model.item(0, 0)) << text.toStdString();
    // Sorting a copy shows whether the order is a permutation: {2, 0, 3, 1} becomes {0, 1, 2, 3}
    // and passes, while {0, 0, 2} differs from {0, 1, 2} and fails.
    QVector<int> order = model.visualOrder();
    std::sort(order.begin(), order.end());
    QVector<int> rows(model.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    EXPECT_EQ(order, rows) << text.toStdString();
    // Starts at row 1, so an overlay may share its well location with the base row; only overlays
    // must differ from one another.
    for (int row = 1; row < model.rowCount(); ++row)
        for (int other = row + 1; other < model.rowCount(); ++other)
            ASSERT_FALSE(model.headAt(row)->wellLocation() == model.headAt(other)->wellLocation())
                << text.toStdString();
}
} // namespace

TEST(OverlayXmlFuzz, MutatedOverlayModelsAreReadAndDrawnWithoutHarm)
{
    TTraceRecorder trace;
    TScopedDialogHandler dialogs([](TDialogRunner::Request& request) { return request.defaultResult; });
    TOverlayWells wells(4);
    // Each well holds 200 equal values: 100 in well 0, up to 400 in well 3.
    for (int well = 0; well < 4; ++well)
        wells.setX(well, std::vector<float>(200, 100.0f * float(well + 1)));
    TPlotBase plot(nullptr, nullptr, false);
    plot.setPlotter(new THistPlotter(&plot), false);
    plot.resize(240, 160);
    plot.slotSetBaseGroupItem(wells.items[0]);
    plot.setXParameter(QStringLiteral("X"));

    QByteArray seed;
    {
        // Wells 1 to 3 join base well 0, giving the four rows that the visual order below needs.
        // The mime data stays owned here, as a drop does not take it over.
        std::unique_ptr<QMimeData> data(wells.payload({1, 2, 3}));
        plot.attachedModel()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
        plot.attachedModel()->headAt(2)->setLineStyle(3);
        plot.attachedModel()->setVisualOrder({2, 0, 3, 1});
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("root"));
        document.appendChild(root);
        plot.attachedModel()->writeXML(document, root, QVariant());
        // The written element becomes the root of its own document, because mutate works on the
        // children of the document element.
        QDomDocument element;
        element.appendChild(element.importNode(root.firstChildElement(), true));
        seed = element.toByteArray();
    }

    // The fixed seed repeats the same sequence on every run. The generator carries on from round
    // to round, so a single round can be reproduced only by running those before it.
    std::mt19937 random(125);
    for (int round = 0; round < 400; ++round)
    {
        // Parsing the seed again gives a fresh tree; assigning a QDomDocument would share the
        // nodes and let mutations pile up. The plot is not reset, so it meets each model in the
        // state the last round left.
        QDomDocument document;
        ASSERT_TRUE(document.setContent(seed));
        mutate(document, random);
        const QByteArray text = document.toByteArray();
        QDomDocument wrapped;
        ASSERT_TRUE(wrapped.setContent(QByteArray("<plotSettings type='histPlot' xsPar='X'>") + text +
                                       "</plotSettings>"));
        TPlotSettings2 settings;
        settings.readXML(wrapped, wrapped.documentElement(), QVariant());
        settings.resolveXML(wrapped, wrapped.documentElement(), QVariant());
        ASSERT_NE(settings.overlayModel(), nullptr);
        // Checked after reading, after copying and after applying, so a failure shows which of the
        // three steps broke the model.
        expectWhole(*settings.overlayModel(), text);
        TPlotSettings2 copy(settings);
        expectWhole(*copy.overlayModel(), text);
        plot.applySettings(&copy);
        expectWhole(*plot.attachedModel(), text);
        // Nothing examines the pixels; this part only has to finish drawing.
        QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        plot.paintTo(&painter);
        painter.end();
        QDomDocument out;
        QDomElement root = out.createElement(QStringLiteral("root"));
        out.appendChild(root);
        plot.attachedModel()->writeXML(out, root, QVariant());
        // This model belongs to no plot, so its rows and order come from the written XML alone.
        // Both must match the model that was written.
        TOverlayModel again;
        again.readXML(out, root.firstChildElement(), QVariant());
        expectWhole(again, text);
        EXPECT_EQ(again.rowCount(), plot.attachedModel()->rowCount()) << text.toStdString();
        EXPECT_EQ(again.visualOrder(), plot.attachedModel()->visualOrder()) << text.toStdString();
    }
}
