// The plate instrument's check sampling protocol: its step table and its creation checks.
#include "check/CZarvoCheckSamplingProtocolTivan96.h"

#include <gtest/gtest.h>

TEST(CZarvoCheckSamplingProtocol, CreateRefusesMissingEngine)
{
    CZarvoCheckSamplingProtocolTivan96 protocol;
    EXPECT_EQ(protocol.Create(nullptr), 1);
    QString name;
    QString version;
    protocol.GetProtocolName(name);
    protocol.GetProtocolVersion(version);
    EXPECT_EQ(name, QStringLiteral("Sampling Protocol"));
    EXPECT_EQ(version, QStringLiteral("1.3"));
}
