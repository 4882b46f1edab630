#include "vcl/TBodyDrag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace
{
class TBodyDrag : public QObject
{
public:
    explicit TBodyDrag(QWidget* panel, std::function<bool()> startsMove = {})
        : QObject(panel), mPanel(panel), mStartsMove(std::move(startsMove))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != mPanel)
            return false;
        switch (event->type())
        {
        case QEvent::MouseButtonPress:
        {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || (mStartsMove && !mStartsMove()))
                return false;
            mMoving = true;
            mGrab = e->position().toPoint();
            mPanel->setCursor(Qt::SizeAllCursor);
            return true;
        }
        case QEvent::MouseMove:
        {
            if (!mMoving)
                return false;
            auto* e = static_cast<QMouseEvent*>(event);
            QPoint place = mPanel->pos() + e->position().toPoint() - mGrab;
            if (const QWidget* parent = mPanel->parentWidget())
            {
                place.setX(std::clamp(place.x(), 0, std::max(0, parent->width() - mPanel->width())));
                place.setY(std::clamp(place.y(), 0, std::max(0, parent->height() - mPanel->height())));
            }
            mPanel->move(place);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!mMoving)
                return false;
            mMoving = false;
            mPanel->unsetCursor();
            return true;
        default: return false;
        }
    }

private:
    QWidget* mPanel;
    std::function<bool()> mStartsMove;
    bool mMoving = false;
    QPoint mGrab;
};
} // namespace

namespace Vcl
{
void DragByBody(QWidget* panel)
{
    if (panel)
        panel->installEventFilter(new TBodyDrag(panel));
}

void DragByBodyWhen(QWidget* panel, std::function<bool()> startsMove)
{
    if (panel)
        panel->installEventFilter(new TBodyDrag(panel, std::move(startsMove)));
}
} // namespace Vcl
