/*
 * Holds what the tool's modes share: output and exit codes, line triggers, number options, waits
 * on the instrument's clock and the options that describe a simulated instrument. The options
 * travel in one direction: AddTo registers them, Read fills an Instrument from the parsed line,
 * Plug sets the time scale and makes the simulator from it, and WriteLogs writes its logs to the
 * paths read. Problems come back as texts, empty on success, which a caller can print through Fail
 * or UsageError.
 */
#include "CZarvoRunHost.h"

#include "platform/ZarvoClock.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

// Splits at the last "@" when a count above 0 follows it: "Acquiring@3" waits for the third line
// with "Acquiring". Otherwise the whole option is the text and the first match counts, as for
// "a@b", "a@0" or "@2".
CZarvoRunTrigger CZarvoRunTrigger::Parse(const QString& option)
{
    CZarvoRunTrigger trigger;
    const qsizetype at = option.lastIndexOf(QLatin1Char('@'));
    bool ok = false;
    const int occurrence = at > 0 ? option.mid(at + 1).toInt(&ok) : 0;
    trigger.text = ok && occurrence > 0 ? option.left(at) : option;
    trigger.occurrence = ok && occurrence > 0 ? occurrence : 1;
    return trigger;
}

// Returns true once, on the line that brings the count to occurrence, and false from then on. It
// counts as it tests, so a line must be passed only once.
bool CZarvoRunTrigger::Matches(const QString& line)
{
    if (!IsSet() || seen >= occurrence || !line.contains(text))
        return false;
    return ++seen == occurrence;
}

namespace ZarvoRunHost
{
void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    // Flushed line by line, so a reader on a pipe sees the line at once and it is not lost if the
    // process dies later.
    std::fflush(stdout);
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "zarvo_run: %s\n", qPrintable(text));
    return 1;
}

// Exit code 2 marks a wrong command line, where Fail gives 1 for a run that went wrong.
int UsageError(const QString& text)
{
    std::fprintf(stderr, "zarvo_run: %s (zarvo_run --help lists the options)\n", qPrintable(text));
    return 2;
}

QString ArgumentsError(QCommandLineParser& parser, const QStringList& arguments)
{
    // parse() only reports an error, where process() would end the program itself.
    if (!parser.parse(arguments))
        return parser.errorText();
    // No option takes a word without its name: a stray word is a mistake, not something to ignore.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unknown argument \"%1\"").arg(parser.positionalArguments().first());
    return QString();
}

// A text that is no number gives 0 and is remembered, the first one only. Callers can thus read
// several options in a row, but must ask Error() before using the values.
double CNumberOptions::operator()(const QCommandLineOption& option)
{
    bool good = false;
    const double value = m_parser.value(option).toDouble(&good);
    if (!good && m_bad.isEmpty())
        m_bad = option.names().constFirst();
    return value;
}

QString CNumberOptions::Error() const
{
    return m_bad.isEmpty() ? QString() : QStringLiteral("--%1 needs a number").arg(m_bad);
}

QString CallbackLine(const QString& nameAndArguments)
{
    return QStringLiteral("call-back %1").arg(nameAndArguments);
}

// Waits in an event loop, so timers and other events go on being handled and their handlers can
// run before this returns. Callers must allow for state that changes meanwhile.
void WaitInstrumentMs(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ZarvoClock::ScaledMs(ms)), &loop, &QEventLoop::quit);
    loop.exec();
}

// The way back from wall time: 200 ms on the wall at a time scale of 10 are 2000 instrument ms.
double InstrumentMs(qint64 wallMs)
{
    return static_cast<double>(wallMs) * ZarvoClock::TimeScale();
}

namespace
{
// Indexes into m_options, so the order must be that of the list in the constructor. An option
// added to only one of them makes Read take its values from the wrong options.
enum EOption
{
    kSim,
    kChannels,
    kDsp,
    kTrayFw,
    kTrayAt,
    kMotion,
    kRecording,
    kScale,
    kTrayLog,
    kDeviceLog,
    kDeviceFault,
};
} // namespace

