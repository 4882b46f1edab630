#include "kit/TFloatWindow.h"

#include <QMoveEvent>
#include <QResizeEvent>

namespace
{
// A window the user floats anew is always shown at this opacity; a restored one keeps its stored value.
constexpr double kFreshFloatOpacity = 0.85;
} // namespace

TFloatWindow::TFloatWindow(QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags)
{
    connect(this, &QDockWidget::topLevelChanged, this, &TFloatWindow::topLevelChange);
}

// Only while known to float: Qt places a window that is being torn off again before it says so, and that
// place must not replace the one the user left it at.
void TFloatWindow::moveEvent(QMoveEvent* event)
{
    if (isFloating() && mFloating)
        mFloatPos = event->pos();
    QDockWidget::moveEvent(event);
}

void TFloatWindow::resizeEvent(QResizeEvent* event)
{
    if (isFloating() && mFloating)
        mFloatSize = event->size();
    QDockWidget::resizeEvent(event);
}

void TFloatWindow::topLevelChange(bool isTopLevel)
{
    if (!isTopLevel)
    {
        mFloating = false;
        return;
    }
    setWindowOpacity(kFreshFloatOpacity);
    // Copies: moving and resizing record the new place into the same fields.
    const QPoint pos = mFloatPos;
    const QSize size = mFloatSize;
    if (!pos.isNull())
        move(pos);
    if (size.isValid())
        resize(size);
    mFloating = true;
}

void TFloatWindow::applyFloatState()
{
    if (mApplied)
        return;
    const bool floating = mFloating;
    const QPoint pos = mFloatPos;
    const QSize size = mFloatSize;
    setFloating(floating);
    if (floating)
    {
        setWindowOpacity(mOpacity);
        move(pos);
        if (size.isValid())
            resize(size);
    }
    else
        mFloatSize = this->size();
    if (mShowOnApply)
        show();
    mApplied = true;
}
