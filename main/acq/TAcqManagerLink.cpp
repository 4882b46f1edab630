// The companion program's channel: a local server the companion connects to, the packets it sends and the
// commands they carry, answered with 2-byte reply codes.
#include "acq/TAcqManager.h"

#include "acq/TAcqLinkCommands.h"
#include "acq/TAcqRunControls.h"
#include "model/TEventLog.h"
#include "acq/TAcqWorklistEditor.h"
#include "model/TTrovlaneWorklist.h"

#include "base/ZarvoLogType.h"
#include "drivers/CZarvoLoadDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

#include <cstdio>

namespace
{
const QString kLinkServerName = QStringLiteral("QuorlaApplication");
constexpr int kNoReply = -1;
constexpr qint64 kReadChunk = 4096;
} // namespace

// The socket is the channel's trust boundary: only this user may connect. A socket left behind by a program
// that crashed would keep the server from listening, so it goes first; one that answers is another Quorla's,
// serving its companion, and stays.
void TAcqManager::startLinkServer()
{
    mLinkMode = true;
    mLinkServer = new QLocalServer(this);
    mLinkServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(mLinkServer, &QLocalServer::newConnection, this, &TAcqManager::slotZarvoLinkConnection);
    {
        // A local socket answers at once: connected, refused (left behind) or absent.
        QLocalSocket probe;
        probe.connectToServer(kLinkServerName);
        if (probe.waitForConnected(1000))
        {
            probe.abort();
            mLinkProblem = QStringLiteral("another Quorla serves the companion link as %1").arg(kLinkServerName);
            traceLine(QStringLiteral("ZarvoLink: ") + mLinkProblem);
            return;
        }
    }
    QLocalServer::removeServer(kLinkServerName);
    if (!mLinkServer->listen(kLinkServerName))
    {
        // The system's own words for a path too long are none ("Unknown error 22").
        const QString path = QDir::tempPath() + QLatin1Char('/') + kLinkServerName;
        constexpr int kLongestSocketPath = 107;
        const QString why = QFile::encodeName(path).size() > kLongestSocketPath
                                ? QStringLiteral("its socket %1 is longer than the %2 bytes a local socket's path may "
                                                 "have (a shorter TMPDIR serves)")
                                      .arg(path)
                                      .arg(kLongestSocketPath)
                                : mLinkServer->errorString();
        mLinkProblem = QStringLiteral("the server could not listen as %1: %2").arg(kLinkServerName, why);
        traceLine(QStringLiteral("ZarvoLink: ") + mLinkProblem);
        return;
    }
    // The companion waits for exactly these bytes, and only once the server listens.
    std::fputs("Quorla Ready", stdout);
    std::fflush(stdout);
}

QString TAcqManager::linkServerFullName() const
{
    return mLinkServer ? mLinkServer->fullServerName() : QString();
}

// One companion at a time: the newest connection wins, and the one before is closed.
void TAcqManager::slotZarvoLinkConnection()
{
    if (!mLinkServer)
        return;
    while (QLocalSocket* socket = mLinkServer->nextPendingConnection())
    {
        closeLinkSocket();
        mLinkSocket = socket;
        mLinkReader.reset();
        connect(socket, &QLocalSocket::readyRead, this, &TAcqManager::slotReadZarvoLinkCommand);
        connect(socket, &QLocalSocket::errorOccurred, this, &TAcqManager::slotZarvoLinkSocketError);
        // Bytes that came with the connection are read as if they had just arrived.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &TAcqManager::slotReadZarvoLinkCommand, Qt::QueuedConnection);
    }
}

