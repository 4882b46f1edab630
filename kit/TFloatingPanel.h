// Base of every floating side panel: a frameless, half-transparent tool window with a header to drag it by,
// a round close glyph, a size grip and a show/hide action for menus and tool bars.
#pragma once

#include <QHBoxLayout>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QAction;
class QSettings;
class QSizeGrip;

class TFloatingPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFloatingPanel(QWidget* parent = nullptr);

    virtual void setControlsDisabled(bool disabled);
    // An override changes only the look: the areas for dragging and closing still come from the
    // shapes resizeEvent made.
    virtual void drawFrame(QPainter* painter);
    virtual void drawContents(QPainter* painter);
    virtual void addHeaderMargins();
    virtual QIcon createIcon(const QString& text);
    virtual void initPanel(const QString& showText, const QString& hideText, const QString& iconText);

    void setVisible(bool visible) override;
    void setCloseButtonVisible(bool visible);
    void setSizeGripVisible(bool visible);
    bool isCloseButtonVisible() const { return mCloseButtonVisible; }
    bool isSizeGripVisible() const { return mSizeGripVisible; }

    QHBoxLayout* panelLayout() const { return mLayout; }
    QAction* showHideAction() const { return mShowHideAction; }
    // In the panel's own coordinates; empty before the first resize, and kept even while the glyph
    // is switched off.
    QRect closeRect() const { return mCloseRect; }

signals:
    // Sent from closeEvent while the panel is still visible; a plain hide(), as the toggle action
    // does, sends nothing.
    void signalCloseEvent();

public slots:
    void slotToggleShowHide();
    virtual void slotReadUserSettings(QSettings& settings);
    virtual void slotWriteUserSettings(QSettings& settings);
    void slotActivationChanged(bool activated);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setActionText(const QString& text);

    bool mSizeGripVisible = true;
    bool mCloseButtonVisible = true;
    QHBoxLayout* mLayout = nullptr;
    QPainterPath mHeaderPath;
    QPainterPath mCloseGlyphPath;
    QPainterPath mBodyPath;
    QRect mCloseRect;
    // Set by a left press anywhere on the panel. The two flags below are refinements of it and are
    // never both true; with neither set, the press was on the body.
    bool mPressed = false;
    bool mDragging = false;
    bool mClosePressed = false;
    // Starts true so that an activation with no deactivation before it does not open a panel
    // nobody has shown.
    bool mHiddenAtDeactivation = true;
    // The starting value is never used: a press on the header overwrites it before a move reads
    // it.
    QPoint mDragOffset{500, 100};
    QSizeGrip* mSizeGrip = nullptr;
    QAction* mShowHideAction = nullptr;
    QString mShowText;
    QString mHideText;
};
