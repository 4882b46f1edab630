// Writes the core library's binary worklists the worklist tool's check reads: versions 4, 8, 9 and 11 on a
// 96- and a 384-well plate, into the folder given, every value within a worklist's bounds.
#include "CoreWorklistFixture.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h")))
    {
        std::printf("usage: quorla_worklist_core_fixtures FOLDER\nWrites the core's worklists of versions 4, 8, 9 "
                    "and 11, of 96 and 384 wells, into FOLDER.\n");
        return 0;
    }
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-')))
    {
        std::fprintf(stderr, "usage: quorla_worklist_core_fixtures FOLDER\n");
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    for (const int version : {4, 8, 9, 11})
        for (const bool large : {false, true})
        {
            const QString name = folder.filePath(QStringLiteral("core-v%1-%2.zwl").arg(version).arg(large ? 384 : 96));
            if (writeCoreWorklist(name, version, large, false) != 0)
            {
                std::fprintf(stderr, "%s: not written\n", qPrintable(name));
                return 1;
            }
        }
    return 0;
}
