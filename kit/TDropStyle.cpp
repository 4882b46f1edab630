/*
 * Paints buttons, indicators, tabs, headers, combo boxes, sliders and scroll bars as glossy,
 * mostly rounded shapes and hands other elements to TWinStyle. A draw method gets its rectangles
 * from the geometry methods through proxy(), builds a key from kind, size and state, and has
 * cachedPicture() find or paint the picture, which is then drawn as it is or stretched in slices.
 * Colours come from the theme that setColorTheme() stores; it has to be set before the stripe
 * pixmap is painted. One focus frame is shared and moved by event() from editor to editor.
 */
#include "kit/TDropStyle.h"

#include "kit/TCachedPixmap3.h"

#include <QApplication>
#include <QCommonStyle>
#include <QFocusFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QComboBox>
#include <QStyleOption>
#include <QTextEdit>

#include <cmath>
#include <optional>

namespace
{
// The common style's geometry, asked of a separate instance: its own metric and hint questions come back
// to the drop style, as they would in a class derived from it.
class CommonGeometry : public QProxyStyle
{
public:
    // QProxyStyle owns the common style and makes itself that style's proxy, so the metric and
    // hint questions the common style asks through proxy() arrive in the two overrides below. The
    // drop style is just pointed to; it owns this object and so outlives it. While the drop style
    // is still being constructed the pointer may be stored but not called.
    explicit CommonGeometry(const QStyle* drop)
        : QProxyStyle(new QCommonStyle)
        , mDrop(drop)
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return mDrop->pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        return mDrop->styleHint(hint, option, widget, returnData);
    }

private:
    const QStyle* mDrop;
};

enum DropKind
{
    ButtonDrop,
    ThumbDrop,
    HandleDrop
};

// Disabled wins over pressed, so a disabled control has one word whether it is held down or not.
// The word becomes part of the cache keys: a pressed button of size 19 is "Btn19-dn", a disabled
// one "Btn19-ds".
const char* stateWord(QStyle::State state, bool pressed)
{
    if (!(state & QStyle::State_Enabled))
        return "ds";
    return pressed ? "dn" : "no";
}

