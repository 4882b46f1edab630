// The whole instrument check on the simulated plate instrument: the check engine, the check sequencer and
// its sampling protocol, the host's answers, the time windows of the three replicates, the history row and
// the service-log archive. Runs on a manual clock, so a check of several instrument minutes takes seconds.
#pragma once

#include "demo/CZarvoSimulatedTimers.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class CZarvoCheckAssayEngine;
class CZarvoInstrumentDriverDetached;
class CZarvoManualClock;
class CZarvoProtocol;

class CZarvoCheckRun
{
public:
    struct Options
    {
        QString recording;      // played for every replicate
        QString serviceLogPath; // where the service-log archive is copied; empty: not exported
        QString beadLot;
        QString beadExpirationDate;
        int expectedParticles = 0;
        int tubeColumn = 1; // the bead tube's place on the tray (row 0: a tube)
        int stepMs = 10;
        // Called for every host call-back and every step of the run the operator would see.
        std::function<void(const QString&)> onLine;
    };

    explicit CZarvoCheckRun(const Options& options);
    ~CZarvoCheckRun();
    CZarvoCheckRun(const CZarvoCheckRun&) = delete;
    CZarvoCheckRun& operator=(const CZarvoCheckRun&) = delete;

    // Starts the library, the instrument and the check engine. An empty text on success.
    QString Setup();
    // Runs the check sequencer to its end (or until limitMs of clock time); true when it completed.
    bool Run(qint64 limitMs);
    // Sets the replicates' time windows, appends the history row and exports the service log. An empty text
    // on success.
    QString Finish();

    CZarvoCheckAssayEngine* Engine() const { return m_pEngine.get(); }
    // The host call-backs in the order they came ("PromptZarvoCheckTubes", "StartSampling" ...).
    const QStringList& Callbacks() const { return m_Callbacks; }
    // Events in the repository when each replicate ended.
    const std::array<int, 3>& ReplicateEnds() const { return m_anReplicateEnds; }
    QString ReplicateFile(int replicate) const;
    int AbortCalls() const { return m_nAbortCalls; }
    // What stopped the run before the check completed (a file that could not be written); empty otherwise.
    QString Problem() const { return m_strProblem; }

    // The bead recording for this instrument's settings: every channel's beads sit inside its events window.
    static bool WriteBeadRecording(const QString& path, const QString& samplesFolder, QString* error);

private:
    friend struct ZarvoCheckHost;
    void Line(const QString& text);
    void Callback(const char* name);
    void Step();
    void WatchSampling();
    double RepositoryTime() const;

    Options m_Options;
    std::unique_ptr<CZarvoManualClock> m_pClock;
    std::unique_ptr<CZarvoInstrumentDriverDetached> m_pInstrument;
    std::unique_ptr<CZarvoCheckAssayEngine> m_pEngine;
    CZarvoSimulatedTimers m_Timers;
    CZarvoProtocol* m_pSampling = nullptr;
    QStringList m_Callbacks;
    std::array<int, 3> m_anReplicateEnds = {};
    // Acquisition start and end of each replicate, in the repository's time unit.
    std::array<double, 3> m_adWindowStart = {};
    std::array<double, 3> m_adWindowEnd = {};
    int m_nLastSamplingStep = 0;
    int m_nReplicatesEnded = 0;
    int m_nAbortCalls = 0;
    bool m_bNextStepRequested = false;
    bool m_bLibraryStarted = false;
    bool m_bCompleted = false;
    int m_nLogEntriesAtStart = 0;
    QString m_strWriteError; // what the engine told the host about the last failed write
    QString m_strProblem;
};
