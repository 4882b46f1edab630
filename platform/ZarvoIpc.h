// Names of shared objects between processes (shared memory, instance markers), with a namespace
// that tests set through ZARVO_IPC_NAMESPACE so that parallel test programs never meet.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSharedMemory;

namespace ZarvoIpc
{
// The system-wide key for a named object: the namespace prefix followed by the name.
ZARVO_EXPORT QString Key(const QString& name);
// Folder of lock files; created on first use.
ZARVO_EXPORT QString RuntimeFolder();
// A segment the process holds attached: should its owner never be destroyed (a host that ends without
// shutting its engines down), `detach` runs when the process exits, so that the system does not keep the
// segment once its last user is gone. The owner forgets it before it destroys it.
ZARVO_EXPORT void DetachAtExit(void* segment, void (*detach)(void* segment));
// The same for a segment of Qt's.
ZARVO_EXPORT void DetachAtExit(QSharedMemory* segment);
ZARVO_EXPORT void ForgetAtExit(const void* segment);
// Detaches every such segment now: for a process about to end without its exit handlers.
ZARVO_EXPORT void DetachAllNow();
// Removes this user's segments (of any namespace) that a killed process left behind: marked as ours, held by
// no process, made by a process that has gone, and unchanged for at least minimumAgeSeconds (a segment a
// process has only just left may still be taken over). Gives how many went. The core library's start runs
// it, so that no segment stays in the system because no program of its namespace starts again.
ZARVO_EXPORT int RemoveAbandonedSegments(qint64 minimumAgeSeconds);
} // namespace ZarvoIpc

// A named segment shared between processes: a POSIX shared-memory object of this user's, named after the
// namespaced name. Each segment begins with a header naming what it was made for; a segment that names
// something else (or is not this user's alone) is passed over for the next candidate of the same name, which
// every process tries in the same order. Its lock is a robust process-shared mutex in the header, so a holder
// that dies does not leave it taken. A segment is made under a name of its own and published complete. Every
// handle holds a shared file lock on the segment; whoever takes it exclusively is the only user left and
// removes the segment as it detaches. Detached when destroyed, or at exit if never destroyed.
class ZARVO_EXPORT CZarvoSharedSegment
{
public:
    // `name` is namespaced by ZarvoIpc::Key.
    explicit CZarvoSharedSegment(const QString& name);
    ~CZarvoSharedSegment();
    CZarvoSharedSegment(const CZarvoSharedSegment&) = delete;
    CZarvoSharedSegment& operator=(const CZarvoSharedSegment&) = delete;

    // The segment of this name, made with `size` usable bytes when none exists yet. False when none can be
    // had, or when the one found holds fewer bytes than asked.
    bool AttachOrCreate(qsizetype size);
    // An existing segment of this name only.
    bool Attach(bool readOnly = false);
    void Detach();
    bool IsAttached() const;
    // Usable bytes, after the header.
    qsizetype Size() const;
    void* Data() const;
    // The segment's lock, shared by every process attached to it; the thread that takes it gives it back. One
    // that dies holding it leaves it to the next, with the segment as it left it.
    bool Lock();
    bool Unlock();
    const QString& Name() const { return m_name; }

    // How many candidate keys a name has: one per colliding segment a process passes over.
    static constexpr int kCandidates = 8;
    static constexpr qsizetype kHeaderBytes = 128;
    // The key of a name's candidate: the first is the name itself.
    static QString CandidateKey(const QString& name, int candidate);
    // The system's name of a key's shared-memory object: this user's, within the length the system allows,
    // and distinct for distinct keys.
    static QByteArray SystemName(const QString& key);

private:
    struct TMapping;
    bool Open(int candidate, qsizetype size, bool create, bool readOnly);
    bool Make(TMapping& mapping, int candidate, qsizetype size) const;

    QString m_name;
    std::unique_ptr<TMapping> m_segment;
};

// A named marker whose existence means that some start-up holds it. Backed by an advisory lock on a
// file, so a crashed holder never leaves it behind; two markers of one name conflict even inside
// one process.
class ZARVO_EXPORT CZarvoInstanceMarker
{
public:
    explicit CZarvoInstanceMarker(const QString& name);
    ~CZarvoInstanceMarker();
    CZarvoInstanceMarker(const CZarvoInstanceMarker&) = delete;
    CZarvoInstanceMarker& operator=(const CZarvoInstanceMarker&) = delete;

    // true when this object now holds the marker; false when another holder has it or the
    // lock file cannot be made.
    bool Acquire();
    bool IsHeld() const { return m_held; }
    void Release();

private:
    QString m_path;
    int m_fd = -1;
    bool m_held = false;
};
