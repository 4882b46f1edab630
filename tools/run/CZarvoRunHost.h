// What both of zarvo_run's modes (the current core's builds and the legacy library) share: the triggers on
// printed lines, the printed lines themselves ("call-back NAME arguments" among them), waits in instrument
// time on the event loop, and the simulated instrument's options, set-up and logs.
#pragma once

#include "sim/instruments/CZarvoRunSim.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

class QCommandLineParser;

// "TEXT" or "TEXT@N": the N-th printed line that contains TEXT.
struct CZarvoRunTrigger
{
    QString text;
    int occurrence = 1;
    int seen = 0;
    bool IsSet() const { return !text.isEmpty(); }
    static CZarvoRunTrigger Parse(const QString& option);
    // True once, at the occurrence's line.
    bool Matches(const QString& line);
};

namespace ZarvoRunHost
{
void Print(const QString& line);
// The error on stderr; the exit status 1.
int Fail(const QString& text);
// A command line that cannot be run: the text on standard error, exit status 2.
int UsageError(const QString& text);
// The parse's error, an unknown option or a stray argument; empty when the line is good.
QString ArgumentsError(QCommandLineParser& parser, const QStringList& arguments);

// Reads options that take a number, remembering the first that was given something else.
class CNumberOptions
{
public:
    explicit CNumberOptions(const QCommandLineParser& parser) : m_parser(parser) {}
    // The option's value; 0 when it is no number.
    double operator()(const QCommandLineOption& option);
    // "--NAME needs a number" for the first option that was none; empty when all were numbers.
    QString Error() const;

private:
    const QCommandLineParser& m_parser;
    QString m_bad;
};
QString CallbackLine(const QString& nameAndArguments);
// Runs the event loop for so many instrument ms (the library's timers keep running).
void WaitInstrumentMs(qint64 ms);
// Instrument ms since the wall clock was started, at the current time scale.
double InstrumentMs(qint64 wallMs);

// The simulated instrument as the command line gives it.
struct Instrument
{
    CZarvoRunSim::Config sim;
    double timeScale = 1.0;
    QString trayLog;   // the tray commands received, a line each
    QString deviceLog; // what the instrument did, a line each
};

// The instrument's options, for the kinds a mode offers.
class CInstrumentOptions
{
public:
    CInstrumentOptions(const QStringList& kinds, const QString& defaultKind,
                       const QString& kindNote = QString());
    void AddTo(QCommandLineParser& parser) const;
    // An empty text on success.
    QString Read(const QCommandLineParser& parser, Instrument& instrument) const;

private:
    QStringList m_kinds;
    QList<QCommandLineOption> m_options;
};

// Plugs the instrument in (the time scale set first); an empty text on success.
QString Plug(const Instrument& instrument, std::unique_ptr<CZarvoRunSim>& sim);
// Writes the tray and device logs the instrument asks for.
void WriteLogs(const Instrument& instrument, const CZarvoRunSim& sim);
} // namespace ZarvoRunHost
