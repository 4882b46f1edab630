// Benchmark entry point: the core's timers need a Qt application object on the main thread, and the
// widget benchmarks a widget application (off screen unless a platform is chosen); the library's IPC
// names are the process's own.
#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    // The library's lock and instance names are this process's own, so a program or test running beside
    // the benchmarks does not keep its engines from starting.
    if (!qEnvironmentVariableIsSet("ZARVO_IPC_NAMESPACE"))
        qputenv("ZARVO_IPC_NAMESPACE", "zb" + QByteArray::number(QCoreApplication::applicationPid()) + "_");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
