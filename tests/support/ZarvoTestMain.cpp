// Test entry point: a Qt application object, a private IPC namespace per process, UTC and the C locale.
#include <QCoreApplication>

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
    setlocale(LC_ALL, "C");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