QImage transparentImage(int width, int height)
{
    // At least one pixel each way, since a null image cannot be painted on. A new QImage holds
    // undefined pixels, so the transparent fill is needed before anything is blended onto it.
    QImage image(qMax(width, 1), qMax(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A picture painted antialiased on a transparent ground.
template <typename Paint>
QImage paintedImage(int width, int height, Paint paint)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // The painter has to let go of the image before the image is handed back.
    painter.end();
    return image;
}

// Finds the picture under the key or makes it. The maker runs on a miss alone, so a key keeps
// returning what was first painted under it; the prefixes such as "Btn", "Chk" or "SBThm" keep the
// kinds of pictures apart. The cache owns the picture and may drop it on a later insert, so
// callers draw with the pointer at once and do not store it.
template <typename T, typename Make>
T* cachedPicture(const QString& key, Make make)
{
    auto& cache = TCachedPixmap::cache();
    // An entry of another type under the same key casts to null, counts as a miss and is replaced
    // by the insert below.
    if (auto* hit = qobject_cast<T*>(cache.object(key)))
        return hit;
    auto* picture = new T;
    make(*picture);
    // Each picture costs 1, so the limit set in the constructor is a number of pictures.
    cache.insert(key, picture, 1);
    return picture;
}

// A circle's picture, stretchable along x: half of it, the middle column and the rest.
void cutCircle(TCachedPixmap3& slices, const QImage& image, bool vertical)
{
    // A quarter turn anticlockwise brings the picture's top to the left and its bottom to the
    // right, so the shading runs across a vertical bar. The rows are then cut as the columns are
    // below.
    if (vertical)
    {
        const QPixmap rotated = QPixmap::fromImage(image.transformed(QTransform().rotate(-90)));
        const int h = rotated.height();
        slices.cutRows(rotated, h / 2, h / 2, h - h / 2 - 1);
        return;
    }
    const QPixmap picture = QPixmap::fromImage(image);
    const int w = picture.width();
    // With an odd width the halves are equal: 15 columns give 7, the single column 7, and 7 again.
    // That single column is the part that is stretched, which is why callers prefer odd sizes.
    slices.cutColumns(picture, w / 2, w / 2, w - w / 2 - 1);
}

void drawSlices(const TCachedPixmap3& slices, QPainter& painter, const QRect& rect, bool horizontal)
{
    if (horizontal)
        slices.drawHorizontal(painter, rect);
    else
        slices.drawVertical(painter, rect);
}

QColor black(int alphaPercent)
{
    return TDropStyle::hsvColor(0, 0, 0, alphaPercent);
}

QColor grey(int valuePercent)
{
    return TDropStyle::hsvColor(0, 0, valuePercent, 100);
}

QColor white(int alphaPercent)
{
    return TDropStyle::hsvColor(0, 0, 100, alphaPercent);
}

// The dark rim of drops and indicators: stronger where the fill's light comes from.
QBrush outlineBrush(QGradient gradient)
{
    // The gradient is taken by value as its base class. QGradient itself holds the type and the
    // geometry, so a linear or radial gradient loses nothing by the slicing, and the caller's own
    // stops stay untouched.
    gradient.setColorAt(1.0 / 38, black(64));
    gradient.setColorAt(37.0 / 38, black(32));
    return QBrush(gradient);
}

// The theme's fill for what is lit (enabled, or sunken as well for bars), the grey one otherwise.
void fillLitOrGrey(const TDropStyle& style, QGradient& gradient, bool lit)
{
    if (lit)
        style.fillGradient(gradient);
    else
        TDropStyle::fillFrameGradient(gradient);
}

// The picture of a check box's or radio button's indicator, one pixel larger than the indicator all round,
// cached by kind, even size and state. Returns the rectangle it was drawn into, none when it is too small.
template <typename Paint>
std::optional<QRect> drawIndicatorPicture(QPainter* painter, const QStyleOption* option, QLatin1String kind,
                                          Paint paint)
{
    const QRect r = option->rect.adjusted(-1, -1, 1, 1);
    int s = r.height();
    // The picture is square and its size follows the height alone. An indicator 13 pixels high
    // gives a rectangle of 15 and an even picture size of 14, drawn unscaled from the top left
    // corner.
    if (s % 2)
        --s;
    // An indicator one pixel high grows to 3 and is rounded down to 2, which is too small for the
    // rim and gloss; the caller then leaves out the mark as well.
    if (s < 4)
        return std::nullopt;
    const bool pressed = option->state & QStyle::State_Sunken;
    // Whether the indicator is checked is not in the key, because the callers draw the mark afresh
    // on top of the cached picture.
    const QString key = kind + QStringLiteral("%1-%2").arg(s).arg(QLatin1String(stateWord(option->state, pressed)));
    auto* picture = cachedPicture<TCachedPixmap>(
        key,
        [&](TCachedPixmap& p)
        {
            const auto paintSized = [&](QPainter& ip) { paint(ip, s, pressed); };
            p.pixmap = QPixmap::fromImage(paintedImage(s, s, paintSized));
        });
    painter->drawPixmap(r.topLeft(), picture->pixmap);
    return r;
}

// A rectangle with its corners cut by one pixel, used for the steps of the focus glow.
QPolygonF octagon(const QRectF& r)
{
    return QPolygonF({QPointF(r.left() + 1, r.top()), QPointF(r.right() - 1, r.top()), QPointF(r.right(), r.top() + 1),
                      QPointF(r.right(), r.bottom() - 1), QPointF(r.right() - 1, r.bottom()),
                      QPointF(r.left() + 1, r.bottom()), QPointF(r.left(), r.bottom() - 1),
                      QPointF(r.left(), r.top() + 1)});
}
} // namespace

// Needs a running QApplication, since pixmaps, the palette and a widget are created here.
TDropStyle::TDropStyle()
    : mCommon(std::make_unique<CommonGeometry>(this))
{
    TCachedPixmap::cache().setMaxCost(200);
    // The theme comes first, because the stripes painted below use its two stripe colours.
    setColorTheme(MacBlue);

    // The tile is 4 rows high, two of each stripe colour, and repeats as a brush texture.
    mStripes = new QPixmap(32, 4);
    mStripes->fill(Qt::white);
    {
        // The inner scope ends the painter before the pixmap is used as a brush.
        QPainter painter(mStripes);
        painter.fillRect(0, 0, 32, 2, mStripeColor1);
        painter.fillRect(0, 2, 32, 2, mStripeColor2);
    }

    // Disabled editors keep the background of enabled ones.
    QPalette palette = QApplication::palette();
    // The application's own palette is changed here, so this reaches widgets beyond the ones this
    // style paints.
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
    QApplication::setPalette(palette);

    // The frame starts without a parent; it gets one once it is set on a widget.
    mFocusFrame = new QFocusFrame(nullptr);
    mFocusFrame->setAttribute(Qt::WA_NoSystemBackground, false);
}

// A focus frame that never found a widget has no parent to delete it.
TDropStyle::~TDropStyle()
{
    delete mStripes;
    // The pointer is tested first, because a parent may have deleted the frame already; event()
    // allows for the same case and makes a new one. A frame that does have a parent is left for
    // that parent to delete.
    if (mFocusFrame && !mFocusFrame->parent())
        delete mFocusFrame.data();
}

QFocusFrame* TDropStyle::focusFrame() const
{
    return mFocusFrame;
}

void TDropStyle::setColorTheme(ColorTheme theme)
{
    mColorTheme = theme;
    switch (theme)
    {
    case Green:
        // These calls take saturation, value and alpha on a scale to 255, unlike hsvColor(), which
        // takes percentages.
        mMainColor = QColor::fromHsv(125, 255, 226, 255);
        mStripeColor1 = QColor::fromHsv(96, 0, 255, 255);
        mStripeColor2 = QColor::fromHsv(96, 20, 255, 255);
        break;
    case Blue:
        mMainColor = QColor::fromHsv(220, 255, 226, 255);
        mStripeColor1 = QColor::fromHsv(220, 0, 255, 255);
        mStripeColor2 = QColor::fromHsv(220, 10, 255, 255);
        break;
    case MacBlue:
        mMainColor = QColor::fromHsv(208, 255, 226, 255);
        mStripeColor1 = QColor::fromHsv(220, 0, 255, 255);
        mStripeColor2 = QColor::fromHsv(220, 10, 255, 255);
        break;
    }
}

// Saturation, value and alpha are percentages turned into the 0 to 255 scale with whole-number
// division: 100 gives 255, 64 gives 163 and 30 gives 76. The hue stays in degrees. Values above
// 100 would leave the range QColor accepts.
QColor TDropStyle::hsvColor(int hue, int saturation, int value, int alpha)
{
    return QColor::fromHsv(hue, saturation * 255 / 100, value * 255 / 100, alpha * 255 / 100);
}

// Adds just the colour stops; the caller has already fixed the gradient's geometry. Position 0 is
// where the light comes from, so the pale stops lie there and the deeper ones further away.
void TDropStyle::fillGradient(QGradient& gradient) const
{
    struct Stop
    {
        int at;
        int hue;
        int saturation;
        int value;
    };
    // Positions are counted in 38ths. The entry {21, 210, 70, 91} becomes a stop at 21 / 38, about
    // 0.55, with hue 210, saturation 178 and value 232.
    static const Stop macBlue[] = {{1, 180, 24, 100},  {4, 195, 28, 100},  {7, 201, 32, 100}, {21, 210, 70, 91},
                                   {27, 210, 70, 75}, {33, 217, 75, 70}, {37, 240, 75, 90}};
    static const Stop green[] = {{1, 80, 24, 100},   {4, 85, 28, 100},   {7, 90, 50, 100}, {21, 100, 70, 80},
                                 {27, 100, 70, 75}, {33, 110, 50, 70}, {37, 120, 60, 70}};
    const Stop* stops = mColorTheme == MacBlue ? macBlue : mColorTheme == Green ? green : nullptr;
    if (!stops)
        return;
    // The count is fixed at seven, so a table for another theme needs exactly as many entries.
    for (int i = 0; i < 7; ++i)
        gradient.setColorAt(stops[i].at / 38.0, hsvColor(stops[i].hue, stops[i].saturation, stops[i].value));
}

// The unlit fill: white near the light, falling to 80 percent grey at the far end.
void TDropStyle::fillFrameGradient(QGradient& gradient)
{
    gradient.setColorAt(1.0 / 38, grey(100));
    gradient.setColorAt(37.0 / 38, grey(80));
}

// The gloss fades from its upper edge downwards. It is stronger for grey fills (95 to 50 percent
// white) than for themed ones (80 to 40), since callers pass true when the fill is not lit.
void TDropStyle::fillButtonGradient(QGradient& gradient, bool inactive)
{
    gradient.setColorAt(0, white(inactive ? 95 : 80));
    gradient.setColorAt(1, white(inactive ? 50 : 40));
}

// The slider's value is of no interest here; the signal just tells listeners to redraw.
void TDropStyle::sliderChanged(int)
{
    emit refreshStyle();
}

// The focus frame follows only editors; other widgets leave it where it was.
bool TDropStyle::event(QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
    {
        // The event says nothing about which widget gained the focus, so the application is asked.
        if (QWidget* focus = QApplication::focusWidget())
        {
            // The frame becomes a child in the focused widget's window and dies with that window,
            // so the pointer can be null by now and a new frame is made.
            if (!mFocusFrame)
                mFocusFrame = new QFocusFrame(focus);
            if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
                mFocusFrame->setWidget(focus);
        }
        else if (mFocusFrame)
            mFocusFrame->setWidget(nullptr);
    }
    else if (event->type() == QEvent::FocusOut)
    {
        if (mFocusFrame)
            mFocusFrame->setWidget(nullptr);
    }
    // The base style sees the event as well, whatever the frame did.
    return TWinStyle::event(event);
}

// Every window shows the faint stripes behind its own colour.
void TDropStyle::polish(QPalette& palette)
{
    // Whatever palette was passed in is replaced by the application's before the stripes are
    // added.
    palette = QApplication::palette();
    // The brush carries the plain window colour next to the stripe texture, so palette.color()
    // still returns that colour when a polished palette is polished again, while fills with the
    // brush show the stripes.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive})
        palette.setBrush(group, QPalette::Window, QBrush(palette.color(group, QPalette::Window), *mStripes));
}

// The drop buttons show no default frame, and their pictures do not change under the mouse.
void TDropStyle::polish(QWidget* widget)
{
    if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setAutoDefault(false);
}

void TDropStyle::unpolish(QWidget* widget)
{
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QComboBox*>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
}

void TDropStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                              const QString& text, QPalette::ColorRole textRole) const
{
    if (text.isEmpty())
        return;
    const QPen saved = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(palette.color(textRole));
    // Set after the role's colour, so dark grey wins for disabled text whatever role was asked
    // for.
    if (!enabled)
        painter->setPen(QColor(Qt::darkGray));
    painter->drawText(rect, flags, text);
    painter->setPen(saved);
}

