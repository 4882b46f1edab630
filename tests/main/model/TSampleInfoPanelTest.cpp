// The sample information panel: what it shows of the current item's run and how its edits reach the run.
#include "shell/TSampleInfoPanel.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The texts of all checked fields in one value, so that a single comparison covers the whole
// panel. shown() fills it by position, so the order of the members and of its initialisers must
// stay the same.
struct Shown
{
    QString sampleId, sampleNumber, dilution, volume, quantity, thresholdParameter, thresholdValue, countGate;
    // The defaulted comparison takes in each member, including one added later.
    bool operator==(const Shown&) const = default;
};

Shown shown(const TSampleInfoPanel& panel)
{
    return {panel.sampleIdEdit()->text(),        panel.sampleNumberLabel()->text(),
            panel.dilutionFactorEdit()->text(),  panel.originalVolumeEdit()->text(),
            panel.quantityEdit()->text(),        panel.thresholdParameterLabel()->text(),
            panel.thresholdValueLabel()->text(), panel.countGateLabel()->text()};
}

// GoogleTest finds this function through the namespace of Shown, so the two must stay together.
// Without it a failed comparison would print raw bytes instead of the field texts.
void PrintTo(const Shown& s, std::ostream* os)
{
    const QStringList values = {s.sampleId, s.sampleNumber,       s.dilution,       s.volume,
                                s.quantity, s.thresholdParameter, s.thresholdValue, s.countGate};
    *os << qPrintable(values.join(QStringLiteral(" | ")));
}

// Volume and quantity have more digits than the panel shows: 123.456 appears as 123 and
// 0.000123456 as 0.000123. The tests need that difference to tell a stored value from its
// displayed text. The caller owns the run.
std::unique_ptr<TRunItem> makeRun()
{
    auto run = std::make_unique<TRunItem>();
    run->setSampleId(QStringLiteral("Donor 7"));
    run->setSampleNumber(QStringLiteral("12"));
    run->setDilutionFactor(2.5);
    run->setOriginalVolume(123.456);
    run->setQuantity(0.000123456);
    return run;
}
} // namespace

TEST(SampleInfoPanel, StartsHiddenWithItsFormAndShowHideAction)
{
    TSampleInfoPanel panel;
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Sample Info"));
    EXPECT_EQ(panel.size(), QSize(300, 400));
    EXPECT_EQ(panel.minimumWidth(), 300);
    ASSERT_NE(panel.showHideAction(), nullptr);
    EXPECT_EQ(panel.showHideAction()->text(), QStringLiteral("Show Sample Info"));
    EXPECT_FALSE(panel.showHideAction()->icon().isNull());
    EXPECT_EQ(panel.sampleNumberLabel()->focusPolicy(), Qt::NoFocus);
    // A null string equals an empty one in Qt, so a default Shown matches fields without text.
    EXPECT_EQ(shown(panel), Shown{});
}

TEST(SampleInfoPanel, ShowsTheRunsSampleValuesAndAllEventsWithoutCountGate)
{
    std::unique_ptr<TRunItem> run = makeRun();
    TGroup group;
    // The item points to the run without owning it. The run is declared first and therefore
    // destroyed last, after the group and the panel.
    auto* item = new TGroupItem(run.get());
    group.appendChild(item);
    TSampleInfoPanel panel;
    panel.slotCurrentGroupItemChanged(item, nullptr);
    EXPECT_EQ(panel.currentItem(), item);
    EXPECT_EQ(shown(panel),
              (Shown{"Donor 7", "12", "2.5", "123", "0.000123", "FSC-HLin", "100", "All Events"}));

    // An item without a run empties every field.
    TGroupItem empty;
    panel.slotCurrentGroupItemChanged(&empty, item);
    EXPECT_EQ(shown(panel), Shown{});
    // Fills the fields again, so that the next check shows the null item clearing them and not
    // fields that were empty already.
    panel.slotCurrentGroupItemChanged(item, &empty);
    panel.slotCurrentGroupItemChanged(nullptr, item);
    EXPECT_EQ(shown(panel), Shown{});
}

