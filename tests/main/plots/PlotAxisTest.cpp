/*
 * Checks the axis value object: its start values for each mode, its Qt properties, copying, and
 * setters without range checks. Each test works on axes of its own and shares no state with the
 * others. The numbers and the mode travel with a copy, while the QObject identity, that is the
 * name and the parent, stays with each object. The property test reaches the same fields through
 * the meta-object, so a renamed or reordered property fails there.
 */
#include "plots/TPlotAxis.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <gtest/gtest.h>

#include <cmath>

TEST(PlotAxis, StartValuesDependOnMode)
{
    const TPlotAxis linear;
    EXPECT_EQ(linear.mode(), TPlotAxis::LinearMode);
    EXPECT_EQ(linear.axisMin(), 0.0);
    EXPECT_EQ(linear.axisMax(), 4.0);
    EXPECT_EQ(linear.anchorPoint(), 0.0);
    EXPECT_EQ(linear.majorTickInterval(), 2000.0);
    EXPECT_EQ(linear.numMinorTicks(), 5.0);

    const TPlotAxis log(TPlotAxis::Log10Mode);
    EXPECT_EQ(log.mode(), TPlotAxis::Log10Mode);
    EXPECT_EQ(log.axisMin(), 0.0);
    EXPECT_EQ(log.axisMax(), 1024.0);
    EXPECT_EQ(log.majorTickInterval(), 1.0);
    EXPECT_EQ(log.numMinorTicks(), 1.0);
    EXPECT_EQ(log.parent(), nullptr);
}

TEST(PlotAxis, PropertiesInOrderAndModeIsEnumerated)
{
    TPlotAxis axis;
    const QMetaObject* meta = axis.metaObject();
    // QObject brings properties of its own, so the axis's six start after them. The index first +
    // i follows the order of declaration.
    const int first = QObject::staticMetaObject.propertyCount();
    const char* names[] = {"axisMin", "axisMax", "anchorPoint", "majorTickInterval", "numMinorTicks", "mode"};
    ASSERT_EQ(meta->propertyCount() - first, 6);
    for (int i = 0; i < 6; ++i)
    {
        const QMetaProperty property = meta->property(first + i);
        EXPECT_STREQ(property.name(), names[i]);
        EXPECT_TRUE(property.isReadable() && property.isWritable()) << names[i];
    }
    const QMetaProperty mode = meta->property(first + 5);
    ASSERT_TRUE(mode.isEnumType());
    EXPECT_STREQ(mode.enumerator().name(), "AxisMode");
    EXPECT_EQ(mode.enumerator().keyToValue("Log10Mode"), 1);

    EXPECT_TRUE(axis.setProperty("mode", QVariant::fromValue(TPlotAxis::Log10Mode)));
    EXPECT_EQ(axis.mode(), TPlotAxis::Log10Mode);
    EXPECT_TRUE(axis.setProperty("axisMax", 7.5));
    EXPECT_EQ(axis.property("axisMax").toDouble(), 7.5);
}

TEST(PlotAxis, CopyAndAssignTakeNumbersAndModeOnly)
{
    TPlotAxis source(TPlotAxis::Log10Mode);
    source.setObjectName(QStringLiteral("source"));
    source.setAxisMin(-1.5);
    source.setAxisMax(6);
    source.setAnchorPoint(2);
    source.setMajorTickInterval(3);
    source.setNumMinorTicks(0);

    // Compares the six stored values exactly; no arithmetic is done on them, so no tolerance is
    // needed.
    auto same = [](const TPlotAxis& a, const TPlotAxis& b) {
        return a.axisMin() == b.axisMin() && a.axisMax() == b.axisMax() && a.anchorPoint() == b.anchorPoint() &&
               a.majorTickInterval() == b.majorTickInterval() && a.numMinorTicks() == b.numMinorTicks() &&
               a.mode() == b.mode();
    };
    const TPlotAxis copy(source);
    EXPECT_TRUE(same(copy, source));
    EXPECT_TRUE(copy.objectName().isEmpty());

    QObject parent;
    TPlotAxis assigned;
    assigned.setParent(&parent);
    assigned.setObjectName(QStringLiteral("kept"));
    TPlotAxis& result = (assigned = source);
    EXPECT_EQ(&result, &assigned);
    EXPECT_TRUE(same(assigned, source));
    EXPECT_EQ(assigned.objectName(), QStringLiteral("kept"));
    EXPECT_EQ(assigned.parent(), &parent);
    assigned.setParent(nullptr);
}

// The setters neither swap a reversed range nor reject NaN, so users of an axis must cope with
// both. NaN is unequal even to itself, hence std::isnan instead of a comparison.
TEST(PlotAxis, SettersStoreAnyValue)
{
    TPlotAxis axis;
    axis.setAxisMin(10);
    axis.setAxisMax(-10);
    axis.setNumMinorTicks(std::nan(""));
    EXPECT_EQ(axis.axisMin(), 10.0);
    EXPECT_EQ(axis.axisMax(), -10.0);
    EXPECT_TRUE(std::isnan(axis.numMinorTicks()));
}
