// Region elements, sub-region lists and their round trips.
#include "RegionTestRun.h"

#include "support/TTraceRecorder.h"
#include "regions/TEllipticRegion.h"
#include "regions/THistRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"

#include <gtest/gtest.h>

namespace
{
using TLines = TTraceRecorder;

// Writes regions and sub-regions to XML, reads them back and compares the texts, so whatever is
// written must survive the trip. fill() supplies one region of each kind, and a second manager or
// bench plays the reader. Sub-regions exist only once a run has been analysed, so those tests call
// inside() on a TRegionBench first. The remaining tests feed malformed or mismatched values and
// check what is kept.
QString managerText(TRegionManager& manager)
{
    QDomDocument document;
    manager.writeDocument(document);
    return document.toString(1);
}

// One region of every kind, with values that show in the text.
void fill(TRegionManager& manager)
{
    auto* rect = new TRectRegion;
    rect->setName("R1");
    rect->setParameters("FSC-HLin", "SSC-HLin");
    rect->setXRange(0, 1000);
    rect->setCenter(QPointF(300, 20));
    rect->setRotation(12.5);
    rect->setColor(QColor(255, 0, 0));
    // The slots used are 0, 3, 4, 7 and 23, so the gaps are lost unless each region's index is
    // written.
    manager.setRegion(rect, 0);
    auto* ellipse = new TEllipticRegion;
    ellipse->setName("R2");
    ellipse->setParameters("FSC-HLin", "SSC-HLin");
    ellipse->setA(0.1);
    manager.setRegion(ellipse, 3);
    auto* hist = new THistRegion;
    hist->setName("R3");
    // A histogram region has one parameter, so the second stays empty.
    hist->setParameters("GRN-B-HLog", QString());
    hist->setLeftRight(1.5, 2.25);
    manager.setRegion(hist, 4);
    auto* poly = new TPolyRegion;
    poly->setName("R4");
    poly->setParameters("FSC-HLin", "SSC-HLin");
    manager.setRegion(poly, 7);
    auto* quad = new TQuadRegion;
    quad->setName("Q1");
    quad->setParameters("FSC-HLin", "SSC-HLin");
    quad->setFlags(TQuadRegion::kUpperLeft | TQuadRegion::kLowerRight);
    manager.setRegion(quad, 23);
}
} // namespace

TEST(RegionXml, ManagerDocumentRoundTrips)
{
    TRegionManager first;
    fill(first);
    const QString text = managerText(first);
    EXPECT_TRUE(text.contains("type=\"elliptic\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("color=\"ffff0000\""));
    // These points come from the polygon's default shape: 0.25 at angle 0, then 0.25 times the
    // cosine of 45 degrees, 0.1767766953, for both coordinates.
    EXPECT_TRUE(text.contains("polyPoints=\"0.25,0,0.1767766953,0.1767766953,"));
    EXPECT_TRUE(text.contains("quadSelector=\"UL,LR\""));

    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    TRegionManager second;
    const QDomElement element = document.documentElement().firstChildElement("regionManager");
    second.readXML(document, element, {});
    // Reading takes two passes over the same element, and resolveXML comes after readXML.
    second.resolveXML(document, element, {});
    EXPECT_EQ(managerText(second).toStdString(), text.toStdString());
    EXPECT_EQ(second.regionAt(3)->typeName(), "ellipse");
    // Upper left is 1 and lower right is 8, together 9.
    EXPECT_EQ(second.regionAt(23)->flags(), 9u);
}

TEST(RegionXml, ColourIgnoresAlphaOnRead)
{
    EXPECT_EQ(TRegion::colorText(QColor(255, 0, 0)), "ffff0000");
    // The leading pair 80 is the alpha; it is dropped and the colour comes back opaque.
    EXPECT_EQ(TRegion::colorFromText("80ff0000"), QColor(255, 0, 0));
}

TEST(RegionXml, CommonAttributesAndLabelOffsetNeedsBoth)
{
    TRectRegion rect;
    QDomDocument document;
    QDomElement element = document.createElement("region");
    element.setAttribute("xLabelOffset", "0.9");
    element.setAttribute("xMin", "abc");
    rect.readXML(document, element, {});
    // Only the x offset was given, so the pair is ignored as a whole and the default (0.2, 0)
    // stays, not (0.9, 0).
    EXPECT_EQ(rect.geometry()->labelOffset, QPointF(0.2, 0.0));
    // Text that is not a number reads as 0.
    EXPECT_EQ(rect.xMin(), 0.0);
}

TEST(RegionXml, QuadSelectorCodesAreCaseSensitivePrefixes)
{
    // Upper right 2 plus lower right 8 gives 10.
    EXPECT_EQ(TQuadRegion::selectorFromText("UR,LR"), 10u);
    EXPECT_EQ(TQuadRegion::selectorFromText("ur"), 0u);
    EXPECT_EQ(TQuadRegion::selectorFromText("ULx"), 1u);
    EXPECT_EQ(TQuadRegion::selectorText(15), "UL,UR,LL,LR");
    EXPECT_EQ(TQuadRegion::selectorText(0), "");
}

