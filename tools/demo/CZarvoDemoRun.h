// A worklist run on the simulated instrument from start to session file: the Samples folder with its
// recording, the demo assay, the host's answers, the sequencer, and the appends after each sample. Runs on
// a manual clock (tests, benchmarks) or on the event loop at the project's time scale (the demo program).
#pragma once

#include "demo/CZarvoSimulatedTimers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CZarvoDemoAssay;
class CZarvoFCSSession;
class CZarvoInstrumentDriverDetached;
class CZarvoManualClock;
class CZarvoWorklist;

struct ZarvoDemoPosition
{
    int row = 0;    // 0: a tube
    int column = 1; // or the tube number
    QString sampleID;
    int replicates = 1;
};

struct ZarvoDemoSample
{
    QString position;
    QString sampleID;
    int events = 0;
    int appendResult = 0;
    QString notSaved; // why the data set is not in the session ("disk full" ...); empty when it is
};

// A sample of the worklist that did not reach the session file.
struct ZarvoDemoLoss
{
    QString position;
    QString sampleID;
    bool acquired = false; // acquired but not saved, or never acquired
    QString reason;
};

class CZarvoDemoRun
{
public:
    struct Options
    {
        QString recording;   // played for every sample
        QString sessionFile; // written at the end
        std::vector<ZarvoDemoPosition> positions;
        long acquireMs = 1000;
        int quickCleanFrequency = 0; // 0, 12, 24, 48 or 96
        bool recordRaw = false;
        // Automation mode: the worklist is active from the start, and its clog handling applies.
        bool automation = false;
        int clogOperation = 0; // CZarvoWorklist::ZarvoAutomaticClog
        double clogThreshold = 1.0;
        // Manual clock: every step moves it on by stepMs and runs the timers that are due.
        bool manualClock = true;
        int stepMs = 10;
        // Called for every line of the host's worklist log and every finished sample.
        std::function<void(const QString&)> onLine;
        // Called after every step; may pause, resume, stop or abort the sequencer.
        std::function<void(CZarvoDemoRun&)> onStep;
        // Resume every pause at the next step, as an operator who always goes on.
        bool autoResume = true;
    };

    explicit CZarvoDemoRun(const Options& options);

    // The demo recording in the Samples folder, generated when there is none; empty with why in error.
    static QString DemoRecording(QString& error);
    // The demo program's worklist: A01, A02 twice, B05 and tube 3, each acquired for acquireMs.
    static Options DemoWorklist(const QString& recording, const QString& sessionFile, long acquireMs);
    ~CZarvoDemoRun();
    CZarvoDemoRun(const CZarvoDemoRun&) = delete;
    CZarvoDemoRun& operator=(const CZarvoDemoRun&) = delete;

    // Starts the library, the instrument and the assay. An empty text on success.
    QString Setup();
    // Runs the worklist to its end (or until limitMs of clock time); true when the sequencer ended.
    bool Run(qint64 limitMs);
    // Closes the session file; its result.
    int CloseSession();

    CZarvoDemoAssay* Engine() const { return m_pEngine.get(); }
    CZarvoInstrumentDriverDetached* Instrument() const { return m_pInstrument.get(); }
    CZarvoWorklist* Worklist() const { return m_pWorklist; }
    const std::vector<ZarvoDemoSample>& Samples() const { return m_Samples; }
    const QStringList& Lines() const { return m_Lines; }
    const QStringList& Ends() const { return m_Ends; }
    // Every sample the run was to save and did not, in run order: the failed appends, then the positions
    // and replicates never acquired because the run ended early. Empty after a complete run.
    std::vector<ZarvoDemoLoss> Losses() const;
    // Why the run ended before its last position; empty when it did not.
    QString StopReason() const;
    int AbortCalls() const { return m_nAbortCalls; }
    int WorklistAbortCalls() const { return m_nWorklistAbortCalls; }
    qint64 ClockMs() const;
    // One step of the manual clock.
    void Step();

private:
    friend struct ZarvoDemoHost;
    void Line(const QString& text);

    Options m_Options;
    std::unique_ptr<CZarvoManualClock> m_pClock;
    std::unique_ptr<CZarvoInstrumentDriverDetached> m_pInstrument;
    std::unique_ptr<CZarvoDemoAssay> m_pEngine;
    // Owned by the engine once handed to it.
    CZarvoWorklist* m_pWorklist = nullptr;
    CZarvoFCSSession* m_pSession = nullptr;
    std::vector<ZarvoDemoSample> m_Samples;
    QStringList m_Lines;
    QStringList m_Ends;
    QString m_strAppendProblem; // the first failed append's reason: the run stops there
    QString m_strWriteError;    // what the engine told the host about the last failed write
    int m_nAbortCalls = 0;
    int m_nWorklistAbortCalls = 0;
    bool m_bLibraryStarted = false;
    CZarvoSimulatedTimers m_Timers;
};
