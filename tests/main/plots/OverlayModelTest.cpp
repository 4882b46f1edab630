// The overlay model: its base row, the rows wells dropped on it make, removal with the visual order, copies,
// and the "overlayModel" element, also as hostile outside input.
#include "HistogramFixtures.h"
#include "PlotXmlSupport.h"

#include "plots/TOverlayModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The fill colours differ in hue alone: saturation and value are full, and the alpha of 128 makes
// them about half transparent.
QColor paletteColour(int hue)
{
    return QColor::fromHsv(hue, 255, 255, 128);
}

// Lets a row list stand inside an EXPECT macro: the preprocessor would split a bare braced list at
// its commas, whereas the parentheses of this call hold it together.
QVector<int> orderOf(std::initializer_list<int> rows)
{
    return QVector<int>(rows);
}

// Gives the model a root to write under and returns the first element it added. The document comes
// from the caller, so it lives as long as the caller reads the element; each call is given a fresh
// one.
QDomElement written(TOverlayModel& model, QDomDocument& document)
{
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    model.writeXML(document, root, QVariant());
    return root.firstChildElement();
}

// Reads into a new model, which already has its base row. Whatever the text contains, the base is
// therefore there before the first element is read.
std::unique_ptr<TOverlayModel> readModel(const QString& text)
{
    auto model = std::make_unique<TOverlayModel>();
    QDomDocument document;
    const QDomElement element = plotxml::parsed(document, text);
    model->readXML(document, element, QVariant());
    return model;
}

// Lists the texts of column 0 in logical row order, not in visual order. The base row comes first
// as "---".
QStringList wellsOf(const TOverlayModel& model)
{
    QStringList wells;
    for (int row = 0; row < model.rowCount(); ++row)
        wells.append(model.item(row, 0)->text());
    return wells;
}

// Five rows: the base and A01 .. A04.
struct TFiveRows
{
    // The members are built before this body runs, so the tester already watches the model while
    // the wells are dropped and ends the test run on a breach of the model rules.
    TFiveRows()
    {
        std::unique_ptr<QMimeData> data(wells.payload({0, 1, 2, 3}));
        model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
    }
    // The tester is declared last and so destroyed first, before the model it points to.
    TOverlayWells wells{4};
    TOverlayModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};
} // namespace

TEST(OverlayModel, NewModelHasTheBaseRowAlone)
{
    TOverlayModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_EQ(model.columnCount(), 7);
    const QStringList headers{" Well ",       " Sample ID ", " Show ",      " Line Style ",
                              " Line Color ", " Fill ",      " Fill Color "};
    for (int column = 0; column < 7; ++column)
    {
        EXPECT_EQ(model.horizontalHeaderItem(column)->text(), headers[column]);
        // The item types run on from 1001 with the columns, so column 0 has 1001 and column 6 has
        // 1007. Code that gets a bare item can tell its column from the type.
        EXPECT_EQ(model.item(0, column)->type(), 1001 + column);
    }
    TOverlayItemHead* base = model.baseHead();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(model.item(0, 0), base);
    EXPECT_EQ(base->text(), QStringLiteral("---"));
    EXPECT_FALSE(base->wellLocation().isValid());
    EXPECT_EQ(model.item(0, 1)->text(), QStringLiteral("<current>"));
    EXPECT_EQ(model.item(0, 2)->checkState(), Qt::Checked);
    // The base row's show box is checked but disabled, so the plot's own well cannot be switched
    // off through it.
    EXPECT_FALSE(model.item(0, 2)->isEnabled());
    EXPECT_EQ(model.item(0, 5)->checkState(), Qt::Checked);
    EXPECT_TRUE(base->show());
    EXPECT_EQ(base->lineStyle(), 1);
    EXPECT_EQ(base->lineColor(), QColor(Qt::black));
    EXPECT_TRUE(base->fill());
    EXPECT_EQ(base->fillColor(), paletteColour(0));
    EXPECT_EQ(model.verticalHeaderItem(0)->text(), QStringLiteral("base"));
    EXPECT_EQ(model.visualOrder(), orderOf({0}));
    // Column 0 is the head itself; the other six cells point back to it, so the row's settings can
    // be reached from any of its cells.
    for (int column = 1; column < 7; ++column)
        EXPECT_EQ(static_cast<TOverlayItem*>(model.item(0, column))->head(), base);
}

