#include "platform/usb/CZarvoUsbRegistry.h"

#include "platform/usb/CZarvoUsbHandle.h"
#include "platform/usb/IZarvoUsbDevice.h"
#include "platform/usb/ZarvoUsbTypes.h"

#include <algorithm>

namespace
{
const QString kPipeSuffix = QStringLiteral("\\PIPE_0x0");
}

CZarvoUsbRegistry& CZarvoUsbRegistry::Instance()
{
    static CZarvoUsbRegistry* registry = new CZarvoUsbRegistry; // lives as long as the process
    return *registry;
}

bool CZarvoUsbRegistry::Attach(const QUuid& interfaceId, const QString& path, IZarvoUsbDevice* device)
{
    if (!device || path.isEmpty() || path.contains(kPipeSuffix))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& a : m_attached)
            if (a->path == path)
                return false;
        auto attachment = std::make_shared<ZarvoUsbAttachment>();
        attachment->interfaceId = interfaceId;
        attachment->path = path;
        attachment->device = device;
        m_attached.push_back(std::move(attachment));
    }
    Notify(interfaceId, path, true);
    return true;
}

void CZarvoUsbRegistry::Detach(const QString& path)
{
    std::shared_ptr<ZarvoUsbAttachment> gone;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_attached.begin(), m_attached.end(),
                               [&](const auto& a) { return a->path == path; });
        if (it == m_attached.end())
            return;
        gone = *it;
        m_attached.erase(it);
        // Handles still holding the attachment now fail with NoDevice.
        gone->device = nullptr;
    }
    Notify(gone->interfaceId, gone->path, false);
}

QStringList CZarvoUsbRegistry::Enumerate(const QUuid& interfaceId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    QStringList paths;
    for (const auto& a : m_attached)
        if (a->interfaceId == interfaceId)
            paths << a->path;
    return paths;
}

std::unique_ptr<CZarvoUsbHandle> CZarvoUsbRegistry::Open(const QString& path)
{
    QString devicePath = path;
    int pipe = -1;
    const qsizetype at = path.lastIndexOf(kPipeSuffix);
    if (at >= 0)
    {
        // Decimal digits only: no sign, no blanks, nothing after the number.
        const QString number = path.mid(at + kPipeSuffix.size());
        if (number.isEmpty() || number.size() > 2)
            return nullptr;
        pipe = 0;
        for (const QChar c : number)
        {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return nullptr;
            pipe = pipe * 10 + (c.unicode() - '0');
        }
        if (pipe >= ZarvoUsb::kMaxPipes)
            return nullptr;
        devicePath = path.left(at);
    }
    std::shared_ptr<ZarvoUsbAttachment> attachment;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& a : m_attached)
            if (a->path == devicePath)
                attachment = a;
    }
    if (!attachment || !attachment->device)
        return nullptr;
    if (pipe >= 0 && !attachment->device->OpenPipe(pipe))
        return nullptr;
    return std::unique_ptr<CZarvoUsbHandle>(new CZarvoUsbHandle(attachment, devicePath, pipe));
}

int CZarvoUsbRegistry::Subscribe(Listener listener)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int id = m_nextListener++;
    m_listeners[id] = std::move(listener);
    return id;
}

void CZarvoUsbRegistry::Unsubscribe(int id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_listeners.erase(id);
}

bool CZarvoUsbRegistry::RegisterWindow(const QUuid& interfaceId, long window)
{
    if (window == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto entry = std::make_pair(interfaceId, window);
    if (std::find(m_windows.begin(), m_windows.end(), entry) == m_windows.end())
        m_windows.push_back(entry);
    return true;
}

void CZarvoUsbRegistry::UnregisterWindow(long window)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [&](const auto& w) { return w.second == window; }),
                    m_windows.end());
}

void CZarvoUsbRegistry::Notify(const QUuid& interfaceId, const QString& path, bool arrived)
{
    // Listeners are called without the lock, so that they may enumerate or open at once.
    std::vector<Listener> listeners;
    std::vector<long> windows;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& [id, l] : m_listeners)
            listeners.push_back(l);
        for (const auto& [id, w] : m_windows)
            if (id == interfaceId)
                windows.push_back(w);
    }
    for (const auto& l : listeners)
        l(interfaceId, path, arrived);
    emit DeviceChanged(interfaceId, path, arrived);
    for (long w : windows)
        emit WindowNotification(w, path, arrived);
}
