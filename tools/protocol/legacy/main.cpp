// zarvo_protocol_trace_legacy <protocol script>: runs the script's legacy step protocol ("builtin NAME") on
// the legacy test engine, a stand-in instrument and the manual clock, and prints the trace of the run.
#include "platform/ZarvoHelp.h"
#include "CZarvoLegacyProtocolTracer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 || ZarvoHelp::Asked(argc, argv))
        return ZarvoHelp::Usage(ZarvoHelp::Asked(argc, argv), "usage: zarvo_protocol_trace_legacy <protocol script>\n");
    QFile file(QString::fromLocal8Bit(argv[1]));
    // Scripts are small; anything beyond a few megabytes is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * 1024 * 1024)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    CZarvoProtocolScript script;
    QString error;
    if (!script.Parse(QString::fromUtf8(file.readAll()), &error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    for (const QString& line : CZarvoLegacyProtocolTracer::Run(script))
        std::printf("%s\n", qPrintable(line));
    return 0;
}
