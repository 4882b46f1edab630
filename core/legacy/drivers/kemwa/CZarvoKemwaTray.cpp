#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/tivan96/CZarvoRunDriverTivan96.h"

#include "drivers/ZarvoDriverCallbacks.h"
#include "drivers/plate/CZarvoTrayComm.h"

namespace ZarvoLegacy
{
CZarvoKemwaTray& CZarvoKemwaTray::Instance()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (!state.tray)
        state.tray = std::make_unique<CZarvoKemwaTray>();
    return *state.tray;
}

// This generation's rules, with the mends of its faults: the placeholder only from the base transport, the
// short wash checksum only for "WM" replies, a full receive buffer as a packet error, service errors that
// stop the controller, the tray's error texts told to the host, a first location read that waits for its
// listener instead of blocking the queue.
CZarvoTrayController::Options CZarvoKemwaTray::TrayOptions()
{
    CZarvoTrayController::Options options;
    options.sevenBitText = true;
    options.maxReceive = 256;
    options.overflowIsPacketError = true;
    options.placeholderFromBaseOnly = true;
    options.shortCrcByCode = true;
    options.recoveryHomeFirst = true;
    options.reportTrayErrors = true;
    options.stopOnServiceErrors = true;
    options.reportMovingTray = false;
    options.deferFirstLocation = true;
    options.idleWithoutCommand = true;
    options.instrumentMs = &CZarvoTimerService::InstrumentMs;
    return options;
}

CZarvoKemwaTray::CZarvoKemwaTray() : controller(*this, TrayOptions())
{
    controller.Reset(0, 5);
}

CZarvoKemwaTray::~CZarvoKemwaTray()
{
    if (timerId)
        CZarvoTimerService::ForThisThread().Kill(timerId);
}

void CZarvoKemwaTray::ShowTrayStatus(const QString& text)
{
    ZarvoDriverCallbacks::ShowTrayStatus(text.toLatin1().constData());
}

void CZarvoKemwaTray::ShowHoldOff(int seconds)
{
    ZarvoDriverCallbacks::ShowTrayStatus("Tray HOLD OFF state.");
    ZarvoDriverCallbacks::ShowProtocolStatusMsg("Tray HOLD OFF state", 0, seconds);
}

void CZarvoKemwaTray::ShowError(const QString& text)
{
    ZarvoDriverCallbacks::ShowLoadErrMesg(text.toLatin1().constData());
}

void CZarvoKemwaTray::AbortWorklist()
{
    ZarvoDriverCallbacks::WorklistAbort();
}

void CZarvoKemwaTray::LoadButtonChanged(long state)
{
    ZarvoDriverCallbacks::UpdateLoadBtn(state);
}

bool CZarvoKemwaTray::HasLocationListener()
{
    return ZarvoDriverCallbacks::Instance().updateLoadBtn != nullptr;
}

// The warning, and a home through the plate instrument's loader when there is one.
bool CZarvoKemwaTray::TrayFoundEjected()
{
    ZarvoDriverCallbacks::ShowEjectedTrayWarning();
    CZarvoInstrumentDriver* instrument = CZarvoPlateState::Instance().trayInstrument;
    CZarvoLoadDriver* loader = instrument ? instrument->GetLoadDriver() : nullptr;
    if (!loader)
        return false;
    loader->HomeTray();
    return true;
}

void CZarvoKemwaTray::Trace(const QString& text)
{
    if (traceSink)
        traceSink(text.toStdString());
}

// ---- the link's operations ----------------------------------------------------------------------------

quint8 CalculateCRC8(const std::string& text)
{
    return CZarvoTrayController::CRC8(text.data(), static_cast<qsizetype>(text.size()));
}

void AppendTrayCRC(std::string& text)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    CZarvoTrayController::AppendCRC(bytes);
    text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool ReadTrayResponse(QString& text)
{
    return CZarvoKemwaTray::Instance().controller.ReadLine(text);
}

bool ValidateTrayResponse(CZarvoTrayCommand* command, bool final)
{
    return command && CZarvoKemwaTray::Instance().controller.Validate(*command, final);
}

bool CheckTrayResponseCRC(const QString& text)
{
    return CZarvoKemwaTray::Instance().controller.CheckCRC(text);
}

void SetHoldOffState(int seconds)
{
    CZarvoKemwaTray::Instance().controller.SetHoldOff(seconds);
}

void HandlePacketError()
{
    CZarvoKemwaTray::Instance().controller.PacketError("Flush Read Buffer - HandlePacketError()");
}

void HandleTimeoutError()
{
    CZarvoKemwaTray::Instance().controller.PacketError("Flush Read Buffer - HandleTimeoutError()");
}

void HandleTernError(const QString& command, const QString& code)
{
    CZarvoKemwaTray::Instance().controller.TrayError(command, code);
}

bool ResponseTimedOut(const CZarvoTrayCommand& command)
{
    return CZarvoTimerService::InstrumentMs() - command.llSentAtMs >=
           static_cast<qint64>(command.nReplyTimeOut) * 1000;
}

void TrayControllerProc()
{
    CZarvoKemwaTray::Instance().controller.Tick();
}

void StartTrayTimer()
{
    KillTrayTimer();
    CZarvoKemwaTray::Instance().timerId =
        CZarvoTimerService::ForThisThread().Start(CZarvoKemwaTray::kTimerPeriodMs, [] { TrayControllerProc(); });
}

void KillTrayTimer()
{
    CZarvoKemwaTray& tray = CZarvoKemwaTray::Instance();
    if (tray.timerId)
        CZarvoTimerService::ForThisThread().Kill(tray.timerId);
    tray.timerId = 0;
}
} // namespace ZarvoLegacy
