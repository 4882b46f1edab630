// The plate instrument's load driver: tray commands queued as text, sent one at a time by the 100 ms tray
// controller procedure over a CZarvoTrayComm, with acknowledgements, final replies, retries and error codes.
#pragma once

#include "drivers/CZarvoLoadDriver.h"
#include "drivers/plate/CZarvoTrayController.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CZarvoTrayComm;
class QMetaMethod;

class ZARVO_EXPORT CZarvoLoadDriverTivan96 : public CZarvoLoadDriver
{
    Q_OBJECT
public:
    enum ETrayState : long
    {
        kTrayReady = 1,
        kTrayLoading = 2,
        kTrayMixing = 4,
        kTrayEjected = 8,
        kTrayWashing = 64,
        kTrayReadingLocation = 128,
        kTrayUnloading = 256,
        kTrayPlacingCapillary = 512,
    };
    enum EControllerState
    {
        kStopped = 0,
        kIdle = 1,
        kWaitFirstReply = 2,
        kWaitFinalReply = 3,
        kComplete = 4,
        kHoldOff = 5,
    };
    enum ECommandType
    {
        kHome = 1,
        kEject = 2,
        kRequestLocation = 3,
        kLoad = 4,
        kUnload = 5,
        kMixInPlace = 6,
        kMix = 7,
        kWashCapillary = 8,
        kWashCapillaryAndMixer = 9,
        kZZ = 10,
        kFirmware = 12,
        kPlaceCapillary = 13,
    };
    static constexpr int kNumCommands = 6;
    static constexpr int kControllerTimerMs = 100;
    static constexpr int kHoldOffSeconds = 25;
    static constexpr int kMaxReceiveBuffer = 1024;

    explicit CZarvoLoadDriverTivan96(QObject* parent = nullptr);
    ~CZarvoLoadDriverTivan96() override;

    int GetStatus(long& state) override;
    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;
    bool CanLoadEjectTray() override { return true; }
    int EjectTray() override;
    int HomeTray() override;
    int GetNumTubePositions() override { return 16; }
    int GetTubePositionName(int position, char* name, int size) override;
    int GetNumPlateFormats() override { return 1; }
    void GetPlateFormatInfo(int format, CZarvoPlateFormatInfo* info) override;
    bool CanMixTube() override { return true; }
    int SetMixTubePosition(int position) override;
    int MixTube(int tube, int speed, int time) override;
    int GetCurrentTubePosition(int& tube) override;
    bool CanMixWell() override { return true; }
    int SetMixWellPosition(int plate, int well) override;
    int MixWell(int plate, int well, int speed, int time) override;
    int GetCurrentWellPosition(int& plate, int& well) override;
    int QueueZZCommand() override;
    int SetLoadTubePosition(int position) override;
    int LoadTube(int tube) override;
    int GetLoadedTubePosition(int& tube) override;
    int SetLoadWellPosition(int plate, int well) override;
    int LoadWell(int plate, int well) override;
    int GetLoadedWellPosition(int& plate, int& well) override;
    int QueueZZCommandAlt() override;
    int WashCapillaryAndMixer(int washTime, int mixSpeed, int mixTime, int washTube) override;
    int WashCapillary(int washTime, int washTube) override;
    int ResetWellCount() override;
    int RequestTrayLocation() override;
    int GetTrayLocation(int& row, int& column, char& state) override;
    int PlaceCapillaryInTube(int tube) override;
    int PlaceCapillaryInWell(int plate, int well) override;
    bool CanPerformParking() override;
    int UnloadTray() override;

    // One step of the tray controller procedure (the controller timer's tick).
    void TrayControllerProc();

    // CRC-8 (polynomial 0x07, start 0) of the text's 8-bit codes, and the line that goes on the wire.
    static quint8 ComputeCRC8(const QByteArray& text);
    static QByteArray WireText(const QString& command);

