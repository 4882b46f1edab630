// The transparent layer over a template workspace's items that draws the selection frames and their eight
// resize handles, and tells which handle or frame lies under a point.
#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

class TTemplateSelectionFrameLayer : public QWidget
{
public:
    explicit TTemplateSelectionFrameLayer(QWidget* parent = nullptr);

    void addFrame(const QRect& frame, const QColor& colour);
    void clearFrames();
    // Part 1 the item, 2 to 9 the handles (top-left, top, top-right, left, right, bottom-left, bottom,
    // bottom-right), 10 the frame area; any other part gives an empty rectangle.
    static QRect frameRect(const QRect& frame, int part);
    static Qt::CursorShape cursorForPart(int part);
    // The first of parts 2 to 10 holding the point, edges included; 0 when none.
    static int hitTest(const QPoint& point, const QRect& frame);
    // The frames from the last to the first; index gets the frame hit, or -1.
    int hitTestAll(const QPoint& point, int* index) const;

    const QList<QRect>& frames() const { return mFrames; }
    const QList<QColor>& colours() const { return mColours; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QRect> mFrames;
    QList<QColor> mColours;
};
