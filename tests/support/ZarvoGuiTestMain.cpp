// Test entry point of widget tests: an off-screen widget application, the program's font substitutes, a
// private IPC namespace per process, UTC and the C locale.
#include "kit/TFontSubstitutes.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const std::string ns = "zt" + std::to_string(getpid()) + "_";
    setenv("ZARVO_IPC_NAMESPACE", ns.c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setlocale(LC_ALL, "C");
    QApplication app(argc, argv);
    installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