    // Takes ownership; for transports other than the USB one (the simulated loader's, tests).
    void SetTransport(CZarvoTrayComm* transport);
    CZarvoTrayComm* GetTransport() const { return m_Controller.Transport(); }
    int GetControllerState() const { return m_Controller.State(); }
    int GetControllerTimerId() const { return m_nControllerTimerId; }
    long GetLoadButtonState() const { return m_Controller.LoadButton(); }
    QString GetTrayLocationText() const { return m_Controller.Location(); }
    QString GetTrayFirmwareVersion() const { return m_Controller.Firmware(); }
    void SetTrayFirmwareVersion(const QString& version)
    {
        m_Controller.Firmware() = version;
        m_bTrayFirmwareRead = true;
    }
    // The firmware version; when the tray has not answered it yet (a question that comes before the
    // controller's timer has run), it is asked for first and its reply waited on, at most
    // kFirmwareQuestionMs. The version stays as it was when no answer comes.
    QString AskTrayFirmwareVersion();
    static constexpr int kFirmwareQuestionMs = 3000;
    int GetWellsRun() const { return m_nWellsRun; }
    void SetWellsRun(int wells) { m_nWellsRun = wells; }
    // The queued command texts, front first.
    QStringList QueuedCommands() const;
    const CZarvoTrayCommand* GetCurrentCommand() const { return m_Controller.Current(); }
    CZarvoTrayController& GetTrayController() { return m_Controller; }
    int GetFreeCommandCount() const { return m_Controller.FreeCount(); }

protected:
    void timerEvent(QTimerEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    // What a generation's form of the parking changes: the lowest tube it parks in, and the tray and
    // protocol status texts of parking in a tube or a well (an empty protocol text repeats the tray's).
    virtual int LowestParkingTube() const { return 1; }
    virtual void ParkingTexts(bool tube, int position, QString& trayStatus, QString& protocolStatus) const;

private:
    // The controller's reports, as this loader gives them: signals and the host's call-backs.
    class CHost : public CZarvoTrayController::IHost
    {
    public:
        explicit CHost(CZarvoLoadDriverTivan96& loader) : m_loader(loader) {}
        void ShowTrayStatus(const QString& text) override { m_loader.ShowStatusText(text); }
        void ShowHoldOff(int seconds) override;
        void ShowError(const QString& text) override { m_loader.ShowError(text); }
        void AbortWorklist() override { m_loader.AbortWorklist(); }
        void LoadButtonChanged(long) override { m_loader.ReportLoadButton(); }
        bool HasLocationListener() override;
        bool TrayFoundEjected() override;
        void IdleTick(bool queueEmpty) override;
        void RetriesExpired(CZarvoTrayCommand& command) override;
        void Completing(const CZarvoTrayCommand& command) override;
        void CompleteOther(const CZarvoTrayCommand& command) override;

    private:
        CZarvoLoadDriverTivan96& m_loader;
    };
    static CZarvoTrayController::Options ControllerOptions();

    int Queue(int type, const QString& text, int expectsFinal, const QString& status, int seconds = 0,
              const QString& protocolStatus = QString(), bool front = false, short tries = 3);
    int ChoosePosition(bool valid, int& chosen, int position);
    int TrayBusyWith(int result, long activity);
    static long ActivityOf(int type);
    void Announce(const QString& status, bool movement, int seconds, const QString& protocolStatus);
    void ShowStatusText(const QString& text);
    void ShowError(const QString& text);
    void AbortWorklist();
    void SetTrayMovingFlag(bool moving);
    void ReportLoadButton();
    int WashTubeText(int washTube, int highestTube, QString& text);
    void StartTimer();
    void StopTimer();

    CHost m_Host{*this};
    CZarvoTrayController m_Controller{m_Host, ControllerOptions()};
    // The location names a tube by its number (set by a load or parking), not by the rack code a location
    // reply gives.
    bool m_bLocationIsTube = false;
    int m_nFailedCommand = 0;
    int m_nMixTubePosition = -1;
    int m_nMixWellPosition = -1;
    int m_nLoadTubePosition = -1;
    int m_nLoadWellPosition = -1;
    bool m_bTrayControllerStarted = false;
    bool m_bEjectedTrayListener = false;
    int m_nControllerTimerId = 0;
    bool m_bTrayFirmwareRead = false; // a reply (or a caller) has given the version
    int m_nWellsRun = 0;
};
