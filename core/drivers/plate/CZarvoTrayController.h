// The plate tray's text protocol as one controller: a pool of six command records, the queue they wait in,
// and the procedure that sends one command at a time with its CRC-8, reads the acknowledgement and final
// reply, holds off and retries after errors and, on completion, updates the tray's position and status
// word. The core's plate loader and the legacy early plate loader both drive it; what they tell their hosts
// goes through IHost, and the rules in which they differ are Options.
#pragma once

#include "platform/ZarvoExport.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class CZarvoTrayComm;

// One tray command; the controller keeps a pool of six and reuses them.
struct CZarvoTrayCommand
{
    int nType = 0;
    QString strCommand;
    QString strFirstReply;
    QString strFinalReply;
    int nExpectsFinalReply = 1;
    short shTriesLeft = 3;
    qint64 llSentAtMs = 0;
    int nReplyTimeOut = 25;
    int nSpareTimeOut = 40;
    bool bSpare = true;
    int nErrorKind = 0;

    // Back to a fresh record; the texts keep their storage, so a reused record allocates nothing.
    void Reset()
    {
        nType = 0;
        strCommand.clear();
        strFirstReply.clear();
        strFinalReply.clear();
        nExpectsFinalReply = 1;
        shTriesLeft = 3;
        llSentAtMs = 0;
        nReplyTimeOut = 25;
        nSpareTimeOut = 40;
        bSpare = true;
        nErrorKind = 0;
    }
};

class ZARVO_EXPORT CZarvoTrayController
{
public:
    enum EState
    {
        kStopped = 0,
        kIdle = 1,
        kWaitFirstReply = 2,
        kWaitFinalReply = 3,
        kComplete = 4,
        kHoldOff = 5,
    };
    // Command types whose completion the controller knows; others go to IHost::CompleteOther.
    enum EType
    {
        kHome = 1,
        kEject = 2,
        kLocation = 3,
        kLoad = 4,
        kUnload = 5,
        kMixInPlace = 6,
        kMix = 7,
        kWash = 8,
        kWashBoth = 9,
        kZZ = 10,
        kFirmware = 12,
    };
    // Bits of the status word.
    enum EStatus : long
    {
        kReady = 0x01,
        kLoading = 0x02,
        kMixing = 0x04,
        kEjected = 0x08,
        kWashing = 0x40,
        kReadingLocation = 0x80,
        kUnloading = 0x100,
    };
    static constexpr int kPoolSize = 6;
    static constexpr int kHoldOffSeconds = 25;
    static constexpr int kReadSize = 128;
    static constexpr const char* kPlaceholder = "##XXXXXX";

    struct Options
    {
        // Received bytes kept: 1 to 255, or (seven-bit) 1 to 127 only.
        bool sevenBitText = false;
        // A receive buffer that reaches this many characters without a line end is emptied; as a packet
        // error when overflowIsPacketError is set.
        int maxReceive = 1024;
        bool overflowIsPacketError = false;
        // The placeholder reply is a reply only from the base transport (which has no controller behind it).
        bool placeholderFromBaseOnly = false;
        // The wash replies' short CRC holds only for replies whose code is "WM" (else for any containing it).
        bool shortCrcByCode = false;
        // The recovery home after a tray error goes first in the queue (else last), and the test whether the
        // failed command was a home reads its text (else its type).
        bool recoveryHomeFirst = false;
        // The tray error's message and a recovery home that found no record reach the host's error text.
        bool reportTrayErrors = false;
        // "SEN" and "TRN" (service needed) stop the controller and abort the worklist.
        bool stopOnServiceErrors = false;
        // An acknowledged home or eject reports the moving tray to the host (else it is only recorded).
        bool reportMovingTray = true;
        // A first location read without a listener is answered once one registers.
        bool deferFirstLocation = false;
        // A completing tick without a current command goes idle (else the controller stops).
        bool idleWithoutCommand = false;
        // Instrument milliseconds; null: the clock's, with every wait shortened by the time scale.
        qint64 (*instrumentMs)() = nullptr;
    };

    class IHost
    {
    public:
        virtual ~IHost() = default;
        virtual void ShowTrayStatus(const QString& text) = 0;
        virtual void ShowHoldOff(int seconds) = 0;
        virtual void ShowError(const QString& text) = 0;
        virtual void AbortWorklist() = 0;
        virtual void LoadButtonChanged(long state) = 0;
        // Someone takes the first location read's news.
        virtual bool HasLocationListener() = 0;
        // The first location read found the tray out: warn, and true when a home was queued behind the read
        // (which then completes on the next tick).
        virtual bool TrayFoundEjected() = 0;
        virtual void Trace(const QString& /*text*/) {}
        // Before the next command is sent (queueEmpty false) or on an idle tick with nothing queued.
        virtual void IdleTick(bool /*queueEmpty*/) {}
        // The command's tries ran out; it is reported and dropped after this.
        virtual void RetriesExpired(CZarvoTrayCommand& /*command*/) {}
        // A command completes: before the controller's own changes, and for a type it does not know.
        virtual void Completing(const CZarvoTrayCommand& /*command*/) {}
        virtual void CompleteOther(const CZarvoTrayCommand& /*command*/) {}
    };

