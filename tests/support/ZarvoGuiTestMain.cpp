// Test entry point of widget tests: an off-screen widget application, the program's font substitutes, a
// private IPC namespace per process, UTC and the C locale.
#include "kit/TFontSubstitutes.h"
#include "support/ZarvoTestNamespace.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    SetPrivateIpcNamespace();
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setlocale(LC_ALL, "C");
    QApplication app(argc, argv);
    installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
