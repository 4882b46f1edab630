// What the device form asks of its loader frame, so that a form built without the loader's objects still
// compiles against the same calls.
#pragma once

#include <QString>

#include <functional>

class IAutoLoaderClicks;
class QPushButton;
class QWidget;

enum class ELoaderButton
{
    Trovlane,     // "Worklist Editor"
    StartStop,    // "Start Worklist"
    Threshold,    // "Settings"
    PauseResume,  // "Pause"
    Next,
    Abort,
    Backflush,
    QuickClean,
    LoadEject,    // "Load Tray"
    MaybeClean,   // "Clean && Rinse", hidden, Quick Clean's action
};

class ILoaderPanel
{
public:
    virtual QWidget* PanelWidget() = 0;
    virtual QPushButton* Button(ELoaderButton button) const = 0;
    virtual void SetClicks(IAutoLoaderClicks* clicks) = 0;
    virtual void DisableAllButtons() = 0;
    virtual void ShowAction(const QString& text) = 0;
    virtual void SetTrayType(int type) = 0;
    // Clicks on the frame and on its tray picture.
    virtual void SetClickHooks(std::function<void()> frame, std::function<void()> tray) = 0;

protected:
    ~ILoaderPanel() = default;
};
