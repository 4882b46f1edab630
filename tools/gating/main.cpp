// zarvo_gating <FCS file> <script>: applies the script's plots, regions, markers and gates to the events
// of one data set of the file and prints counts, percentages, means, medians and CVs.
#include "platform/ZarvoHelp.h"
#include "CZarvoGatingScript.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
    {
        // A call for help such as "zarvo_gating --help" also has the wrong number of arguments, so
        // it ends up here, and Asked tells it from a mistake.
        const QByteArray usage =
            QByteArrayLiteral("usage: zarvo_gating <FCS file> <script>\n") + CZarvoGatingScript::Usage().toLocal8Bit();
        return ZarvoHelp::Usage(ZarvoHelp::Asked(argc, argv), usage.constData());
    }
    QFile scriptFile(QString::fromLocal8Bit(argv[2]));
    // Scripts are small; anything beyond a few megabytes is not one.
    if (!scriptFile.open(QIODevice::ReadOnly) || scriptFile.size() > 4 * 1024 * 1024)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    // Declared before the engine and so destroyed after it: the engine's clusters point to labels
    // that the script object holds. Keep this order.
    CZarvoGatingScript script;
    QString error;
    // The script is checked before the FCS file is opened, so a typing mistake shows up without
    // waiting for the events to load.
    if (!script.Parse(QString::fromUtf8(scriptFile.readAll()), &error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(error));
        return 1;
    }

    CZarvoEventRepository repository(false);
    CZarvoRegionGatingEngine engine;
    // The file class reports trouble both by return codes and by exceptions, so both ways end in a
    // message and status 1. The file object lives only inside this block; what follows works from
    // the repository.
    try
    {
        CZarvoFCSFile file;
        if (file.Open(QString::fromLocal8Bit(argv[1]), ZarvoRead) != 0)
        {
            std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.GetLastProblem()));
            return 1;
        }
        // Parse could check only that the number is at least 1. The script counts data sets from 1
        // and SeekToDataset from 0, so "dataset 2" seeks to 1.
        if (script.Dataset() > file.GetNumDatasets())
        {
            std::fprintf(stderr, "%s has %d data sets\n", argv[1], file.GetNumDatasets());
            return 1;
        }
        file.SeekToDataset(script.Dataset() - 1);
        const int read = repository.ReadEventsFCS(&file);
        if (read != 0)
        {
            std::fprintf(stderr, "%s: the events cannot be read (%d): %s\n", argv[1], read,
                         qPrintable(repository.GetLastReadProblem()));
            return 1;
        }
    }
    catch (const CZarvoFileException& exception)
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(exception.GetMessage()));
        return 1;
    }
    // The engine must know the repository before Apply, which adds regions and evaluates them on
    // its events.
    engine.SetEventRepository(&repository);
    if (!script.Apply(engine, repository, &error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(error));
        return 1;
    }
    for (const QString& line : script.Report(engine, repository))
        std::printf("%s\n", qPrintable(line));
    return 0;
}
