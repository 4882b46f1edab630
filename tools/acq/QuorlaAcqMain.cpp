// quorla_acq: the Acquire mode of the main program run headless on the instrument that ZARVO_SIM_PLATE
// plugs (or the offline driver), an operator answering its dialogs, and a JSON report of what it did.
#include "TAcqToolOptions.h"
#include "TAcqToolRoads.h"
#include "TAcqToolStation.h"

#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include "kit/TToolPlatform.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Runs before QApplication exists, since Qt loads its platform plugin in that constructor and
    // a later choice would have no effect.
    chooseToolPlatform();
    QApplication app(argc, argv);

    TAcqToolOptions options;
    const QList<TAcqToolRoad> roads = TAcqToolRoads::roads();
    const QString error = TAcqToolOptionTable::parse(app.arguments().mid(1), options);
    const TAcqToolRoad* road = TAcqToolRoads::find(roads, options.road);
    // A request for help needs no road or session file: it prints the usage to standard output and
    // ends with 0. The other refusals print it to standard error and end with 2, as a failed
    // prepare does.
    if (options.help || !error.isEmpty() || !road || (road->needsSessionFile && options.session.isEmpty()))
    {
        if (!error.isEmpty())
            std::fprintf(stderr, "quorla_acq: %s\n", qPrintable(error));
        else if (!road)
            std::fprintf(stderr, "quorla_acq: no road %s\n", qPrintable(options.road));
        else if (!options.help)
            std::fprintf(stderr, "quorla_acq: --session-file names the session file\n");
        std::fprintf(options.help ? stdout : stderr, "%s", qPrintable(TAcqToolOptionTable::usage(TAcqToolRoads::names(roads))));
        return options.help ? 0 : 2;
    }
    if (road->prepare)
    {
        const QString problem = road->prepare(options);
        if (!problem.isEmpty())
        {
            std::fprintf(stderr, "quorla_acq: %s\n", qPrintable(problem));
            return 2;
        }
    }

    ZarvoSimPlateEnvironment::PlugFromEnvironment();
    TAcqToolStation station(options);
    station.report()[QStringLiteral("road")] = road->name;
    // The road's own arguments come before those from the command line. The road runs only when
    // build succeeds, yet finish is called either way and supplies the exit code.
    if (station.build(road->programArguments + options.programArguments))
        road->run(station);
    return station.finish();
}