TEST(RegionXml, PolyPointsPairsAndBound)
{
    QPolygonF points;
    // Seven numbers make three pairs; the odd seventh is dropped without an error.
    ASSERT_TRUE(TPolyRegion::readPoints("1,2,3,4,5,6,7", points));
    EXPECT_EQ(points.size(), 3);
    QStringList numbers;
    for (int i = 0; i < 66; ++i)
        numbers.append(QString::number(i));
    TLines lines;
    // 66 numbers make 33 points, one above the limit. The call fails, traces one line and leaves
    // the three earlier points in place.
    EXPECT_FALSE(TPolyRegion::readPoints(numbers.join(','), points));
    EXPECT_EQ(points.size(), 3);
    EXPECT_EQ(lines.lines.size(), 1);
    // Dropping two numbers leaves 64, exactly the 32 points that are allowed.
    numbers.removeLast();
    numbers.removeLast();
    EXPECT_TRUE(TPolyRegion::readPoints(numbers.join(','), points));
    EXPECT_EQ(points.size(), 32);
}

TEST(RegionXml, SubRegionListRoundTripsWithLocalPlacements)
{
    TRegionBench bench;
    fill(*bench.method.regionManager());
    // The point itself does not matter; the call adds the run and so creates the sub-regions.
    bench.inside(bench.method.regionManager()->regionAt(0), {QPointF(1, 1)});
    TSubRegionManager* subRegions = bench.item->subRegionManager();
    auto* rect = static_cast<TRectSubRegion*>(subRegions->findSubRegionByName("R1"));
    rect->setGlobal(false);
    rect->setCenter(QPointF(123, 45));
    auto* poly = static_cast<TPolySubRegion*>(subRegions->findSubRegionByName("R4"));
    poly->setGlobal(false);
    poly->setZoom(2.5);
    const QString text = subRegions->writeText();

    TRegionBench other;
    // The reader needs the same regions first, because the list only places sub-regions that exist
    // and are matched by region name.
    fill(*other.method.regionManager());
    other.inside(other.method.regionManager()->regionAt(0), {QPointF(1, 1)});
    ASSERT_TRUE(other.item->subRegionManager()->readFromText(text));
    EXPECT_EQ(other.item->subRegionManager()->writeText().toStdString(), text.toStdString());
    auto* read = static_cast<TRectSubRegion*>(other.item->subRegionManager()->findSubRegionByName("R1"));
    EXPECT_FALSE(read->isGlobal());
    EXPECT_EQ(read->rect().x0, 123);
}

TEST(RegionXml, SubRegionElementsMustMatchTheirRegion)
{
    TRegionBench bench;
    auto* ellipse = new TEllipticRegion;
    ellipse->setName("R1");
    ellipse->setParameters("X", "Y");
    bench.add(ellipse);
    bench.inside(ellipse, {QPointF(1, 1)});
    TSubRegion* subRegion = bench.subRegion(ellipse);
    auto list = [](const QString& type, const QString& global) {
        return QString("<QuorlaSubRegionList><subRegionManager><subregion regionName=\"R1\" type=\"%1\" "
                       "global=\"%2\" xsPar=\"X\" ysPar=\"Y\" a=\"0.7\"/></subRegionManager></QuorlaSubRegionList>")
            .arg(type, global);
    };
    // Sub-region elements use the word "ellipse", unlike region elements, which use "elliptic".
    // This one does not match and is skipped.
    bench.item->subRegionManager()->readFromText(list("elliptic", "false"));
    EXPECT_TRUE(subRegion->isGlobal());
    bench.item->subRegionManager()->readFromText(list("ellipse", "TRUE"));
    EXPECT_TRUE(subRegion->isGlobal());
    // An element marked global leaves the placement alone: a remains 1.5 although the element
    // carries 0.7.
    EXPECT_EQ(static_cast<TEllipticSubRegion*>(subRegion)->ellipse().a, 1.5);
    bench.item->subRegionManager()->readFromText(list("ellipse", "false"));
    EXPECT_FALSE(subRegion->isGlobal());
    EXPECT_EQ(static_cast<TEllipticSubRegion*>(subRegion)->ellipse().a, 0.7);
}

TEST(RegionXml, WrongRootIsTracedAndChangesNothing)
{
    TSubRegionManager manager;
    TLines lines;
    // The inner element alone is not accepted as a document; it has to sit inside the outer list
    // element.
    EXPECT_FALSE(manager.readFromText("<subRegionManager/>"));
    EXPECT_EQ(lines.lines, QStringList {"There was no subregion list for this run."});
}