// Paints a round drop of d by d pixels in layers: fill, gloss, rim and, when disabled, a white
// veil over the lot. Buttons and scroll bar thumbs are later cut into slices along one axis,
// slider handles are stretched by paintSlider() itself. The order matters, as each layer partly
// covers the one before.
QImage TDropStyle::dropPicture(int d, bool enabled, bool pressed, int kind) const
{
    const auto paint = [&](QPainter& painter)
    {
        const QRectF full(0, 0, d, d);
        QPainterPath circle;
        circle.addEllipse(full);
        QPainterPath inset;
        inset.addEllipse(full.adjusted(1, 1, -1, -1));
        // Half a pixel inwards, so that the one pixel wide rim lies inside the image instead of
        // being cut off at its edge.
        const QRectF outline = full.adjusted(0.5, 0.5, -0.5, -0.5);

        // The light comes from below; a pressed button or handle is lit from its middle.
        const bool trueCentre = pressed && kind != ThumbDrop;
        // For d = 15 the light sits at (7.5, 15), the bottom edge, and at (7.5, 7.5) for a pressed
        // button or handle. A thumb stays lit from below even when pressed.
        const QPointF centre(d / 2.0, trueCentre ? d / 2.0 : d);
        QRadialGradient fill(centre, d);
        fillLitOrGrey(*this, fill, enabled);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(circle);

        // A pressed button or handle loses its gloss and so looks pushed in; a thumb keeps it.
        if (kind == ThumbDrop || !pressed)
        {
            QRectF ellipse;
            int bandBottom = 0;
            if (kind == ButtonDrop)
            {
                // For d = 15 a button's gloss ellipse is about 13 wide and 7.5 high and its band 6
                // high.
                ellipse = QRectF(0.065 * d, 0, d - 0.13 * d, d / 2.0);
                bandBottom = int(0.421 * d);
            }
            else
            {
                // Narrower and lower than on a button: for d = 15 the ellipse is 9 wide and 6
                // high, and the band 5 high.
                ellipse = QRectF(0.2 * d, 0, d - 0.4 * d, 0.4 * d);
                bandBottom = int(0.3846 * d);
            }
            // The band starts at row 1, below the rim, and its last number is a height, not a
            // bottom edge.
            const QRectF band(0, 1, d, bandBottom);
            painter.save();
            // Both clips must hold together: the circle keeps the gloss off the rim, the band cuts
            // it off straight at the bottom. Without the intersect mode the rectangle would
            // replace the circle.
            painter.setClipPath(inset);
            painter.setClipRect(band, Qt::IntersectClip);
            QLinearGradient gloss(0, band.top(), 0, band.bottom());
            fillButtonGradient(gloss, !enabled);
            painter.setBrush(gloss);
            painter.drawEllipse(ellipse);
            // Lifts the clip again, or the rim drawn next would show in the band alone.
            painter.restore();
        }

        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(outlineBrush(QRadialGradient(centre, d)), 1));
        painter.drawEllipse(outline);
        // Drawn last, so that the rim fades along with the fill. Buttons get a thinner veil than
        // thumbs and handles.
        if (!enabled)
        {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(kind == ButtonDrop ? 30 : 70));
            painter.drawEllipse(outline);
        }
    };
    return paintedImage(d, d, paint);
}

