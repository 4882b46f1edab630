// The library's raw-data recorder: one ".RAW" file per sample beside the session file, opened when the
// sample's first samples arrive.
#pragma once

#include "files/ZarvoRawFormat.h"
#include "platform/ZarvoExport.h"

#include <QFile>
#include <QString>

class CZarvoAssayEngine;

class ZARVO_EXPORT CZarvoRAWDataFile : public QFile
{
public:
    // A recording is refused, or stopped, below this much free space on its drive.
    static constexpr qint64 kReserveBytes = qint64(100) << 20;
    // Free space is asked again after this many bytes.
    static constexpr qint64 kSpaceCheckInterval = qint64(16) << 20;

    explicit CZarvoRAWDataFile(CZarvoAssayEngine* engine);
    ~CZarvoRAWDataFile() override;
    CZarvoRAWDataFile(const CZarvoRAWDataFile&) = delete;
    CZarvoRAWDataFile& operator=(const CZarvoRAWDataFile&) = delete;

    CZarvoAssayEngine* GetEngine() const { return m_pEngine; }
    const QString& GetBaseName() const { return m_strBaseName; }
    const QString& GetExtension() const { return m_strExtension; }
    // Names the recordings after a session file ("Run.fcs" -> "Run_0001.RAW").
    void SetBaseName(const QString& sessionFile);
    // "<base>_<nnnn><extension>"; empty without a base name.
    QString RecordingName(int sample) const;

    // Ends the open recording and names the next one; the file is created by the first Write.
    void Prepare(int sample);
    // Writes the samples as they are, after the header when the recording starts. The bytes written,
    // 0 when nothing is recorded.
    qint64 Write(const short* samples, qint64 bytes);
    // Closes the recording (removing it when empty) and forgets the pending name.
    void CloseRecording();
    // The header for the engine's instrument and the padding after it; -1 when none can be built.
    int BuildHeader(ZarvoRawFormat::Header& header) const;
    const QString& GetPendingName() const { return m_strPending; }

private:
    bool Start();
    void Warn(const QString& text) const;
    bool EnoughSpace(qint64& freeMB) const;

    QString m_strBaseName;
    QString m_strExtension = QStringLiteral(".RAW");
    CZarvoAssayEngine* m_pEngine;
    QString m_strPending;
    // Set when the pending recording has been refused, so the refusal is reported once.
    bool m_bRefused = false;
    qint64 m_llSinceSpaceCheck = 0;
};
