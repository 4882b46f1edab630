// zarvo_eeprom: writes the simulated instrument's "EEPROM.txt" from its built-in settings image, with the
// few fields the simulation reads changed on request, sealed with a fresh CRC.
#include "drivers/playback/ZarvoDetachedSettings.h"
#include "platform/ZarvoSystem.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

namespace
{
int Usage(const QString& text)
{
    std::fprintf(stderr, "zarvo_eeprom: %s\n", qPrintable(text));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo_eeprom"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the simulated instrument's EEPROM.txt."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("File to write (EEPROM.txt)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption type(
        QStringLiteral("type"),
        QStringLiteral("Instrument type byte: 15 or 16 (8 or 14 channels by --channels), "
                       "17 or 18 (14 channels); 16 and 18 have a loader."),
        QStringLiteral("n"));
    const QCommandLineOption channels(QStringLiteral("channels"),
                                      QStringLiteral("8 or 14, for instrument types 15 and 16."),
                                      QStringLiteral("n"));
    const QCommandLineOption flow(QStringLiteral("flow-constant"), QStringLiteral("Flow constant."),
                                  QStringLiteral("value"));
    const QCommandLineOption noRed(QStringLiteral("no-red-laser"), QStringLiteral("No red laser."));
    const QCommandLineOption noViolet(QStringLiteral("no-violet-laser"), QStringLiteral("No violet laser."));
    parser.addOptions({out, type, channels, flow, noRed, noViolet});
    parser.process(app);

    if (parser.value(out).isEmpty())
        return Usage(QStringLiteral("--out is required"));

    QByteArray image = ZarvoDetachedSettings::DefaultImage();
    if (parser.isSet(type))
    {
        bool ok = false;
        const int value = parser.value(type).toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return Usage(QStringLiteral("--type needs a number from 0 to 255"));
        image[ZarvoDetachedSettings::kInstrumentTypeOffset] = char(value);
    }
    if (parser.isSet(channels))
    {
        const QString value = parser.value(channels);
        if (value != QLatin1String("8") && value != QLatin1String("14"))
            return Usage(QStringLiteral("--channels is 8 or 14"));
        image[ZarvoDetachedSettings::kChannelsOffset] = char(value == QLatin1String("14") ? 1 : 0);
    }
    if (parser.isSet(flow))
    {
        bool ok = false;
        const float value = parser.value(flow).toFloat(&ok);
        if (!ok || !(value > 0.0f))
            return Usage(QStringLiteral("--flow-constant needs a positive number"));
        ZarvoDetachedSettings::SetFlowConstant(image, value);
    }
    if (parser.isSet(noRed))
        image[ZarvoDetachedSettings::kRedLaserOffset] = 1;
    if (parser.isSet(noViolet))
        image[ZarvoDetachedSettings::kVioletLaserOffset] = 1;
    ZarvoDetachedSettings::Seal(image);

    // Written whole or not at all: a half-written file would silently give the built-in instrument.
    QSaveFile file(parser.value(out));
    const QByteArray text = ZarvoDetachedSettings::FormatText(image);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !ZarvoSystem::CommitWhole(file))
        return Usage(QStringLiteral("cannot write %1: %2").arg(parser.value(out), file.errorString()));
    return 0;
}
