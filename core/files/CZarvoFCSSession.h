// The FCS 3.0 file of one run or analysis session: data sets appended to a local working copy, rewritten
// data sets kept in a temporary file, and on close a complete new file with its analysis-setup and log
// blocks that then replaces the user's file in one step.
#pragma once

#include "files/CZarvoFCSFile.h"
#include "platform/ZarvoExport.h"

#include <QString>

#include <map>
#include <memory>

class ZARVO_EXPORT CZarvoFCSSession
{
public:
    CZarvoFCSSession();
    // Closes both files and removes the temporary file of rewrites, which nothing could read without the
    // session; an appending session's working copy and a new session's file stay, as after CloseOnError (an
    // update session's copy of its data file goes).
    virtual ~CZarvoFCSSession();
    CZarvoFCSSession(const CZarvoFCSSession&) = delete;
    CZarvoFCSSession& operator=(const CZarvoFCSSession&) = delete;

    // 0, or throws the int code of the failed step (1, 4, 6); CZarvoFileException passes through.
    int Open(const QString& path, ZarvoAccessMode mode);
    // 0; 13 the session's data are in the local file (GetLocalFileName) and not in the target; 1 otherwise.
    // An empty new name keeps the parent file's name.
    int Close(const QString& newName, const QString& logText, const QString& analysisSetupText,
              bool keepWorkingCopy);
    // Gives the session up: closes both files, removes the temporary file, keeps an appending session's
    // working copy (its samples); an update session's copy of its data file goes.
    void CloseOnError();

    // A generation that keeps its data sets in a session of its own answers these three from it.
    virtual int GetNumDatasets() const;
    // 0 with the file positioned at the data set's HEADER and its TEXT parsed; 1 (wrong mode, no file, index
    // out of range) or 6 (not an FCS data set) with file null.
    int PrepareToRead(int index, CZarvoFCSFile*& file);
    int PrepareToUpdate(int index, CZarvoFCSFile*& file);
    int PrepareToAppend(CZarvoFCSFile*& file);
    // The data set last appended is whole. A ZarvoCreate session writes its file beside the target under a
    // name of its own and gives it the target's name here, after its first data set: a session stopped
    // before that leaves no file, and never an empty or half-written one, under the target's name. 0, or 1
    // when the file could not take the target's name (tried again on close).
    int DatasetComplete();
    virtual int GetKeywordValue(int index, const QString& keyword, QString& value);
    // 0, 1, or 6 for an index out of range.
    int ExportFCS20(int index, const QString& baseName, int leaveOutParameter);
    void ClearUpdateMapEntry(int index);
    bool GetModifiedFlag() const { return !m_UpdateMap.empty(); }

    // 0, or 1 when no file is open.
    virtual int GetParentFileName(QString& name) const;
    int GetParentFilePath(QString& name) const;
    qint64 GetParentFileSize() const;
    void GetLocalFileName(QString& name) const { name = m_strLocalFileName; }
    // The working copy an appending session gathers its samples in while it is open; empty otherwise.
    void GetWorkingCopyName(QString& name) const { name = m_strWorkingCopy; }
    bool isSettingsSession() const { return m_bSettingsSession; }
    void SetSettingsSession(bool settings) { m_bSettingsSession = settings; }

private:
    void OpenWorkingCopy(const QString& path, ZarvoAccessMode mode);
    void OpenCreatedFile(const QString& path);
    bool PlaceCreatedFile(bool reopen);
    bool NewestCopy(int index, CZarvoFCSFile*& file, int& fileIndex) const;
    int CloseRebuilding(const QString& newName, const QString& logText, const QString& analysisSetupText,
                        bool& keepWorkingCopy);
    int CloseKeepingWorkingCopy(const QString& newName, const QString& logText,
                                const QString& analysisSetupText, bool& keepWorkingCopy);
    void BuildFile(CZarvoFCSFile& target, const QByteArray& logText, const QByteArray& analysisSetupText);
    void FinalCleanUp(bool keepWorkingCopy);
    void DropUpdateFile();
    void DropReadCopy();
    // The file the changed data sets go to, made in the temporary folder at the first change (a session
    // opened and killed without one leaves no empty file there); null when it cannot be made.
    CZarvoFCSFile* UpdateFile();

    std::unique_ptr<CZarvoFCSFile> m_pWorkingFile;
    std::unique_ptr<CZarvoFCSFile> m_pUpdateFile;
    int m_nMode = -1;
    std::map<int, int> m_UpdateMap;
    QString m_strTempName;
    QString m_strParentFileName;
    QString m_strLocalFileName;
    bool m_bSettingsSession = false;
    // The local working copy of modes ZarvoUpdate and ZarvoAppend.
    QString m_strWorkingCopy;
    // ZarvoCreate: the file's own name beside the target until it takes the target's name; empty after.
    QString m_strPendingFile;
    int m_nCompleteDatasets = 0;
};
