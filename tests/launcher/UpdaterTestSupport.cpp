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
