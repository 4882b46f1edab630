// The application object tells when the program becomes active or inactive, and floating panels follow.
// Its own entry point: the program's application object must be the only one in the process.
#include "kit/TDropStyle.h"
#include "kit/TFloatingPanel.h"
#include "kit/TZarvoApplication.h"
#include "support/ZarvoTestNamespace.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

TEST(ZarvoApplication, TellsActivationBeforeQtHandlesIt)
{
    auto* application = qobject_cast<TZarvoApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    QSignalSpy spy(application, &TZarvoApplication::signalActivationChanged);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(application, &deactivate);
    QEvent activate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(application, &activate);
    QEvent other(QEvent::ApplicationStateChange);
    QCoreApplication::sendEvent(application, &other);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(1).at(0).toBool());
}

TEST(ZarvoApplication, UsesABoldEightPointVerdana)
{
    const QFont font = QApplication::font();
    EXPECT_EQ(font.family(), QStringLiteral("Verdana"));
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pointSize(), 8);
}

// The program's own style is the application's, so every window and dialog, made later, draws with it.
TEST(ZarvoApplication, EveryWidgetDrawsInTheProgramsStyle)
{
    ASSERT_NE(qobject_cast<TDropStyle*>(QApplication::style()), nullptr);
    QPushButton button(QStringLiteral("OK"));
    EXPECT_NE(qobject_cast<TDropStyle*>(button.style()), nullptr);
}

TEST(ZarvoApplication, APanelHidesWhileTheProgramIsInactive)
{
    TFloatingPanel panel;
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(panel.isVisible());
    QEvent activate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &activate);
    EXPECT_TRUE(panel.isVisible());
}

int main(int argc, char** argv)
{
    SetPrivateIpcNamespace();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "UTC", 1);
    setlocale(LC_ALL, "C");
    TZarvoApplication application(QStringLiteral("ZarvoFennoxarApplicationTest"), argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
