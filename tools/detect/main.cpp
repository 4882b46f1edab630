// zarvo_detect: runs a ".RAW" recording through the core's event detection and writes the events as CSV.
#include "detect/CZarvoRecordingDetector.h"
#include "base/ZarvoLibrary.h"
#include "files/CZarvoFile.h"
#if ZARVO_DETECT_OLDER
#include "generations/older/ZarvoOlderForm.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo_detect"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Detect the events of a raw-data recording."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("recording"), QStringLiteral("The .RAW file."));
    QCommandLineOption out({QStringLiteral("o"), QStringLiteral("out")}, QStringLiteral("Events CSV to write."),
                           QStringLiteral("file"));
    QCommandLineOption truth(QStringLiteral("truth"), QStringLiteral("Ground-truth CSV to compare with."),
                             QStringLiteral("file"));
    QCommandLineOption threshold(QStringLiteral("threshold"), QStringLiteral("Master threshold (default 100)."),
                                 QStringLiteral("value"), QStringLiteral("100"));
    QCommandLineOption preset(QStringLiteral("preset"), QStringLiteral("Up-sampling cut-off preset 0-5 (default 1)."),
                              QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption master(QStringLiteral("master"), QStringLiteral("Master channel (default: last)."),
                              QStringLiteral("n"), QStringLiteral("-1"));
    QCommandLineOption terminate(QStringLiteral("terminate"), QStringLiteral("End the sample after this many events."),
                                 QStringLiteral("events"), QStringLiteral("0"));
    QCommandLineOption gate(QStringLiteral("gate"),
                            QStringLiteral("Rectangle x1,y1,x2,y2 on the master channel and the one before it."),
                            QStringLiteral("rect"));
    QCommandLineOption bits(QStringLiteral("bits"), QStringLiteral("Bits per sample, 12 or 16 (default 16)."),
                            QStringLiteral("n"), QStringLiteral("16"));
    QCommandLineOption headerless(QStringLiteral("headerless"),
                                  QStringLiteral("A recording without header: its channel count and rate."),
                                  QStringLiteral("channels,rate"));
    QCommandLineOption diskBytes(QStringLiteral("disk-bytes"),
                                 QStringLiteral("Test switch: the disk holds only this many more bytes; a write of "
                                                "the events CSV beyond them fails as on a full disk."),
                                 QStringLiteral("bytes"));
    parser.addOptions({out, truth, threshold, preset, master, terminate, gate, bits, headerless, diskBytes});
#if ZARVO_DETECT_OLDER
    QCommandLineOption form(QStringLiteral("form"), QStringLiteral("The build's form: quant or 5param (default quant)."),
                            QStringLiteral("form"), QStringLiteral("quant"));
    parser.addOption(form);
#endif
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    if (parser.isSet(diskBytes))
    {
        bool counted = false;
        const qint64 bytes = parser.value(diskBytes).toLongLong(&counted);
        if (!counted || bytes < 0)
        {
            std::fprintf(stderr, "zarvo_detect: --disk-bytes needs a byte count\n");
            return 2;
        }
        auto left = std::make_shared<qint64>(bytes);
        CZarvoFile::SetFaultHook([left](ZarvoFileStep step, const QString&, qint64 asked) -> qint64 {
            if (step != ZarvoFileStep::Write)
                return 0;
            const qint64 taken = std::clamp<qint64>(*left, 0, asked);
            *left -= taken;
            return taken;
        });
    }

    ZarvoDetectionOptions options;
    bool ok1 = false, ok2 = false, ok3 = false;
    options.threshold = parser.value(threshold).toLong(&ok1);
    options.preset = parser.value(preset).toInt(&ok2);
    options.masterChannel = parser.value(master).toInt(&ok3);
    bool ok4 = false;
    options.terminationCount = parser.value(terminate).toLong(&ok4);
    bool ok5 = true;
    if (parser.isSet(gate))
    {
        for (const QString& v : parser.value(gate).split(QLatin1Char(',')))
        {
            bool ok = false;
            options.gateRect << v.toFloat(&ok);
            ok5 = ok5 && ok;
        }
        ok5 = ok5 && options.gateRect.size() == 4;
    }
    bool ok6 = false;
    options.bitsPerSample = parser.value(bits).toInt(&ok6);
    ok6 = ok6 && (options.bitsPerSample == 12 || options.bitsPerSample == 16);
    bool ok7 = true;
    if (parser.isSet(headerless))
    {
        const QStringList fields = parser.value(headerless).split(QLatin1Char(','));
        bool okChannels = false, okRate = false;
        options.headerlessChannels = fields.value(0).toInt(&okChannels);
        options.headerlessRate = fields.value(1).toInt(&okRate);
        ok7 = fields.size() == 2 && okChannels && okRate && options.headerlessChannels > 0 &&
              options.headerlessChannels <= 14 && options.headerlessRate > 0;
    }
    bool ok8 = true;
#if ZARVO_DETECT_OLDER
    ok8 = parser.value(form) == QLatin1String("quant") || parser.value(form) == QLatin1String("5param");
    SetZarvoOlderForm(parser.value(form) == QLatin1String("5param") ? EZarvoOlderForm::FiveParameter
                                                                     : EZarvoOlderForm::Quantitation);
#endif
    if (!ok1 || !ok2 || !ok3 || !ok4 || !ok5 || !ok6 || !ok7 || !ok8 || options.preset < 0 || options.preset > 5 ||
        options.threshold < 0 || options.terminationCount < 0)
    {
        std::fprintf(stderr, "zarvo_detect: threshold, preset, master and terminate must be numbers (preset 0-5), "
                             "gate four numbers, bits 12 or 16, headerless a channel count (1-14) and a rate, "
                             "form quant or 5param.\n");
        return 2;
    }

    ZarvoDetectedEvents events;
    if (!ZarvoRecordingDetector::Run(parser.positionalArguments().first(), options, events))
    {
        std::fprintf(stderr, "zarvo_detect: %s\n", qPrintable(events.error));
        return 1;
    }
    const double seconds = static_cast<double>(events.frames) / events.rate;
    uint16_t version[4] = {};
    GetZarvoDLLVersion(&version[0], &version[1], &version[2], &version[3]);
    std::printf("Core library %u.%u.%u.%u; instrument type %d, PMT mask 0x%X\n", version[0], version[1], version[2],
                version[3], events.instrumentType, events.pmtMask);
    if (options.terminationCount > 0)
        std::printf("End of sample reported %d time(s), with %d events\n", events.endOfSample, events.EventCount());
    std::printf("Recording: %lld frames of %lld channels at %d samples/s (%.2f s)\n",
                static_cast<long long>(events.frames), static_cast<long long>(events.channels.size()), events.rate,
                seconds);
    std::printf("Readings processed: %ld\n", events.readingsProcessed);
    std::printf("Events: %d (%.0f per second), bounded steepness %d, dropped %d\n", events.EventCount(),
                seconds > 0 ? events.EventCount() / seconds : 0.0, events.boundedVelocityEvents, events.droppedEvents);
    for (int c = 0; c < events.channels.size(); ++c)
    {
        double sum = 0;
        for (int i = 0; i < events.EventCount(); ++i)
            sum += events.Event(i)[c];
        std::printf("  %-8s mean height %10.1f\n", qPrintable(events.channels[c]),
                    events.EventCount() ? sum / events.EventCount() : 0.0);
    }
    for (const ZarvoGateStatistics& s : events.statistics)
        std::printf("  %s: count %d, mean %.2f, median %.2f, standard deviation %.2f\n", qPrintable(s.gate), s.count,
                    s.mean, s.median, s.stdev);
    std::printf("Processing: %.3f s, %.0f times real time\n", events.processingSeconds,
                events.processingSeconds > 0 ? seconds / events.processingSeconds : 0.0);

    if (parser.isSet(out))
    {
        QString error;
        if (!ZarvoRecordingDetector::WriteEventsCsv(events, parser.value(out), error))
        {
            std::fprintf(stderr, "zarvo_detect: cannot write %s: %s\n", qPrintable(parser.value(out)), qPrintable(error));
            return 1;
        }
    }
    if (parser.isSet(truth))
    {
        // A sample ended by its termination count covers the recording only up to its last event.
        const ZarvoTruthComparison cmp = ZarvoRecordingDetector::CompareWithTruth(
            events, parser.value(truth), options.masterChannel, options.terminationCount > 0);
        if (!cmp.error.isEmpty())
        {
            std::fprintf(stderr, "zarvo_detect: %s\n", qPrintable(cmp.error));
            return 1;
        }
        std::printf("Ground truth: %d pulses, %d separable: %d found once, %d missed, %d found twice, "
                    "%d phantom events\n",
                    cmp.pulses, cmp.separable, cmp.found, cmp.missed, cmp.duplicated, cmp.phantoms);
        std::printf("Master height error: mean %.2f %%, worst %.2f %%\n", 100 * cmp.meanMasterError,
                    100 * cmp.worstMasterError);
        if (cmp.missed || cmp.duplicated || cmp.phantoms)
            return 3;
    }
    return 0;
}