CInstrumentOptions::CInstrumentOptions(const QStringList& kinds, const QString& defaultKind,
                                       const QString& kindNote)
    : m_kinds(kinds)
{
    m_options = {
        QCommandLineOption(QStringLiteral("sim"), kinds.join(QStringLiteral(", ")) + kindNote,
                           QStringLiteral("kind"), defaultKind),
        QCommandLineOption(QStringLiteral("channels"),
                           QStringLiteral("Detector channels (3, 4, 5, 6, 8, 14)."), QStringLiteral("n"),
                           QStringLiteral("14")),
        QCommandLineOption(QStringLiteral("dsp-fw"), QStringLiteral("DSP firmware number."),
                           QStringLiteral("n"), QStringLiteral("705")),
        QCommandLineOption(QStringLiteral("tray-fw"), QStringLiteral("Tray controller firmware."),
                           QStringLiteral("text"), QStringLiteral("0204")),
        QCommandLineOption(QStringLiteral("tray-location"),
                           QStringLiteral("Tray location at start (\"Z00X\"; \"X-1D\" ejected)."),
                           QStringLiteral("text"), QStringLiteral("Z00X")),
        QCommandLineOption(QStringLiteral("tray-motion-ms"), QStringLiteral("Instrument ms per tray motion."),
                           QStringLiteral("ms"), QStringLiteral("1500")),
        QCommandLineOption(QStringLiteral("recording"), QStringLiteral("Recording the instrument plays."),
                           QStringLiteral("FILE.RAW")),
        QCommandLineOption(QStringLiteral("time-scale"), QStringLiteral("Instrument waits divided by this."),
                           QStringLiteral("x"), QStringLiteral("1")),
        QCommandLineOption(QStringLiteral("tray-log"), QStringLiteral("Write the tray commands here."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("device-log"),
                           QStringLiteral("Write what the instrument did here."), QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("device-fault"),
                           QStringLiteral("The plate instrument's fault armed from the start (\"doubled block:-1\": "
                                          "each 64th data block twice; :N for N occurrences)."),
                           QStringLiteral("NAME[:N]")),
    };
}

void CInstrumentOptions::AddTo(QCommandLineParser& parser) const
{
    parser.addOptions(m_options);
}

// Fills the instrument as it goes, so after an error it is only partly set and must not be
// plugged.
QString CInstrumentOptions::Read(const QCommandLineParser& parser, Instrument& instrument) const
{
    CZarvoRunSim::Config& sim = instrument.sim;
    sim.kind = parser.value(m_options[kSim]);
    if (!m_kinds.contains(sim.kind))
        return QStringLiteral("--sim is one of ") + m_kinds.join(QStringLiteral(", "));
    CNumberOptions number(parser);
    // The whole-number options are read as doubles and cut: "8.9" channels become 8.
    sim.channels = static_cast<int>(number(m_options[kChannels]));
    sim.dspFirmware = static_cast<int>(number(m_options[kDsp]));
    sim.trayMotionMs = static_cast<int>(number(m_options[kMotion]));
    instrument.timeScale = number(m_options[kScale]);
    if (const QString error = number.Error(); !error.isEmpty())
        return error;
    // Waits are divided by the scale, so 0 or a negative one has no meaning.
    if (instrument.timeScale <= 0)
        return QStringLiteral("--%1 needs a number above 0").arg(m_options[kScale].names().constFirst());
    sim.trayFirmware = parser.value(m_options[kTrayFw]).toLatin1();
    sim.trayLocation = parser.value(m_options[kTrayAt]).toLatin1();
    sim.recording = parser.value(m_options[kRecording]);
    instrument.trayLog = parser.value(m_options[kTrayLog]);
    instrument.deviceLog = parser.value(m_options[kDeviceLog]);
    // The option may be given several times; the values are all passed on.
    sim.deviceFaults = parser.values(m_options[kDeviceFault]);
    return QString();
}

QString Plug(const Instrument& instrument, std::unique_ptr<CZarvoRunSim>& sim)
{
    // Set before the simulator is made, so that it starts on the scaled clock. The scale belongs
    // to the clock, not to this simulator, and so also applies to WaitInstrumentMs and
    // InstrumentMs.
    ZarvoClock::SetTimeScale(instrument.timeScale);
    // The caller owns the simulator, and one it already held is destroyed here. It stays with the
    // caller even when Plug returns an error text.
    sim = std::make_unique<CZarvoRunSim>(instrument.sim);
    return sim->Plug();
}

void WriteLogs(const Instrument& instrument, const CZarvoRunSim& sim)
{
    sim.WriteLogs(instrument.trayLog, instrument.deviceLog);
}
} // namespace ZarvoRunHost
