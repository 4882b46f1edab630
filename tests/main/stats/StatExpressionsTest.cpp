// Expressions of the statistics table: stats of the same run and of other wells, run fields, pooled rows,
// Unicode and very long names; evaluated after every full calculation and on request.
#include "StatTableFixture.h"

#include "shell/TSampleInfoPanel.h"

#include <QDomDocument>
#include <QLineEdit>
#include <QSignalSpy>

#include <random>

namespace
{
const QVariant kNone = QVariant(QStringLiteral("---"));
}

// Run k: C = 100 + 10k events, M = Mean of FSC-HLin in R1 = 24.5.
TEST_F(StatTable, ExpressionsReadStatsOfTheRunAndOfOtherWells)
{
    add(QStringLiteral("C"), TStatTemplate::kCount);
    add(QStringLiteral("M"), TStatTemplate::kMean, m.r1, nullptr, QStringLiteral("FSC-HLin"));
    const struct
    {
        const char* expression;
        double run0, run1, run2; // NaN: "---"
    } cases[] = {
        {"[[C]]*2", 200, 220, 240},
        {"[[c]] / [[M]]", 100 / 24.5, 110 / 24.5, 120 / 24.5},
        {"[[C]] - [[A02:C]]", -10, 0, 10},
        {"[[a01:c]]+[[B01:c]]", 220, 220, 220},
        {"[[H12:C]]+1", NAN, NAN, NAN},   // no run in H12
        {"[[NOPE]]*2", NAN, NAN, NAN},    // no such stat
        {"[[C]]/0", NAN, NAN, NAN},       // the evaluator's error value
        {"[[C]]*", NAN, NAN, NAN},        // does not parse
        {"2[[C]]", 200, 220, 240},        // implicit product
    };
    int i = 0;
    for (const auto& c : cases)
        add(QStringLiteral("E%1").arg(i++), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(),
            QString::fromLatin1(c.expression));
    settle();
    i = 0;
    for (const auto& c : cases)
    {
        const QString name = QStringLiteral("E%1").arg(i++);
        const double expected[] = {c.run0, c.run1, c.run2};
        for (int k = 0; k < 3; ++k)
        {
            const QVariant v = value(k, name);
            if (std::isnan(expected[k]))
                EXPECT_EQ(v, kNone) << c.expression << " run " << k;
            else
            {
                EXPECT_EQ(v.metaType(), QMetaType::fromType<double>()) << c.expression;
                EXPECT_DOUBLE_EQ(v.toDouble(), expected[k]) << c.expression << " run " << k;
            }
        }
    }
}

