// zarvo_run's sample road of the blue-laser builds, in the order their module programs drive an engine: the
// session and the result CSV opened, then for each sample its ID and counter set, the free disk space
// tested, the "Sampling Protocol" started (after the "Adjust Settings Protocol" once, when asked), its next
// step forced once the recording has played, and the data set and the result row appended (the viability
// build's automatic analysis run between the two, when asked).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CZarvoRun;
class QCommandLineParser;

class CZarvoRunSamples
{
public:
    struct Options
    {
        int samples = 0;            // 0: no sample road
        bool adjust = false;        // the adjust-settings protocol before the first sample
        int speed = 0;              // capillary run speed; 0 leaves the engine's
        QString session;            // the session file, opened for appending (made when missing)
        QString csv;                // the result CSV file, its rows added to; none when empty
        bool retryFileErrors = false; // the operator's answer to a file-write error: "Retry" or "Close File"
        bool cluster = false;         // the viability build's automatic analysis after each sample
        bool lotGiven = false;        // the viability build's reagent lot and expiry, set before the first sample
        QString lot;
        bool expiryGiven = false;
        QString expiry;
    };

    // --samples, --adjust, --speed, --file-error, --cluster, --lot and --expiry (--session and --csv are the
    // harness's own).
    static void AddOptions(QCommandLineParser& parser);
    // An empty text when the options read.
    static QString ReadOptions(const QCommandLineParser& parser, Options& options);

    // recordingFrames: the frames of the recording the instrument plays (0: none, nothing forced).
    CZarvoRunSamples(CZarvoRun& run, const Options& options, qint64 recordingFrames);

    // The protocols to start, in order.
    QStringList Starts() const;
    // Speed, session and CSV file; an empty text on success.
    QString Open();
    // Before each start: the sample's ID, counter, repository and free disk space.
    void BeforeStart(const QString& protocol);
    // Between ticks: forces the next step once the sample has seen the whole recording.
    void Poll(intptr_t protocol);
    // After each protocol: the data set and the result row.
    void AfterEnd(const QString& protocol);
    // Closes the CSV file and the session; an empty text on success.
    QString Finish();
    // The operator's answer to the file-write-error dialogue: true for its first button ("Retry").
    bool AnswerFileWriteError();

private:
    static constexpr int kRetries = 3;

    CZarvoRun& m_run;
    Options m_options;
    qint64 m_llRecordingFrames = 0;
    intptr_t m_session = 0;
    intptr_t m_csv = 0;
    int m_nSample = 0;
    bool m_bForced = false;
    int m_nRetries = 0;
};
