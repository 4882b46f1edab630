// The loader frame of the acquisition window: the worklist's buttons in a column, the tray picture beside
// them and a status bar; every button is one command of the owner's IAutoLoaderClicks.
#pragma once

#include "device/IAutoLoaderClicks.h"
#include "device/ILoaderPanel.h"

#include <QFrame>

#include <array>

class QFileDialog;
class QPushButton;
class TAutoLoaderBase;
class TVclStatusBar;

class TAutoLoader : public QFrame, public ILoaderPanel
{
    Q_OBJECT
public:
    explicit TAutoLoader(QWidget* parent = nullptr);

    void AcTrovlaneClick();
    void AcStartStopClick();
    void AcThresholdClick();
    void AcPauseResumeClick();
    void AcNextClick();
    void AcAbortClick();
    void AcBackflushClick();
    void AcQuickCleanClick();
    void AcLoadEjectClick();

    // ILoaderPanel
    QWidget* PanelWidget() override { return this; }
    QPushButton* Button(ELoaderButton button) const override;
    void SetClicks(IAutoLoaderClicks* clicks) override { Clicks = clicks; }
    // The text into the status panel "Action" and the program's event log.
    void ShowAction(const QString& text) override;
    void DisableAllButtons() override;
    void SetTrayType(int type) override;
    void SetClickHooks(std::function<void()> frame, std::function<void()> tray) override;

    QPushButton* BtTrovlane = nullptr;
    QPushButton* BtStartStop = nullptr;
    QPushButton* BtThreshold = nullptr;
    QPushButton* BtPauseResume = nullptr;
    QPushButton* BtNext = nullptr;
    QPushButton* BtAbort = nullptr;
    QPushButton* BtBackflush = nullptr;
    QPushButton* BtQuickClean = nullptr;
    QPushButton* BtLoadEject = nullptr;
    QPushButton* BtMaybeClean = nullptr;
    TVclStatusBar* SB = nullptr;
    TAutoLoaderBase* Tray = nullptr;
    QFileDialog* OpenWorklistDialog = nullptr;
    IAutoLoaderClicks* Clicks = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> mFrameClick;
};
