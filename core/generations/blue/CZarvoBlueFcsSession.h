// A session file of the blue-laser builds, written in place: data sets appended to a chain, data sets
// rewritten with changed settings kept in a second file until the close, and the close that copies them
// with the log block and the log text into a new file which then replaces the session file. Every file
// error is told to the operator through the dialogue and the log, and leaves the file readable: a failed
// append is undone (previous $NEXTDATA restored, file cut back) or retried from the data set's start, a
// failed close leaves the session file as it was.
#pragma once

#include "base/ZarvoLogType.h"
#include "files/CZarvoFile.h"
#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CZarvoEventRepository;

class ZARVO_EXPORT CZarvoBlueFcsSession
{
public:
    // The operator's answer to a message with one or two buttons: true for the first. Without a dialogue
    // the second button (or the only one) is taken.
    using Dialog = std::function<bool(const QString& message, const QString& first, const QString& second)>;
    using Log = std::function<void(EZarvoLogType type, const QString& text)>;

    CZarvoBlueFcsSession();
    ~CZarvoBlueFcsSession();
    CZarvoBlueFcsSession(const CZarvoBlueFcsSession&) = delete;
    CZarvoBlueFcsSession& operator=(const CZarvoBlueFcsSession&) = delete;

    void SetDialog(Dialog dialog) { m_dialog = std::move(dialog); }
    void SetLog(Log log) { m_log = std::move(log); }

    // Modes 0 create, 1 and 2 open an existing file, 3 append (creating it). 0, or 1 for another mode, a
    // missing file in modes 1 and 2, or a file that cannot be opened; 10 for a chain that is not ours.
    int Open(const QString& path, int mode);
    int GetNumDatasets() const { return static_cast<int>(m_starts.size()); }
    const QString& FileName() const { return m_path; }
    int GetMode() const { return m_mode; }
    // A settings file: the name ends in ".zst" or ".ZST".
    static bool IsSettingsFile(const QString& path);

    // Appends a data set (with its events, or only its parameters) behind the last one: 0, or 11 after a
    // file error told to the operator (the file then holds no byte of it).
    int AppendDataset(const QByteArray& keywords, CZarvoEventRepository& repository, bool events, bool fcs30 = true);
    // A data set with changed settings, kept in the second file until the close merges it. 0, 1 or 11.
    int UpdateDataset(int index, const QByteArray& keywords, CZarvoEventRepository& repository);
    // Reads a data set (the rewritten copy when there is one): the layout readers' results, 3 out of range.
    int ReadDataset(int index, CZarvoEventRepository& repository, bool events);
    // Where a data set lies (the rewritten copy when there is one): false out of range.
    bool DatasetSource(int index, QString& path, qint64& start) const;

    // Required MiB to close a file of the given size: twice its size plus 5.
    static qint64 RequiredMiB(qint64 bytes) { return 2 * bytes / 1048576 + 5; }
    // Asks for free space until there is enough (Retry) or the operator closes without the log and the
    // changes (Close File), then closes. The result of Close.
    int CloseChecked(const QString& newName, const QByteArray& logText);
    // Whether a close with that new name (empty: none) writes the file: always in mode 3, in modes 1 and 2
    // only with a new name (the same name rewrites the file in place), in mode 0 only after a rewrite.
    bool WritesAtClose(const QString& newName) const;
    // 11 with the flag; 0 when nothing is written; else the rewrite's result (0, or 11 after a file
    // error with the session file left as it was).
    int Close(const QString& newName, const QByteArray& logText, bool withoutLogAndChanges);

    // The log text a close stored in a file; 0 with an empty text when there is none, 10 when the log
    // block names bytes outside the file.
    static int ExtractLog(const QString& path, QByteArray& log);

    // Appends result rows to an open CSV file through write: its result, 1 when the file is not open or
    // not writable, 11 after a file error (told to the operator; the file keeps its former length).
    static int AppendCSV(CZarvoFile& file, const std::function<int(CZarvoFile&)>& write, const Dialog& dialog,
                         const Log& log);

private:
    struct Span
    {
        qint64 start;
        qint64 size;
        qint64 textEnd;
    };
    bool Ask(const QString& message, const QString& first, const QString& second) const;
    void Write(EZarvoLogType type, const QString& text) const;
    int ScanChain();
    int AppendOnce(const QByteArray& dataset, bool& retry);
    int Rewrite(const QString& target, const QByteArray& logText);
    void CloseFiles(bool removeSecond);
    QString SecondPath() const { return m_path + QStringLiteral(".rewritten"); }

    QString m_path;
    int m_mode = -1;
    std::unique_ptr<CZarvoFile> m_file;
    std::unique_ptr<CZarvoFile> m_second;
    std::vector<Span> m_starts;
    std::map<int, Span> m_rewritten;
    // The newest copy in the second file and where its $NEXTDATA value lies (-1: no copy yet).
    qint64 m_secondLast = 0;
    qint64 m_secondLink = -1;
    Dialog m_dialog;
    Log m_log;
};
