// A second process for the single-instance tests. Prints one line per event on stdout.
//   hold <id>                 hold the id, print each message received; "quit" ends
//   send <id> <text> <ms>     send text to the holder of the id
//   activate <id>             hold the id with a minimised activation window; a message ends it
#include "platform/ZarvoSingleApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace
{
// No helper outlives a test that forgot it.
constexpr int kLifetimeMs = 20000;

void Say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Hold(int argc, char** argv, const QString& id)
{
    QCoreApplication app(argc, argv);
    CZarvoSingleApplication single(id);
    if (single.isRunning())
    {
        Say("running");
        return 3;
    }
    QObject::connect(&single, &CZarvoSingleApplication::messageReceived,
                     [](const QString& message)
                     {
                         Say("message:" + message);
                         if (message == QLatin1String("quit"))
                             QCoreApplication::quit();
                     });
    QTimer::singleShot(kLifetimeMs, &app, &QCoreApplication::quit);
    Say("primary");
    return app.exec();
}

int Send(int argc, char** argv, const QString& id, const QString& text, int timeoutMs)
{
    QCoreApplication app(argc, argv);
    CZarvoSingleApplication single(id);
    const bool delivered = single.sendMessage(text, timeoutMs);
    Say(delivered ? "delivered" : "not delivered");
    return delivered ? 0 : 1;
}

int Activate(int argc, char** argv, const QString& id)
{
    QApplication app(argc, argv);
    CZarvoSingleApplication single(id);
    if (single.isRunning())
    {
        Say("running");
        return 3;
    }
    QWidget window;
    window.showMinimized();
    single.setActivationWindow(&window);
    QObject::connect(&single, &CZarvoSingleApplication::messageReceived,
                     [&window](const QString&)
                     {
                         Say(QStringLiteral("activated minimized=%1").arg(window.isMinimized() ? 1 : 0));
                         QCoreApplication::quit();
                     });
    QTimer::singleShot(kLifetimeMs, &app, &QCoreApplication::quit);
    Say(QStringLiteral("primary minimized=%1").arg(window.isMinimized() ? 1 : 0));
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0)
        return Hold(argc, argv, QString::fromUtf8(argv[2]));
    if (argc >= 5 && std::strcmp(argv[1], "send") == 0)
        return Send(argc, argv, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), std::atoi(argv[4]));
    if (argc >= 3 && std::strcmp(argv[1], "activate") == 0)
        return Activate(argc, argv, QString::fromUtf8(argv[2]));
    std::fputs("usage: zarvo_singleapp_helper hold|send|activate ...\n", stderr);
    return 2;
}
