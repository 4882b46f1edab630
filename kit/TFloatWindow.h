// The dock window that can be torn off: it remembers where it floated, how large it was and its opacity.
#pragma once

#include <QDockWidget>
#include <QPoint>
#include <QSize>

class TFloatWindow : public QDockWidget
{
    Q_OBJECT
public:
    explicit TFloatWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Docks or floats as last known, with the stored place and opacity; runs once.
    virtual void applyFloatState();

    bool isFloatingState() const { return mFloating; }
    void setFloatingState(bool floating) { mFloating = floating; }
    double opacity() const { return mOpacity; }
    void setOpacity(double opacity) { mOpacity = opacity; }
    bool showOnApply() const { return mShowOnApply; }
    void setShowOnApply(bool show) { mShowOnApply = show; }
    bool isApplied() const { return mApplied; }
    QPoint floatPos() const { return mFloatPos; }
    QSize floatSize() const { return mFloatSize; }

public slots:
    void topLevelChange(bool isTopLevel);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool mApplied = false;
    QPoint mFloatPos;
    QSize mFloatSize;
    bool mShowOnApply = false;
    bool mFloating = false;
    double mOpacity = 0.85;
};