// A companion that is replaced is cut off at once; one that is sent away gets its last reply first.
void TAcqManager::closeLinkSocket(bool lastReplyFirst)
{
    if (!mLinkSocket)
        return;
    QLocalSocket* socket = mLinkSocket;
    mLinkSocket = nullptr;
    mLinkReader.reset();
    disconnect(socket, nullptr, this, nullptr);
    if (!lastReplyFirst)
    {
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
}

// Every packet that is complete is run in the order it came, whatever way the bytes were cut into writes.
// A command that runs an event loop of its own (a message box) may bring this slot back: the outer call
// goes on with what arrived meanwhile.
void TAcqManager::slotReadZarvoLinkCommand()
{
    if (!mLinkSocket || mLinkReading)
        return;
    mLinkReading = true;
    char chunk[kReadChunk];
    while (mLinkSocket && mLinkSocket->bytesAvailable() > 0)
    {
        const qint64 count = mLinkSocket->read(chunk, kReadChunk);
        if (count <= 0)
            break;
        mLinkReader.append(chunk, count);
        if (!runLinkPackets())
            break;
    }
    mLinkReading = false;
    // A companion that connected while a command ran may have written already: its notice was let go.
    if (mLinkSocket && mLinkSocket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &TAcqManager::slotReadZarvoLinkCommand, Qt::QueuedConnection);
}

bool TAcqManager::runLinkPackets()
{
    QLocalSocket* socket = mLinkSocket;
    TAcqLinkReader::Packet packet;
    for (;;)
    {
        // A command may end with the socket replaced or gone; what was read for it is not run.
        if (!mLinkSocket || mLinkSocket != socket)
            return false;
        switch (mLinkReader.next(packet))
        {
        case TAcqLinkReader::Result::NeedMore:
            return true;
        case TAcqLinkReader::Result::Packet:
            runLinkCommand(packet);
            break;
        case TAcqLinkReader::Result::BadHeader:
            reportLinkFault(QStringLiteral("Error in packet - Initial validation failed."));
            break;
        case TAcqLinkReader::Result::BadLength:
            // The data cannot be told from what follows: the companion is told and the stream ends.
            reportLinkFault(QStringLiteral("Error in packet - data length out of range."));
            sendLinkReply(TAcqLink::kReplyNoSuchCommand);
            closeLinkSocket(true);
            return false;
        }
    }
}

// The socket stays as it is: a peer that went away is replaced by the next connection.
void TAcqManager::slotZarvoLinkSocketError(QLocalSocket::LocalSocketError)
{
    if (mLinkSocket)
        reportLinkFault(QStringLiteral("ZarvoLink socket error: %1").arg(mLinkSocket->errorString()));
}

void TAcqManager::reportLinkFault(const QString& text)
{
    traceLine(text);
    addLogEntry(text, ZarvoLogError);
}

void TAcqManager::sendLinkReply(int code)
{
    sendLinkBytes(TAcqLink::replyBytes(qint16(code)));
}

// The companion reads replies as they come: each is written through at once.
void TAcqManager::sendLinkBytes(const QByteArray& bytes)
{
    ++mLinkReplies;
    if (!mLinkMode || !mLinkSocket)
        return;
    mLinkSocket->write(bytes);
    mLinkSocket->flush();
}

TAcqLinkState TAcqManager::linkState(int dataLength) const
{
    TAcqLinkState state;
    state.editorHasSamples = worklistEditor() && worklistEditor()->markedCount() > 0;
    state.acquisitionEnabled = mAcquisitionEnabled;
    state.worklistRuns = mSequencer != nullptr;
    state.worklistPaused = mWorklistPaused;
    state.protocolRuns = mCurrentProtocol != nullptr;
    if (mCurrentProtocol)
        state.protocolName = mCurrentProtocol->GetProtocolName();
    state.trayOut = mTrayEjected;
    state.worklistFinished = mLinkWorklistFinished;
    state.worklistAborted = mLinkWorklistAborted;
    state.dataLength = dataLength;
    return state;
}

void TAcqManager::runLinkCommand(const TAcqLinkReader::Packet& packet)
{
    const TAcqLinkCommand* command = TAcqLink::find(packet.command);
    if (!command || command->action == TAcqLinkAction::None)
    {
        sendLinkReply(TAcqLink::kReplyNoSuchCommand);
        return;
    }
    const TAcqLinkState state = linkState(int(packet.data.size()));
    if (const std::optional<qint16> refused = TAcqLink::refusal(*command, state))
    {
        sendLinkReply(*refused);
        return;
    }

    int reply = TAcqLink::kReplyDone;
    switch (command->action)
    {
    case TAcqLinkAction::LoadWorklistFile:
        reply = linkLoadWorklistFile(packet.data);
        break;
    case TAcqLinkAction::AllowExit:
        mExitAllowed = true;
        break;
    case TAcqLinkAction::EjectTray:
        reply = linkTrayCommand(true);
        break;
    case TAcqLinkAction::LoadTray:
        reply = linkTrayCommand(false);
        break;
    case TAcqLinkAction::RunWorklist:
        reply = linkRunWorklist(packet.data);
        break;
    case TAcqLinkAction::AbortWorklist:
        slotBtnAbortClicked(true);
        break;
    case TAcqLinkAction::Status:
        sendLinkBytes(TAcqLink::statusReply(state, mLinkSelectedRow, mLinkSelectedColumn));
        reply = kNoReply;
        break;
    case TAcqLinkAction::PauseWorklist:
        reply = linkPauseWorklist();
        break;
    case TAcqLinkAction::Backflush:
        reply = linkCleaning(QStringLiteral("Back Flush Protocol"));
        break;
    case TAcqLinkAction::QuickClean:
        reply = linkCleaning(QStringLiteral("Quick Clean Protocol"));
        break;
    case TAcqLinkAction::None:
        break;
    }
    if (reply != kNoReply)
        sendLinkReply(reply);
}

int TAcqManager::linkLoadWorklistFile(const QByteArray& data)
{
    TTrovlaneWorklist* document = worklistEditor() ? worklistEditor()->worklist() : nullptr;
    const QString path = TAcqLink::path(TAcqLink::text(data, 0));
    if (!document || path.isEmpty() || document->readXml(path) != 0)
        return 2;
    document->fileName = path;
    worklistEditor()->setCurrentFileName(path);
    worklistEditor()->slotUpdateUI();
    return TAcqLink::kReplyDone;
}

// The reply waits for the tray to tell where it is (slotUpdateLoadButton). The wait is set before the
// command goes out, so that a tray that answers at once is not missed.
int TAcqManager::linkTrayCommand(bool eject)
{
    if (!mLoadDriver)
        return TAcqLink::kReplyImpossible;
    mLinkReplyPending = true;
    if ((eject ? mLoadDriver->EjectTray() : mLoadDriver->HomeTray()) != 0)
    {
        mLinkReplyPending = false;
        return TAcqLink::kReplyImpossible;
    }
    QAction* hidden = eject ? mRunControls->mEjectTrayAction : mRunControls->mLoadTrayAction;
    QAction* shown = eject ? mRunControls->mLoadTrayAction : mRunControls->mEjectTrayAction;
    // Both stay as they are when the tray has answered already.
    if (mLinkReplyPending)
    {
        hidden->setVisible(false);
        shown->setVisible(true);
        shown->setEnabled(false);
    }
    return kNoReply;
}

// A start that fails for a reason of the session file has told the companion on the way (5 or 6); any other
// failure (no sequencer, a worklist that cannot be built) is answered here, so that the companion never
// waits for a reply that does not come.
int TAcqManager::linkRunWorklist(const QByteArray& data)
{
    const QString session = TAcqLink::sessionPath(TAcqLink::text(data, 1));
    if (session.isEmpty())
        return TAcqLink::kReplyCannotOpen;
    if (CZarvoAssayEngine* assay = engine())
        assay->SetPlateBarcode(QString::fromLatin1(TAcqLink::text(data, 0)));
    mLinkSessionName = session;
    const int repliesBefore = mLinkReplies;
    slotBtnStartWorklistClicked(true);
    if (mSequencer)
    {
        mLinkWorklistFinished = false;
        mLinkWorklistAborted = false;
        return TAcqLink::kReplyDone;
    }
    return mLinkReplies == repliesBefore ? TAcqLink::kReplyImpossible : kNoReply;
}

int TAcqManager::linkPauseWorklist()
{
    if (!mProtocolEngine || !mSequencer)
        return TAcqLink::kReplyImpossible;
    mProtocolEngine->SuspendProtocol(mSequencer);
    mRunControls->mPauseWorklistAction->setVisible(false);
    mRunControls->mResumeWorklistAction->setVisible(true);
    mRunControls->mResumeWorklistAction->setEnabled(false);
    return TAcqLink::kReplyDone;
}

// The protocol runs at the position it holds (in automation the worklist's cleaning well), without asking.
int TAcqManager::linkCleaning(const QString& protocolName)
{
    disableAllControls();
    slotClearEvents();
    CZarvoAssayEngine* assay = engine();
    CZarvoProtocol* protocol = nullptr;
    if (!assay || assay->FindProtocol(protocolName, protocol) != 0 || !protocol || !mProtocolEngine)
    {
        updateControls();
        return TAcqLink::kReplyImpossible;
    }
    mCurrentProtocol = protocol;
    mCleaningRunning = true;
    mProtocolEngine->StartProtocol(protocol, 0);
    return TAcqLink::kReplyDone;
}
