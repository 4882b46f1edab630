// A second process for the library's Qt hosting tests: CreateQtApplication in a process that has no
// application object yet. Prints one line per step on stdout.
//   (no argument)   create, run the message loop until it is told to end, exit the application
//   hold            the same, but the loop runs until a "quit" message arrives for the instance id
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoSingleApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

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

int CreateApp(char** argv, bool hold)
{
    const intptr_t result = CreateQtApplication(argv[0]);
    if (result == -1)
    {
        Say(QStringLiteral("result=-1 instance=%1").arg(QCoreApplication::instance() ? "alive" : "null"));
        return 0;
    }
    QCoreApplication* app = QCoreApplication::instance();
    Say(QStringLiteral("created gui=%1 same=%2")
            .arg(qobject_cast<QApplication*>(app) ? 1 : 0)
            .arg(result == reinterpret_cast<intptr_t>(app) ? 1 : 0));
    if (hold)
    {
        CZarvoSingleApplication* single = CZarvoLibraryContext::Instance().GetSingleApplication();
        QObject::connect(single, &CZarvoSingleApplication::messageReceived,
                         [](const QString& message)
                         {
                             if (message == QLatin1String("quit"))
                                 QCoreApplication::exit(5);
                         });
        QTimer::singleShot(kLifetimeMs, app, [] { QCoreApplication::exit(6); });
        Say("ready");
    }
    else
    {
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(5); });
    }
    const int loop = RunQtMsgLoop();
    ExitQtApplication();
    Say(QStringLiteral("loop=%1 instance=%2").arg(loop).arg(QCoreApplication::instance() ? "alive" : "null"));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    return CreateApp(argv, argc >= 2 && std::strcmp(argv[1], "hold") == 0);
}
