// The floating dock window remembers where it floated; its place, state and opacity survive in the
// settings store, the opacity kept between half and fully opaque.
#include "kit/TFloatWindow.h"
#include "kit/TFloatingPanel.h"
#include "kit/TGeometrySettingsFloatPersister.h"
#include "kit/TGeometrySettingsPersisterList.h"
#include "kit/TSettings.h"

#include "KitSettingsTestSupport.h"

#include <QAction>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace
{
// Drives a TFloatWindow inside an off-screen main window, directly and through the settings
// persisters, and checks the state it ends up in. The fixture docks and shows it, so a test starts
// from a visible, docked window. What setOpacity and setFloatingState prepare takes effect in the
// first applyFloatState call, while setFloating acts at once and brings a fresh opacity of 0.85.
// The settings tests fill the store in one scope and restore from it into a new window in a later
// one.
struct Window
{
    Window()
    {
        main.setAttribute(Qt::WA_DontShowOnScreen);
        main.resize(800, 600);
        float_ = new TFloatWindow(&main);
        float_->setObjectName(QStringLiteral("Float"));
        float_->setWidget(new QWidget);
        main.addDockWidget(Qt::LeftDockWidgetArea, float_);
        main.show();
    }
    QMainWindow main;
    // Once docked it is a child of main, so Qt deletes it together with main and the tests never
    // do.
    TFloatWindow* float_ = nullptr;
};
} // namespace

TEST(FloatWindow, FloatingAgainAfterDockingTakesTheFreshOpacity)
{
    Window w;
    w.float_->setOpacity(0.6);
    w.float_->setFloatingState(true);
    w.float_->applyFloatState();
    EXPECT_TRUE(w.float_->isFloating());
    EXPECT_DOUBLE_EQ(w.float_->windowOpacity(), 0.6);
    w.float_->move(120, 90);
    w.float_->resize(300, 400);
    EXPECT_EQ(w.float_->floatPos(), QPoint(120, 90));
    EXPECT_EQ(w.float_->floatSize(), QSize(300, 400));

    w.float_->setFloating(false);
    EXPECT_FALSE(w.float_->isFloatingState());
    // Floating this way bypasses applyFloatState, so the 0.6 set at the start is not used again,
    // but the place and size from the move and resize above are.
    w.float_->setFloating(true);
    EXPECT_TRUE(w.float_->isFloatingState());
    // Qt keeps a window's opacity in 8 bits: 0.85 * 255 = 216.75 is cut to 216 and reads back as
    // about 0.847, hence the tolerance. 0.6 gives 153 and can be compared exactly.
    EXPECT_NEAR(w.float_->windowOpacity(), 0.85, 0.01);
    EXPECT_EQ(w.float_->pos(), QPoint(120, 90));
    EXPECT_EQ(w.float_->size(), QSize(300, 400));
}

TEST(FloatWindow, ApplyingTheStateHappensOnce)
{
    Window w;
    // Hidden first, so that being visible afterwards comes from setShowOnApply.
    w.float_->hide();
    w.float_->setShowOnApply(true);
    w.float_->applyFloatState();
    EXPECT_TRUE(w.float_->isApplied());
    EXPECT_TRUE(w.float_->isVisible());
    EXPECT_FALSE(w.float_->isFloating());
    EXPECT_EQ(w.float_->floatSize(), w.float_->size()) << "a docked window floats later at its docked size";
    // The state is already applied, so a second call changes nothing: the floating state has to be
    // set before the first one.
    w.float_->setFloatingState(true);
    w.float_->applyFloatState();
    EXPECT_FALSE(w.float_->isFloating());
}

