// The floating dock window's state in the settings store: where, how large, whether it floats and how
// transparent it is.
#include "kit/TFloatWindow.h"
#include "kit/TGeometrySettingsFloatPersister.h"
#include "kit/TGeometrySettingsPersisterList.h"
#include "kit/TSettings.h"

#include "KitSettingsTestSupport.h"

#include <QMainWindow>

#include <gtest/gtest.h>

namespace
{
// The main window's own registration of its float window.
struct FloatFixture
{
    // The order of these members matters: window is built with the address of main, so main comes
    // first. On destruction the list goes before main, which then deletes the docked window as its
    // child.
    QMainWindow main;
    TFloatWindow* window = new TFloatWindow(&main);
    TGeometrySettingsPersisterList list;

    FloatFixture()
    {
        main.addDockWidget(Qt::RightDockWidgetArea, window);
        list.addFloating(
            new TGeometrySettingsFloatPersister(window, "Float", QPoint(100, 75), QSize(400, 600), false, 0.85));
    }
};
} // namespace

TEST(FloatPersister, WritesEveryKeyOfTheFloatWindow)
{
    // Declared first, so it outlives the fixture and both settings objects.
    ScopedZarvoRoot root;
    {
        FloatFixture f;
        f.main.show();
        f.window->setFloating(true);
        // Set after floating, which would put the fresh opacity in its place.
        f.window->setWindowOpacity(0.6);
        f.window->move(220, 130);
        f.window->resize(300, 500);
        TSettings s;
        f.list.saveAll(s);
    }
    TSettings s;
    EXPECT_EQ(s.value("FloatPos").toPoint(), QPoint(220, 130));
    EXPECT_EQ(s.value("FloatSize").toSize(), QSize(300, 500));
    EXPECT_TRUE(s.value("FloatVisible").toBool());
    EXPECT_TRUE(s.value("Floating").toBool());
    // One step of Qt's 8-bit opacity is about 0.004, so 0.005 allows for the rounding and little
    // more.
    EXPECT_NEAR(s.value("FloatOpacity").toDouble(), 0.6, 0.005);
}

TEST(FloatPersister, OpacityIsKeptBetweenHalfAndFull)
{
    // Values outside the range move to the nearer limit, 0.2 to 0.5 and 1.7 to 1.0, while 0.8
    // passes unchanged.
    const struct
    {
        double stored;
        double restored;
    } cases[] = {{0.2, 0.5}, {1.7, 1.0}, {0.8, 0.8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        ScopedZarvoRoot root;
        {
            TSettings s;
            s.setValue("Floating", true);
            s.setValue("FloatOpacity", c.stored);
        }
        // Built after the store is filled, with 0.85 as its default opacity, which none of the
        // expected values equals.
        FloatFixture f;
        TSettings s;
        f.list.restoreAll(s);
        EXPECT_DOUBLE_EQ(f.window->opacity(), c.restored);
        EXPECT_TRUE(f.window->isFloatingState());
        // Floating resets the opacity to the fresh-float value; the stored one is set after it.
        EXPECT_TRUE(f.window->isFloating());
        EXPECT_NEAR(f.window->windowOpacity(), c.restored, 0.005);
    }
}

TEST(FloatPersister, AnEmptyStoreGivesTheDefaults)
{
    ScopedZarvoRoot root;
    FloatFixture f;
    TSettings s;
    f.list.restoreAll(s);
    EXPECT_FALSE(f.window->isFloatingState());
    EXPECT_FALSE(f.window->isFloating());
    EXPECT_DOUBLE_EQ(f.window->opacity(), 0.85);
    // The size comes from the default given at registration, even though the window stays docked.
    EXPECT_EQ(f.window->size(), QSize(400, 600));
    EXPECT_FALSE(f.window->isVisible());
}

// Any other widget gets the plain geometry only.
TEST(FloatPersister, AnOrdinaryWidgetKeepsOnlyItsGeometry)
{
    ScopedZarvoRoot root;
    // Declared before the list, so it is still alive when the list and its persister go.
    QWidget w;
    TGeometrySettingsPersisterList list;
    list.addFloating(new TGeometrySettingsFloatPersister(&w, "Panel", QPoint(1, 2), QSize(30, 40), true, 0.7));
    TSettings s;
    list.saveAll(s);
    EXPECT_TRUE(s.contains("PanelPos"));
    // "Paneling" is the prefix "Panel" with the ending "ing", the counterpart of "Floating". The
    // persister must leave it out for a widget that is no TFloatWindow, although it was given an
    // opacity and added through addFloating.
    EXPECT_FALSE(s.contains("Paneling"));
    EXPECT_FALSE(s.contains("PanelOpacity"));
}
