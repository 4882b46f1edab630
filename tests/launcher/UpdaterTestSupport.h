// A small HTTP server and proxy on 127.0.0.1 for the template updater's tests, and template packages
// written with QuaZip.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTcpServer>

namespace UpdaterTest
{
// Serves the files it holds by path ("/name"); anything else is a 404. As a proxy it answers 407 until a
// request carries "Proxy-Authorization". It listens only on the loopback and stops with the object.
class HttpServer : public QTcpServer
{
public:
    explicit HttpServer(bool proxy = false);
    QString host() const; // "127.0.0.1:port"
    QMap<QString, QByteArray> files;
    int requests = 0;
    int authorized = 0;
    QList<QByteArray> authorizations;

private:
    void serve(QTcpSocket* socket);
    bool mProxy;
};

// A port on the loopback where nothing listens.
QString closedHost();

using Entry = QPair<QString, QByteArray>;
QByteArray zip(const QList<Entry>& entries);
// An archive of that many empty stored entries (zip64 when more than 65535), written directly: QuaZip
// takes seconds for 100,000.
QByteArray emptyEntries(int count);
bool writeFile(const QString& path, const QByteArray& data);
QByteArray readFile(const QString& path);
// Every file of a folder with its bytes, for comparing a folder before and after.
QMap<QString, QByteArray> snapshot(const QString& folder);
} // namespace UpdaterTest