    CZarvoTrayController(IHost& host, const Options& options);
    ~CZarvoTrayController();
    CZarvoTrayController(const CZarvoTrayController&) = delete;
    CZarvoTrayController& operator=(const CZarvoTrayController&) = delete;

    // One tick of the procedure.
    void Tick();

    // CRC-8, polynomial 0x07, start 0, table-driven, over the text's 8-bit codes.
    static quint8 CRC8(const char* text, qsizetype length);
    static quint8 CRC8(const QByteArray& text) { return CRC8(text.constData(), text.size()); }
    // The two upper-case digits of the text's CRC appended.
    static void AppendCRC(QString& text);
    static void AppendCRC(QByteArray& text);

    // ---- the steps of a tick ----
    // One line from the receive buffer (after one read of at most kReadSize bytes); false without one.
    bool ReadLine(QString& line);
    // The stored first (final false) or final reply checked; its error kind set; accepted loses its CRC.
    bool Validate(CZarvoTrayCommand& command, bool final);
    bool CheckCRC(const QString& reply) const;
    void SetHoldOff(int seconds);
    void PacketError(const char* trace);
    void TrayError(const QString& commandText, const QString& code);

    // ---- records and queue ----
    // A reset record from the back of the pool; null when the pool is empty or the controller stopped.
    CZarvoTrayCommand* Take();
    void Return(CZarvoTrayCommand* command);
    // Takes a record and queues it (front or back); false without a record.
    bool Queue(int type, const QString& text, int expectsFinal, bool front = false, short tries = 3);
    QList<CZarvoTrayCommand*>& Commands() { return m_queue; }
    const QList<CZarvoTrayCommand*>& Commands() const { return m_queue; }
    int FreeCount() const { return static_cast<int>(m_free.size()); }
    CZarvoTrayCommand* Current() const { return m_pCurrent; }
    void SetCurrent(CZarvoTrayCommand* command) { m_pCurrent = command; }
    // The current command out of the queue and back into the pool.
    void RemoveCurrent();
    // Every queued record back into the pool.
    void ClearQueue();

    // ---- state ----
    int State() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    long& StatusWord() { return m_lnStatus; }
    long StatusWord() const { return m_lnStatus; }
    long& LoadButton() { return m_lnLoadButton; }
    long LoadButton() const { return m_lnLoadButton; }
    QString& Location() { return m_strLocation; }
    const QString& Location() const { return m_strLocation; }
    QString& Firmware() { return m_strFirmware; }
    const QString& Firmware() const { return m_strFirmware; }
    bool& FirstLocationRead() { return m_bFirstLocationRead; }
    QString& ReceiveBuffer() { return m_strReceive; }
    int HoldOffSeconds() const { return m_nHoldOffSeconds; }

    // The transport, owned; null for none.
    void SetTransport(std::unique_ptr<CZarvoTrayComm> transport);
    CZarvoTrayComm* Transport() const { return m_pTransport.get(); }
    std::unique_ptr<CZarvoTrayComm> TakeTransport();

    Options& GetOptions() { return m_options; }
    // Back to the state of a fresh controller: every record in the pool, status word and texts as given.
    void Reset(long statusWord, long loadButton);

private:
    qint64 Now() const;
    bool Elapsed(qint64 sinceMs, int seconds) const;
    void Idle();
    void WaitReply(bool final);
    void Complete();
    void ServeDeferredLocation();

    IHost& m_host;
    Options m_options;
    std::unique_ptr<CZarvoTrayComm> m_pTransport;
    std::vector<std::unique_ptr<CZarvoTrayCommand>> m_records;
    QList<CZarvoTrayCommand*> m_queue;
    QList<CZarvoTrayCommand*> m_free;
    CZarvoTrayCommand* m_pCurrent = nullptr;
    int m_nState = kIdle;
    long m_lnStatus = 0;
    long m_lnLoadButton = 5;
    QString m_strLocation;
    QString m_strFirmware;
    bool m_bFirstLocationRead = true;
    // A first location read that found no listener: its reply, answered once one registers.
    bool m_bLocationDeferred = false;
    bool m_bDeferredEjected = false;
    QString m_strReceive;
    int m_nHoldOffSeconds = 0;
    qint64 m_llHoldOffStartMs = 0;
};