// A case that returns has done its drawing; one that breaks, mostly because the option is not of
// the type it needs, falls through to TWinStyle at the end. Nested parts go through proxy(), so
// that a style wrapped around this one can still replace them.
void TDropStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const State state = option->state;
    const bool enabled = state & State_Enabled;
    switch (element)
    {
    case PE_FrameFocusRect:
        painter->save();
        painter->setPen(QColor(Qt::red));
        painter->setBrush(Qt::NoBrush);
        // A one pixel pen draws on the far side of a rectangle's width and height, hence one less
        // each way.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;

    case PE_PanelButtonCommand:
    {
        if (!qstyleoption_cast<const QStyleOptionButton*>(option))
            break;
        // Three pixels are left free all round. A button 26 high thus has 20 for its drop, which
        // is made 19 so that the circle has one middle column to stretch.
        const QRect r = option->rect.adjusted(3, 3, -3, -3);
        int d = qMin(r.width(), r.height());
        if (d % 2 == 0)
            --d;
        if (d < 3)
            return;
        // A checked button looks like a pressed one.
        const bool pressed = state & (State_Sunken | State_On);
        const QString key = QStringLiteral("Btn%1-%2").arg(d).arg(QLatin1String(stateWord(state, pressed)));
        // One picture per diameter and state serves buttons of different widths, because the
        // middle column is stretched.
        auto* slices = cachedPicture<TCachedPixmap3>(
            key, [&](TCachedPixmap3& p) { cutCircle(p, dropPicture(d, enabled, pressed, ButtonDrop), false); });
        slices->drawHorizontal(*painter, r);
        return;
    }

    // The box comes from the cache, the tick or dash is painted each time over it. This way the
    // cache holds no separate pictures for checked and partly checked boxes.
    case PE_IndicatorCheckBox:
    {
        const auto paint = [&](QPainter& ip, int s, bool pressed)
        {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0, 0, s, s), 3, 3);
            // The gradient runs upwards, from near the bottom edge to the top, so its pale start
            // lies below as in the drops.
            QLinearGradient fill(0, s - 2, 0, 0);
            fillLitOrGrey(*this, fill, enabled);
            ip.fillPath(shape, fill);
            if (!pressed)
            {
                // A box of size 14 gets a gloss band 5 pixels high, clipped one pixel in from the
                // sides so that the rim stays clear.
                const int band = int(0.421 * s);
                QPainterPath gloss;
                gloss.addRoundedRect(QRectF(0, 0, s, 0.421 * s), 3, 3);
                ip.save();
                ip.setClipRect(QRectF(1, 1, s - 2, band));
                QLinearGradient g(0, 1, 0, band);
                fillButtonGradient(g, !enabled);
                ip.fillPath(gloss, g);
                ip.restore();
            }
            ip.setPen(QPen(outlineBrush(QLinearGradient(0, s, 0, 0)), 1));
            ip.setBrush(Qt::NoBrush);
            ip.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), 3, 3);
            // The veil covers fill and rim, but not the mark, which is drawn later in grey
            // instead.
            if (!enabled)
                ip.fillPath(shape, white(70));
        };
        const std::optional<QRect> drawn = drawIndicatorPicture(painter, option, QLatin1String("Chk"), paint);
        if (!drawn)
            return;
        const QRect r = *drawn;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(enabled ? QColor(Qt::black) : grey(50), 2.0));
        const qreal w = r.width();
        const qreal h = r.height();
        if (state & State_On)
        {
            // Three points make the tick: a short stroke down to the right, then one 2.3 times as
            // long up at the mirrored slope. In a 15 by 15 rectangle at the origin they lie near
            // (4, 7.3), (7.4, 11.9) and (15.4, 1.3), so the tip reaches slightly past the right
            // edge.
            const QPointF p0(r.left() + 0.5 + 3 * w / 13, r.top() + 1.5 + 5 * h / 13);
            const QPointF p1 = p0 + QPointF(3 * w / 13, 4 * w / 13);
            const QPointF p2 = p1 + QPointF(2.3 * 3 * w / 13, -2.3 * 4 * w / 13);
            painter->drawLine(p0, p1);
            painter->drawLine(p1, p2);
        }
        else if (state & State_NoChange)
        {
            // The partly checked state is a short dash at half height: in a rectangle 15 wide from
            // x = 0 it runs from 4.75 to 9.75.
            const qreal y = r.top() + h / 2;
            painter->drawLine(QPointF(r.left() + w / 4 + 1, y), QPointF(r.right() - w / 4 - 0.5, y));
        }
        painter->restore();
        return;
    }

    // Built like the check box: a cached picture by size and state, with the dot painted over it
    // on each call.
    case PE_IndicatorRadioButton:
    {
        const auto paint = [&](QPainter& ip, int s, bool pressed)
        {
            const QRectF full(0, 0, s, s);
            QPainterPath circle;
            circle.addEllipse(full);
            QPainterPath inset;
            inset.addEllipse(full.adjusted(1, 1, -1, -1));
            // A pressed button is lit from its middle with a smaller radius, 8 for a size of 14.
            // The rim further down uses the same centre and radius, so that its dark side follows
            // the light.
            const QPointF centre = pressed ? full.center() : QPointF(s / 2.0, s - 2);
            QRadialGradient fill(centre, pressed ? s / 1.75 : s);
            fillLitOrGrey(*this, fill, enabled);
            ip.fillPath(circle, fill);
            if (!pressed)
            {
                ip.save();
                ip.setClipPath(inset);
                const int band = int(0.421 * s);
                // The gloss is kept within the inner circle and the band, as in dropPicture().
                ip.setClipRect(QRectF(0, 1, s, band), Qt::IntersectClip);
                QLinearGradient g(0, 1, 0, band);
                fillButtonGradient(g, !enabled);
                ip.setPen(Qt::NoPen);
                ip.setBrush(g);
                ip.drawEllipse(QRectF(0.2 * s, 0, 0.6 * s, s / 2.0));
                ip.restore();
            }
            ip.setPen(QPen(outlineBrush(QRadialGradient(centre, pressed ? s / 1.75 : s)), 1));
            ip.setBrush(Qt::NoBrush);
            ip.drawEllipse(full.adjusted(0.5, 0.5, -0.5, -0.5));
            if (!enabled)
                ip.fillPath(circle, white(70));
        };
        const std::optional<QRect> drawn = drawIndicatorPicture(painter, option, QLatin1String("Rad"), paint);
        if (!drawn)
            return;
        const QRect r = *drawn;
        if (state & State_On)
        {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // The dot scales with the indicator: a rectangle 15 high gives a radius of about 2.
            // QRect::center() is a whole pixel, rounded down, and the dot is placed one pixel
            // further right and down.
            const qreal radius = 0.1346 * r.height();
            painter->setBrush(enabled ? QColor(Qt::black) : grey(50));
            painter->drawEllipse(QPointF(r.center()) + QPointF(1, 1), radius, radius);
            painter->restore();
        }
        return;
    }

    case PE_FrameGroupBox:
    case PE_FrameTabWidget:
    {
        if (element == PE_FrameGroupBox && !qstyleoption_cast<const QStyleOptionFrame*>(option))
            break;
        // The last row is kept back for the light line. In a frame 50 high the rim uses rows 0 to
        // 48 and the line is centred in row 49.
        const QRect r = option->rect.adjusted(0, 0, 0, -1);
        if (r.height() <= 0 || r.width() <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal h = r.height();
        QLinearGradient rim(0, r.top(), 0, r.top() + h);
        rim.setColorAt(0, QColor(0, 0, 0, 127));
        // The rim is darkest at the top, even from 6 pixels in to 6 pixels before the end, and
        // faintest at the bottom. For a height of 100 the stops are at 0.06 and 0.94; for a height
        // of 8 both are held at 0.5, so that they do not change places.
        rim.setColorAt(qMin(6 / h, 0.5), QColor(0, 0, 0, 60));
        rim.setColorAt(qMax((h - 6) / h, 0.5), QColor(0, 0, 0, 60));
        rim.setColorAt(1, QColor(0, 0, 0, 20));
        painter->setPen(QPen(QBrush(rim), 1));
        painter->setBrush(QColor(0, 0, 0, 4));
        painter->drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        // A light line under the frame makes it look cut into the window.
        painter->setPen(QPen(QColor(255, 255, 255, 127), 1));
        painter->drawLine(QPointF(r.left() + 6, r.bottom() + 1.5), QPointF(r.right() - 6, r.bottom() + 1.5));
        painter->restore();
        return;
    }

    case PE_FrameLineEdit:
    {
        if (!qstyleoption_cast<const QStyleOptionFrame*>(option))
            break;
        // Half a pixel inwards puts the one pixel lines on the middle of the pixels.
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor line = option->palette.color(QPalette::WindowText);
        // The lines are the window text colour at different strengths, so the frame follows the
        // palette.
        auto drawLine = [&](int alpha, QPointF a, QPointF b)
        {
            line.setAlpha(alpha);
            painter->setPen(QPen(line, 1));
            painter->drawLine(a, b);
        };
        painter->save();
        // The editor looks sunk into the window, as if a shadow fell from above: the top line is
        // strongest, the second row and the sides are weaker, and a bare hint lies further in on
        // each side.
        drawLine(131, r.topLeft(), r.topRight());
        drawLine(60, QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1));
        drawLine(60, QPointF(r.left(), r.top() + 1), r.bottomLeft());
        drawLine(60, QPointF(r.right(), r.top() + 1), r.bottomRight());
        drawLine(15, QPointF(r.left() + 1, r.top() + 2), QPointF(r.left() + 1, r.bottom() - 1));
        drawLine(15, QPointF(r.right() - 1, r.top() + 2), QPointF(r.right() - 1, r.bottom() - 1));
        drawLine(34, r.bottomLeft(), r.bottomRight());
        painter->restore();
        return;
    }

    case PE_PanelLineEdit:
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame)
            break;
        // The background goes first, as the frame's lines are translucent and need it under them.
        painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
        // An editor without a frame has a line width of 0 and gets its background alone.
        if (frame->lineWidth > 0)
            proxy()->drawPrimitive(PE_FrameLineEdit, option, painter, widget);
        return;
    }

    case PE_Frame:
    {
        // Frames of text editors alone are drawn here. A null widget fails the cast as well, and
        // both go to the base style.
        if (!qobject_cast<const QTextEdit*>(widget) || !qstyleoption_cast<const QStyleOptionFrame*>(option))
            break;
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(option->palette.color(QPalette::Base));
        // Two rings in the editor's base colour cover the frame first; the translucent shadow
        // lines then go on top of them.
        painter->drawRect(r);
        painter->drawRect(r.adjusted(1, 1, -1, -1));
        QColor line = option->palette.color(QPalette::WindowText);
        line.setAlpha(113);
        painter->setPen(line);
        painter->drawLine(r.topLeft(), r.topRight());
        line.setAlpha(65);
        painter->setPen(line);
        painter->drawLine(QPointF(r.left(), r.top() + 1), r.bottomLeft());
        painter->drawLine(QPointF(r.left() + 1, r.bottom()), r.bottomRight());
        painter->drawLine(QPointF(r.right(), r.top() + 1), QPointF(r.right(), r.bottom() - 1));
        painter->restore();
        return;
    }

    default:
        break;
    }
    TWinStyle::drawPrimitive(element, option, painter, widget);
}

// The shape of tabs, header sections and combo boxes: a rounded bar, blue when sunken, grey otherwise.
void TDropStyle::paintTabShape(QPainter* painter, const QRect& rect, int radius, State state) const
{
    // A radius of 0, as header sections pass it, becomes 1, which below means square corners but
    // still leaves a one pixel end on either side when the picture is cut.
    const int r = qMax(radius, 1);
    // The picture needs both ends and columns between them to cut from: radius 4 asks for at least
    // 10, where columns 0 to 3 and 6 to 9 are the ends and column 5 is stretched.
    const int W = qMax(rect.width(), 2 * r + 2);
    const int H = rect.height();
    if (H <= 0 || rect.width() <= 0)
        return;
    const bool enabled = state & State_Enabled;
    const bool sunken = state & State_Sunken;
    const bool on = state & State_On;
    // The width is not in the key, since one stretched column makes the same picture fit any
    // width. Height, state, radius and the checked shade do change the picture, so they are in it.
    const QString key = QStringLiteral("Tab%1-%2-%3-H-%4")
                            .arg(H)
                            .arg(QLatin1String(stateWord(state, sunken)))
                            .arg(r)
                            .arg(on ? 1 : 0);
    auto* slices = cachedPicture<TCachedPixmap3>(
        key,
        [&](TCachedPixmap3& p)
        {
            const auto paint = [&](QPainter& ip)
            {
                QPainterPath shape;
                const QRectF box(0.5, 0.5, W - 1, H - 1);
                if (r == 1)
                    shape.addRect(box);
                else
                    shape.addRoundedRect(box, r, r);
                // A disabled bar stays grey even when sunken, which matches the key, where
                // disabled hides sunken.
                const bool themed = sunken && enabled;
                QLinearGradient fill(0, H - 1.5, 0, 1.5);
                fillLitOrGrey(*this, fill, themed);
                ip.fillPath(shape, fill);
                // Something checked is darkened a little, themed or not, before the gloss goes on.
                if (on)
                    ip.fillPath(shape, QColor(0, 0, 0, 30));
                const QRectF glossRect(0, 0, W, 0.4 * H);
                ip.save();
                ip.setClipPath(shape);
                // A bar 24 high has its gloss cut off after 9 rows. The shape's path keeps the
                // gloss out of the rounded corners.
                ip.setClipRect(QRectF(1, 1, W - 1, int(0.3846 * H)), Qt::IntersectClip);
                QLinearGradient gloss(0, glossRect.top() + 1, 0, glossRect.bottom() - 1);
                fillButtonGradient(gloss, !themed);
                ip.fillRect(glossRect, gloss);
                ip.restore();
                // Drawn after the clip is lifted, so that the outer half of the stroke is not cut
                // away.
                ip.strokePath(shape, QPen(grey(47), 1));
                if (!enabled)
                    ip.fillPath(shape, white(70));
            };
            const QImage image = paintedImage(W, H, paint);
            p.cutColumns(QPixmap::fromImage(image), r, r + 1, r);
        });
    slices->drawHorizontal(*painter, rect);
}

