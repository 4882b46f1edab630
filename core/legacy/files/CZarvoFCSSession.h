// The open legacy data file: its CZarvoFCSFile and, once a session opened for changes makes one, a working
// file ("FCSTemp_…") that takes rewritten and (mode 2) new data sets. The map sends a changed data set to its
// newest copy; Close folds it all into one finished file written beside the target and renamed over it in one
// step.
#pragma once

#include "legacy/files/CZarvoFCSFile.h"
#include "platform/ZarvoExport.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTemporaryFile;

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoFCSSession
{
public:
    CZarvoFCSSession();
    ~CZarvoFCSSession();
    CZarvoFCSSession(const CZarvoFCSSession&) = delete;
    CZarvoFCSSession& operator=(const CZarvoFCSSession&) = delete;

    // 0 read, 1 create, 2 change an existing file, 3 append (created when missing); in modes 2 and 3 the
    // first update (or mode 2's first append) makes the working file. 0, or the failure with nothing left open.
    int Open(const QString& fileName, int mode);
    // Writes the finished file (newName when not empty, else the data file): the data sets in order, each
    // in its newest version and linked by "$NEXTDATA", the first carrying "ZRV$BEGINLOG"/"ZRV$ENDLOG" of
    // the log text written behind the last; made read-only when the user's role holds attributes 1 and 2.
    // Mode 0 only closes. 0; 1 when it fails: the target is as it was and the working file is kept.
    int Close(const QString& newName, const std::string& logText);
    int GetNumDatasets() const;
    bool GetModifiedFlag() const { return !m_Map.empty(); }
    int GetOpenMode() const { return m_nMode; }
    int PrepareToRead(int index, CZarvoFCSFile*& file);
    int PrepareToUpdate(int index, CZarvoFCSFile*& file);
    int PrepareToAppend(CZarvoFCSFile*& file);
    int GetKeywordValue(int index, const QString& keyword, QString& value);
    int GetFileName(QString& name) const;
    int GetFilePath(QString& path) const;
    int ExportFCS20(int index, const QString& targetName);
    // The working file's path, empty without one.
    QString GetWorkingFileName() const { return m_strWorkingFileName; }

private:
    void Release(bool keepWorkingFile);
    int Fold(const QString& target, const std::string& logText);
    bool MakeWorkingFile();

    std::unique_ptr<CZarvoFCSFile> m_pDataFile;
    std::unique_ptr<CZarvoFCSFile> m_pWorkingFile;
    int m_nMode = -1;
    std::map<int, int> m_Map;
    std::vector<int> m_Appended;
    QString m_strWorkingFileName;
    std::unique_ptr<QTemporaryFile> m_pWorkingName;
    bool m_bKeepWorkingFile = false;
};
} // namespace ZarvoLegacy
