// The core library's one file class: block reads and writes, positioning and opening by access mode; every
// read, write and positioning failure throws CZarvoFileException.
#pragma once

#include "files/CZarvoFileException.h"
#include "platform/ZarvoExport.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

enum ZarvoAccessMode : int
{
    ZarvoCreate = 0,
    ZarvoRead = 1,
    ZarvoUpdate = 2,
    ZarvoAppend = 3
};

enum class ZarvoFileStep
{
    Write,
    Replace
};

class ZARVO_EXPORT CZarvoFile : public QFile
{
public:
    // Test fault injection, run before each block write and file replacement: a write keeps only the bytes
    // returned (fewer fail it as a full disk does), a replacement fails below 0; nullptr removes the hook.
    using FaultHook = std::function<qint64(ZarvoFileStep step, const QString& path, qint64 bytes)>;
    static void SetFaultHook(FaultHook hook);
    // Told the name of the temporary file beside a destination before a copy writes it (the working copies'
    // notes record it there); one for the process, set once.
    using TemporaryHook = void (*)(const QString& destination, const QString& temporary);
    static void SetTemporaryHook(TemporaryHook hook);

    CZarvoFile();
    ~CZarvoFile() override;

    // 0 opened, 1 failed (also for a read-only file opened for writing), 4 unknown mode.
    int Open(const QString& path, ZarvoAccessMode mode);
    // Returns count; anything less throws.
    quint32 ReadBlock(void* buffer, quint32 count);
    // Zero bytes or a null buffer write nothing and succeed.
    void WriteBlock(const void* buffer, quint32 count);
    // One Latin-1 byte per character, no terminator.
    void WriteString(const QString& text);
    // Origin 0: from the start, 1: from the current position, 2: the length minus offset; others: no move.
    qint64 Seek(qint64 offset, int origin);
    void SeekToBegin();
    qint64 SeekToEnd();
    qint64 GetLength();
    qint64 GetPosition() const;
    bool SetLength(qint64 length);
    bool Exists(QFileInfo& info) const;
    void close() override;

    // The copy goes to a file beside the destination that then replaces it, so a failed copy leaves the
    // destination as it was. Refuses a read-only destination and copying a file onto itself. The file beside
    // is named in a working copy's note that names the destination, before the copy begins.
    static bool CopyFile(const QString& source, const QString& destination, bool failIfExists);
    // Renames source over destination in one step after flushing source to disk; false for a read-only
    // destination.
    static bool ReplaceFile(const QString& source, const QString& destination);
    // The pattern of the temporary file written beside destination before it takes destination's name: a
    // shape of this suite's own, which no file a user keeps beside it has ("run1.FCS.backup" stays).
    static QString TemporaryPattern(const QString& destination);
    // Whether name (a file name, no folder) is of that shape for the destination's file name.
    static bool IsTemporaryName(const QString& name, const QString& destinationName);
    // An existing file without any write permission.
    static bool IsReadOnly(const QString& path);

private:
    [[noreturn]] void ThrowDeviceError(const QString& fallback);
};
