// The persistence engine's result CSV files: each written in a copy of its own in the samples folder, which
// joins the acquisition session's note, and copied onto its target on close; and the file rules of the
// results.
#include "engine/CZarvoPersistenceEngine.h"
#include "engine/CZarvoPersistenceEngineParts.h"

#include "base/ZarvoAccessRights.h"
#include "engine/CZarvoAssayEngine.h"
#include "files/CZarvoFileException.h"
#include "files/ZarvoWorkingCopies.h"
#include "platform/ZarvoSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace ZarvoPersistenceParts
{
bool ProtectsFiles()
{
    const int role = GetAccessRights();
    return GetUserAttributePermission(role, 1) && GetUserAttributePermission(role, 2);
}

void TakeTargetPermissions(const QString& file, const QString& target)
{
    const QFileDevice::Permissions usual = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(file, QFileInfo::exists(target) ? QFile::permissions(target) | QFileDevice::WriteOwner |
                                                                QFileDevice::WriteUser
                                                          : usual);
}
} // namespace ZarvoPersistenceParts

using namespace ZarvoPersistenceParts;

int CZarvoPersistenceEngine::OpenCSVFile(const char* targetName, ZarvoAccessMode mode, CZarvoCSVFile*& file,
                                         bool rowsFromDataFile)
{
    file = nullptr;
    const QString target = Utf8(targetName);
    m_strCSVTargetPath = target;
    QString path = target;
    bool workingCopy = false;
    if (!m_pEngine || !m_pEngine->IsInstrumentCheck())
    {
        // A copy of its own in "Samples": names from the clock alone meet when two files open in one
        // millisecond.
        const QDateTime now = QDateTime::currentDateTime();
        const QString pattern = ZarvoSystem::SamplesFolder() + QStringLiteral("/Fennoxar") +
                                now.toString(QStringLiteral("ddMMyyyyhhmmss")) + QString::number(now.time().msec()) +
                                QStringLiteral("_XXXXXX.CSV");
        QDir().mkpath(ZarvoSystem::SamplesFolder());
        QTemporaryFile placeholder(pattern);
        placeholder.setAutoRemove(false);
        const bool exists = QFileInfo(target).isFile();
        if (target.isEmpty() || (mode == ZarvoRead && !exists) || !placeholder.open())
        {
            m_strCSVTargetPath.clear();
            return 1;
        }
        path = placeholder.fileName();
        placeholder.close();
        // A private temporary file: a new target takes its permissions, which are to be the user's usual.
        QFile::setPermissions(path, ZarvoSystem::NewFilePermissions());
        workingCopy = true;
        // Noted before it gets content: a process killed while the target is copied in leaves nothing
        // nobody records. A new file's copy starts empty, and takes nothing of the target.
        if (mode != ZarvoRead)
        {
            // The result file joins the note of the acquisition session open beside it.
            const bool sessionOpen = m_pEngine && m_pEngine->GetActiveFCSSession();
            if (rowsFromDataFile)
                ZarvoWorkingCopies::ClaimCopyOf(path, target);
            else
                ZarvoWorkingCopies::ClaimResults(path, target, sessionOpen ? m_strNotedSession : QString());
        }
        if (exists && mode != ZarvoCreate && !CZarvoFile::CopyFile(target, path, false))
        {
            QFile::remove(path);
            ZarvoWorkingCopies::Release(path);
            m_strCSVTargetPath.clear();
            return 1;
        }
    }
    auto entry = std::make_unique<CSVEntry>();
    entry->file = std::make_unique<CZarvoCSVFile>();
    entry->target = target;
    const int opened = entry->file->Open(path, mode);
    if (opened != 0)
    {
        entry.reset();
        if (workingCopy)
        {
            QFile::remove(path);
            ZarvoWorkingCopies::Release(path);
        }
        m_strCSVTargetPath.clear();
        return opened;
    }
    file = entry->file.get();
    m_CSVFiles.push_back(std::move(entry));
    m_strCSVTargetPath = target;
    return 0;
}

