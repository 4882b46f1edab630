// Drag payloads of the analysis tree: formats, round trips, and data from another process ignored.
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TAnalysedGroupMimeData.h"
#include "model/TAnalysisMimeType.h"
#include "model/TDragToken.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupMimeData.h"
#include "model/TGroupModel.h"
#include "model/TGroupPlaceholder.h"
#include "regions/TRegionMimeType.h"
#include "model/TStatMimeType.h"
#include "regions/TAnalysisMethod.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A payload as another process writes it: its own token, then the values.
template <typename... Values>
QByteArray streamed(quint64 token, const Values&... values)
{
    // QDataStream writes no type information, so the argument types fix the byte layout: each
    // number is cast to quint64 by the callers, because a plain int would put four bytes where a
    // reader takes eight.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << token;
    (stream << ... << values);
    return bytes;
}

const quint64 kWide = 0x8123456789ABCDEFull; // does not fit 32 bits
} // namespace

TEST(DragPayload, FreshPointerPayloadsAlreadyCarryTheirFormatWithEmptyData)
{
    // Held as QMimeData, so the checks below go through the same interface a drop target has. The
    // order matches that of formats.
    const std::unique_ptr<QMimeData> payloads[] = {std::make_unique<TGroupMimeData>(),
                                                   std::make_unique<TAnalysedGroupMimeData>(),
                                                   std::make_unique<TGroupItemListMimeData>()};
    const char* formats[] = {"x-zarvo-GroupMimeType", "x-zarvo-AnalysedGroupMimeType",
                             "x-zarvo-GroupItemListMimeType"};
    for (int i = 0; i < 3; ++i)
    {
        // Comparing with a list of one entry also rules out a second, unexpected format.
        EXPECT_EQ(payloads[i]->formats(), QStringList{QString::fromLatin1(formats[i])}) << formats[i];
        // data() is empty for an unknown format too, so it is the check above that proves the
        // format is present.
        EXPECT_TRUE(payloads[i]->data(QString::fromLatin1(formats[i])).isEmpty()) << formats[i];
    }
}

TEST(DragPayload, StreamPayloadsRoundTripWideValuesUnderTheirFormats)
{
    // One object takes all three payloads: each must write under its own format and leave the
    // other two in place.
    QMimeData data;
    TRegionMimeType region;
    // Four different values, kWide to kWide + 3, so that swapped or repeated slots show up when
    // they are read back.
    for (int i = 0; i < 4; ++i)
        region.setValue(i, kWide + quint64(i));
    region.toMimeData(&data);
    TAnalysisMimeType method(kWide);
    method.toMimeData(&data);
    TStatMimeType stat;
    stat.setValue(kWide);
    stat.toMimeData(&data); // an empty text
    EXPECT_TRUE(data.hasFormat("x-zarvo-RegionMimeType"));
    EXPECT_TRUE(data.hasFormat("x-zarvo-AnalysisMimeType"));
    EXPECT_TRUE(data.hasFormat("x-zarvo-StatMimeType"));

    TRegionMimeType regionRead;
    regionRead.fromMimeData(&data);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(regionRead.value(i), kWide + quint64(i)) << i;
    TAnalysisMimeType methodRead;
    methodRead.fromMimeData(&data);
    EXPECT_EQ(methodRead.value(), kWide);
    TStatMimeType statRead;
    // Without this text the check below would pass even if the empty text of the stream were not
    // taken over.
    statRead.setText(QStringLiteral("before"));
    statRead.fromMimeData(&data);
    EXPECT_EQ(statRead.text(), QString());
    EXPECT_EQ(statRead.value(), kWide);

    stat.setText(QStringLiteral("% Gated"));
    // Writing a second time must replace the first stream under the same format, or the empty text
    // would be read again.
    stat.toMimeData(&data);
    statRead.fromMimeData(&data);
    EXPECT_EQ(statRead.text(), "% Gated");
}

