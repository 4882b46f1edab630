// The early plate's tray link, process-wide (one loader at a time): the tray controller under this
// generation's rules, its 100 ms timer, and the link's operations under this generation's names. What the
// controller tells goes to the host's call-backs; its traces go to the library's diagnostic trace, which
// writes nothing unless a sink is set.
#pragma once

#include "drivers/plate/CZarvoTrayController.h"
#include "platform/ZarvoExport.h"

#include <QString>

#include <functional>
#include <string>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoKemwaTray : public CZarvoTrayController::IHost
{
public:
    static constexpr int kTimerPeriodMs = 100;

    // The library context's tray (in the plate state).
    static CZarvoKemwaTray& Instance();
    static CZarvoTrayController::Options TrayOptions();

    CZarvoKemwaTray();
    ~CZarvoKemwaTray() override;

    CZarvoTrayController controller;
    unsigned timerId = 0;
    // The diagnostic trace; none by default.
    std::function<void(const std::string&)> traceSink;

    void ShowTrayStatus(const QString& text) override;
    void ShowHoldOff(int seconds) override;
    void ShowError(const QString& text) override;
    void AbortWorklist() override;
    void LoadButtonChanged(long state) override;
    bool HasLocationListener() override;
    bool TrayFoundEjected() override;
    void Trace(const QString& text) override;
};

// ---- the link's operations ----
ZARVO_EXPORT quint8 CalculateCRC8(const std::string& text);
ZARVO_EXPORT void AppendTrayCRC(std::string& text);
// One line taken from the receive buffer after one read of at most 128 bytes.
ZARVO_EXPORT bool ReadTrayResponse(QString& text);
ZARVO_EXPORT bool ValidateTrayResponse(CZarvoTrayCommand* command, bool final);
ZARVO_EXPORT bool CheckTrayResponseCRC(const QString& text);
ZARVO_EXPORT void SetHoldOffState(int seconds);
ZARVO_EXPORT void HandlePacketError();
ZARVO_EXPORT void HandleTimeoutError();
ZARVO_EXPORT void HandleTernError(const QString& command, const QString& code);
ZARVO_EXPORT bool ResponseTimedOut(const CZarvoTrayCommand& command);
// One tick of the tray controller.
ZARVO_EXPORT void TrayControllerProc();
// The tray controller timer (an earlier one is killed first), and its end.
ZARVO_EXPORT void StartTrayTimer();
ZARVO_EXPORT void KillTrayTimer();
} // namespace ZarvoLegacy
