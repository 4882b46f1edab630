// Names of shared objects between processes (shared memory, instance markers), with a namespace
// that tests set through ZARVO_IPC_NAMESPACE so that parallel test programs never meet.
#pragma once

#include "platform/ZarvoExport.h"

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
// shutting its engines down), it is detached when the process exits, so that the system does not keep it
// once its last user is gone. The owner forgets it before it destroys it.
ZARVO_EXPORT void DetachAtExit(QSharedMemory* segment);
ZARVO_EXPORT void ForgetAtExit(QSharedMemory* segment);

// The owner of such a segment: forgets it when it destroys it.
struct TSegmentDeleter
{
    ZARVO_EXPORT void operator()(QSharedMemory* segment) const;
};
using TSegmentPtr = std::unique_ptr<QSharedMemory, TSegmentDeleter>;
} // namespace ZarvoIpc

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