// Composed controls are split into shape and label, and the pieces go back through proxy() one by
// one, the label last so that it lies on top. Options are const, so a piece that needs another
// rectangle or colour gets a copy.
void TDropStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    switch (element)
    {
    case CE_PushButton:
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button)
            break;
        proxy()->drawControl(CE_PushButtonBevel, option, painter, widget);
        QStyleOptionButton label = *button;
        label.rect = proxy()->subElementRect(SE_PushButtonContents, option, widget);
        proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
        return;
    }
    case CE_PushButtonBevel:
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button)
            break;
        // This style's own metric is 0, so the panel fills the whole button unless a proxy reports
        // another value.
        const int indicator = proxy()->pixelMetric(PM_ButtonDefaultIndicator, option, widget);
        QStyleOptionButton panel = *button;
        panel.rect = option->rect.adjusted(indicator, indicator, -indicator, -indicator);
        painter->save();
        painter->setPen(option->palette.color(QPalette::WindowText));
        painter->setBrush(option->palette.brush(QPalette::Button));
        // A flat button shows its panel just while it is pressed or checked.
        if (!(button->features & QStyleOptionButton::Flat) || (option->state & (State_Sunken | State_On)))
            proxy()->drawPrimitive(PE_PanelButtonCommand, &panel, painter, widget);
        painter->restore();
        return;
    }
    case CE_PushButtonLabel:
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button)
            break;
        QStyleOptionButton label = *button;
        // The text of a pressed or checked button turns dark grey, except in the disabled group,
        // whose own colour is left alone.
        if ((option->state & (State_Sunken | State_On)) && label.palette.currentColorGroup() != QPalette::Disabled)
            label.palette.setColor(QPalette::ButtonText, Qt::darkGray);
        TWinStyle::drawControl(element, &label, painter, widget);
        return;
    }
    case CE_CheckBox:
    case CE_RadioButton:
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button)
            break;
        const bool check = element == CE_CheckBox;
        QStyleOptionButton part = *button;
        // Both rectangles are worked out from the untouched option; the one copy merely carries
        // first the indicator's and then the label's.
        part.rect = proxy()->subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, option, widget);
        proxy()->drawPrimitive(check ? PE_IndicatorCheckBox : PE_IndicatorRadioButton, &part, painter, widget);
        part.rect = proxy()->subElementRect(check ? SE_CheckBoxContents : SE_RadioButtonContents, option, widget);
        proxy()->drawControl(check ? CE_CheckBoxLabel : CE_RadioButtonLabel, &part, painter, widget);
        return;
    }
    case CE_TabBarTab:
        proxy()->drawControl(CE_TabBarTabShape, option, painter, widget);
        proxy()->drawControl(CE_TabBarTabLabel, option, painter, widget);
        return;
    case CE_TabBarTabShape:
    {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        // Tabs of any other shape than rounded ones at the top are left to the base style.
        if (!tab || tab->shape != QTabBar::RoundedNorth)
            break;
        State state = option->state;
        // paintTabShape() gives the theme's colours to sunken bars, so the selected tab is passed
        // off as sunken.
        if (state & State_Selected)
            state |= State_Sunken;
        paintTabShape(painter, option->rect, 4, state);
        return;
    }
    case CE_Header:
    {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (!header)
            break;
        painter->save();
        // The bar is drawn one pixel beyond the section to the left and top, and the clip hides
        // that pixel. Its left and top lines vanish, so neighbouring sections show a single line
        // between them.
        painter->setClipRect(option->rect);
        State state = option->state;
        if (state & State_Selected)
            state |= State_Sunken;
        paintTabShape(painter, option->rect.adjusted(-1, -1, 0, 0), 0, state);
        const QRect labelRect = proxy()->subElementRect(SE_HeaderLabel, option, widget);
        if (labelRect.isValid())
        {
            QStyleOptionHeader label = *header;
            label.rect = labelRect;
            proxy()->drawControl(CE_HeaderLabel, &label, painter, widget);
        }
        painter->restore();
        return;
    }
    case CE_FocusFrame:
    {
        if (!qobject_cast<const QFocusFrame*>(widget))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        QRectF r(option->rect);
        // Four octagons, each a pixel further in and less transparent than the last, lie over one
        // another, so the glow grows stronger towards the editor. The four steps fill the margin
        // of 4 that pixelMetric() reports, and the mask from styleHint() cuts out the inside.
        for (int alpha : {17, 35, 53, 71})
        {
            QColor glow = mMainColor;
            glow.setAlpha(alpha);
            painter->setBrush(glow);
            painter->drawPolygon(octagon(r));
            r.adjust(1, 1, -1, -1);
        }
        painter->restore();
        return;
    }
    default:
        break;
    }
    TWinStyle::drawControl(element, option, painter, widget);
}

// Other geometry in this class relies on these rectangles, so they are fetched through proxy()
// where they build on each other. What is not handled here goes to TWinStyle, or to mCommon where
// the plain Qt layout is wanted as the starting point.
QRect TDropStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element)
    {
    case SE_PushButtonContents:
    case SE_PushButtonFocusRect:
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button)
            break;
        const int m = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
        const int b = (button->features & QStyleOptionButton::AutoDefaultButton)
                          ? proxy()->pixelMetric(PM_ButtonDefaultIndicator, option, widget)
                          : 0;
        const QRect r = option->rect;
        QRect result;
        // With m = 2 and b = 0 a button of 100 by 30 has contents of 96 by 26 at (2, 2); its focus
        // rectangle is one pixel further in, 94 by 24 at (3, 3).
        if (element == SE_PushButtonContents)
            result = r.adjusted(m + b, m + b, -(m + b), -(m + b));
        else
            result = QRect(r.x() + m + b + 1, r.y() + m + b + 1, r.width() - (2 * m + 2) - 2 * b,
                           r.height() - (2 * m + 2) - 2 * b);
        // Mirrors the result within the button for right-to-left layouts.
        return visualRect(option->direction, r, result);
    }
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator:
        // The indicator's picture reaches one pixel beyond this rectangle, so moving it two pixels
        // right keeps its left edge inside the widget.
        return mCommon->subElementRect(element, option, widget).translated(2, 0);
    case SE_CheckBoxContents:
    case SE_RadioButtonContents:
    {
        const QRect indicator = proxy()->subElementRect(
            element == SE_CheckBoxContents ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, option, widget);
        const QRect r = option->rect;
        // An indicator in columns 2 to 14 puts the text at column 24, measured from the
        // indicator's last column.
        return QRect(indicator.right() + 10, r.top(), r.width() - indicator.width() - 10, r.height());
    }
    case SE_CheckBoxClickRect:
    case SE_RadioButtonClickRect:
        return option->rect;
    case SE_SliderFocusRect:
        return mCommon->subElementRect(element, option, widget).adjusted(2, 2, -2, -2);
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (!bar)
            break;
        const QRect r = option->rect;
        // Hidden text needs no room, and left aligned or centred text is written over the bar, so
        // the parts share the full rectangle.
        if (!bar->textVisible || (bar->textAlignment & (Qt::AlignLeft | Qt::AlignHCenter)))
            return r;
        // The strip for the text is as wide as "100%" needs, so the bar keeps its length while the
        // number grows. With a strip of 40, a bar of 200 has 160 for the groove and the label
        // starts at column 160.
        const int textWidth = bar->fontMetrics.horizontalAdvance(QStringLiteral("100%")) + 6;
        if (element == SE_ProgressBarLabel)
            return QRect(r.right() - textWidth + 1, r.top(), textWidth, r.height());
        return QRect(r.left(), r.top(), r.width() - textWidth, r.height());
    }
    case SE_TabWidgetTabBar:
        return mCommon->subElementRect(element, option, widget);
    case SE_TabWidgetTabPane:
    case SE_TabWidgetTabContents:
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
        if (!frame)
            break;
        // The pane's frame runs through the middle of the tabs; the contents begin below the tabs.
        const bool pane = element == SE_TabWidgetTabPane;
        // With tabs 24 high at the top and an overlap of 2, the pane starts 12 below the top,
        // while the contents start at 22 and are then drawn in by 2 on each side. Tabs on another
        // side move that side's edge instead.
        const int overlap = proxy()->pixelMetric(PM_TabBarBaseOverlap, option, widget);
        QRect r = option->rect;
        const int h = frame->tabBarSize.height();
        const int w = frame->tabBarSize.width();
        switch (frame->shape)
        {
        case QTabBar::RoundedSouth:
        case QTabBar::TriangularSouth:
            r.setBottom(r.bottom() - (pane ? h / 2 : h - overlap));
            break;
        case QTabBar::RoundedWest:
        case QTabBar::TriangularWest:
            r.setLeft(r.left() + (pane ? w / 2 : w - overlap));
            break;
        case QTabBar::RoundedEast:
        case QTabBar::TriangularEast:
            r.setRight(r.right() - (pane ? w / 2 : w - overlap));
            break;
        default:
            r.setTop(r.top() + (pane ? h / 2 : h - overlap));
            break;
        }
        return pane ? r : r.adjusted(2, 2, -2, -2);
    }
    default:
        break;
    }
    return TWinStyle::subElementRect(element, option, widget);
}