TEST(SampleInfoPanel, EditsReachTheRunOnlyWhenTheyChangeAValueButTheQuantityAlways)
{
    // The run belongs to its session, which its changes mark; the panel shows an item of another group.
    TGroup session;
    // The unique_ptr gives the run up here, because the session holds it from now on.
    TRunItem* run = makeRun().release();
    session.appendChild(run);
    TGroup group;
    auto* item = new TGroupItem(run);
    group.appendChild(item);
    TSampleInfoPanel panel;
    panel.slotCurrentGroupItemChanged(item, nullptr);

    const struct
    {
        const char* what;
        QLineEdit* edit;
        // The slot is called directly, since setting the text of a line edit from code does not
        // emit editingFinished.
        void (TSampleInfoPanel::*finished)();
        const char* text;
        bool marks; // the run is marked changed
    } cases[] = {
        {"same sample ID", panel.sampleIdEdit(), &TSampleInfoPanel::slotSampleIDEditFinished, "Donor 7",
         false},
        {"new sample ID", panel.sampleIdEdit(), &TSampleInfoPanel::slotSampleIDEditFinished, "Donor 8", true},
        {"same dilution", panel.dilutionFactorEdit(), &TSampleInfoPanel::slotDilutionFactorEditFinished,
         "2.5", false},
        {"new dilution", panel.dilutionFactorEdit(), &TSampleInfoPanel::slotDilutionFactorEditFinished, "4",
         true},
        {"same volume", panel.originalVolumeEdit(), &TSampleInfoPanel::slotOriginalVolumeEditFinished,
         "123.456", false},
        {"new volume", panel.originalVolumeEdit(), &TSampleInfoPanel::slotOriginalVolumeEditFinished, "50",
         true},
        {"same quantity", panel.quantityEdit(), &TSampleInfoPanel::slotQuantityEditFinished, "0.000123456",
         true},
    };
    // The cases share one run and build on each other in order. What counts is the value, not the
    // text: 123.456 differs from the shown 123 but equals the run's volume, so nothing is marked.
    // The quantity marks the run even when it is equal.
    for (const auto& c : cases)
    {
        // Both flags are cleared in each round, because a change to the run marks its session as
        // well.
        run->setFlag(false);
        session.setFlag(false);
        c.edit->setText(QString::fromLatin1(c.text));
        (panel.*c.finished)();
        EXPECT_EQ(run->flag(), c.marks) << c.what;
        EXPECT_EQ(session.flag(), c.marks) << c.what;
    }
    EXPECT_EQ(run->sampleId(), QStringLiteral("Donor 8"));
    // The group item takes its name from the run, so the new sample ID shows there too.
    EXPECT_EQ(item->name(0), QStringLiteral("Donor 8"));
    EXPECT_EQ(run->dilutionFactor(), 4.0);
    EXPECT_EQ(run->originalVolume(), 50.0);
    EXPECT_EQ(run->quantity(), 0.000123456);

    // Without a run nothing is stored.
    TGroupItem empty;
    panel.slotCurrentGroupItemChanged(&empty, item);
    panel.quantityEdit()->setText(QStringLiteral("7"));
    panel.slotQuantityEditFinished();
    EXPECT_EQ(run->quantity(), 0.000123456);
}

// The fields show three significant digits: leaving them as shown keeps the run's exact values.
TEST(SampleInfoPanel, LeavingAFieldAsShownKeepsTheExactValue)
{
    TGroup session;
    TRunItem* run = makeRun().release();
    session.appendChild(run);
    TSampleInfoPanel panel;
    // The run itself serves as the current item here, as a run is its own run item.
    panel.slotCurrentGroupItemChanged(run, nullptr);
    // The premise of the test: the field holds the rounded text. Storing it would turn 123.456
    // into 123.
    ASSERT_EQ(panel.originalVolumeEdit()->text(), QStringLiteral("123"));
    run->setFlag(false);
    panel.slotDilutionFactorEditFinished();
    panel.slotOriginalVolumeEditFinished();
    EXPECT_FALSE(run->flag());
    // Even the quantity, which marks the run without a change, must not write its rounded text
    // back.
    panel.slotQuantityEditFinished();
    EXPECT_TRUE(run->flag());
    EXPECT_EQ(run->dilutionFactor(), 2.5);
    EXPECT_EQ(run->originalVolume(), 123.456);
    EXPECT_EQ(run->quantity(), 0.000123456);
}

TEST(SampleInfoPanel, TheNumberFieldsAreClampedToTheirRanges)
{
    TSampleInfoPanel panel;
    // Values outside a range move to its nearest limit: 0.5 becomes 1.00 and 2000 becomes 1024.00.
    // The expected texts also fix the decimals, two for dilution and volume and four for the
    // quantity.
    const struct
    {
        QLineEdit* edit;
        const char* typed;
        const char* fixed;
    } cases[] = {
        {panel.dilutionFactorEdit(), "0.5", "1.00"},
        {panel.dilutionFactorEdit(), "2000", "1024.00"},
        {panel.originalVolumeEdit(), "0", "1.00"},
        {panel.quantityEdit(), "-3", "0.0000"},
    };
    for (const auto& c : cases)
    {
        const QValidator* validator = c.edit->validator();
        ASSERT_NE(validator, nullptr);
        QString text = QString::fromLatin1(c.typed);
        // Called directly; a line edit does the same by itself when editing ends with text its
        // validator does not accept.
        validator->fixup(text);
        EXPECT_EQ(text, QString::fromLatin1(c.fixed)) << c.typed;
    }
}
