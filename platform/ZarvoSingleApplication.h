// One running instance per instance id and user: a lock file tells who runs, a local socket carries a
// later starter's message to the running instance, which may then bring its activation window forward.
#pragma once

#include "platform/ZarvoExport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CZarvoInstanceMarker;
class QByteArray;
class QLocalServer;
class QLocalSocket;
class QWidget;

// The id shared by the main program and the module programs, so that one assay runs at a time.
inline constexpr char kZarvoApplicationId[] = "ZarvoFennoxarApplication";

class ZARVO_EXPORT CZarvoSingleApplication : public QObject
{
    Q_OBJECT
public:
    // Largest message accepted from another instance, in bytes of UTF-8.
    static constexpr int kMaxMessageBytes = 1 << 20;

    explicit CZarvoSingleApplication(const QString& id, QObject* parent = nullptr);
    ~CZarvoSingleApplication() override;

    QString id() const { return m_id; }
    // Full path of the local socket the running instance listens on.
    QString serverName() const { return m_serverName; }
    // true while another object or process holds the id; once the holder is gone, this object takes
    // the id over and starts listening.
    bool isRunning();
    // true when the running instance received the message and acknowledged it within timeoutMs.
    bool sendMessage(const QString& message, int timeoutMs = 5000);

    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const;

public slots:
    // Restores the activation window from its minimised state, raises and activates it.
    void activateWindow();

signals:
    void messageReceived(const QString& message);

private:
    bool claim();
    void acceptConnections();
    void readFrom(QLocalSocket* socket, QByteArray& pending);

    QString m_id;
    QString m_serverName;
    std::unique_ptr<CZarvoInstanceMarker> m_marker;
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
    bool m_bActivateOnMessage = false;
};