QRect TDropStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    switch (control)
    {
    case CC_Slider:
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider)
            break;
        const QRect r = option->rect;
        const bool horizontal = slider->orientation == Qt::Horizontal;
        const int thickness = horizontal ? r.height() : r.width();
        const int length = horizontal ? r.width() : r.height();
        const int handleLength = proxy()->pixelMetric(PM_SliderLength, option, widget);
        QRect result;
        if (subControl == SC_SliderGroove)
        {
            // Half a handle stays free at either end. A horizontal slider of 200 by 22 with a
            // handle of 13 has its groove at (6, 9), 188 long and 5 thick.
            const int inset = handleLength / 2;
            const int across = thickness / 2 - 2;
            result = horizontal ? QRect(r.x() + inset, r.y() + across, r.width() - 2 * inset, 5)
                                : QRect(r.x() + across, r.y() + inset, 5, r.height() - 2 * inset);
        }
        else if (subControl == SC_SliderHandle)
        {
            // The handle's own length is taken off the way it can travel. In the same slider it
            // starts between 0 and 187, so its middle goes from 6 to 193, just the ends of the
            // groove.
            const int at = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                   length - handleLength, slider->upsideDown);
            result = horizontal ? QRect(r.x() + at, r.y(), handleLength, thickness)
                                : QRect(r.x(), r.y() + at, thickness, handleLength);
        }
        return visualRect(option->direction, r, result);
    }
    case CC_GroupBox:
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!box)
            break;
        const QRect r = option->rect;
        // The title takes a band of the font's height plus 6. With a font 14 high that is 20: the
        // frame starts 10 down and runs behind the middle of the title, and the contents start at
        // 20.
        const int band = box->fontMetrics.height() + 6;
        const bool titled = !box->text.isEmpty();
        switch (subControl)
        {
        case SC_GroupBoxCheckBox:
            return QRect(r.left() + 16, r.top(), 0, 0);
        case SC_GroupBoxLabel:
            return QRect(r.left() + 12, 0, box->fontMetrics.horizontalAdvance(box->text) + 20, band);
        case SC_GroupBoxContents:
            return titled ? r.adjusted(0, band, 0, 0) : r;
        case SC_GroupBoxFrame:
            return titled ? r.adjusted(0, band / 2, 0, 0) : r;
        default:
            return QRect();
        }
    }
    default:
        break;
    }
    // Parts such as a combo box's arrow or the pieces of a scroll bar get the common Qt layout,
    // worked out with this style's metrics.
    return mCommon->subControlRect(control, option, subControl, widget);
}

int TDropStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric)
    {
    case PM_ButtonMargin:
        return 10;
    case PM_ButtonDefaultIndicator:
        return 0;
    case PM_ComboBoxFrameWidth:
        return 8;
    case PM_ScrollBarSliderMin:
        return 16;
    case PM_SliderThickness:
        return 16;
    case PM_SliderLength:
        return 13;
    case PM_HeaderMargin:
        return 3;
    case PM_FocusFrameVMargin:
    case PM_FocusFrameHMargin:
        // Equal to the number of glow steps painted for the focus frame; the mask in styleHint()
        // uses it too.
        return 4;
    case PM_SliderControlThickness:
    case PM_SliderTickmarkOffset:
    case PM_SliderSpaceAvailable:
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider)
            return 0;
        const bool horizontal = slider->orientation == Qt::Horizontal;
        // The 13 is the handle length returned for PM_SliderLength above, so the two have to
        // change together.
        if (metric == PM_SliderSpaceAvailable)
            return (horizontal ? slider->rect.width() : slider->rect.height()) - 13;
        const int L = horizontal ? slider->rect.height() : slider->rect.width();
        const QSlider::TickPosition ticks = slider->tickPosition;
        const int n = ticks == QSlider::TicksBothSides ? 2 : ticks == QSlider::NoTicks ? 0 : 1;
        int thickness = L;
        if (n > 0)
        {
            // The groove's share of the slider's depth, beside the tick marks. For a depth of 30
            // with ticks on one side, t is 3 + 6 = 9 and the share 9 + 2 * 21 / 3 = 23; with ticks
            // on both sides t is 6 and the share 18. Without ticks the full depth is used, and a
            // slider too shallow for the sum gets t itself.
            const int t = ticks == QSlider::TicksBothSides ? 6 : 13 / 4 + 6;
            thickness = L > t ? t + 2 * (L - t) / (n + 2) : t;
        }
        if (metric == PM_SliderControlThickness)
            return thickness;
        // Where the groove's share begins: for the depth of 30 at 6 with ticks on both sides, at 7
        // with ticks above, and at 0 otherwise.
        if (ticks == QSlider::TicksBothSides)
            return (L - thickness) / 2;
        if (ticks == QSlider::TicksAbove)
            return L - thickness;
        return 0;
    }
    default:
        break;
    }
    // Unknown metrics must go to TWinStyle and not to mCommon, which would send the question
    // straight back here without end.
    return TWinStyle::pixelMetric(metric, option, widget);
}

int TDropStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint)
    {
    case SH_EtchDisabledText:
        return 1;
    case SH_DitherDisabledText:
        return 0;
    case SH_TabBar_Alignment:
        return Qt::AlignCenter;
    case SH_FocusFrame_Mask:
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData); mask && widget)
        {
            const int h = proxy()->pixelMetric(PM_FocusFrameHMargin, option, widget);
            const int v = proxy()->pixelMetric(PM_FocusFrameVMargin, option, widget);
            const QRect r = widget->rect();
            // What remains is a ring as wide as the focus margins. Without this mask the glow's
            // polygons would cover the editor inside the frame.
            mask->region = QRegion(r) - QRegion(r.adjusted(h, v, -h, -v));
        }
        return 1;
    default:
        break;
    }
    return TWinStyle::styleHint(hint, option, widget, returnData);
}

void TDropStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    switch (control)
    {
    case CC_ComboBox:
    {
        if (!qstyleoption_cast<const QStyleOptionComboBox*>(option))
            break;
        // The whole bar is painted unsunken first, so it looks the same while the combo box is
        // held down.
        paintTabShape(painter, option->rect, 4, option->state & ~State_Sunken);
        const QRect arrow = proxy()->subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        painter->save();
        // The clip runs from the arrow's left edge to the end of the box. The same full bar is
        // painted again, sunken, and shows just there, so the arrow's end has the theme's fill and
        // its rounded corners match the bar beneath.
        painter->setClipRect(QRect(arrow.left(), option->rect.top(), option->rect.right() - arrow.left() + 1,
                                   option->rect.height()));
        paintTabShape(painter, option->rect, 4, option->state | State_Sunken);
        painter->restore();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The triangle is 8 wide and 5 high and centred in the arrow's part: a part of 16 by 20
        // puts its corner at (4.5, 7.5) from the part's top left.
        const qreal x = arrow.left() + int((arrow.width() - 8) / 2) + 0.5;
        const qreal y = arrow.top() + int((arrow.height() - 5) / 2) + 0.5;
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(QPolygonF({QPointF(x, y), QPointF(x + 8, y), QPointF(x + 4, y + 5)}));
        painter->restore();
        return;
    }
    case CC_ScrollBar:
        if (!qstyleoption_cast<const QStyleOptionSlider*>(option))
            break;
        paintScrollBar(option, painter, widget);
        return;
    case CC_Slider:
        if (!qstyleoption_cast<const QStyleOptionSlider*>(option))
            break;
        paintSlider(option, painter, widget);
        return;
    case CC_GroupBox:
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!box)
            break;
        // The frame comes before the title, because the title's filled box has to cover the frame
        // line running behind it.
        if (box->subControls & SC_GroupBoxFrame)
        {
            QStyleOptionFrame frame;
            // The base class assignment copies state, palette, direction and the like, but leaves
            // the frame option's own type and version as they are, so the casts in drawPrimitive()
            // still recognise it.
            frame.QStyleOption::operator=(*box);
            frame.features = box->features;
            frame.lineWidth = box->lineWidth;
            frame.midLineWidth = box->midLineWidth;
            frame.rect = proxy()->subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
            proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
        }
        if ((box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty())
        {
            const QRect label = proxy()->subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QPen pen = painter->pen();
            pen.setWidthF(1);
            painter->setPen(pen);
            // The window brush brings the stripes along, so the title's box looks like the window
            // behind it.
            painter->setBrush(option->palette.brush(QPalette::Window));
            painter->drawRoundedRect(QRectF(label).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter->restore();
            proxy()->drawItemText(painter, label, Qt::AlignCenter | Qt::TextShowMnemonic, option->palette,
                                  option->state & State_Enabled, box->text, QPalette::WindowText);
        }
        return;
    }
    default:
        break;
    }
    TWinStyle::drawComplexControl(control, option, painter, widget);
}

// Paints track, arrows, first and last parts and then the thumb, which has to lie over the track.
// drawComplexControl() has checked the option's type before calling, so the cast here cannot give
// null.
void TDropStyle::paintScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    QStyleOptionSlider bar = *qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Nothing to scroll: the whole bar looks disabled.
    if (bar.minimum == bar.maximum)
        bar.state &= ~State_Enabled;
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const QString hv = horizontal ? QStringLiteral("H") : QStringLiteral("V");
    const int thickness = horizontal ? bar.rect.height() : bar.rect.width();
    // The round track leaves its corners to the background, which a bar that paints opaquely must fill.
    if (widget && widget->testAttribute(Qt::WA_OpaquePaintEvent))
        painter->fillRect(bar.rect, bar.palette.brush(QPalette::Window));
    auto partOption = [&](SubControl part)
    {
        QStyleOptionSlider o = bar;
        // Pressed and hovered belong to the active part alone; without this, holding one arrow
        // would sink the other parts too.
        if (!(bar.activeSubControls & part))
            o.state &= ~(State_Sunken | State_MouseOver);
        o.rect = proxy()->subControlRect(CC_ScrollBar, &bar, part, widget);
        return o;
    };

    if (bar.subControls & (SC_ScrollBarSubPage | SC_ScrollBarAddPage | SC_ScrollBarGroove))
    {
        const QStyleOptionSlider sub = partOption(SC_ScrollBarSubPage);
        const QStyleOptionSlider add = partOption(SC_ScrollBarAddPage);
        // The track is painted in one piece, from the start of the page before the thumb to the
        // end of the page after it, so its rounded ends lie next to the arrows and no seam shows
        // at the thumb.
        const QRect track(sub.rect.topLeft(), add.rect.bottomRight());
        const bool pressed = (sub.state | add.state) & State_Sunken;
        const bool enabled = bar.state & State_Enabled;
        const QString key = QStringLiteral("SBGrv%1-%2-%3").arg(thickness).arg(QLatin1String(stateWord(bar.state, pressed))).arg(hv);
        auto* slices = cachedPicture<TCachedPixmap3>(
            key,
            [&](TCachedPixmap3& p)
            {
                const auto paint = [&](QPainter& ip)
                {
                    const QRectF full(0, 0, thickness, thickness);
                    QRadialGradient fill(QPointF(thickness / 2.0, thickness - 5.5), thickness - 5.5);
                    fill.setColorAt(0, grey(99));
                    fill.setColorAt(1, grey(75));
                    ip.setPen(Qt::NoPen);
                    ip.setBrush(fill);
                    ip.drawEllipse(full);
                    QLinearGradient rim(thickness / 2.0, 0, thickness / 2.0, thickness / 2.0);
                    // The gradient covers the upper half and is reflected into the lower one, so
                    // the rim is dark at top and bottom and lighter at half height.
                    rim.setSpread(QGradient::ReflectSpread);
                    rim.setColorAt(0, grey(55));
                    rim.setColorAt(1, grey(75));
                    ip.setPen(QPen(QBrush(rim), 1.5));
                    ip.setBrush(Qt::NoBrush);
                    ip.drawEllipse(full.adjusted(0.5, 0.5, -0.5, -0.5));
                    if (!enabled)
                    {
                        ip.setPen(Qt::NoPen);
                        ip.setBrush(white(70));
                        ip.drawEllipse(full);
                    }
                };
                const QImage image = paintedImage(thickness, thickness, paint);
                cutCircle(p, image, !horizontal);
            });
        drawSlices(*slices, *painter, track, horizontal);
    }

    for (SubControl part : {SC_ScrollBarSubLine, SC_ScrollBarAddLine})
    {
        if (!(bar.subControls & part))
            continue;
        const QStyleOptionSlider o = partOption(part);
        const bool sunken = o.state & State_Sunken;
        const bool enabled = o.state & State_Enabled;
        const bool sub = part == SC_ScrollBarSubLine;
        // The arrow's direction is in the key, as the two ends differ in their triangle alone.
        const QString key = QStringLiteral("SBArw%1-%2-%3-%4")
                                .arg(thickness)
                                .arg(QLatin1String(stateWord(o.state, sunken)))
                                .arg(hv)
                                .arg(sub ? QLatin1Char('L') : QLatin1Char('R'));
        auto* picture = cachedPicture<TCachedPixmap>(
            key,
            [&](TCachedPixmap& p)
            {
                const int s = thickness;
                const auto paint = [&](QPainter& ip)
                {
                    QLinearGradient fill(0, s, 0, 0);
                    const bool themed = sunken && enabled;
                    fillLitOrGrey(*this, fill, themed);
                    ip.fillRect(QRect(0, 0, s, s), fill);
                    ip.save();
                    ip.setClipRect(QRectF(0, 1, s, int(0.3846 * s)));
                    QLinearGradient gloss(0, 0, 0, 0.4 * s);
                    fillButtonGradient(gloss, !themed);
                    ip.fillRect(QRectF(0, 0, s, 0.4 * s), gloss);
                    ip.restore();
                    ip.setPen(QPen(grey(75), 1));
                    ip.setBrush(Qt::NoBrush);
                    ip.drawRect(QRectF(0.5, 0.5, s - 1, s - 1));
                    const QColor arrowColour = grey(sunken ? 10 : 25);
                    ip.setPen(QPen(arrowColour, 1));
                    ip.setBrush(arrowColour);
                    // The corners are fixed and centred on y = 8, the middle of a bar 16 thick.
                    // The arrow of the first end points left, the other one right.
                    if (sub)
                        ip.drawPolygon(QPolygonF({QPointF(10.5, 4.75), QPointF(10.5, 11.25), QPointF(4.5, 8)}));
                    else
                        ip.drawPolygon(QPolygonF({QPointF(5.5, 4.75), QPointF(5.5, 11.25), QPointF(11.5, 8)}));
                    if (!enabled)
                        ip.fillRect(QRect(0, 0, s, s), white(70));
                };
                QImage image = paintedImage(s, s, paint);
                // The quarter turn clockwise makes the left arrow point up and the right one down.
                // The flip before it leaves the arrows as they are but moves the light from the
                // bottom to the top, so that it ends on the right, the side where cutCircle() puts
                // it for the track and the thumb.
                if (!horizontal)
                    image = image.mirrored(false, true).transformed(QTransform().rotate(90));
                p.pixmap = QPixmap::fromImage(image);
            });
        const QPixmap& pixmap = picture->pixmap;
        // The pictures sit at the outer ends of their rectangles: a right arrow 16 wide in a
        // rectangle ending at column 199 starts at 184.
        if (sub)
            painter->drawPixmap(o.rect.topLeft(), pixmap);
        else if (horizontal)
            painter->drawPixmap(o.rect.right() + 1 - pixmap.width(), o.rect.top(), pixmap);
        else
            painter->drawPixmap(o.rect.left(), o.rect.bottom() + 1 - pixmap.height(), pixmap);
    }

    for (SubControl part : {SC_ScrollBarFirst, SC_ScrollBarLast})
    {
        if (!(bar.subControls & part))
            continue;
        const QStyleOptionSlider o = partOption(part);
        TWinStyle::drawControl(part == SC_ScrollBarFirst ? CE_ScrollBarFirst : CE_ScrollBarLast, &o, painter, widget);
    }

    if (bar.subControls & SC_ScrollBarSlider)
    {
        const QStyleOptionSlider o = partOption(SC_ScrollBarSlider);
        const bool sunken = o.state & State_Sunken;
        const bool enabled = o.state & State_Enabled;
        // Made odd for the single middle column: a bar 16 thick gets a drop of 15, cut into 7, 1
        // and 7.
        const int d = thickness % 2 ? thickness : thickness - 1;
        const QString key = QStringLiteral("SBThm%1-%2-%3").arg(thickness).arg(QLatin1String(stateWord(o.state, sunken))).arg(hv);
        auto* slices = cachedPicture<TCachedPixmap3>(
            key, [&](TCachedPixmap3& p) { cutCircle(p, dropPicture(d, enabled, sunken, ThumbDrop), !horizontal); });
        // The slices fill the thumb's rectangle, whose length changes with the page size while the
        // rounded ends keep their shape.
        drawSlices(*slices, *painter, o.rect, horizontal);
    }
}

