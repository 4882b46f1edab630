// The settings store and the window geometry persisters, written into a temporary root and read back.
#include "kit/TGeometrySettingsPersister.h"
#include "kit/TGeometrySettingsPersisterList.h"
#include "kit/TSettings.h"

#include "KitSettingsTestSupport.h"

#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Writes settings and window geometry through one TSettings object and reads them back, in most
// cases through a second one or into a second widget. The persister list keeps an entry per widget
// and, on save and restore, builds the keys from the entry's name inside whatever group the caller
// has open. Tests that touch the store first create a ScopedZarvoRoot, which has to outlive every
// settings object in the test.
TEST(Settings, TheStoreIsOneMachineWideFileThatReadsBackWhatWasWritten)
{
    ScopedZarvoRoot root;
    {
        TSettings s;
        s.setValue("MainWindowLastDir", "/data/runs");
        s.setValue("Printer.Margin.Left", 12.5);
        s.setValue("TrovlaneLastDir", QStringList{"a", "b"});
    }
    // The settings object above is gone by now; its destructor writes pending changes, so the file
    // can be expected on disk.
    EXPECT_TRUE(QFileInfo::exists(root.filePath("config/ZarvoPlenwick.ini")));
    EXPECT_EQ(TSettings::storePath(), root.filePath("config/ZarvoPlenwick.ini"));
    TSettings s;
    EXPECT_EQ(s.format(), QSettings::IniFormat);
    EXPECT_EQ(s.value("MainWindowLastDir").toString(), "/data/runs");
    EXPECT_DOUBLE_EQ(s.value("Printer.Margin.Left").toDouble(), 12.5);
    EXPECT_EQ(s.value("TrovlaneLastDir").toStringList(), (QStringList{"a", "b"}));
}

TEST(GeometryPersister, AnEmptyStoreGivesTheDefaultsAndHidesTheWindow)
{
    ScopedZarvoRoot root;
    QWidget w;
    // Shown first, so that the hidden state checked below is the work of restoreAll.
    w.show();
    TGeometrySettingsPersisterList list;
    list.add(&w, "Events", QPoint(30, 40), QSize(250, 120));
    TSettings s;
    list.restoreAll(s);
    EXPECT_EQ(w.pos(), QPoint(30, 40));
    EXPECT_EQ(w.size(), QSize(250, 120));
    EXPECT_FALSE(w.isVisible());
}

TEST(GeometryPersister, SavedGeometryRestoresInsideTheCallersGroup)
{
    ScopedZarvoRoot root;
    {
        QWidget w;
        w.move(70, 80);
        w.resize(321, 123);
        w.show();
        TGeometrySettingsPersisterList list;
        // The defaults differ from the geometry saved here and are used again below, so a restore
        // that fell back to them would be noticed.
        list.add(&w, "Gain", QPoint(), QSize(10, 10));
        TSettings s;
        s.beginGroup("TAcqManager");
        list.saveAll(s);
        s.endGroup();
    }
    TSettings s;
    // The key is the open group, the registered name and a suffix: TAcqManager, Gain and Pos.
    EXPECT_EQ(s.value("TAcqManager/GainPos").toPoint(), QPoint(70, 80));
    EXPECT_EQ(s.value("TAcqManager/GainSize").toSize(), QSize(321, 123));
    EXPECT_TRUE(s.value("TAcqManager/GainVisible").toBool());
    EXPECT_FALSE(s.contains("GainPos"));

    QWidget again;
    TGeometrySettingsPersisterList list;
    list.add(&again, "Gain", QPoint(), QSize(10, 10));
    // The same group must be open as when saving, or the keys are not found.
    s.beginGroup("TAcqManager");
    list.restoreAll(s);
    EXPECT_EQ(again.pos(), QPoint(70, 80));
    EXPECT_EQ(again.size(), QSize(321, 123));
    EXPECT_TRUE(again.isVisible());
}

TEST(GeometryPersister, ASecondRegistrationReplacesTheFirstAtTheEnd)
{
    QWidget a;
    QWidget b;
    TGeometrySettingsPersisterList list;
    list.add(&a, "First", QPoint(), QSize());
    list.add(&b, "Other", QPoint(), QSize());
    // Entries are told apart by widget, not by name: adding a again drops its entry First and
    // appends Second, which leaves b in front.
    list.add(&a, "Second", QPoint(), QSize());
    ASSERT_EQ(list.persisters().size(), 2);
    EXPECT_EQ(list.persisters().at(0)->widget(), &b);
    EXPECT_EQ(list.persisters().at(1)->widget(), &a);
    EXPECT_EQ(list.persisters().at(1)->name(), "Second");
    list.removeWidget(&b);
    ASSERT_EQ(list.persisters().size(), 1);
    EXPECT_EQ(list.persisters().at(0)->name(), "Second");
}

// An owner that destroys a registered window without removing it: the list neither crashes nor writes
// keys for the vanished window, and the other windows are still saved.
TEST(GeometryPersister, AWindowDestroyedWhileRegisteredIsSkipped)
{
    ScopedZarvoRoot root;
    auto doomed = std::make_unique<QWidget>();
    QWidget kept;
    TGeometrySettingsPersisterList list;
    list.add(doomed.get(), "Doomed", QPoint(1, 2), QSize(3, 4));
    list.add(&kept, "Kept", QPoint(), QSize());
    // Destroys the window while the list still holds an entry for it.
    doomed.reset();
    TSettings s;
    list.saveAll(s);
    list.restoreAll(s);
    EXPECT_FALSE(s.contains("DoomedPos"));
    EXPECT_TRUE(s.contains("KeptPos"));
    // The entry keeps its place in the list and reports a null widget.
    EXPECT_EQ(list.persisters().at(0)->widget(), nullptr);
    // A new window, even at the old address, is not taken for the destroyed one.
    auto newcomer = std::make_unique<QWidget>();
    list.add(newcomer.get(), "Newcomer", QPoint(), QSize());
    // The stale entry, Kept and Newcomer. Had the newcomer been matched to the old address, its
    // entry would have replaced the stale one and left two.
    EXPECT_EQ(list.persisters().size(), 3);
}
