// Converts a worklist between its CSV, XML and binary forms (binary is read only) and dumps what the main
// program reads from a file, as JSON.
//   quorla_worklist dump FILE
//   quorla_worklist convert IN OUT      (OUT ending in ".csv" is written as CSV, any other name as XML)
// Exit status 0 on success (a CSV file read with default values says which cells on stderr), 1 when a file
// could not be read or written, 2 for a wrong command line.
#include "platform/ZarvoHelp.h"
#include "model/TTrovlaneWorklist.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace
{
// The extension alone chooses the reader, in upper or lower case; the content is not looked at,
// and a name with any other ending or none is read as XML. The reader's result is passed on
// unchanged for main to judge.
int readAny(TTrovlaneWorklist& worklist, const QString& path)
{
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return worklist.readCsv(path);
    if (path.endsWith(QLatin1String(".zwl"), Qt::CaseInsensitive))
        return worklist.readBinary(path);
    return worklist.readXml(path);
}

// Wells and tubes share this form, so both arrays in the output have the same keys. The caller
// supplies the place, since it is not taken from the container. The casts give the JSON value its
// own number type, double.
QJsonObject positionOf(const TSampleContainer& p, int row, int column)
{
    return {{"row", row},
            {"column", column},
            {"acquire", p.acquire},
            {"sampleID", p.sampleID},
            {"events", p.eventsToAcquire},
            {"time", p.timeToAcquire},
            {"replicates", p.replicates},
            {"dilution", double(p.dilutionFactor)},
            {"volume", double(p.originalVolume)},
            {"autoSave", p.autoSaveFCS},
            {"mixSpeed", p.mixSpeed},
            {"mixTime", p.mixTime}};
}

// The top-level keys are there for every worklist: without a tray, rows and columns are 0 and both
// arrays are empty, so a reader of the JSON need not test for missing keys.
QJsonObject dump(const TTrovlaneWorklist& w)
{
    QJsonObject general{{"acquisitionOrder", w.acquisitionOrder},
                        {"washCapillaryTime", w.washCapillaryTime},
                        {"mixerTime", w.mixerTime},
                        {"mixerSpeed", w.mixerSpeed},
                        {"tubeCount", w.tubeCount},
                        {"assayType", w.assayType},
                        {"sampleGroupName", w.sampleGroupName},
                        {"washCapillaryState", w.washCapillaryState},
                        {"washMixerState", w.washMixerState},
                        {"doMixing", w.doMixing},
                        {"mixPerWell", w.mixPerWell},
                        {"docVersion", w.docVersion},
                        {"quickCleanFrequency", w.quickCleanFrequency},
                        {"limitConcentration", w.limitConcentration},
                        {"zarvoLinkEnabled", w.zarvoLinkEnabled},
                        {"settingsFile", w.settingsFile},
                        {"clogAction", w.clogAction},
                        {"adjustSettingWell", w.adjustSettingWell},
                        {"backflushWell", w.backflushWell},
                        {"quickCleanWell", w.quickCleanWell},
                        {"clogThreshold", w.clogThreshold},
                        {"parkCapillary", w.parkCapillary},
                        {"parkingTube", w.parkingTube},
                        {"cleanType", w.cleanType},
                        {"cleanShutDownParking", w.cleanShutDownParking},
                        {"cleanAndShutdown", w.cleanAndShutdown},
                        {"washingTube", w.washingTube}};
    QJsonArray wells;
    QJsonArray tubes;
    const TTrovlaneTray* tray = w.tray();
    if (tray)
    {
        // The wells lie row by row in one vector: with 12 columns, row 2 and column 5 are at 2 *
        // 12 + 5 = 29. A tray can have a row count but no wells, and the test for an empty vector
        // keeps the index from running past its end.
        for (int row = 0; row < tray->rows && !tray->wells.empty(); ++row)
            for (int column = 0; column < tray->columns; ++column)
                wells.append(positionOf(tray->wells[std::size_t(row * tray->columns + column)], row, column));
        // A tube has no row, so row is -1 and column carries its index from 0: the first tube
        // appears as column 0.
        for (std::size_t tube = 0; tube < tray->tubes.size(); ++tube)
            tubes.append(positionOf(tray->tubes[tube], -1, int(tube)));
    }
    return {{"general", general},
            {"rows", tray ? tray->rows : 0},
            {"columns", tray ? tray->columns : 0},
            {"wells", wells},
            {"tubes", tubes}};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool dumping = arguments.size() == 2 && arguments[0] == u"dump";
    const bool converting = arguments.size() == 3 && arguments[0] == u"convert";
    // A request for help and a wrong command line both end here; the first argument tells Usage
    // which of the two it was.
    if (!dumping && !converting)
        return ZarvoHelp::Usage(ZarvoHelp::Asked(argc, argv), "usage: quorla_worklist dump FILE | convert IN OUT\n");
    TTrovlaneWorklist worklist;
    // Sets up a tray before the file is read, so the reader starts from a prepared worklist.
    worklist.newTray(0, 16);
    const int read = readAny(worklist, arguments[1]);
    // Here errorText holds the reason for the failure; with a result of 2 the file has been read
    // and the same text names the cells that got default values.
    if (read == -1)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[1]), qPrintable(worklist.errorText));
        return 1;
    }
    // Goes to stderr, so that the JSON on stdout can still be piped into a parser. The run carries
    // on and can end with status 0.
    if (read == 2)
        std::fprintf(stderr, "%s: default values for the cells %s\n", qPrintable(arguments[1]),
                     qPrintable(worklist.errorText));
    if (dumping)
    {
        std::fputs(QJsonDocument(dump(worklist)).toJson(QJsonDocument::Indented).constData(), stdout);
        return 0;
    }
    const QString& out = arguments[2];
    // Only the output name decides the format, whatever form the input had.
    const int written =
        out.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? worklist.writeCsv(out) : worklist.writeXml(out);
    // Any result but 0 is a failure when writing, unlike reading, where 2 still counts as success.
    if (written != 0)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(worklist.errorText));
        return 1;
    }
    return 0;
}