TEST(FloatWindow, ItsPlaceStateAndOpacitySurviveInTheSettingsStore)
{
    ScopedZarvoRoot root;
    {
        Window w;
        w.float_->setFloating(true);
        w.float_->move(140, 110);
        w.float_->resize(320, 480);
        // Has to follow setFloating, which would replace 0.7 with the fresh 0.85.
        w.float_->setWindowOpacity(0.7);
        TGeometrySettingsPersisterList list;
        list.addFloating(new TGeometrySettingsFloatPersister(w.float_, QStringLiteral("Float"), QPoint(100, 75),
                                                             QSize(400, 600), false, 0.85));
        TSettings s;
        list.saveAll(s);
    }
    {
        TSettings s;
        const QStringList keys = s.allKeys();
        // Each key is the prefix "Float" plus an ending, so "Floating" is "Float" with "ing" and
        // changes with the prefix too.
        for (const char* key : {"FloatPos", "FloatSize", "FloatVisible", "Floating", "FloatOpacity"})
            EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    }
    Window w;
    TGeometrySettingsPersisterList list;
    // The prefix must match the one used for saving. The defaults differ from the saved 320 by 480
    // and 0.7, so they cannot satisfy the checks below.
    list.addFloating(new TGeometrySettingsFloatPersister(w.float_, QStringLiteral("Float"), QPoint(100, 75),
                                                         QSize(400, 600), false, 0.85));
    TSettings s;
    list.restoreAll(s);
    EXPECT_TRUE(w.float_->isFloating());
    EXPECT_TRUE(w.float_->isVisible());
    EXPECT_EQ(w.float_->size(), QSize(320, 480));
    EXPECT_NEAR(w.float_->windowOpacity(), 0.7, 0.01);
}

TEST(FloatWindow, AStoredOpacityIsKeptBetweenHalfAndFull)
{
    const struct
    {
        double stored;
        double restored;
    } cases[] = {{0.2, 0.5}, {1.7, 1.0}, {0.8, 0.8}, {0.5, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        ScopedZarvoRoot root;
        {
            TSettings s;
            s.setValue(QStringLiteral("Floating"), true);
            s.setValue(QStringLiteral("FloatOpacity"), c.stored);
        }
        Window w;
        TGeometrySettingsFloatPersister persister(w.float_, QStringLiteral("Float"), QPoint(100, 75),
                                                  QSize(400, 600), false, 0.85);
        TSettings s;
        persister.restore(s);
        // opacity() gives the limited value exactly, while windowOpacity() passes through Qt's 8
        // bits: 0.5 becomes 127/255, about 0.498.
        EXPECT_DOUBLE_EQ(w.float_->opacity(), c.restored);
        EXPECT_TRUE(w.float_->isFloating());
        EXPECT_NEAR(w.float_->windowOpacity(), c.restored, 0.01) << "set after floating, not the fresh 0.85";
    }
}

TEST(FloatingPanelSettings, APanelRestoredVisibleOffersToHideItself)
{
    ScopedZarvoRoot root;
    {
        TSettings s;
        s.setValue(QStringLiteral("GainPos"), QPoint(60, 70));
        s.setValue(QStringLiteral("GainSize"), QSize(250, 180));
        s.setValue(QStringLiteral("GainVisible"), true);
    }
    TFloatingPanel panel;
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.initPanel(QStringLiteral("Show Gain Controls"), QStringLiteral("Hide Gain Controls"), QStringLiteral("G"));
    TGeometrySettingsPersisterList list;
    list.add(&panel, QStringLiteral("Gain"), QPoint(10, 10), QSize(200, 100));
    {
        TSettings s;
        list.restoreAll(s);
    }
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.size(), QSize(250, 180));
    // The restore alone has to switch the text, as nothing triggers the action here.
    EXPECT_EQ(panel.showHideAction()->text(), QStringLiteral("Hide Gain Controls"));

    panel.move(80, 90);
    // Hidden before saving: the last place must still reach the store, together with the
    // visibility false.
    panel.hide();
    {
        TSettings s;
        list.saveAll(s);
    }
    TSettings s;
    EXPECT_EQ(s.value(QStringLiteral("GainPos")).toPoint(), QPoint(80, 90));
    EXPECT_FALSE(s.value(QStringLiteral("GainVisible")).toBool());
}
