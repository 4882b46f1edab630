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

class QScrollArea;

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
    // The client beside the whole left panel in the window of a 1280-pixel screen, where a layout with no
    // narrow form is laid out.
    static constexpr int kWideClientWidth = kClientWidth - kPanelWidth;
    // The client keeps the room it has in the window of a 1280 x 800 screen, which its fixed layout is made
    // for: a smaller window scrolls it.
    void KeepWideClient();
    // The client's least width applied anew (a slide or the worklist page changed what it needs).
    void UpdateClientLeast();
    // The client's frame placed across the window's middle (a slide moves it): from x, so wide.
    void PlaceClient(int x, int width);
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
    // The client scrolls inside SAAppClient where the screen leaves it less room than its fixed layout needs
    // (KeepWideClient): every control stays reachable.
    QScrollArea* SAAppClient = nullptr;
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
    void resizeEvent(QResizeEvent* event) override;
    // The least width the client takes now (0: none): the room of its wide layout when it keeps one.
    virtual int ClientLeastWidth() const { return mKeepsWideClient ? kWideClientWidth : 0; }
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    bool mWideScreen = false;
    bool mKeepsWideClient = false;
};