// Paints the groove, then the ticks, then the handle over both. The caller has checked the
// option's type, so the cast is used without a test.
void TDropStyle::paintSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QString hv = horizontal ? QStringLiteral("H") : QStringLiteral("V");
    const bool enabled = option->state & State_Enabled;

    if (slider->subControls & SC_SliderGroove)
    {
        const QRect groove = proxy()->subControlRect(CC_Slider, option, SC_SliderGroove, widget);
        const int thickness = horizontal ? groove.height() : groove.width();
        const bool pressed = (slider->activeSubControls & SC_SliderGroove) && (option->state & State_Sunken);
        const QString key = QStringLiteral("Grv%1-%2-%3").arg(thickness).arg(QLatin1String(stateWord(option->state, pressed))).arg(hv);
        auto* slices = cachedPicture<TCachedPixmap3>(
            key,
            [&](TCachedPixmap3& p)
            {
                const auto paint = [&](QPainter& ip)
                {
                    QLinearGradient fill(0, 0, 0, thickness);
                    fill.setColorAt(0, grey(34));
                    // Darkest at the top and lighter from 0.8 downwards, which makes the groove
                    // look hollow.
                    fill.setColorAt(0.8, grey(69));
                    ip.setPen(Qt::NoPen);
                    ip.setBrush(fill);
                    ip.drawEllipse(QRectF(0, 0, thickness, thickness));
                    if (!enabled)
                    {
                        ip.setBrush(white(70));
                        ip.drawEllipse(QRectF(0, 0, thickness, thickness));
                    }
                };
                const QImage image = paintedImage(thickness, thickness, paint);
                // A groove 5 thick is cut into 2, 1 and 2, so its ends are half circles at any
                // length.
                cutCircle(p, image, !horizontal);
            });
        drawSlices(*slices, *painter, groove, horizontal);
    }

    if ((slider->subControls & SC_SliderTickmarks) && slider->tickPosition != QSlider::NoTicks)
    {
        QStyleOptionSlider ticks = *slider;
        // With tick marks as the one part asked for, the base style draws no groove or handle of
        // its own. It is called directly, because a call through proxy() would come back to this
        // method.
        ticks.subControls = SC_SliderTickmarks;
        TWinStyle::drawComplexControl(CC_Slider, &ticks, painter, widget);
    }

    if (slider->subControls & SC_SliderHandle)
    {
        const QRect handle = proxy()->subControlRect(CC_Slider, option, SC_SliderHandle, widget);
        const int length = proxy()->pixelMetric(PM_SliderLength, option, widget);
        const int d = length % 2 ? length : length - 1;
        const bool pressed = (slider->activeSubControls & SC_SliderHandle) && (option->state & State_Sunken);
        const QString key = QStringLiteral("Thm%1-%2-%3").arg(length).arg(QLatin1String(stateWord(option->state, pressed))).arg(hv);
        auto* picture = cachedPicture<TCachedPixmap>(
            key, [&](TCachedPixmap& p) { p.pixmap = QPixmap::fromImage(dropPicture(d, enabled, pressed, HandleDrop)); });
        // The round drop is stretched across the slider in three slices, its gloss kept at the top.
        const QPixmap& drop = picture->pixmap;
        const int half = d / 2;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (horizontal)
        {
            // For a handle 22 high and d = 13 the top slice takes 6 rows, the middle 10 and the
            // bottom 6. The middle is the drop's single row 6, stretched. A handle lower than the
            // two halves gets no middle instead of a negative one.
            const int middle = qMax(handle.height() - 2 * half, 0);
            const int top = handle.top();
            painter->drawPixmap(QRect(handle.left(), top, handle.width(), half), drop, QRect(0, 0, d, half));
            painter->drawPixmap(QRect(handle.left(), top + half, handle.width(), middle), drop, QRect(0, half, d, 1));
            painter->drawPixmap(QRect(handle.left(), top + half + middle, handle.width(), d - half - 1), drop,
                                QRect(0, half + 1, d, d - half - 1));
        }
        else
        {
            // Here the middle column is stretched sideways. The drop is not turned as scroll bar
            // parts are, so its light still comes from below.
            const int middle = qMax(handle.width() - 2 * half, 0);
            const int left = handle.left();
            painter->drawPixmap(QRect(left, handle.top(), half, handle.height()), drop, QRect(0, 0, half, d));
            painter->drawPixmap(QRect(left + half, handle.top(), middle, handle.height()), drop, QRect(half, 0, 1, d));
            painter->drawPixmap(QRect(left + half + middle, handle.top(), d - half - 1, handle.height()), drop,
                                QRect(half + 1, 0, d - half - 1, d));
        }
        painter->restore();
    }
}
