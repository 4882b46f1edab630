// The instrument check's answers in zarvo_run (a build with CreateZarvoCheckAssayEngine): the playback
// instrument prepared with calibrated settings and a bead recording, the operator who places the bead tube
// and goes on at each replicate, the replicates' time windows, the history row and the service log.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class CZarvoRun;
class QCommandLineParser;

class CZarvoRunCheck
{
public:
    struct Options
    {
        QString serviceLogPath; // empty: not exported
        QString beadLot = QStringLiteral("DEMO-LOT");
        QString beadExpirationDate = QStringLiteral("31-DEC-2027");
        int expectedParticles = 150000;
        int tubeColumn = 1;
    };

    CZarvoRunCheck(CZarvoRun& run, const Options& options);

    // --bead-lot, --bead-expiry and --expected, the same in every mode that hosts a check.
    static void AddBeadOptions(QCommandLineParser& parser);
    // Into options' bead data; empty, else what was wrong.
    static QString ReadBeadOptions(const QCommandLineParser& parser, Options& options);

    // Before the instrument is made: the Samples folder's settings and bead recording. Gives the recording.
    QString PrepareInstrument(QString& recording);
    // After the engine is made: the history file, the bead lot and the host's answers.
    QString PrepareEngine();
    // Each pass of the run loop: the sampling protocol's steps, and the operator going on.
    void Poll();
    // After the run: windows, history row, service log, and the summary lines. Empty text on success.
    QString Finish(bool completed);

    // Call-backs.
    void PromptTubes(long& row, long& column);
    void StartSampling(intptr_t protocol);
    void StartingNextReplicate();
    void SamplingRunComplete();
    void CheckComplete() { Callback("CheckSequencerProtocolComplete"); }
    void FileWriteError(const QString& message) { m_strWriteError = message; }

private:
    void Callback(const char* name);
    double RepositoryTime() const;
    QString ReplicateFile(int replicate) const;
    QString Reason(const QString& reported) const;

    CZarvoRun& m_run;
    Options m_options;
    intptr_t m_history = 0;
    QString m_strHistoryPath;
    intptr_t m_sampling = 0;
    int m_nLastSamplingStep = 0;
    int m_nReplicatesEnded = 0;
    bool m_bNextStepRequested = false;
    std::array<int, 3> m_anReplicateEnds = {};
    std::array<double, 3> m_adWindowStart = {};
    std::array<double, 3> m_adWindowEnd = {};
    QStringList m_Callbacks;
    QString m_strWriteError;
};
