#include "platform/ZarvoSingleApplication.h"

#include "platform/ZarvoIpc.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include <algorithm>

namespace
{
const QByteArray kAck = QByteArrayLiteral("ack");
constexpr int kHeaderBytes = 4;
// A connection that has not delivered its message by then is dropped, so a stuck client never
// holds resources of the running instance.
constexpr int kStalledConnectionMs = 10000;
// Pause between connection attempts while the holder of the lock is not listening yet.
constexpr int kConnectRetryMs = 20;
// Keeps the socket path well inside the system's limit for local socket names.
constexpr int kMaxStemChars = 40;

// The id becomes part of file names: anything but plain characters, and overlong ids, are replaced,
// with a hash of the whole id added so that different ids never share a lock.
QString FileStem(const QString& id)
{
    QString stem;
    bool changed = false;
    for (const QChar c : id)
    {
        const bool plain =
            (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-');
        stem += plain ? c : QLatin1Char('_');
        changed = changed || !plain;
    }
    if (stem.size() > kMaxStemChars)
    {
        stem.truncate(kMaxStemChars);
        changed = true;
    }
    if (changed || stem.isEmpty())
    {
        const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex();
        stem += QLatin1Char('_') + QString::fromLatin1(hash.left(16));
    }
    return QStringLiteral("app-") + stem;
}

int Remaining(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}
} // namespace

CZarvoSingleApplication::CZarvoSingleApplication(const QString& id, QObject* parent)
    : QObject(parent), m_id(id)
{
    const QString stem = FileStem(id);
    m_serverName =
        ZarvoIpc::RuntimeFolder() + QLatin1Char('/') + ZarvoIpc::Key(stem) + QStringLiteral(".sock");
    m_marker = std::make_unique<CZarvoInstanceMarker>(stem);
    claim();
}

CZarvoSingleApplication::~CZarvoSingleApplication()
{
    // Closing the server removes its socket file; only then is the lock given up.
    delete m_server;
    m_server = nullptr;
    m_marker.reset();
}

bool CZarvoSingleApplication::claim()
{
    if (m_marker->IsHeld())
        return true;
    if (!m_marker->Acquire())
        return false;
    // Only the lock holder listens, so a socket file found now was left by a holder that died.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CZarvoSingleApplication::acceptConnections);
    if (!m_server->listen(m_serverName))
        qWarning("Single instance %s cannot listen: %s", qPrintable(m_id),
                 qPrintable(m_server->errorString()));
    return true;
}

bool CZarvoSingleApplication::isRunning()
{
    return !claim();
}

bool CZarvoSingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    const QByteArray payload = message.toUtf8();
    if (payload.size() > kMaxMessageBytes)
        return false;
    // The sender blocks rather than running an event loop, so nothing of the host runs meanwhile.
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    QLocalSocket socket;
    for (;;)
    {
        if (!isRunning())
            return false; // nobody else holds the id (any more)
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(Remaining(deadline)))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(std::min(kConnectRetryMs, Remaining(deadline)));
    }

    QByteArray frame(kHeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    if (socket.write(frame) != frame.size())
        return false;
    while (socket.bytesToWrite() > 0)
    {
        if (!socket.waitForBytesWritten(Remaining(deadline)))
            return false;
    }
    QByteArray reply;
    while (reply.size() < kAck.size())
    {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(Remaining(deadline)))
            break;
        reply += socket.read(kAck.size() - reply.size());
    }
    return reply == kAck;
}

void CZarvoSingleApplication::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
    {
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, pending] { readFrom(socket, *pending); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kStalledConnectionMs, socket,
                           [socket]
                           {
                               socket->abort();
                               socket->deleteLater();
                           });
        readFrom(socket, *pending);
    }
}

// The other instance is untrusted: its length word is checked before anything is read or kept.
void CZarvoSingleApplication::readFrom(QLocalSocket* socket, QByteArray& pending)
{
    for (;;)
    {
        qint64 wanted = kHeaderBytes - pending.size();
        if (wanted <= 0)
        {
            const quint32 length = qFromBigEndian<quint32>(pending.constData());
            if (length > quint32(kMaxMessageBytes))
            {
                socket->disconnect(this);
                socket->abort();
                return;
            }
            wanted = kHeaderBytes + qint64(length) - pending.size();
            if (wanted == 0)
                break;
        }
        const QByteArray chunk = socket->read(wanted);
        if (chunk.isEmpty())
            return; // the rest comes with a later readyRead
        pending += chunk;
    }

    socket->disconnect(this);
    const QString message =
        QString::fromUtf8(pending.constData() + kHeaderBytes, pending.size() - kHeaderBytes);
    pending.clear();
    // Written out now: a listener may end the event loop before the socket would flush by itself.
    socket->write(kAck);
    socket->flush();
    socket->disconnectFromServer();
    // Activate before telling the listeners: a listener may delete this object.
    if (m_bActivateOnMessage)
        activateWindow();
    emit messageReceived(message);
}

void CZarvoSingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_window = window;
    m_bActivateOnMessage = activateOnMessage;
}

QWidget* CZarvoSingleApplication::activationWindow() const
{
    return m_window.data();
}

void CZarvoSingleApplication::activateWindow()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}
