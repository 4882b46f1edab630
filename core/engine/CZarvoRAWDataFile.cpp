#include "engine/CZarvoRAWDataFile.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "engine/IZarvoEngineForm.h"
#include "platform/ZarvoSystem.h"

#include <QFileInfo>

// A recording is created only when its sample's first samples arrive. Naming the next sample's file in
// advance used to open (and empty) it at once, so a host that did not advance its sample counter emptied
// the previous sample's recording; now an existing recording with content is never emptied. Every
// recording that cannot start or goes on no longer is reported once in the engine's log.

CZarvoRAWDataFile::CZarvoRAWDataFile(CZarvoAssayEngine* engine) : m_pEngine(engine) {}

CZarvoRAWDataFile::~CZarvoRAWDataFile()
{
    CloseRecording();
}

void CZarvoRAWDataFile::SetBaseName(const QString& sessionFile)
{
    m_strBaseName = sessionFile;
    if (sessionFile.size() < 4 || sessionFile.right(4).toLower() != QLatin1String(".fcs"))
        return;
    const QString stem = sessionFile.left(sessionFile.size() - 4);
    if (stem.size() >= 4 && stem.at(stem.size() - 4) == QLatin1Char('.'))
    {
        m_strExtension = stem.right(4) + QStringLiteral(".RAW");
        m_strBaseName = stem.left(stem.size() - 4);
    }
    else
    {
        m_strExtension = QStringLiteral(".RAW");
        m_strBaseName = stem;
    }
}

QString CZarvoRAWDataFile::RecordingName(int sample) const
{
    // Without a session the name would be "_0001.RAW" in whatever the current folder is.
    if (m_strBaseName.isEmpty())
        return {};
    return m_strBaseName + QLatin1Char('_') + QString::asprintf("%04d", sample) + m_strExtension;
}

void CZarvoRAWDataFile::Prepare(int sample)
{
    if (isOpen())
        close();
    m_strPending = RecordingName(sample);
    m_bRefused = false;
    m_llSinceSpaceCheck = 0;
}

qint64 CZarvoRAWDataFile::Write(const short* samples, qint64 bytes)
{
    if (!samples || bytes <= 0)
        return 0;
    if (!isOpen())
    {
        if (m_bRefused)
            return 0;
        if (!Start())
        {
            m_bRefused = true;
            return 0;
        }
    }
    m_llSinceSpaceCheck += bytes;
    if (m_llSinceSpaceCheck >= kSpaceCheckInterval)
    {
        m_llSinceSpaceCheck = 0;
        qint64 freeMB = 0;
        if (!EnoughSpace(freeMB))
        {
            // Stopped while the session file still has room for the sample's data set.
            Warn(QStringLiteral("Raw data recording %1 stopped: only %2 MB of free disk space left.")
                     .arg(fileName())
                     .arg(freeMB));
            close();
            m_bRefused = true;
            return 0;
        }
    }
    const qint64 written = write(reinterpret_cast<const char*>(samples), bytes);
    if (written != bytes)
    {
        Warn(QStringLiteral("Raw data recording %1 stopped: %2").arg(fileName(), errorString()));
        close();
        m_bRefused = true;
        return written > 0 ? written : 0;
    }
    return written;
}

bool CZarvoRAWDataFile::Start()
{
    if (m_strPending.isEmpty())
    {
        Warn(QStringLiteral("Raw data are not recorded: no session file names the recording."));
        return false;
    }
    qint64 freeMB = 0;
    if (!EnoughSpace(freeMB))
    {
        Warn(QStringLiteral("Raw data recording %1 not started: only %2 MB of free disk space left.")
                 .arg(m_strPending)
                 .arg(freeMB));
        return false;
    }
    const IZarvoEngineForm* form = m_pEngine ? m_pEngine->GetGenerationForm() : nullptr;
    const bool headed = !form || form->WritesRawHeader();
    ZarvoRawFormat::Header header{};
    const int padding = headed ? BuildHeader(header) : 0;
    if (padding < 0)
    {
        Warn(QStringLiteral("Raw data recording %1 not started: no header for this instrument.").arg(m_strPending));
        return false;
    }
    const QFileInfo existing(m_strPending);
    if (existing.exists() && (!existing.isFile() || existing.size() > 0))
    {
        Warn(QStringLiteral("Raw data recording %1 already exists and is kept; this sample is not recorded.")
                 .arg(m_strPending));
        return false;
    }
    setFileName(m_strPending);
    if (!open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    {
        Warn(QStringLiteral("Raw data recording %1 could not be opened: %2").arg(m_strPending, errorString()));
        return false;
    }
    const QByteArray blanks(padding, ' ');
    if (headed && (write(header.data(), qint64(header.size())) != qint64(header.size()) ||
                   write(blanks.constData(), blanks.size()) != blanks.size()))
    {
        Warn(QStringLiteral("Raw data recording %1 could not be written: %2").arg(m_strPending, errorString()));
        close();
        remove();
        return false;
    }
    return true;
}

void CZarvoRAWDataFile::CloseRecording()
{
    if (isOpen())
    {
        const qint64 length = size();
        close();
        if (length == 0)
            remove();
    }
    m_strPending.clear();
    m_bRefused = false;
}

int CZarvoRAWDataFile::BuildHeader(ZarvoRawFormat::Header& header) const
{
    CZarvoInstrumentDriver* driver = m_pEngine ? m_pEngine->GetInstrumentDriver() : nullptr;
    if (!driver)
        return -1;
    CZarvoRunDriver* run = driver->GetRunDriver();
    int speed = 0;
    m_pEngine->GetCapillaryRunSpeed(speed);
    const IZarvoEngineForm* form = m_pEngine->GetGenerationForm();
    const int configuration =
        form ? form->RawHeaderConfiguration(m_pEngine->GetInstrumentType()) : m_pEngine->GetInstrumentType();
    return ZarvoRawFormat::BuildHeader(header, configuration, driver->GetSupportedNumChannels(),
                                       run ? run->GetRawDataRate() : 0, speed);
}

void CZarvoRAWDataFile::Warn(const QString& text) const
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogWarning, text);
}

// A drive that cannot tell its free space does not stop the recording; a failing write would.
bool CZarvoRAWDataFile::EnoughSpace(qint64& freeMB) const
{
    const QString folder = QFileInfo(isOpen() ? fileName() : m_strPending).absolutePath();
    const qint64 available = ZarvoSystem::FreeBytes(folder);
    freeMB = available < 0 ? -1 : available >> 20;
    return available < 0 || available >= kReserveBytes;
}