// A cell that shows "---" gives no variable, so an expression using it shows "---" too; so does a stat of a
// pooled member read from another well.
TEST_F(StatTable, AnExpressionOverAMissingValueShowsNoValue)
{
    add(QStringLiteral("D"), TStatTemplate::kMedian, nullptr, nullptr, QStringLiteral("FSC-HLin"));
    add(QStringLiteral("X"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[NOPE]]"));
    add(QStringLiteral("Y"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[X]]*2"));
    add(QStringLiteral("Z"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[A02:D]]"));
    add(QStringLiteral("E"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[D]]*2"));
    add(QStringLiteral("F"), TStatTemplate::kCustomExpression);
    items[0]->setPoolMembers({items[0], items[1]});
    settle();
    table->slotRecalcExpressions(); // X now shows "---" when Y reads it
    settle();
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(value(k, "X"), kNone) << k;
        EXPECT_EQ(value(k, "Y"), kNone) << k;
        EXPECT_EQ(value(k, "Z"), kNone) << k;
        EXPECT_EQ(value(k, "F"), kNone) << k; // an empty expression
    }
    EXPECT_EQ(value(1, "D"), kNone);
    EXPECT_EQ(value(1, "E"), kNone);
    EXPECT_DOUBLE_EQ(value(2, "E").toDouble(), 2.0 * 60.0);
}

// {DILUTION}, {ORIGINAL VOLUME} and numeric FCS keywords of the run, in any case; also of another well.
TEST_F(StatTable, ExpressionsReadTheRunsFields)
{
    runs[0]->setDilutionFactor(0.0);
    runs[0]->setOriginalVolume(250.0);
    runs[1]->setDilutionFactor(4.0);
    runs[1]->setOriginalVolume(50.0);
    for (int k = 0; k < 3; ++k)
    {
        runs[k]->setKeyword(QStringLiteral("$VOL"), QString::number(10 * (k + 1)));
        runs[k]->setKeyword(QStringLiteral("ZRV$NOTE"), QStringLiteral("twelve"));
    }
    add(QStringLiteral("C"), TStatTemplate::kCount);
    const char* expressions[] = {"[[{DILUTION}]]+1", "[[{original volume}]]/5", "[[{KEYWORD:$VOL}]]*[[C]]",
                                 "[[{KEYWORD:ZRV$NOTE}]]+1", "[[{KEYWORD:$NONE}]]+1", "[[A02:{DILUTION}]]*[[{dilution}]]",
                                 "[[A02:{KEYWORD:$vol}]]+[[A02:{ORIGINAL VOLUME}]]"};
    int i = 0;
    for (const char* expression : expressions)
        add(QStringLiteral("F%1").arg(i++), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(),
            QString::fromLatin1(expression));
    settle();
    EXPECT_DOUBLE_EQ(value(0, "F0").toDouble(), 1.0); // a dilution of 0 is a value
    EXPECT_DOUBLE_EQ(value(1, "F0").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(value(0, "F1").toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(value(0, "F2").toDouble(), 10.0 * 100);
    EXPECT_DOUBLE_EQ(value(2, "F2").toDouble(), 30.0 * 120);
    EXPECT_EQ(value(0, "F3"), kNone); // not a number
    EXPECT_EQ(value(0, "F4"), kNone); // no such keyword
    EXPECT_DOUBLE_EQ(value(1, "F5").toDouble(), 16.0);
    EXPECT_DOUBLE_EQ(value(0, "F5").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(value(2, "F6").toDouble(), 20.0 + 50.0);

    // An edit of the run's dilution asks for one expression pass.
    QSignalSpy updated(table, &TStatItemModel::statsUpdated);
    TSampleInfoPanel panel;
    panel.slotCurrentGroupItemChanged(items[1], nullptr);
    panel.dilutionFactorEdit()->setText(QStringLiteral("2"));
    panel.slotDilutionFactorEditFinished();
    panel.originalVolumeEdit()->setText(QStringLiteral("80"));
    panel.slotOriginalVolumeEditFinished();
    EXPECT_EQ(updated.count(), 0);
    settle();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_DOUBLE_EQ(value(1, "F0").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(value(2, "F6").toDouble(), 20.0 + 80.0);
}

// Names stay Unicode: upper-cased alike in the name and in the expression, "µ" and "ß" names match; names
// of thousands of characters work.
TEST_F(StatTable, UnicodeAndVeryLongNamesMatch)
{
    const QString micro = QString::fromUtf8("µCount");
    const QString sharp = QString::fromUtf8("Größe");
    const QString longName = QString(1500, QLatin1Char('L')) + QString::fromUtf8("é");
    add(micro, TStatTemplate::kCount);
    add(sharp, TStatTemplate::kCount, m.r1);
    add(longName, TStatTemplate::kCount);
    add(QStringLiteral("E1"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(),
        QString::fromUtf8("[[µcount]] + [[GRÖSSE]]"));
    add(QStringLiteral("E2"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(),
        QStringLiteral("[[") + longName.toLower() + QStringLiteral("]] / 2"));
    add(QStringLiteral("E3"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(),
        QString::fromUtf8("[[A01:µCOUNT]] - [[µCount]]"));
    settle();
    EXPECT_DOUBLE_EQ(value(0, "E1").toDouble(), 100.0 + 50.0);
    EXPECT_DOUBLE_EQ(value(1, "E2").toDouble(), 55.0);
    EXPECT_DOUBLE_EQ(value(2, "E3").toDouble(), -20.0);
}

// A stored "CD4" beside "CD45" reads back as "CD4", so the expression naming it still has a value; a new
// "CD4" added next to them is still numbered.
TEST_F(StatTable, StoredNamesReadBackExactly)
{
    add(QStringLiteral("CD45"), TStatTemplate::kCount, m.r1);
    add(QStringLiteral("CD4"), TStatTemplate::kCount);
    ASSERT_EQ(stats().findStat(QStringLiteral("CD4")), -1)
        << "a new name that starts another one is numbered";
    stats()
        .item(stats().findStat(QStringLiteral("CD41")), 0)
        ->setText(QStringLiteral("CD4")); // renamed by the user
    add(QStringLiteral("E"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(),
        QStringLiteral("[[CD4]]*2"));

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("analysisMethod"));
    document.appendChild(root);
    stats().writeXML(document, root, QVariant());
    stats().readXML(document, root.firstChildElement(QStringLiteral("statTemplate")), QVariant());
    EXPECT_GE(stats().findStat(QStringLiteral("CD45")), 1);
    EXPECT_GE(stats().findStat(QStringLiteral("CD4")), 1);
    EXPECT_EQ(stats().findStat(QStringLiteral("CD41")), -1);
    settle();
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(value(k, "CD45").toDouble(), 50.0) << k;
        EXPECT_DOUBLE_EQ(value(k, "E").toDouble(), 2.0 * events(k)) << k;
    }
    add(QStringLiteral("CD4"), TStatTemplate::kCount);
    EXPECT_GE(stats().findStat(QStringLiteral("CD42")), 1);
}

// Expressions run after each full calculation on that calculation's values; rows without run take none.
TEST_F(StatTable, ExpressionsFollowTheNextCalculation)
{
    add(QStringLiteral("C"), TStatTemplate::kCount, m.r1);
    add(QStringLiteral("E"), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), QStringLiteral("[[C]]+0.5"));
    settle();
    EXPECT_DOUBLE_EQ(value(0, "E").toDouble(), 50.5);
    runs[0]->fill(20, [](int e, int) { return float(e); });
    items[0]->markRegionsDirty(true);
    table->slotRecalcStats();
    settle();
    EXPECT_DOUBLE_EQ(value(0, "E").toDouble(), 20.5);
    // The expression's cell is not written again when its value stays.
    QSignalSpy changed(table, &QAbstractItemModel::dataChanged);
    table->slotRecalcExpressions();
    settle();
    EXPECT_EQ(changed.count(), 0);
}

// Seeded random expressions over the table's fields, deep nesting and long names included: every cell ends
// as a number or "---".
TEST_F(StatTable, RandomExpressionsGiveANumberOrNoValue)
{
    add(QStringLiteral("C"), TStatTemplate::kCount, m.r1, m.g1);
    add(QStringLiteral("M"), TStatTemplate::kMean, nullptr, nullptr, QStringLiteral("GRN-B-HLog"));
    const QStringList tokens = {"[[C]]", "[[M]]", "[[A01:C]]", "[[b01:m]]", "[[{DILUTION}]]", "[[{KEYWORD:$VOL}]]",
                                "[[A01:{ORIGINAL VOLUME}]]", "[[", "]]", "[[Z9:]]", "[[:]]", "(", ")", "+", "-", "*",
                                "/", "^", "#", "E", ",", "sqrt", "ln", "atan", "PI", "2", "0", "1.5.5", " ",
                                QString(300, QLatin1Char('(')), QStringLiteral("[[") + QString(2000, QLatin1Char('x')) + "]]",
                                QString::fromUtf8("[[µ]]")};
    std::mt19937 random(7u);
    for (int i = 0; i < 12; ++i)
    {
        QString expression;
        const int length = 1 + int(random() % 12);
        for (int t = 0; t < length; ++t)
            expression += tokens[int(random() % uint(tokens.size()))];
        add(QStringLiteral("R%1").arg(i), TStatTemplate::kCustomExpression, nullptr, nullptr, QString(), expression);
    }
    settle();
    table->slotRecalcExpressions();
    settle();
    for (int row = 1; row < table->rowCount(); ++row)
    {
        for (int c = 4; c < table->columnCount(); ++c)
        {
            const QVariant v = table->item(row, c)->data(Qt::DisplayRole);
            const bool number = v.metaType() == QMetaType::fromType<double>() || v.metaType() == QMetaType::fromType<int>();
            EXPECT_TRUE(number || v == kNone) << row << "," << c << " " << v.toString().toStdString();
        }
    }
}