TEST(OverlayModel, DroppedWellsTakeThePaletteInTurnOncePerWell)
{
    TOverlayWells wells(7);
    TOverlayModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy byUser(&model, &TOverlayModel::signalOverlaysUpdatedByUser);
    QSignalSpy changed(&model, &TOverlayModel::signalOverlaysChanged);

    QMimeData other;
    other.setText(QStringLiteral("A01"));
    EXPECT_FALSE(model.dropMimeData(&other, Qt::CopyAction, -1, -1, QModelIndex())) << "another format";
    EXPECT_EQ(model.mimeTypes(), QStringList{QStringLiteral("x-zarvo-GroupItemListMimeType")});

    // The second drop repeats A01 and the last one repeats A02, so only A01, then A04, A02, A03,
    // then A05 are added. A drop that adds nothing is still accepted. The target row 0 and column
    // 3 are ignored, and new rows go to the end.
    for (const QList<int>& drop : {QList<int>{0}, QList<int>{0}, QList<int>{3, 1, 2}, QList<int>{4, 1}})
    {
        std::unique_ptr<QMimeData> data(wells.payload(drop));
        EXPECT_TRUE(model.dropMimeData(data.get(), Qt::CopyAction, 0, 3, QModelIndex()));
    }
    EXPECT_EQ(wellsOf(model), QStringList({"---", "A01", "A04", "A02", "A03", "A05"}))
        << "each well once, in the order of the payloads, always at the end";
    EXPECT_EQ(model.item(1, 1)->text(), QStringLiteral("S1"));
    EXPECT_EQ(model.item(2, 1)->text(), QStringLiteral("S4"));
    EXPECT_EQ(model.visualOrder(), orderOf({0, 1, 2, 3, 4, 5}));
    // One signal for each accepted drop, including the one that added no row; the refused text
    // payload gave none.
    EXPECT_EQ(byUser.count(), 4);
    EXPECT_GE(changed.count(), 3) << "the plot redraws with the new rows";

    // Indexed by row number. Entry 0 is the base row's hue, so the first dropped well starts at
    // hue 40 and no dropped well shares the base colour until the palette wraps round.
    const int hues[] = {0, 40, 120, 180, 240, 300};
    for (int row = 1; row < model.rowCount(); ++row)
    {
        const TOverlayItemHead* head = model.headAt(row);
        EXPECT_EQ(head->fillColor(), paletteColour(hues[row])) << row;
        EXPECT_EQ(head->lineStyle(), 0);
        EXPECT_TRUE(head->show() && head->fill());
        EXPECT_EQ(model.item(row, 2)->checkState(), Qt::Checked);
        EXPECT_TRUE(model.item(row, 2)->isEnabled());
        EXPECT_EQ(model.item(row, 5)->checkState(), Qt::Checked);
    }
    // Row 6 is the first past the end of the six hues: 6 modulo 6 is 0, so it gets the same fill
    // colour as the base.
    std::unique_ptr<QMimeData> sixth(wells.payload({5}));
    model.dropMimeData(sixth.get(), Qt::CopyAction, -1, -1, QModelIndex());
    EXPECT_EQ(model.headAt(6)->fillColor(), paletteColour(0)) << "the sixth dropped well: 6 modulo 6";
    // The lookup gives the logical row: A04 was dropped second and is in row 2. A well that is not
    // overlaid gives -1.
    EXPECT_EQ(model.findOverlayRow(TWellLocation(0, 3)), 2);
    EXPECT_EQ(model.findOverlayRow(TWellLocation(5, 5)), -1);
}

TEST(OverlayModel, RemovingARowRenumbersTheVisualOrder)
{
    TFiveRows rows;
    TOverlayModel& model = rows.model;
    model.setVisualOrder(orderOf({0, 3, 2, 1, 4}));
    QSignalSpy byUser(&model, &TOverlayModel::signalOverlaysUpdatedByUser);

    // Any cell of a row stands for the whole row; here it is the line colour cell of A02. Dropping
    // 2 from 0, 3, 2, 1, 4 leaves 0, 3, 1, 4, and each number above 2 falls by one: 0, 2, 1, 3.
    model.removeOverlay(model.item(2, 4));
    EXPECT_EQ(wellsOf(model), QStringList({"---", "A01", "A03", "A04"}));
    EXPECT_EQ(model.visualOrder(), orderOf({0, 2, 1, 3}));
    EXPECT_EQ(byUser.count(), 1);

    // Cells of the base row and a null item are ignored without a signal, so the count below stays
    // at one.
    for (QStandardItem* item : {model.item(0, 0), model.item(0, 3), static_cast<QStandardItem*>(nullptr)})
        model.removeOverlay(item);
    EXPECT_EQ(model.rowCount(), 4) << "the base row stays";
    EXPECT_EQ(byUser.count(), 1);
}

