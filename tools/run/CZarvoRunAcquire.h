// zarvo_run's acquisition road: adjust settings, then the given wells through the sequencer and the
// sampling protocol, each sample appended to a session file, the session exported as a result CSV file,
// all through the build's exported functions as a module program does it. Without wells, the session is
// opened before the protocols start and takes a data set at the end of every sampling run.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>

class CZarvoRun;

class CZarvoRunAcquire
{
public:
    struct Options
    {
        QStringList wells;      // "A1", "B12"
        QString session;        // the session file samples are appended to
        QString csv;            // the result CSV file exported at the end; none when empty
        int areaWidthChannel = -1;
        int eventsToAcquire = 0; // 0: until the sample's time is over
        // Open the session for appending (a new file is created so): its close writes the log and the
        // analysis setup behind the data sets, as a session of the module programs that append.
        bool append = false;
        // The session's access mode, the file kept as it is (-1: created, or appended with append; an existing
        // file is never replaced).
        int mode = -1;
    };

    CZarvoRunAcquire(CZarvoRun& run, const Options& options);

    // A well name as (row from 1, column from 1); false for a name that is none.
    static bool ParseWell(const QString& name, int& row, int& column);

    // Why the run would replace a file it was pointed at: an existing session or result file is only added
    // to, with append (or a session mode given); empty when nothing stands in the way.
    static QString ReplacesWithout(const Options& options);

    // The area/width channel and the worklist of the wells. An empty text on success.
    QString PrepareEngine();
    bool NewSession(intptr_t* session, intptr_t* csv);
    intptr_t Session() const { return m_session; }
    // The well's values, handed to the engine as the module program does (the CSV's concentrations use them).
    void SampleInfo(long sample, const char* id, long events, float originalVolume, float dilution);
    void StartSampling(intptr_t protocol);
    void StartAdjustSettings(intptr_t protocol);
    // A recording of this many frames that each sample plays anew: the sample ends once it is played whole.
    void SetRecordingFrames(qint64 frames) { m_llRecordingFrames = frames; }
    // Between ticks: the operator ends adjusting settings at once, and a sample once it has its events.
    void Poll();
    void SamplingRunComplete();
    // The operator resumes the sequencer whenever it pauses (it does after adjusting settings).
    void PauseResume(bool running);
    // Exports the CSV file and closes the session. An empty text on success.
    QString Finish();

private:
    CZarvoRun& m_run;
    Options m_options;
    intptr_t m_session = 0;
    int m_nDatasetsAtOpen = 0;  // what an appended session held before this run
    QString m_strOpenError;     // why the session could not be opened, for the run's end
    intptr_t m_sampling = 0;
    intptr_t m_adjusting = 0;
    long m_lnTarget = 0;
    qint64 m_llRecordingFrames = 0;
    int m_nSamples = 0;
    bool m_bResumePending = false;

public:
    bool TakeResumeRequest()
    {
        const bool pending = m_bResumePending;
        m_bResumePending = false;
        return pending;
    }
    int Samples() const { return m_nSamples; }
};
