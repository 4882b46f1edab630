#include "UpdaterTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace UpdaterTest
{
HttpServer::HttpServer(bool proxy) : mProxy(proxy)
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this,
            [this]
            {
                while (QTcpSocket* socket = nextPendingConnection())
                {
                    auto* buffer = new QByteArray;
                    connect(socket, &QTcpSocket::readyRead, socket,
                            [this, socket, buffer]
                            {
                                buffer->append(socket->readAll());
                                if (buffer->size() > 65536)
                                    socket->abort();
                                else if (buffer->contains("\r\n\r\n"))
                                {
                                    socket->setProperty("request", *buffer);
                                    buffer->clear();
                                    serve(socket);
                                }
                            });
                    connect(socket, &QTcpSocket::disconnected, socket,
                            [socket, buffer]
                            {
                                delete buffer;
                                socket->deleteLater();
                            });
                }
            });
}

QString HttpServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void HttpServer::serve(QTcpSocket* socket)
{
    ++requests;
    const QByteArray request = socket->property("request").toByteArray();
    const QList<QByteArray> lines = request.split('\n');
    QByteArray path = lines.value(0).split(' ').value(1);
    QByteArray authorization;
    for (const QByteArray& line : lines)
    {
        if (line.toLower().startsWith("proxy-authorization:"))
            authorization = line.mid(20).trimmed();
    }
    if (mProxy)
    {
        if (authorization.isEmpty())
        {
            socket->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"zarvo\"\r\n"
                          "Content-Length: 0\r\n\r\n");
            return;
        }
        ++authorized;
        authorizations.append(authorization);
        // An absolute address: the proxy serves it itself.
        const int slash = path.indexOf('/', path.indexOf("//") + 2);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    const auto found = files.constFind(QString::fromUtf8(path));
    if (found == files.constEnd())
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    else
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(found->size()) +
                      "\r\nConnection: close\r\n\r\n");
        socket->write(*found);
    }
    socket->disconnectFromHost();
}

QString closedHost()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

QByteArray zip(const QList<Entry>& entries)
{
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    for (const Entry& entry : entries)
    {
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first));
        file.write(entry.second);
        file.close();
    }
    archive.close();
    return data;
}

namespace
{
void put(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}
} // namespace

QByteArray emptyEntries(int count)
{
    QByteArray out;
    QByteArray central;
    for (int i = 0; i < count; ++i)
    {
        const QByteArray name = QStringLiteral("t%1.zst").arg(i).toLatin1();
        const quint64 offset = quint64(out.size());
        put(out, 0x04034b50, 4);
        put(out, 20, 2);
        put(out, 0, 2 + 2 + 2 + 2 + 4 + 4 + 4); // flags, method, time, date, crc, sizes
        put(out, quint64(name.size()), 2);
        put(out, 0, 2);
        out.append(name);
        put(central, 0x02014b50, 4);
        put(central, 20, 2);
        put(central, 20, 2);
        put(central, 0, 2 + 2 + 2 + 2 + 4 + 4 + 4);
        put(central, quint64(name.size()), 2);
        put(central, 0, 2 + 2 + 2 + 2 + 4); // extra, comment, disk, internal, external
        put(central, offset, 4);
        central.append(name);
    }
    const quint64 centralOffset = quint64(out.size());
    out.append(central);
    const quint64 zip64Offset = quint64(out.size());
    put(out, 0x06064b50, 4);
    put(out, 44, 8);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, 0, 4 + 4);
    put(out, quint64(count), 8);
    put(out, quint64(count), 8);
    put(out, quint64(central.size()), 8);
    put(out, centralOffset, 8);
    put(out, 0x07064b50, 4);
    put(out, 0, 4);
    put(out, zip64Offset, 8);
    put(out, 1, 4);
    put(out, 0x06054b50, 4);
    put(out, 0, 2 + 2);
    put(out, quint64(qMin(count, 0xFFFF)), 2);
    put(out, quint64(qMin(count, 0xFFFF)), 2);
    put(out, quint64(central.size()), 4);
    put(out, centralOffset, 4);
    put(out, 0, 2);
    return out;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries)
        files.insert(entry.fileName(), entry.isDir() ? QByteArray("<dir>") : readFile(entry.absoluteFilePath()));
    return files;
}
} // namespace UpdaterTest