TEST(OverlayModel, VisualOrderKeepsEveryRowOnce)
{
    TFiveRows rows;
    struct Case
    {
        QVector<int> given;
        QVector<int> kept;
    };
    // In the second case 2 is taken once, the repeated 2 is dropped, and 9 and -1 are outside the
    // five rows. The rows not named, 0, 1, 3 and 4, then follow in ascending order. An empty list
    // thus gives the plain row order.
    const Case cases[] = {
        {{4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
        {{2, 2, 9, -1}, {2, 0, 1, 3, 4}},
        {{}, {0, 1, 2, 3, 4}},
        {{1, 0}, {1, 0, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        rows.model.setVisualOrder(c.given);
        EXPECT_EQ(rows.model.visualOrder(), c.kept);
    }
    rows.model.setVisualOrder(orderOf({2, 0, 1, 3, 4}));
    // The heads come in the order of the headers, so the base is not necessarily first: here row 2
    // (A02) leads and the base follows.
    QList<TOverlayItemHead*> heads = rows.model.headsInVisualOrder();
    ASSERT_EQ(heads.size(), 5);
    EXPECT_EQ(heads[0]->text(), QStringLiteral("A02"));
    EXPECT_EQ(heads[1], rows.model.baseHead());
}

TEST(OverlayModel, CopiesHaveTheRowsSettingsAndOrder)
{
    TFiveRows rows;
    TOverlayModel& model = rows.model;
    TOverlayItemHead* head = model.headAt(3);
    // Each setting is changed away from its default, so a copy that merely built fresh rows would
    // fail the checks below.
    head->setShow(false);
    head->setFill(false);
    head->setLineStyle(3);
    head->setLineColor(QColor(10, 20, 30, 40));
    model.setVisualOrder(orderOf({3, 0, 4, 1, 2}));

    TOverlayModel copy(model);
    QAbstractItemModelTester tester(&copy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(wellsOf(copy), wellsOf(model));
    EXPECT_EQ(copy.visualOrder(), model.visualOrder());
    ASSERT_NE(copy.baseHead(), nullptr);
    EXPECT_EQ(copy.baseHead(), copy.item(0, 0));
    // The copy needs a base head of its own. A pointer taken over from the source would dangle
    // once the source model is deleted.
    EXPECT_NE(copy.baseHead(), model.baseHead());
    EXPECT_EQ(copy.verticalHeaderItem(0)->text(), QStringLiteral("base"));
    EXPECT_FALSE(copy.item(0, 2)->isEnabled());
    const TOverlayItemHead* copied = copy.headAt(3);
    EXPECT_FALSE(copied->show());
    EXPECT_FALSE(copied->fill());
    EXPECT_EQ(copied->lineStyle(), 3);
    EXPECT_EQ(copied->lineColor(), QColor(10, 20, 30, 40));
    EXPECT_EQ(copied->wellLocation(), TWellLocation(0, 2));
    EXPECT_EQ(copy.item(3, 2)->checkState(), Qt::Unchecked) << "the check boxes follow the flags";
    EXPECT_EQ(copy.item(3, 5)->checkState(), Qt::Unchecked);
    EXPECT_EQ(copy.item(3, 1)->text(), QStringLiteral("S3"));
    // The cells must point to the head in the copy; one that still pointed to the source's head
    // would change the wrong model.
    for (int column = 1; column < 7; ++column)
        EXPECT_EQ(static_cast<TOverlayItem*>(copy.item(3, column))->head(), copied);

    TOverlayModel other;
    // Copying replaces what the target had, so passing no model also removes the rows taken from
    // the copy just before.
    other.copyOverlaysFrom(&copy);
    EXPECT_EQ(wellsOf(other), wellsOf(model));
    other.copyOverlaysFrom(nullptr);
    EXPECT_EQ(other.rowCount(), 1) << "no model: the base row alone";
}

TEST(OverlayModel, WrittenAndReadBack)
{
    TFiveRows rows;
    TOverlayModel& model = rows.model;
    model.setObjectName(QStringLiteral("overlays"));
    model.headAt(2)->setLineColor(QColor(255, 0, 0));
    model.headAt(2)->setLineStyle(2);
    model.headAt(4)->setShow(false);
    // Fully transparent black is the number 0. Colours are written as hexadecimal without leading
    // zeros, so this one becomes "0" while opaque black becomes "ff000000".
    model.headAt(1)->setFillColor(QColor(0, 0, 0, 0));
    model.setVisualOrder(orderOf({4, 2, 0, 1, 3}));

    QDomDocument document;
    const QDomElement element = written(model, document);
    EXPECT_EQ(element.tagName(), QStringLiteral("overlayModel"));
    EXPECT_EQ(element.attribute(QStringLiteral("class")), QStringLiteral("TOverlayModel"));
    EXPECT_EQ(element.attribute(QStringLiteral("objectName")), QStringLiteral("overlays"));
    const QDomElement base = element.firstChildElement();
    EXPECT_EQ(base.tagName(), QStringLiteral("overlayItemBase"));
    EXPECT_EQ(base.attribute(QStringLiteral("baseItem")), QStringLiteral("baseItem"));
    EXPECT_EQ(base.attribute(QStringLiteral("wellLocation")), QStringLiteral("-1,-1"));
    EXPECT_EQ(base.attribute(QStringLiteral("lineColor")), QStringLiteral("ff000000"));
    // The rows are written in logical order whatever the visual order is: base, A01, then A02,
    // which is the row changed to red and style 2 above.
    const QDomElement second = base.nextSiblingElement().nextSiblingElement();
    EXPECT_EQ(second.tagName(), QStringLiteral("overlayItem"));
    EXPECT_FALSE(second.hasAttribute(QStringLiteral("baseItem")));
    EXPECT_EQ(second.attribute(QStringLiteral("wellLocation")), QStringLiteral("0,1"));
    EXPECT_EQ(second.attribute(QStringLiteral("lineColor")), QStringLiteral("ffff0000"));
    EXPECT_EQ(second.attribute(QStringLiteral("lineStyle")), QStringLiteral("2"));
    EXPECT_EQ(base.nextSiblingElement().attribute(QStringLiteral("fillColor")), QStringLiteral("0"));
    // The order comes after all the rows, as one list of logical row numbers.
    EXPECT_EQ(element.lastChildElement().tagName(), QStringLiteral("visualItem"));
    EXPECT_EQ(element.lastChildElement().attribute(QStringLiteral("visualOrder")),
              QStringLiteral("4,2,0,1,3"));

    auto read = std::make_unique<TOverlayModel>();
    {
        // The source document lives only in this block, so the checks after it also show that the
        // model keeps working once the document is gone.
        QDomDocument source;
        QDomElement from = written(model, source);
        read->readXML(source, from, QVariant());
    }
    EXPECT_EQ(wellsOf(*read), wellsOf(model));
    EXPECT_EQ(read->visualOrder(), model.visualOrder());
    QDomDocument a;
    QDomDocument b;
    // The names are made equal by hand, so the comparison of the two documents does not depend on
    // the name being read back.
    read->setObjectName(model.objectName());
    EXPECT_EQ(plotxml::canonical(written(*read, a)).toStdString(),
              plotxml::canonical(written(model, b)).toStdString());
    // Sample IDs are not part of the document. They come from the wells of a group, so a model
    // just read shows a placeholder until updateSampleIds() is given that group. The base row's
    // text is left alone by it.
    EXPECT_EQ(read->item(2, 1)->text(), QStringLiteral("N/A")) << "until the sample IDs are refreshed";
    EXPECT_EQ(read->item(0, 1)->text(), QStringLiteral("<current>"));
    read->updateSampleIds(&rows.wells.group);
    EXPECT_EQ(read->item(2, 1)->text(), QStringLiteral("S2"));
    EXPECT_EQ(read->item(0, 1)->text(), QStringLiteral("<current>"));
}

TEST(OverlayModel, MalformedNumbersReadAsZero)
{
    // Each attribute fails in its own way: 'x' is no number, 'zz' is not hexadecimal, and
    // '12345678901' has eleven digits and does not fit 32 bits. All of them give 0, which for a
    // colour is transparent black. One bad value does not cost the row its other settings.
    auto model = readModel(QStringLiteral(
        "<overlayModel><overlayItem wellLocation='2,3' show='TRUE!' lineStyle='x' lineColor='zz' fill='no'"
        " fillColor='12345678901'/><overlayItem wellLocation='nowhere'/><overlayItem wellLocation='1,1'"
        " lineStyle='9'/></overlayModel>"));
    ASSERT_EQ(model->rowCount(), 3)
        << "a well that does not parse is the plot's own item, which the base has";
    const TOverlayItemHead* head = model->headAt(1);
    EXPECT_EQ(head->wellLocation(), TWellLocation(2, 3));
    // Locations count from 0 but names count from 1: row 2 is the letter C and column 3 becomes
    // 04.
    EXPECT_EQ(head->text(), QStringLiteral("C04"));
    EXPECT_TRUE(head->show());
    EXPECT_EQ(head->lineStyle(), 0);
    EXPECT_EQ(head->lineColor(), QColor::fromRgba(0));
    EXPECT_FALSE(head->fill());
    EXPECT_EQ(head->fillColor(), QColor::fromRgba(0));
    EXPECT_EQ(model->headAt(2)->lineStyle(), 0) << "no pen style of that number";
}

// Documents are outside input: the order names each row once, each well has one row, the rows are bounded.
TEST(OverlayModel, HostileDocumentsKeepTheModelWhole)
{
    struct Case
    {
        const char* text;
        QStringList wells;
        QVector<int> order;
    };
    // The order list is cleaned against the rows really made. In the second case the repeated A01
    // makes no row, leaving rows 0 to 2, so the 3 in '2,3,1,0' is dropped and 2, 1, 0 remains. In
    // the last case '-1,3' is a valid tube, named Tube04, while '-1,-1' and a missing location
    // make no row.
    const Case cases[] = {
        {"<visualItem visualOrder='2,7,-1,2,x,,0'/><overlayItem wellLocation='0,0'/>"
         "<overlayItem wellLocation='0,1'/><visualItem visualOrder='2,7,-1,2,,0'/>",
         {"---", "A01", "A02"},
         {2, 0, 1}},
        {"<overlayItem wellLocation='0,0'/><overlayItem wellLocation='0,0' lineStyle='3'/>"
         "<overlayItem wellLocation='0,5'/><visualItem visualOrder='2,3,1,0'/>",
         {"---", "A01", "A06"},
         {2, 1, 0}},
        {"<overlayItem wellLocation='0,3'/><overlayItemBase baseItem='baseItem' wellLocation='0,3' "
         "fill='false'/>"
         "<visualItem visualOrder='1,0'/>",
         {"---", "A04"},
         {1, 0}},
        {"<overlayItem baseItem='' wellLocation='4,4' lineStyle='4'/><overlayItem wellLocation='4,4'/>"
         "<visualItem/>",
         {"---", "E05"},
         {0, 1}},
        {"<overlayItem wellLocation='-1,-1'/><overlayItem/><overlayItem wellLocation='-1,3'/>",
         {"---", "Tube04"},
         {0, 1}},
    };
    for (const Case& c : cases)
    {
        auto model = readModel(QStringLiteral("<overlayModel>") + QLatin1String(c.text) +
                               QStringLiteral("</overlayModel>"));
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(wellsOf(*model), c.wells) << c.text;
        EXPECT_EQ(model->visualOrder(), c.order) << c.text;
        EXPECT_EQ(model->baseHead(), model->item(0, 0)) << c.text;
        // The third case gives the base item a real well location. The base still keeps its
        // invalid one, since it stands for the plot's current well and not a fixed one.
        EXPECT_FALSE(model->baseHead()->wellLocation().isValid()) << c.text;
    }
    auto base =
        readModel(QStringLiteral("<overlayModel><overlayItem baseItem='x' lineStyle='4'/></overlayModel>"));
    EXPECT_EQ(base->rowCount(), 1);
    EXPECT_EQ(base->baseHead()->lineStyle(), 4) << "an item marked as the base sets the base row";

    QString many = QStringLiteral("<overlayModel>");
    // Dividing by 24 gives 25 rows of 24 columns, up to '24,23', so all 600 locations differ. The
    // row count is then cut by the limit alone and not by the rule of one row per well.
    for (int i = 0; i < 600; ++i)
        many += QStringLiteral("<overlayItem wellLocation='%1,%2'/>").arg(i / 24).arg(i % 24);
    many += QStringLiteral("<visualItem visualOrder='600,400,1'/></overlayModel>");
    auto bounded = readModel(many);
    EXPECT_EQ(bounded->rowCount(), TOverlayModel::kMaxRows);
    ASSERT_EQ(bounded->visualOrder().size(), TOverlayModel::kMaxRows);
    // With the base there would be 601 rows and 600 would be a valid number. Because of the limit
    // it is dropped, 400 and 1 are kept, and the rows not named follow from 0.
    EXPECT_EQ(bounded->visualOrder().mid(0, 3), orderOf({400, 1, 0}));
}
