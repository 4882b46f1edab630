// Test entry point of the shell's window tests: as the widget tests' own, but on one off-screen screen of
// 1920 by 1200 pixels, so that a main window of its default size fits without being moved.
#include "kit/TFontSubstitutes.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const std::string ns = "zs" + std::to_string(getpid()) + "_";
    setenv("ZARVO_IPC_NAMESPACE", ns.c_str(), 1);
    setenv("TZ", "UTC", 1);
    setlocale(LC_ALL, "C");
    const QString config = QDir::tempPath() + QStringLiteral("/quorla-shell-screens-%1.json").arg(getpid());
    {
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens":[{"name":"s1","x":0,"y":0,"width":1920,"height":1200,)"
                       R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    }
    const std::string platform = "offscreen:configfile=" + config.toStdString();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        installFontSubstitutes();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    QFile::remove(config);
    return result;
}
