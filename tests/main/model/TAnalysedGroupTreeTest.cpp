// Analysed groups in the tree: the two placeholders naming group and method, the list that makes new
// groups, and the header of their view.
#include "AnalysedFixtures.h"

#include "kit/TObjectTreeModel.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupList.h"
#include "model/TGroupModel.h"
#include "model/TGroupPlaceholder.h"
#include "regions/TAnalysisMethod.h"
#include "shell/TAnalysedGroupListHeader.h"

#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Checks how analysed groups present themselves in the tree: the placeholder children show the
// names of group and method as these are bound, renamed or destroyed, and fall back to a fixed
// text without them. A list in a group model makes new groups with distinct names. The header test
// records what is really painted, as the view shows a title that differs from the model's own.
TEST(AnalysedGroupTreeTest, PlaceholdersNameTheGroupAndTheMethod)
{
    TAnalysedGroup group;
    ASSERT_EQ(group.childCount(), 2);
    TObjectItem* groupHolder = group.child(0);
    TObjectItem* methodHolder = group.child(1);
    EXPECT_EQ(groupHolder->name(0), "<no Group>");
    EXPECT_EQ(methodHolder->name(0), "<no Method>");
    EXPECT_FALSE(groupHolder->itemFont(0).bold());

    TGroup plate;
    plate.setName(0, "Plate 1");
    // Owned by pointer so that it can be destroyed below while the group still uses it.
    auto method = std::make_unique<TAnalysisMethod>();
    method->setName(0, "Viability");
    group.setGroup(&plate);
    group.setAnalysisMethod(method.get());
    EXPECT_EQ(groupHolder->name(0), "Plate 1");
    EXPECT_EQ(methodHolder->name(0), "Viability");
    EXPECT_EQ(group.methodName(), "Viability");

    // Binding has marked the group as changed; clearing the flag lets the check below see that the
    // source's new name alone sets it.
    group.setChanged(false);
    plate.setName(0, "Plate 2");
    EXPECT_EQ(groupHolder->name(0), "Plate 2");
    EXPECT_TRUE(group.isChanged());

    // The group is not told to unbind: losing the method has to reset the placeholder and the
    // method name by itself.
    method.reset();
    EXPECT_EQ(methodHolder->name(0), "<no Method>");
    EXPECT_EQ(group.methodName(), "");
    group.setGroup(nullptr);
    EXPECT_EQ(groupHolder->name(0), "<no Group>");
}

TEST(AnalysedGroupTreeTest, TheListMakesUniquelyNamedGroupsOnlyInAGroupModel)
{
    TAnalysedGroupList loose;
    // Null instead of a group without a model, so callers have to check the result.
    EXPECT_EQ(loose.newAnalysedGroup(), nullptr);
    EXPECT_TRUE(loose.isContainer());
    EXPECT_EQ(loose.asAnalysedGroupList(), &loose);

    TGroupModel model;
    auto* list = new TAnalysedGroupList;
    model.appendTopLevelItem(list);
    TAnalysedGroup* first = list->newAnalysedGroup();
    TAnalysedGroup* second = list->newAnalysedGroup();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->name(0), "AnalysedGroup");
    EXPECT_NE(second->name(0), first->name(0));
    EXPECT_EQ(list->analysedGroupAt(1), second);
    // An index past the last group gives null; the list holds two, at 0 and 1.
    EXPECT_EQ(list->analysedGroupAt(2), nullptr);
    EXPECT_EQ(list->groupModel(), &model);
}

// Records the label of every header section drawn.
class TLabelStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Qt draws a section's text as a separate element after its frame, so recording here
        // yields each label as painted.
        if (element == CE_HeaderLabel)
        {
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
                labels.append(header->text);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const in QStyle and still has to add to the list.
    mutable QStringList labels;
};

TEST(AnalysedGroupTreeTest, TheHeaderReadsAnalysedDataAndLeavesTheModelAlone)
{
    TObjectTreeModel model;
    model.setHeaderLabels({"Data"});
    QTreeView view;
    auto* style = new TLabelStyle;
    // A widget does not take ownership of a style set on it, nor pass it on to its children. The
    // header therefore gets the same style separately, and the test deletes it at the end.
    view.setStyle(style);
    auto* header = new TAnalysedGroupListHeader(&view);
    header->setStyle(style);
    view.setHeader(header);
    view.setModel(&model);
    view.resize(300, 200);
    // Renders the view into a pixmap without showing it, which runs the paint code that fills the
    // labels.
    view.grab();
    EXPECT_TRUE(style->labels.contains("Analysed Data")) << style->labels.join('|').toStdString();
    // QStringList::contains compares whole entries, so "Analysed Data" does not count as "Data".
    EXPECT_FALSE(style->labels.contains("Data"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Data");
    // Both widgets must drop the style before it is deleted, as they outlive it and would
    // otherwise keep a dangling pointer.
    view.setStyle(nullptr);
    header->setStyle(nullptr);
    delete style;
}
} // namespace
