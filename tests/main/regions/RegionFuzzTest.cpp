// Mutated region documents, sub-region lists and "polyPoints" fed to the readers: no crash, no hang, no
// unbounded growth. The sanitizer build runs the same cases.
#include "RegionTestRun.h"

#include "regions/TEllipticRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "support/TTraceRecorder.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Applies one to eight random edits to a copy of the text. The generator is taken by reference, so
// each call carries on the sequence and gets other edits.
QString mutate(const QString& text, std::mt19937& random)
{
    QString out = text;
    const int edits = 1 + int(random() % 8);
    // The test for empty text is needed: deletions can use up a short text, and the remainder by
    // out.size() would then divide by zero.
    for (int e = 0; e < edits && !out.isEmpty(); ++e)
    {
        const int at = int(random() % out.size());
        switch (random() % 5)
        {
        case 0: out.remove(at, 1 + int(random() % 4)); break;
        case 1: out.insert(at, QChar(ushort(32 + random() % 95))); break;
        case 2: out[at] = QChar(ushort(32 + random() % 95)); break;
        case 3: out.insert(at, out.mid(int(random() % out.size()), int(random() % 200))); break;
        // Puts in up to 39 copies of one number with a leading comma, which can lengthen a
        // comma-separated list of points well past the corner limit.
        default: out.insert(at, QString(",%1").arg(double(random() % 100000) / 7.0).repeated(int(random() % 40))); break;
        }
    }
    return out;
}

void fill(TRegionManager& manager)
{
    const QStringList names {"X", "Y"};
    auto* rect = new TRectRegion;
    rect->setName("R1");
    rect->setParameters("X", "Y");
    manager.setRegion(rect, 0);
    auto* ellipse = new TEllipticRegion;
    ellipse->setName("R2");
    ellipse->setParameters("X", "Y");
    manager.setRegion(ellipse, 1);
    auto* poly = new TPolyRegion;
    poly->setName("R3");
    poly->setParameters("X", "Y");
    manager.setRegion(poly, 2);
    auto* quad = new TQuadRegion;
    quad->setName("R4");
    quad->setParameters("X", "Y");
    manager.setRegion(quad, 3);
}
} // namespace

TEST(RegionFuzz, MutatedDocumentsAndListsAreReadSafely)
{
    TTraceRecorder lines;
    // A fixed seed gives the same sequence of random numbers on every run, so a failing round can
    // be repeated.
    std::mt19937 random(20261218);
    TRegionBench bench;
    fill(*bench.method.regionManager());
    bench.inside(bench.method.regionManager()->regionAt(0), {QPointF(1, 1), QPointF(2, 2)});
    for (int i = 0; i < 4; ++i)
        bench.item->subRegionManager()->at(i)->setGlobal(false);
    QDomDocument written;
    bench.method.regionManager()->writeDocument(written);
    // Both texts are taken once, before the loop, so each round mutates the original text and
    // edits do not pile up.
    const QString managerText = written.toString(1);
    const QString listText = bench.item->subRegionManager()->writeText();

    for (int round = 0; round < 400; ++round)
    {
        QDomDocument document;
        // A mutation that breaks the XML skips only the manager's part of the round; the list and
        // the points below are read in every round.
        if (document.setContent(mutate(managerText, random)))
        {
            // A new manager for each document keeps the bench's own regions out of the reading.
            TRegionManager manager;
            // If an edit has damaged the tag name, this element is null and is passed to the
            // readers all the same.
            const QDomElement element = document.documentElement().firstChildElement("regionManager");
            manager.readXML(document, element, {});
            manager.resolveXML(document, element, {});
            for (int s = 0; s < manager.count(); ++s)
                if (TRegion* region = manager.regionAt(s); region && region->typeName() == "polygon") {
                    EXPECT_LE(static_cast<TPolyRegion*>(region)->polygon().size(), TPolyRegion::kMaxCorners);
                }
        }
        // The list goes into the same item each round, so its sub-regions carry over what earlier
        // rounds left.
        bench.item->subRegionManager()->readFromText(mutate(listText, random));
        // Whatever the list held, the polygon's sub-region must still be there under its name.
        auto* poly = static_cast<TPolySubRegion*>(bench.item->subRegionManager()->findSubRegionByName("R3"));
        ASSERT_TRUE(poly);
        EXPECT_LE(poly->poly().points.size(), TPolyRegion::kMaxCorners);
        QPolygonF points;
        TPolyRegion::readPoints(mutate("0.25,0,0.1767766953,0.1767766953,0,0.25", random), points);
        EXPECT_LE(points.size(), TPolyRegion::kMaxCorners);
    }
    // The regions still test events after all that.
    bench.inside(bench.method.regionManager()->regionAt(0), {QPointF(1, 1)});
}
