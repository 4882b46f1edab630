/*
 * Passes what a QPainter does on the device to a second painter, mRecorder, which writes it into
 * mPicture. begin opens the recording, updateState and the draw methods feed it, and end closes it
 * and makes it available through recording(). State changes reach the recorder before the drawing
 * they apply to, so the draw methods pass on geometry alone and rely on the pen, brush, clip and
 * transform already set.
 */
#include "kit/TEmfPaintEngine.h"

#include <QPainterPath>
#include <QPixmap>
#include <QtDebug>

namespace
{
// The value Qt sets aside for engines defined outside it.
constexpr QPaintEngine::Type kEngineType = QPaintEngine::User;
} // namespace

// Claiming all features stops QPainter from emulating gradients, transparency or transforms, so
// that operations arrive as they were painted.
TEmfPaintEngine::TEmfPaintEngine()
    : QPaintEngine(QPaintEngine::AllFeatures)
{
}

TEmfPaintEngine::~TEmfPaintEngine()
{
    // A painting left open is closed while mPicture, which the recorder writes to, still exists.
    if (mRecorder.isActive())
        mRecorder.end();
}

// A new recording replaces the previous one. The picture's frame is the device's rectangle, so that a
// playback knows the size even where nothing was drawn.
bool TEmfPaintEngine::begin(QPaintDevice* device)
{
    // A second begin during a recording is refused, which protects the one in progress. Zero width
    // or height is allowed; only negative sizes are not.
    if (!device || mRecorder.isActive() || device->width() < 0 || device->height() < 0)
        return false;
    // Withdrawn before the picture is replaced, so recording() never hands out a half-written one.
    // If the recorder then fails to begin, the previous recording is gone too.
    mFinished = false;
    mPicture = QPicture();
    if (!mRecorder.begin(&mPicture))
        return false;
    setActive(true);
    return true;
}

bool TEmfPaintEngine::end()
{
    if (!mRecorder.isActive())
        return false;
    mRecorder.end();
    if (QPaintDevice* device = paintDevice())
        mPicture.setBoundingRect(QRect(0, 0, device->width(), device->height()));
    mFinished = true;
    setActive(false);
    return true;
}

// The painter calls this at once for every clip it sets, with the transform of that moment, so that the
// recording sees clips and transforms in the painter's order.
void TEmfPaintEngine::updateState(const QPaintEngineState& state)
{
    if (!mRecorder.isActive())
        return;
    const DirtyFlags flags = state.state();
    // Comes before the clips below, whose coordinates the recorder interprets under its current
    // transform. The state holds the complete transform, so it replaces the old one and is not
    // combined with it.
    if (flags & DirtyTransform)
        mRecorder.setTransform(state.transform());
    if (flags & DirtyBackground)
        mRecorder.setBackground(state.backgroundBrush());
    if (flags & DirtyBackgroundMode)
        mRecorder.setBackgroundMode(state.backgroundMode());
    if (flags & DirtyBrush)
        mRecorder.setBrush(state.brush());
    if (flags & DirtyBrushOrigin)
        mRecorder.setBrushOrigin(state.brushOrigin());
    if (flags & DirtyCompositionMode)
        mRecorder.setCompositionMode(state.compositionMode());
    if (flags & DirtyFont)
        mRecorder.setFont(state.font());
    if (flags & DirtyPen)
        mRecorder.setPen(state.pen());
    if (flags & DirtyOpacity)
        mRecorder.setOpacity(state.opacity());
    if (flags & DirtyHints)
    {
        // Switching hints on never switches others off, so all current ones are cleared first.
        // Going from antialiasing to smooth pixmaps alone would otherwise leave both set.
        mRecorder.setRenderHints(mRecorder.renderHints(), false);
        mRecorder.setRenderHints(state.renderHints(), true);
    }
    // The operation is passed along, so an intersecting clip narrows the one the recorder already
    // has.
    if (flags & DirtyClipRegion)
        mRecorder.setClipRegion(state.clipRegion(), state.clipOperation());
    if (flags & DirtyClipPath)
        mRecorder.setClipPath(state.clipPath(), state.clipOperation());
    // Must stay last: setting a clip region or path turns clipping on, and this restores a clip
    // that the painter has switched off.
    if (flags & DirtyClipEnabled)
        mRecorder.setClipping(state.isClipEnabled());
}

// Guards each draw method. Without an active recorder the operation is dropped, and the warning
// names it.
bool TEmfPaintEngine::mayDraw(const char* operation)
{
    if (mRecorder.isActive())
        return true;
    qWarning("TEmfPaintEngine: %s outside a recording", operation);
    return false;
}

// Only the floating-point form is overridden; the base class converts integer rectangles and
// passes them here. Lines and polygons work the same way.
void TEmfPaintEngine::drawRects(const QRectF* rects, int count)
{
    if (mayDraw("drawRects"))
        mRecorder.drawRects(rects, count);
}

void TEmfPaintEngine::drawLines(const QLineF* lines, int count)
{
    if (mayDraw("drawLines"))
        mRecorder.drawLines(lines, count);
}

void TEmfPaintEngine::drawEllipse(const QRectF& rect)
{
    if (mayDraw("drawEllipse"))
        mRecorder.drawEllipse(rect);
}

void TEmfPaintEngine::drawPath(const QPainterPath& path)
{
    if (mayDraw("drawPath"))
        mRecorder.drawPath(path);
}

void TEmfPaintEngine::drawPoints(const QPoint* points, int count)
{
    if (mayDraw("drawPoints"))
        mRecorder.drawPoints(points, count);
}

void TEmfPaintEngine::drawPoints(const QPointF* points, int count)
{
    if (mayDraw("drawPoints"))
        mRecorder.drawPoints(points, count);
}

void TEmfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (!mayDraw("drawPolygon"))
        return;
    // The mode decides both closing and filling. A polyline stays open and unfilled. For a
    // five-pointed star drawn in one stroke, winding fill covers the centre, while the odd-even
    // default leaves it empty.
    switch (mode)
    {
    case PolylineMode:
        mRecorder.drawPolyline(points, count);
        break;
    case WindingMode:
        mRecorder.drawPolygon(points, count, Qt::WindingFill);
        break;
    case ConvexMode:
        mRecorder.drawConvexPolygon(points, count);
        break;
    default:
        mRecorder.drawPolygon(points, count, Qt::OddEvenFill);
        break;
    }
}

// Pictures go into the recording as they are: no file stands between the painter and the copy.
void TEmfPaintEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source)
{
    if (mayDraw("drawPixmap"))
        mRecorder.drawPixmap(target, pixmap, source);
}

// Recorded as text with its font, not as outlines, which leaves each playback to render it in its
// own way.
void TEmfPaintEngine::drawTextItem(const QPointF& position, const QTextItem& item)
{
    if (mayDraw("drawTextItem"))
        mRecorder.drawTextItem(position, item);
}

void TEmfPaintEngine::drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset)
{
    if (mayDraw("drawTiledPixmap"))
        mRecorder.drawTiledPixmap(target, pixmap, offset);
}

void TEmfPaintEngine::drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                                Qt::ImageConversionFlags flags)
{
    if (mayDraw("drawImage"))
        mRecorder.drawImage(target, image, source, flags);
}

QPaintEngine::Type TEmfPaintEngine::type() const
{
    return kEngineType;
}

// Points at the member itself, so the contents are replaced by the next begin, and the pointer
// must not outlive the engine.
const QPicture* TEmfPaintEngine::recording() const
{
    return mFinished ? &mPicture : nullptr;
}
