// The frame of every window that talks to the instrument: title bar with the logo and the Exit button,
// the outlook bar at the left, the status bar, a fixed size fitted to the work area and a position passed
// from window to window.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class TVSOutlookBar;
class TVclStatusBar;

class TABasicForm : public QWidget
{
    Q_OBJECT
public:
    explicit TABasicForm(QWidget* parent = nullptr);

    static constexpr int kClientWidth = 1272;
    static constexpr int kClientHeight = 728;
    static constexpr int kShownHeight = 770;
    static constexpr int kPanelWidth = 250;

    void SetCanClose(bool may);
    bool WideScreen() const { return mWideScreen; }

    bool MayClose = true;
    bool Placed = false;

    QWidget* PApplications = nullptr;
    QWidget* PTitle = nullptr;
    QToolButton* ILogo = nullptr;
    QLabel* LMLTitle = nullptr;
    QPushButton* BtClose = nullptr;
    QWidget* PAppLeftPanel = nullptr;
    TVSOutlookBar* VSOutlookBar = nullptr;
    QWidget* VSControl = nullptr;
    QWidget* PAppClient = nullptr;
    QWidget* PAppBottom = nullptr;
    QWidget* PBottom = nullptr;
    TVclStatusBar* StatusBar = nullptr;
    QWidget* PStatus = nullptr;

protected:
    virtual void FormShow();
    virtual void FormHide();
    virtual void BtCloseClick();
    virtual void ILogoClick();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    bool mWideScreen = false;
};
