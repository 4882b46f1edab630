// Test entry point: a Qt application object, a private IPC namespace per process, UTC and the C locale.
#include "support/ZarvoTestNamespace.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    SetPrivateIpcNamespace();
    setenv("TZ", "UTC", 1);
    setlocale(LC_ALL, "C");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
