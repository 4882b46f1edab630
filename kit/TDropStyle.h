// The program's widget style: glossy "drop" controls, translucent frames, striped windows and a focus glow.
#pragma once

#include "kit/TWinStyle.h"

#include <QColor>
#include <QPointer>

#include <memory>

class QFocusFrame;
class QGradient;
class QPixmap;

// Qt calls the const drawing and measuring overrides whenever a widget is laid out, painted or
// clicked, and they read the theme held in the private members without being able to reassign it.
// Rectangles and metrics serve layout and hit testing as well as painting, so a change in
// subControlRect or pixelMetric must be matched in the drawing methods, or a control reacts where
// it is not drawn.
class TDropStyle : public TWinStyle
{
    Q_OBJECT
public:
    enum ColorTheme
    {
        Green = 0,
        Blue = 1,
        MacBlue = 2
    };
    // Registers the names with the meta-object system, which can then turn a value into its name
    // and back.
    Q_ENUM(ColorTheme)

    TDropStyle();
    ~TDropStyle() override;

    void setColorTheme(ColorTheme theme);
    ColorTheme colorTheme() const { return static_cast<ColorTheme>(mColorTheme); }
    // Invalid, as a default QColor is, until a colour has been assigned to the member.
    QColor mainColor() const { return mMainColor; }
    QFocusFrame* focusFrame() const;

    // Hue 0..359; saturation, value and alpha in percent.
    static QColor hsvColor(int hue, int saturation, int value, int alpha = 100);
    // Gradient stops for a gradient the caller has positioned: the theme fill, the grey fill and the gloss.
    void fillGradient(QGradient& gradient) const;
    // Static, unlike fillGradient: these two have no access to the theme, so their result depends
    // on the arguments alone.
    static void fillFrameGradient(QGradient& gradient);
    static void fillButtonGradient(QGradient& gradient, bool inactive);

    using TWinStyle::polish;
    using TWinStyle::unpolish;
    // Declaring polish and unpolish here would hide the inherited overloads of the same names; the
    // using declarations above keep those callable on this class.
    void polish(QPalette& palette) override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

signals:
    void refreshStyle();

public slots:
    void sliderChanged(int value);

protected:
    bool event(QEvent* event) override;

private:
    void paintTabShape(QPainter* painter, const QRect& rect, int radius, State state) const;
    void paintScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void paintSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    QImage dropPicture(int diameter, bool enabled, bool pressed, int kind) const;

    // Kept as a plain int and cast back in colorTheme(), so a value stored here must be one of the
    // enum's.
    int mColorTheme = MacBlue;
    QPixmap* mStripes = nullptr;
    QColor mMainColor;
    QColor mStripeColor1;
    QColor mStripeColor2;
    // A guarded pointer: it turns null by itself when the frame is destroyed elsewhere, for
    // instance along with a parent widget.
    QPointer<QFocusFrame> mFocusFrame;
    // The common style's sub-control rectangles, measured with this style's metrics.
    std::unique_ptr<QStyle> mCommon;
};
