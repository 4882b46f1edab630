// An FCS file's descriptor kept after its session closed the file, so that the runs read from it can read
// their raw events again (a compensation changed, a data set is written) rather than keep a copy of them in
// memory. The file is believed only while its size and modification time are those it had when it was read:
// a file replaced or removed under its path keeps its bytes for the descriptor, one rewritten in place does
// not.
#pragma once

#include <QString>

#include <memory>

class QIODevice;

class TReadOnlyFile
{
public:
    // The descriptor of a file only read through its device, which several threads can read at any offset;
    // -1 for any other device.
    static int handleOf(const QIODevice* device);
    // length bytes at offset of the descriptor's file; false when fewer are there.
    static bool readAt(int handle, qint64 offset, char* target, qint64 length);

    // A descriptor of its own for the file open for reading on device; null for any other device.
    static std::shared_ptr<TReadOnlyFile> keep(const QIODevice* device);
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    QString path() const { return mPath; }
    // Whether the file still has the size and modification time it had when kept.
    bool unchanged() const;
    // length bytes at offset, from the file as it was kept; false when it changed or is shorter.
    bool read(qint64 offset, char* target, qint64 length) const;
    int handle() const { return mHandle; }

private:
    TReadOnlyFile(int handle, const QString& path);

    int mHandle = -1;
    QString mPath;
    qint64 mSize = -1;
    qint64 mModifiedSeconds = 0;
    qint64 mModifiedNanoseconds = 0;
};