// Another process's addresses mean nothing here: a foreign token, a missing format, a short stream or no
// data leave the values as they were.
TEST(DragPayload, ForeignMissingOrShortDataLeavesTheValues)
{
    // Flipping the lowest bit gives a token that differs from this process's own, whatever its
    // value is.
    const quint64 foreign = dragProcessToken() ^ 1;
    const struct
    {
        const char* what;
        const char* format;
        QByteArray bytes;
    } cases[] = {
        {"foreign region", "x-zarvo-RegionMimeType", streamed(foreign, quint64(1), quint64(2), quint64(3), quint64(4))},
        {"short region", "x-zarvo-RegionMimeType", streamed(dragProcessToken(), quint64(1))},
        {"foreign method", "x-zarvo-AnalysisMimeType", streamed(foreign, quint64(1))},
        {"foreign statistic", "x-zarvo-StatMimeType", streamed(foreign, QStringLiteral("Mean"), quint64(1))},
        {"other format", "x-zarvo-GroupMimeType", streamed(dragProcessToken(), quint64(1))},
    };
    // Each payload is offered to all three types. The one whose format matches meets the bad
    // stream, the other two find their format missing; under "other format" all three miss it.
    for (const auto& c : cases)
    {
        QMimeData data;
        data.setData(QString::fromLatin1(c.format), c.bytes);
        TRegionMimeType region;
        // Slot 0 holds a set value and slot 3 its default. The short stream carries a 1 for slot
        // 0, so a reader that stored values before noticing the end would turn the 9 into 1.
        region.setValue(0, 9);
        region.fromMimeData(&data);
        EXPECT_EQ(region.value(0), 9u) << c.what;
        EXPECT_EQ(region.value(3), 0u) << c.what;
        TAnalysisMimeType method(9);
        method.fromMimeData(&data);
        EXPECT_EQ(method.value(), 9u) << c.what;
        TStatMimeType stat;
        stat.setText(QStringLiteral("kept"));
        stat.fromMimeData(&data);
        EXPECT_EQ(stat.text(), "kept") << c.what;
        EXPECT_EQ(stat.value(), 0u) << c.what;
    }
    // The same stream with this process's token is read.
    QMimeData own;
    // The counterpart to the cases above: it shows they are ignored for their token, length or
    // format, and not because streamed() writes a layout the readers cannot take.
    own.setData("x-zarvo-AnalysisMimeType", streamed(dragProcessToken(), kWide));
    TAnalysisMimeType method;
    method.fromMimeData(&own);
    EXPECT_EQ(method.value(), kWide);
    // Null is accepted in both directions, and the value read just before survives.
    method.fromMimeData(nullptr);
    method.toMimeData(nullptr);
    EXPECT_EQ(method.value(), kWide);
}

TEST(DragPayload, AnItemListDropsDeletedItemsAndLeavesTheOthers)
{
    // The payload only refers to its items: the test deletes both, one while the payload still
    // lists it and one after the payload is gone.
    auto* kept = new TGroupItem;
    auto* gone = new TGroupItem;
    {
        TGroupItemListMimeData data;
        data.setItems({kept, gone});
        // On a platform with 32-bit pointers the cast cuts the value, so the expectation below
        // applies the same cast.
        data.setValue(quintptr(kWide));
        delete gone;
        EXPECT_EQ(data.items(), QList<TGroupItem*>{kept});
        EXPECT_EQ(data.value(), quintptr(kWide));
    }
    EXPECT_EQ(kept->name(0), QString()); // still alive after the payload went
    delete kept;
}

TEST(DragPayload, TheAnalysedGroupListGivesThePayloadOfTheFirstIndex)
{
    TGroupModel model;
    auto* list = new TAnalysedGroupList;
    model.appendTopLevelItem(list);
    TAnalysedGroup* group = list->newAnalysedGroup();
    ASSERT_NE(group, nullptr);
    TGroup source;
    TAnalysisMethod method;
    group->setGroup(&source);
    group->setAnalysisMethod(&method);

    const QModelIndex groupIndex = model.indexForItem(group);
    // The group's index comes first and decides the payload; the list's own index alone gives
    // none, as checked at the end. The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(list->mimeDataFor({groupIndex, model.indexForItem(list)}));
    auto* analysed = qobject_cast<TAnalysedGroupMimeData*>(data.get());
    ASSERT_NE(analysed, nullptr);
    EXPECT_EQ(analysed->analysedGroup(), group);

    auto* groupHolder = qobject_cast<TGroupPlaceholder*>(group->child(0));
    ASSERT_NE(groupHolder, nullptr);
    data.reset(list->mimeDataFor({model.indexForItem(groupHolder)}));
    auto* groupData = qobject_cast<TGroupMimeData*>(data.get());
    ASSERT_NE(groupData, nullptr);
    EXPECT_EQ(groupData->group(), &source);

    // The method's placeholder is found by its type, so the test does not depend on its place
    // among the children.
    TMethodPlaceholder* methodHolder = nullptr;
    for (int i = 0; i < group->childCount() && !methodHolder; ++i)
        methodHolder = qobject_cast<TMethodPlaceholder*>(group->child(i));
    ASSERT_NE(methodHolder, nullptr);
    data.reset(list->mimeDataFor({model.indexForItem(methodHolder)}));
    ASSERT_NE(data, nullptr);
    TAnalysisMimeType read;
    read.fromMimeData(data.get());
    // The payload carries the method's address as a number, which has a meaning only within this
    // process.
    EXPECT_EQ(read.value(), quint64(reinterpret_cast<quintptr>(&method)));

    EXPECT_EQ(list->mimeDataFor({model.indexForItem(list)}), nullptr);
    EXPECT_EQ(list->mimeDataFor({}), nullptr);
    // source and method are declared after model and so are destroyed before it. Clearing both
    // pointers first keeps the group from referring to dead objects while the model is torn down.
    group->setGroup(nullptr);
    group->setAnalysisMethod(nullptr);
}
