// The in-process USB backend registry: backends attach device interfaces, the host enumerates, opens
// and is told of arrival and removal.
#pragma once

#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CZarvoUsbHandle;
class IZarvoUsbDevice;

// One attached device interface; handles share it, so that a removed device fails their calls.
struct ZarvoUsbAttachment
{
    QUuid interfaceId;
    QString path;
    IZarvoUsbDevice* device = nullptr; // none once detached
};

class ZARVO_EXPORT CZarvoUsbRegistry : public QObject
{
    Q_OBJECT
public:
    using Listener = std::function<void(const QUuid& interfaceId, const QString& path, bool arrived)>;

    static CZarvoUsbRegistry& Instance();

    // Backends. Attach is refused for an empty path, a path already present or no device.
    bool Attach(const QUuid& interfaceId, const QString& path, IZarvoUsbDevice* device);
    void Detach(const QString& path);

    // Host. Present device paths of the interface class, in order of arrival.
    QStringList Enumerate(const QUuid& interfaceId) const;
    // A device path opens the device; the device path followed by "\PIPE_0x0" and a decimal pipe number
    // opens that pipe. None when absent or refused.
    std::unique_ptr<CZarvoUsbHandle> Open(const QString& path);

    int Subscribe(Listener listener);
    void Unsubscribe(int id);
    // Windows that asked for arrival and removal notifications of an interface class; 0 is no window.
    bool RegisterWindow(const QUuid& interfaceId, long window);
    void UnregisterWindow(long window);

signals:
    void DeviceChanged(const QUuid& interfaceId, const QString& path, bool arrived);
    // Once for each registered window of the interface class.
    void WindowNotification(long window, const QString& path, bool arrived);

private:
    CZarvoUsbRegistry() = default;
    void Notify(const QUuid& interfaceId, const QString& path, bool arrived);

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<ZarvoUsbAttachment>> m_attached;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
    std::vector<std::pair<QUuid, long>> m_windows;
};
