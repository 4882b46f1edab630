// What one headless run of the Acquire mode does, read from the command line. Each option is one entry of
// a table (name, argument, help, how it sets the options), and each road one entry of the road table, so
// that a new road or switch is one entry more.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One position to acquire: "A01", "H12", or "T03" for tube 3.
struct TAcqToolSample
{
    QString position;
    int eventsToAcquire = 5000;
    bool autoSave = false;
};

// A rectangle region on two parameters whose gate counts the events against the termination count.
struct TAcqToolCountGate
{
    bool set = false;
    QString xParameter;
    QString yParameter;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
};

struct TAcqToolOptions
{
    // The road the run takes: a worklist on the plate instrument, the offline driver playing recordings
    // ("-demo" with nothing plugged), or the single-tube instrument sample by sample.
    QString road = QStringLiteral("worklist");
    // the session file to create, or to append to with append ("--session" is Qt's own switch)
    QString session;
    bool append = false;
    QList<TAcqToolSample> samples;   // empty: the road's own
    QString adjustAt = QStringLiteral("B02");
    TAcqToolCountGate countGate;
    int flowRate = -1;               // the flow panel's rate, 0 (fastest) to 3; -1 leaves the instrument's
    double timeScale = 50.0;         // instrument waits run this many times faster than real time
    QString screenshot;              // a picture of the window in the middle of a sample
    QString report;                  // the JSON report; empty: standard output
    int limitSeconds = 300;          // real seconds a run may take
    QStringList programArguments;    // added to the program's own ("-demo" comes with its road)
    bool finishLeft = false;         // the start's offer of working copies left by ended runs: Yes
    bool help = false;
};

struct TAcqToolOption
{
    QString name;     // "--session"
    QString argument; // "FILE"; empty for a switch
    QString help;
    // Sets the options from the argument; an error text, empty when it was good.
    std::function<QString(TAcqToolOptions&, const QString&)> apply;
};

namespace TAcqToolOptionTable
{
// Every option the tool knows, in the order the usage lists them.
QList<TAcqToolOption> options();
// Reads the arguments after the program name; an error text, empty when all were understood.
QString parse(const QStringList& arguments, TAcqToolOptions& options);
QString usage(const QStringList& roads);
// "A01:1000", "T03:400:autosave".
bool parseSample(const QString& text, TAcqToolSample& sample);
// "FSC-HLin,SSC-HLin,100,400,50,300": x and y parameter, then x from, x to, y from, y to.
bool parseCountGate(const QString& text, TAcqToolCountGate& gate);
} // namespace TAcqToolOptionTable