int CZarvoPersistenceEngine::AppendCSVDataset(CZarvoCSVFile* file)
{
    if (!file || !m_pEngine || !(FindCSV(file) || m_pEngine->OwnCSVFile(file)) || !file->isOpen() ||
        !file->isWritable())
        return 1;
    try
    {
        file->SeekToEnd();
        return m_pEngine->WriteCSV(file);
    }
    catch (const CZarvoFileException& error)
    {
        Tell(QStringLiteral("ERROR:: CSV dataset could not be updated with the changed settings due to following "
                            "file error: '%1'. You may re-generate CSV file from Analysis mode.")
                 .arg(error.GetErrorText()));
        m_pEngine->AddLogEntry(ZarvoLogError, QStringLiteral("CSV dataset could not be updated with the changed "
                                                             "settings due to following file error: '%1'.")
                                                  .arg(error.GetErrorText()));
        return 12;
    }
    catch (...)
    {
        Tell(QStringLiteral("ERROR:: CSV dataset could not be updated with the changed settings."));
        m_pEngine->AddLogEntry(ZarvoLogError,
                               QStringLiteral("CSV dataset could not be updated with the changed settings"));
        return 12;
    }
}

void CZarvoPersistenceEngine::DiscardCSVFile(CZarvoCSVFile*& file)
{
    CSVEntry* entry = FindCSV(file);
    if (!entry)
        return;
    const QString working = file->fileName();
    const bool ownCopy = working != entry->target;
    file->close();
    if (ownCopy)
    {
        QFile::remove(working);
        ZarvoWorkingCopies::Release(working);
    }
    ForgetCSV(file);
    m_strCSVTargetPath.clear();
}

void CZarvoPersistenceEngine::ForgetCSV(CZarvoCSVFile*& file)
{
    if (m_pEngine && m_pEngine->GetActiveCSVFile() == file)
        m_pEngine->SetActiveCSVFile(nullptr);
    m_CSVFiles.erase(std::remove_if(m_CSVFiles.begin(), m_CSVFiles.end(),
                                    [f = file](const auto& e) { return e->file.get() == f; }),
                     m_CSVFiles.end());
    file = nullptr;
}

int CZarvoPersistenceEngine::CloseCSVFile(CZarvoCSVFile*& file)
{
    CSVEntry* entry = FindCSV(file);
    if (!entry)
        return 1;
    const QString working = file->fileName();
    const QString target = entry->target;
    auto destroy = [&]() { ForgetCSV(file); };
    try
    {
        file->close();
        if (m_pEngine && m_pEngine->IsInstrumentCheck())
        {
            destroy();
            m_strCSVTargetPath.clear();
            return 0;
        }
        // A result file that got no line leaves no file: an empty one would stand in the way of the next run
        // of that name ("This filename already exists"). An empty target an earlier run left goes with it.
        if (QFileInfo(working).size() == 0)
        {
            QFile::remove(working);
            ZarvoWorkingCopies::Release(working);
            const QFileInfo left(target);
            if (left.isFile() && left.size() == 0 && !CZarvoFile::IsReadOnly(target))
                QFile::remove(target);
            destroy();
            m_strCSVTargetPath.clear();
            return 0;
        }
        // The target is made writable for the copy, as the session file is on close: a role that protects
        // its results protects the target again below, and a failed copy puts the protection back.
        const bool unprotected = CZarvoFile::IsReadOnly(target) && ZarvoSystem::SetReadOnly(target, false);
        TakeTargetPermissions(working, target);
        if (!CZarvoFile::CopyFile(working, target, false))
        {
            if (unprotected)
                ZarvoSystem::SetReadOnly(target, true);
            Tell(QStringLiteral("ERROR:: CSV file could not be copied successfully. Data is saved in the following "
                                "local file:\n%1")
                     .arg(working));
            destroy();
            return 1;
        }
        QFile::remove(working);
        ZarvoWorkingCopies::Release(working);
        if (ProtectsFiles())
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther);
        destroy();
        m_strCSVTargetPath.clear();
        return 0;
    }
    catch (...)
    {
        destroy();
        m_strCSVTargetPath.clear();
        return 1;
    }
}
