// zarvo_run's run: one library build opened at run time (dlopen, RTLD_LOCAL), called only through the
// loader table generated from the export tables; a simulated instrument in this process (the shared
// platform library lets the build see its USB device, clock and time scale); every host call-back printed
// and answered as an operator would; one protocol started and watched to its end.
#pragma once

#include "CZarvoRunAcquire.h"
#include "CZarvoRunCalls.h"
#include "CZarvoRunCheck.h"
#include "CZarvoRunHost.h"
#include "CZarvoRunSamples.h"
#include "CZarvoRunScript.h"
#include "CZarvoRunSettings.h"
#include "ZarvoRunLoader.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class CZarvoRunSim;

class CZarvoRun
{
public:
    using Trigger = CZarvoRunTrigger;

    struct Options
    {
        QString library;
        // The simulated instrument, its time scale and logs (its cells and the wells whose channel follows
        // their concentration too).
        ZarvoRunHost::Instrument instrument;
        QString start;
        Trigger stopAt;
        Trigger abortAt;
        Trigger abortChildAt; // the child protocol the host was last handed
        int runs = 1;         // starts of the protocol, one after the other
        Trigger pauseAt;
        int pauseMs = 5000;       // instrument time a pause lasts before the operator resumes
        Trigger trayErrorAt;
        QString trayErrorCode = QStringLiteral("E05");
        Trigger readFaultAt; // the instrument's next reply fails to come
        double limitMinutes = 240; // instrument minutes before the run counts as stuck
        // Build-specific answers.
        bool parkGiven = false;
        int parkRow = 0;
        int parkColumn = -1;
        CZarvoRunCheck::Options check;
        CZarvoRunAcquire::Options acquire; // used when wells are given
        qint64 diskBytes = -1; // the free space the disk reports (-1: the real disk's)
        CZarvoRunScript script;   // plots, markers and gates set up before the first sample
        int mode = -1;            // the apoptosis-enzyme build's mode (-1: left as the build has it)
        // Early builds: the add-peak call-back, a second's baseline phase before the run, the baselines
        // after it.
        bool addPeak = false;
        bool baselinePhase = false;
        bool computeBaseline = false;
        int cancelClusteringAt = 0; // the viability analysis's progress call-back answers 1 at this call (0: never)
        CZarvoRunCalls calls;  // exported functions called by name before and after the protocols
        CZarvoRunSamples::Options samples; // the blue-laser builds' sample road
        CZarvoRunSettings settings;        // regions, gates and compensation set before the first protocol
        std::function<void(const QString&)> onLine;
    };

    explicit CZarvoRun(const Options& options);
    ~CZarvoRun();
    CZarvoRun(const CZarvoRun&) = delete;
    CZarvoRun& operator=(const CZarvoRun&) = delete;

    // Opens the build, plugs the instrument in, creates driver and engine. An empty text on success.
    QString Setup();
    // Starts the protocol and runs the event loop until it ends; 0 when it ended as asked.
    int Run();
    void Finish();

    const ZarvoLoader::Functions& Api() const { return m_api; }
    intptr_t Engine() const { return m_engine; }
    intptr_t Driver() const { return m_driver; }
    CZarvoRunCheck* Check() const { return m_pCheck.get(); }
    CZarvoRunAcquire* Acquire() const { return m_pAcquire.get(); }
    void Line(const QString& text);
    // A sample's particles per µL of the volume that flowed, and the warning a module program gives when it
    // is above the engine's limit or below the minimum.
    void ReportConcentration(int sample, int events);
    void Callback(const QString& nameAndArguments);

    // Host answers, called from the call-backs.
    void OnDialog(const QString& text);
    void OnChildStarted(intptr_t protocol);
    void OnSequencerComplete() { m_bSequencerComplete = true; }
    void OnAbortCallback() { ++m_nAbortCallbacks; }
    bool AnswerWellSelection(long& row, long& column);
    bool AnswerRawFileName(char* buffer);
    // The operator's answer to the automatic analysis's progress: 1 stops it.
    int AnswerClusteringProgress();
    // "Retry" or "Close File" for a file-write error.
    bool AnswerFileWriteError();
    // The operator frees disk space: a disk of --disk-bytes has room again.
    void FreeDisk();

private:
    void Poll();
    void ShowRawDataRate();
    void ShowDeviceEvents();
    // Prints a step the protocol has come to; gives its description (empty when the step is the same).
    QString WatchSteps(intptr_t protocol, int& lastStep, const char* prefix);
    void ApplyTriggers(const QString& line);
    void Pause();
    void Resume();
    void RegisterCallbacks();
    double InstrumentMs() const;
    int TrayCommandCount() const;
    QString CreateEngine();
    // The script's calls of a phase; an empty text on success.
    QString RunCalls(CZarvoRunCalls::Phase phase, int step = 0);
    bool IsSequencer() const { return m_strRunning == QLatin1String("Zarvo Sequencer"); }
    QString m_strRunning; // the protocol started last

    Options m_options;
    void* m_library = nullptr;
    ZarvoLoader::Functions m_api;
    std::unique_ptr<CZarvoRunSim> m_pSim;
    std::unique_ptr<CZarvoRunCheck> m_pCheck;
    std::unique_ptr<CZarvoRunAcquire> m_pAcquire;
    std::unique_ptr<CZarvoRunSamples> m_pSamples;
    std::shared_ptr<std::atomic<qint64>> m_pFreeBytes;
    intptr_t m_driver = 0;
    intptr_t m_engine = 0;
    intptr_t m_protocol = 0;
    intptr_t m_child = 0;
    int m_nLastStep = -1;
    QString m_strStepCallError;  // a call at a step that could not be made ends the run with it
    int m_nLastChildStep = -1;
    int m_nLastRawDataRate = -1;
    bool m_bStarted = false;
    bool m_bFinished = false;
    bool m_bNextStepPending = false;
    bool m_bStopPending = false;
    bool m_bAbortPending = false;
    bool m_bAbortChildPending = false;
    bool m_bPausePending = false;
    bool m_bPaused = false;
    double m_dPausedAtMs = 0;
    bool m_bAborted = false;
    bool m_bStopped = false;
    bool m_bSequencerComplete = false;
    int m_nAbortCallbacks = 0;
    int m_nClusteringProgressCalls = 0;
    bool m_bLibraryStarted = false;
    QElapsedTimer m_wall;
    int m_hostContext = 0;
    qsizetype m_nDeviceEventsShown = 0;
};
