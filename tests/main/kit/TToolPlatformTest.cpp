// The tools' platform choice and their wait on the event loop.
#include "kit/TToolPlatform.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <optional>

// Sets the platform variable to each starting state, lets chooseToolPlatform decide and reads the
// variable back. The second test queues a call and checks that waitForEvents delivers it once.
TEST(ToolPlatform, OffscreenUnlessAPlatformIsNamed)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    // An unset variable and an empty one both read as an empty array, so presence is kept apart to
    // restore the exact state.
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const struct
    {
        // No value means the variable is unset; the empty string means set but empty.
        std::optional<const char*> given;
        const char* chosen;
    } cases[] = {{std::nullopt, "offscreen"}, {"", "offscreen"}, {"minimal", "minimal"}, {"xcb", "xcb"}};
    for (const auto& c : cases)
    {
        if (c.given)
            qputenv("QT_QPA_PLATFORM", *c.given);
        else
            qunsetenv("QT_QPA_PLATFORM");
        chooseToolPlatform();
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.chosen)) << c.given.value_or("(unset)");
    }
    if (wasSet)
        qputenv("QT_QPA_PLATFORM", saved);
    else
        qunsetenv("QT_QPA_PLATFORM");
}

TEST(ToolPlatform, AWaitDeliversWhatIsQueuedAndEndsWhenNothingComes)
{
    QObject receiver;
    int delivered = 0;
    QMetaObject::invokeMethod(&receiver, [&] { ++delivered; }, Qt::QueuedConnection);
    // The queued call wakes the wait long before its timer would.
    waitForEvents(60000);
    EXPECT_EQ(delivered, 1);
    // Nothing is queued now, so this wait has to end by its own time and must not deliver the call
    // again.
    waitForEvents(1);
    EXPECT_EQ(delivered, 1);
}
