// An FCS file kept after its session closed it, so that the runs read from it can read their raw events
// again (a compensation changed, a data set is written) rather than keep a copy of them in memory. The file
// is believed only while its size and modification time are those it had when it was read.
//
// The program may hold any number of such files: only a bounded set of them keeps a descriptor open at a
// time (the least recently read gives its descriptor up first), and a file without one is opened again by its
// path when it is read. A file replaced or removed under its path still reads from a descriptor it holds; one
// that gave its descriptor up cannot be read again then, and says so.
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

    // The file open for reading on device, as it is now (holding a descriptor of its own while the bound
    // lets it); null for any other device.
    static std::shared_ptr<TReadOnlyFile> keep(const QIODevice* device);
    // How many kept files may hold a descriptor at once (a quarter of the process's limit, 8 to 64).
    static int descriptorsAtMost();
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    // A descriptor of the file as it was kept, open while the lease lives (several threads may read
    // through it); no handle when the file changed, was removed or cannot be opened.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        int handle() const { return mHandle; }
        explicit operator bool() const { return mHandle >= 0; }

    private:
        friend class TReadOnlyFile;
        Lease(const TReadOnlyFile* file, int handle) : mFile(file), mHandle(handle) {}
        const TReadOnlyFile* mFile = nullptr;
        int mHandle = -1;
    };
    Lease lease() const;

    QString path() const { return mPath; }
    // Whether the file still has the size and modification time it had when kept.
    bool unchanged() const;
    // length bytes at offset, from the file as it was kept; false when it changed, is shorter or cannot be
    // opened again.
    bool read(qint64 offset, char* target, qint64 length) const;

private:
    explicit TReadOnlyFile(const QString& path);
    // The pool's side: called with its lock held.
    void giveUpDescriptor() const;
    void makeRoom() const;

    QString mPath;
    qint64 mSize = -1;
    qint64 mModifiedSeconds = 0;
    qint64 mModifiedNanoseconds = 0;
    // The descriptor while the file holds one, and how many leases read through it.
    mutable int mHandle = -1;
    mutable int mLeases = 0;
    mutable quint64 mLastUse = 0;
};
