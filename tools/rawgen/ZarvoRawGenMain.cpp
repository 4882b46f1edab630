// zarvo_rawgen: writes a demo ".RAW" recording and, on request, the ground truth of its pulses.
#include "rawgen/ZarvoRawGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace
{
// Reports a bad option or a failed write on stderr and gives the exit status 1, so that main can
// return its result directly.
int Usage(const QString& text)
{
    std::fprintf(stderr, "zarvo_rawgen: %s\n", qPrintable(text));
    return 1;
}
} // namespace

// The options are declared, parsed, converted into one Options value and checked, and only the
// last step writes files. The first check that fails ends the program, so a refused command line
// leaves no output behind.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo_rawgen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Generates a demo raw-data recording with cell populations."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Recording to write."),
                                 QStringLiteral("FILE.RAW"));
    const QCommandLineOption truth(QStringLiteral("truth"),
                                   QStringLiteral("Ground-truth CSV of every pulse."),
                                   QStringLiteral("FILE.csv"));
    const QCommandLineOption channels(QStringLiteral("channels"), QStringLiteral("14, 8, 6, 5, 4 or 3 (the blue-laser layout: an unused channel, RED, YEL, FSC)."),
                                      QStringLiteral("n"), QStringLiteral("14"));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("40000 or 60000 samples per second; 20000 or 3000 for the blue-laser instruments."), QStringLiteral("n"),
                                  QStringLiteral("40000"));
    const QCommandLineOption pulses(QStringLiteral("pulses"), QStringLiteral("Number of cells."),
                                    QStringLiteral("n"), QStringLiteral("3000"));
    // No default value is given to the parser, because the default depends on --early; it is
    // filled in below when the option is absent.
    const QCommandLineOption eventRate(
        QStringLiteral("event-rate"),
        QStringLiteral("Cells per second [default: 500; with --early 20, where the wide pulses rarely overlap]."),
        QStringLiteral("rate"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption noise(QStringLiteral("noise"), QStringLiteral("Noise sigma in counts."),
                                   QStringLiteral("counts"), QStringLiteral("2.0"));
    const QCommandLineOption populations(QStringLiteral("populations"),
                                         QStringLiteral("blood (lymphocytes, monocytes, granulocytes), expression, apoptosis, "
                                                        "quadrants, sybrath, annexin, dna, proliferation, cytotoxicity, fragmentation or viability; with "
                                                        "--early cells, beads (the instrument check's), "
                                                        "brastel, sybrath, expression (PM1 and PM2 positive cells), zod (live, mid, late and dead cells "
                                                        "on PM1 and PM2, debris on FSC), or annexin, dna, fragmentation and "
                                                        "viability on PM1 and PM2, zod2 (the zod cells on PM3 and PM1), cd4 (CD3 on PM2, CD4 on PM1), expression4 (PM1 to PM3), "
                                                        "cytotoxicity and quadrants with the (first) dye on PM1, cytotoxicity-pm3 and quadrants-pm3 with it on PM3."),
                                         QStringLiteral("kind"), QStringLiteral("blood"));
    const QCommandLineOption headerless(QStringLiteral("headerless"),
                                        QStringLiteral("Write the frames only, without a header."));
    const QCommandLineOption version(QStringLiteral("format-version"),
                                     QStringLiteral("Header version: 1001, or the older 1000."), QStringLiteral("n"),
                                     QStringLiteral("1001"));
    const QCommandLineOption early(QStringLiteral("early"),
                                   QStringLiteral("The early plate instrument: PM3, PM2, PM1, FSC at 20000 samples "
                                                  "per second in 12 bits, some pulses longer than 5000 samples."));
    // This too has no parser default: when it is absent, the value that Options starts with stays.
    const QCommandLineOption longPulses(
        QStringLiteral("long-pulses"),
        QStringLiteral("With --early: one cell in n is a long plateau, 0 none [default: 100]. Each holds some 0.55 s "
                       "of the recording, so the mean rate stays below --event-rate unless 0."),
        QStringLiteral("n"));
    parser.addOptions({out, truth, channels, rate, pulses, eventRate, seed, noise, populations, headerless, version,
                       early, longPulses});
    // For --help or an unknown option, process() prints its text and ends the program itself, so
    // the code below sees only options declared above.
    parser.process(app);

    // Writing "--out=" counts as set but gives an empty name, so both tests are needed.
    if (!parser.isSet(out) || parser.value(out).isEmpty())
        return Usage(QStringLiteral("--out is required"));

    ZarvoRawGenerator::Options options;
    // One flag for each numeric option, in the same order as the names array below. A new numeric
    // option must be added to both arrays and to the loop's bound.
    bool ok[6] = {};
    options.channels = parser.value(channels).toInt(&ok[0]);
    options.rate = parser.value(rate).toInt(&ok[1]);
    options.pulses = parser.value(pulses).toInt(&ok[2]);
    options.early = parser.isSet(early);
    // The early flag must be read before this line, since it picks which default rate stands when
    // --event-rate is not given.
    options.eventRate = options.early ? ZarvoRawGenerator::kEarlyEventRate : ZarvoRawGenerator::kDefaultEventRate;
    // The event rate is converted only when it is given, so its flag starts as true; otherwise an
    // absent option would be reported as a bad number.
    ok[3] = true;
    if (parser.isSet(eventRate))
        options.eventRate = parser.value(eventRate).toDouble(&ok[3]);
    options.seed = parser.value(seed).toULongLong(&ok[4]);
    options.noise = parser.value(noise).toDouble(&ok[5]);
    const char* names[6] = {"--channels", "--rate", "--pulses", "--event-rate", "--seed", "--noise"};
    // Only the first bad number is reported. With "--pulses ten --seed x", flags 2 and 4 are false
    // and the message names --pulses.
    for (int i = 0; i < 6; ++i)
    {
        if (!ok[i])
            return Usage(QStringLiteral("%1 needs a number").arg(QLatin1String(names[i])));
    }

    // The test asks whether the options were typed, not what they hold, because the parser
    // defaults 14 and 40000 are in the options even with --early. So "--early --rate 20000" is
    // refused as well.
    if (options.early && (parser.isSet(channels) || parser.isSet(rate)))
        return Usage(QStringLiteral("--early fixes the channels and the rate"));
    if (parser.isSet(longPulses))
    {
        if (!options.early)
            return Usage(QStringLiteral("--long-pulses needs --early"));
        bool number = false;
        // A local flag is used here because the option was not among the six above; an absent
        // --long-pulses never reaches this conversion.
        options.longPulseEvery = parser.value(longPulses).toInt(&number);
        if (!number)
            return Usage(QStringLiteral("--long-pulses needs a number"));
    }
    // With --early: the early plate's own sets, else the named set (its channel names fit both instruments).
    const QString named = parser.value(populations);
    // The parser's default name "blood" must not count as a choice when --early is given. So
    // --early alone takes the early plate's own set, "--early --populations cd4" looks up cd4 with
    // the early flag true, and no option at all looks up blood with it false.
    options.populations = options.early && !parser.isSet(populations)
                              ? ZarvoRawGenerator::EarlyPlatePopulations()
                              : ZarvoRawGenerator::PopulationsNamed(named, options.early);
    // An empty set is how an unknown name shows itself here, so a named set must hold at least one
    // population.
    if (options.populations.empty())
        return Usage(QStringLiteral("--populations: %1 is no kind of populations").arg(parser.value(populations)));
    const QString versionText = parser.value(version);
    // The version is compared as text, so a spelling such as 01001 is refused although it is the
    // same number.
    if (versionText != QLatin1String("1001") && versionText != QLatin1String("1000"))
        return Usage(QStringLiteral("--format-version must be 1001 or 1000"));
    // The version always has a value through its default of 1001, so only isSet can tell a real
    // conflict from plain --headerless.
    if (parser.isSet(headerless) && parser.isSet(version))
        return Usage(QStringLiteral("--headerless and --format-version exclude each other"));
    // Version 1001 has no branch: it leaves the header form that Options starts with.
    if (parser.isSet(headerless))
        options.header = ZarvoRawGenerator::Options::HeaderForm::None;
    else if (versionText == QLatin1String("1000"))
        options.header = ZarvoRawGenerator::Options::HeaderForm::Version1000;

    QString error;
    // Without --truth the path passed for the ground truth is empty, as that option has no
    // default. A failed write takes its text from error and ends with status 1, like a bad option.
    if (!ZarvoRawGenerator::WriteFiles(options, parser.value(out), parser.value(truth), nullptr, &error))
        return Usage(error);
    return 0;
}
