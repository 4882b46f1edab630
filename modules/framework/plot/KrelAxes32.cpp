/*
 * Converts between values and pixels for one axis, and measures and draws its ticks, labels, title
 * and grid. The mapping uses LinMin and LinMax on a linear axis and whole powers of ten on a
 * logarithmic one; Min and Max are a separate pair, reported through OnBornesChange and used for
 * label width. Most setters store a value and call Changed, which tells the graph first and then
 * OnChange. Measuring and drawing share Intervals and TickLabel, so the room reserved matches the
 * labels drawn. The exponents stay 0 until SetLogMin or SetLogMax has run.
 */
#include "plot/KrelAxes32.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

using namespace Vcl;

// The base class gets the text as UTF-8 for what(), while mMessage keeps the QString from which
// Latin1() converts.
EKrelAxis::EKrelAxis(const QString& message)
    : std::runtime_error(message.toStdString()), mMessage(message)
{
}

namespace
{
// A label written along a right-hand axis, centred on its tick but kept above the axis' bottom end: below it,
// it would reach past the plot's corner into the end label of the axis along the bottom, which stands out
// to the right there. (Above the top the plot leaves room for it; at the left the two ends stand apart.)
int AlongSpan(int position, int length, int top, int bottom)
{
    // With top 0, bottom 100 and a label 40 long, a tick at 90 gets its label centred at 80, so
    // the label ends at 100. A label longer than the axis cannot fit anyway and stays on its tick.
    return bottom - top < length ? position : std::min(position, bottom - length / 2);
}

// Converting a double outside the range of int is undefined in C++, hence the clamp before the
// cast. NaN and infinities become pixel 0.
int RoundPixel(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(Round(std::clamp(value, -1e6, 1e6)));
}

bool Whole(double value)
{
    return std::floor(value) == value;
}
} // namespace

TKrelAxes32::TKrelAxes32()
{
    mFontTitre.Size = 10;
    mFontTitre.Bold = true;
    mFontTitre.Italic = true;
}

// The graph refers to its axes by pointer, so an attached axis takes itself out before it goes
// away.
TKrelAxes32::~TKrelAxes32()
{
    if (mGraph)
        mGraph->RemoveAxe(this);
}

// Logarithmic and inverted exclude each other. This setter throws before changing anything,
// whereas SetAxeInverse quietly turns the request into false on a logarithmic axis.
void TKrelAxes32::SetLogarithmic(bool value)
{
    if (value == mLogarithmic)
        return;
    if (value && mAxeInverse)
        throw EKrelAxis(QStringLiteral("L'axe ne doit pas \u00EAtre invers\u00E9 en log"));
    mLogarithmic = value;
    Changed();
}

// Widens the range to whole decades. For 0.5 to 500 the logarithms are about -0.3 and 2.7, which
// become -1 and 3, giving 4 decades from 0.1 to 1000. With LogMax below LogMin the count can be
// negative, so the drawing code tests for n > 0.
void TKrelAxes32::ComputeDecades()
{
    double minE = std::log10(double(mLogMin));
    double maxE = std::log10(double(mLogMax));
    // A range that is not positive has no decades; the axis keeps a finite one.
    if (!std::isfinite(minE))
        minE = 0;
    // Relies on minE having been made finite just above.
    if (!std::isfinite(maxE))
        maxE = minE;
    if (!Whole(minE))
        minE = std::trunc(minE) - 1;
    if (!Whole(maxE))
        maxE = std::trunc(maxE) + 1;
    mMinExponent = minE;
    mMaxExponent = maxE;
    mDecades = int(std::trunc(maxE - minE));
}

// Unlike most setters, this one and SetLogMax do not call Changed, so neither the graph nor
// OnChange hears of the new range from them.
void TKrelAxes32::SetLogMin(long double value)
{
    mLogMin = value;
    ComputeDecades();
}

void TKrelAxes32::SetLogMax(long double value)
{
    mLogMax = value;
    ComputeDecades();
}

// Generates setters that ignore an unchanged value, so assigning the same one again causes no
// redraw or OnChange. Type is the parameter type declared in the header and needs an equality
// operator. Values are not range-checked.
#define KREL_AXIS_SETTER(Name, member, Type)                                                                  \
    void TKrelAxes32::Set##Name(Type value)                                                                    \
    {                                                                                                          \
        if (value == member)                                                                                   \
            return;                                                                                            \
        member = value;                                                                                        \
        Changed();                                                                                             \
    }
KREL_AXIS_SETTER(TitreVisible, mTitreVisible, bool)
KREL_AXIS_SETTER(SubTickCount, mSubTickCount, int)
KREL_AXIS_SETTER(TickSize, mTickSize, int)
KREL_AXIS_SETTER(Rotate, mRotate, bool)
KREL_AXIS_SETTER(VisibleGrid, mVisibleGrid, bool)
KREL_AXIS_SETTER(VisibleGrad, mVisibleGrad, bool)
KREL_AXIS_SETTER(Decimales, mDecimales, int)
KREL_AXIS_SETTER(Visible, mVisible, bool)
KREL_AXIS_SETTER(FontGrad, mFontGrad, const TFont&)
KREL_AXIS_SETTER(FontTitre, mFontTitre, const TFont&)
KREL_AXIS_SETTER(Titre, mTitre, const QString&)
#undef KREL_AXIS_SETTER

void TKrelAxes32::SetTickCount(int value)
{
    // A logarithmic axis takes its intervals from the decades, and a new count is dropped there
    // while Min is positive. The test looks at Min, not at LogMin.
    if (value == mTickCount || (mLogarithmic && mMin > 0))
        return;
    mTickCount = value;
    Changed();
}

void TKrelAxes32::SetAxeInverse(bool value)
{
    if (mLogarithmic)
        value = false;
    if (value == mAxeInverse)
        return;
    mAxeInverse = value;
    Changed();
}

// Fonts that share the axis colour follow it, while a font given its own colour keeps it. On a
// black axis with a red title, changing to blue turns the labels blue and leaves the title red.
// The comparisons need the old mColor, so it is overwritten last.
void TKrelAxes32::SetColor(TColor value)
{
    if (value == mColor)
        return;
    if (mFontTitre.Color == mColor)
        mFontTitre.Color = value;
    if (mFontGrad.Color == mColor)
        mFontGrad.Color = value;
    mColor = value;
    Changed();
}

// Keeps Min below Max by adjusting the new value: with Max at 100, asking for 150 stores 99. To
// move a range upwards, from 0..100 to 200..300, call SetMax first; to move it downwards, call
// SetMin first. OnBornesChange fires after Changed and receives the stored values, not the
// requested one.
void TKrelAxes32::SetMin(long double value)
{
    if (value == mMin)
        return;
    if (value >= mMax)
        value = mMax - 1;
    mMin = value;
    Changed();
    if (OnBornesChange)
        OnBornesChange(this, mMin, mMax);
}

// Mirror of SetMin: with Min at 0, asking for -5 stores 1.
void TKrelAxes32::SetMax(long double value)
{
    if (value == mMax)
        return;
    if (value <= mMin)
        value = mMin + 1;
    mMax = value;
    Changed();
    if (OnBornesChange)
        OnBornesChange(this, mMin, mMax);
}

// On a logarithmic axis this is the bottom of the lowest whole decade, so it can lie below LogMin:
// 0.1 for a LogMin of 0.5.
long double TKrelAxes32::GetMinValue() const
{
    return mLogarithmic ? std::pow(10.0L, (long double)mMinExponent) : LinMin;
}

long double TKrelAxes32::GetMaxValue() const
{
    return mLogarithmic ? std::pow(10.0L, (long double)mMaxExponent) : LinMax;
}

// Interpolates linearly, on the logarithms if the axis is logarithmic. With a range of 0..100,
// value 25 on a horizontal axis from 50 to 250 gives 100, or 200 if inverted. On a vertical axis
// with top 10 and bottom 210 it gives 160, or 60 if inverted, because pixels grow downwards.
// Values outside the range are extrapolated past the rectangle, not clipped.
double TKrelAxes32::ValueToPixelFloat(const TRect& rect, long double value) const
{
    long double lo = GetMinValue();
    long double hi = GetMaxValue();
    if (mLogarithmic)
    {
        // Zero and negative values have no logarithm and are placed where the value 1 would be.
        const auto lg = [](long double v) { return v > 0 ? std::log10(v) : 0.0L; };
        lo = lg(lo);
        hi = lg(hi);
        value = lg(value);
        // Keeps the span above zero when there are no decades, so the divisions below stay
        // defined.
        if (hi <= lo)
            hi = lo + 1;
    }
    // An empty range puts every value at the low end.
    const long double span = hi - lo;
    if (Horizontal())
    {
        const long double c = span == 0 ? 0 : (value - lo) * (rect.Right - rect.Left) / span;
        return double(mAxeInverse ? rect.Right - c : rect.Left + c);
    }
    const long double c = span == 0 ? 0 : (rect.Top - rect.Bottom) / span * (value - lo);
    return double(mAxeInverse ? rect.Top - c : rect.Bottom + c);
}

int TKrelAxes32::ValueToPixel(const TRect& rect, long double value) const
{
    return RoundPixel(ValueToPixelFloat(rect, value));
}

// Inverse of ValueToPixel, up to pixel rounding. On a vertical axis with top 10, bottom 210 and
// range 0..100, pixel 160 gives 100 - 150 * 100 / 200 = 25. A rectangle of zero length returns one
// end of the range instead of dividing by zero.
long double TKrelAxes32::PixelToValue(const TRect& rect, int pixel) const
{
    long double lo = GetMinValue();
    long double hi = GetMaxValue();
    if (mLogarithmic)
    {
        lo = std::log10(lo);
        hi = std::log10(hi);
    }
    long double value;
    if (Horizontal())
    {
        const int length = rect.Right - rect.Left;
        const long double c = length == 0 ? 0 : (hi - lo) / length * (pixel - rect.Left);
        value = mAxeInverse ? hi - c : lo + c;
    }
    else
    {
        const int length = rect.Bottom - rect.Top;
        const long double c = length == 0 ? 0 : (hi - lo) / length * (pixel - rect.Top);
        value = mAxeInverse ? lo + c : hi - c;
    }
    return mLogarithmic ? std::pow(10.0L, value) : value;
}

void TKrelAxes32::Changed()
{
    if (mGraph)
        mGraph->AxesChanged();
    if (OnChange)
        OnChange(this);
}

int TKrelAxes32::Intervals() const
{
    return mLogarithmic ? mDecades : mTickCount;
}

// Characters in the rounded Max, for example 4 for 4096. It serves as a minimum field width, so
// shorter numbers are padded to it and longer ones are not cut.
int TKrelAxes32::LabelWidth() const
{
    return int(QString::number(Round(double(mMax))).size());
}

// The index counts ticks as DrawAxis places them, from the left or from the top, while k counts
// from the low end of the range. On an upright vertical axis of 0..100 with 10 ticks, index 2
// becomes k = 8 and is labelled 80. Inverting the axis swaps the direction.
QString TKrelAxes32::TickLabel(int index) const
{
    const int n = Intervals();
    const bool up = !Horizontal() == mAxeInverse;
    const int k = up ? index : n - index;
    if (mLogarithmic)
    {
        // No decades: one tick at the minimum.
        const double exponent =
            mDecades == 0 ? mMinExponent : mMinExponent + k * (mMaxExponent - mMinExponent) / mDecades;
        return Format(QStringLiteral("10e%d"), {qlonglong(Round(exponent))});
    }
    const long double value = mTickCount == 0 ? GetMinValue() : GetMinValue() + k * (LinMax - LinMin) / mTickCount;
    QString text = Format(QStringLiteral(" %*.*f"), {LabelWidth(), mDecimales, double(value)});
    // The handler receives the text by reference and may rewrite it. Logarithmic labels have
    // already returned above and do not pass through it.
    if (OnDrawGrad)
        OnDrawGrad(text);
    return text;
}

QString TKrelAxes32::FormatValue(long double value) const
{
    if (OnGetValue)
        value = OnGetValue(value);
    // Tested after OnGetValue, since the conversion itself may produce NaN or infinity. The cast
    // to double matters too: it is the type that gets formatted.
    if (!std::isfinite(double(value)))
        return QStringLiteral("???");
    const QString text = Format(QStringLiteral(" %*.*f"), {LabelWidth(), mDecimales, double(value)});
    return text.isEmpty() ? QStringLiteral("???") : text;
}

// Depth the axis needs at right angles to its line, as the sum of tick, labels and title. With a
// tick of 5, labels 12 deep and a title 16 high, it returns 5 + 12 + 16 + 3 = 36. The canvas font
// is changed for measuring and restored before returning; DrawAxis relies on the same fonts.
int TKrelAxes32::MeasureExtent(TCanvas& canvas) const
{
    if (!mVisible)
        return 10;
    const TFont saved = canvas.Font;
    int room = mTickSize;
    if (mVisibleGrad)
    {
        canvas.Font = mFontGrad;
        // Across the axis: the labels' height, or the widest label when they stand turned.
        int across = mRotate ? canvas.TextHeight(QStringLiteral("Y"))
                             : canvas.TextWidth(Format(QStringLiteral(" %*.*f"), {LabelWidth(), mDecimales, double(mMax)}));
        // Each label is measured as well, because OnDrawGrad may lengthen a text and exponent
        // labels have a width of their own.
        if (!mRotate)
            for (int i = 0; i <= std::max(Intervals(), 0); ++i)
                across = std::max(across, canvas.TextWidth(TickLabel(i)));
        room += across;
    }
    if (mTitreVisible)
    {
        canvas.Font = mFontTitre;
        room += canvas.TextHeight(mTitre);
        // The title keeps apart from the tick labels.
        if (mVisibleGrad)
            room += 3;
    }
    canvas.Font = saved;
    return room;
}

int TKrelAxes32::EndOverhang(TCanvas& canvas) const
{
    if (!mVisible || !mVisibleGrad)
        return 0;
    const TFont saved = canvas.Font;
    canvas.Font = mFontGrad;
    int reach = 0;
    for (const int index : {0, Intervals()})
    {
        const QString text = TickLabel(index);
        // A "rotated" axis writes its labels along itself (turned on a vertical axis), the other kind across.
        const int extent = mRotate ? canvas.TextWidth(text) : canvas.TextHeight(text);
        // Half the label, rounded up: an extent of 15 reaches 8 pixels past the end.
        reach = std::max(reach, (extent + 1) / 2);
    }
    canvas.Font = saved;
    return reach;
}

// Changed is called even when no editor is set, and after Editor has returned otherwise.
void TKrelAxes32::ShowEditor()
{
    if (Editor)
        Editor(*this, QStringLiteral("\"") + mTitre + QStringLiteral("\" Axis editor"));
    Changed();
}

void TKrelAxes32::Click()
{
    if (OnClick)
        OnClick(this);
}

// Copies members directly, without the setters' checks or a call to Changed, so the caller has to
// trigger any redraw. The graph, the LinMin/LinMax and LogMin/LogMax ranges, the exponents,
// OnDrawGrad and OnGetValue remain this axis' own. The three copied callbacks make both axes
// report to the same handlers.
void TKrelAxes32::Assign(const TKrelAxes32& other)
{
    mLogarithmic = other.mLogarithmic;
    Position = other.Position;
    mTitreVisible = other.mTitreVisible;
    mVisibleGrid = other.mVisibleGrid;
    mVisibleGrad = other.mVisibleGrad;
    mFontGrad = other.mFontGrad;
    mFontTitre = other.mFontTitre;
    mMin = other.mMin;
    mMax = other.mMax;
    mColor = other.mColor;
    mTickCount = other.mTickCount;
    mSubTickCount = other.mSubTickCount;
    mTickSize = other.mTickSize;
    mAxeInverse = other.mAxeInverse;
    mRotate = other.mRotate;
    mDecimales = other.mDecimales;
    mVisible = other.mVisible;
    mTitre = other.mTitre;
    OnBornesChange = other.OnBornesChange;
    OnChange = other.OnChange;
    OnClick = other.OnClick;
}

// Draws the base line on the zone's edge facing the plot: top for Bas, bottom for Haut, right for
// Gauche, left for Droit. Ticks and labels then extend away from that edge, and the title sits at
// the opposite one.
void TKrelAxes32::DrawAxis(TCanvas& canvas, const TRect& zone, TColor panelColour, bool screen)
{
    // Lengthens the ticks for printing; without a graph or a positive scale they keep their size.
    const int scale = mGraph && mGraph->PrintScaleX > 0 ? mGraph->PrintScaleX : 1;
    const int tick = mTickSize * scale;
    canvas.Brush.Color = panelColour;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = mColor;
    canvas.Pen.Width = 1;
    const int L = zone.Left, T = zone.Top, R = zone.Right, B = zone.Bottom;
    const bool horizontal = Horizontal();
    const int n = Intervals();
    // No intervals (a log axis of 0 decades): one tick at the start.
    const double step = n > 0 ? double(horizontal ? R - L : B - T) / n : 0.0;
    const auto line = [&](int x0, int y0, int x1, int y1) {
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    switch (Position)
    {
    case Bas: line(L, T, R, T); break;
    case Haut: line(L, B, R, B); break;
    case Gauche:
        canvas.Pen.Width = screen ? 2 : 1;
        line(screen ? R : R - 1, T, screen ? R : R - 1, B);
        canvas.Pen.Width = 1;
        break;
    case Droit: line(L, T, L, B); break;
    }
    // Comes after the base line on purpose: a hidden axis still draws its line beside the plot.
    if (!mVisible)
        return;
    const auto tickLine = [&](double position, int length) {
        const int p = RoundPixel(position);
        switch (Position)
        {
        case Bas: line(p, T + 1, p, T + length + 1); break;
        case Haut: line(p, B - 1, p, B - length - 2); break;
        case Gauche: line(R - 1, p, R - length - 1, p); break;
        case Droit: line(L + 1, p, L + length + 1, p); break;
        }
    };
    for (int i = 0; i <= std::max(n, 0); ++i)
    {
        // Runs from left to right or from top to bottom, matching the index of TickLabel. With top
        // 10, bottom 210 and 10 intervals, i = 0 gives 210 - 10 * 20 = 10. Counting from B makes
        // the last tick land exactly on it.
        double position = horizontal ? L + i * step : B - (n - i) * step;
        // A tick on B itself is moved up one pixel, so that it stays inside the zone.
        if (Position == Gauche && RoundPixel(position) >= B)
            position = B - 1;
        tickLine(position, tick);
        if (!mVisibleGrad)
            continue;
        canvas.Font = mFontGrad;
        const QString text = TickLabel(i);
        const int cx = canvas.TextWidth(text);
        const int cy = canvas.TextHeight(text);
        const int p = RoundPixel(position);
        // With mRotate set the text runs along the axis, otherwise across it. Text drawn at 900
        // starts at its lower end and reads upwards, so the anchor is shifted by cx. For Bas with
        // a tick of 5 and cx of 30, it starts at T + 36 and reaches up to T + 6.
        switch (Position)
        {
        case Bas:
            if (mRotate)
                canvas.TextOut(p - cx / 2, T + tick + 1, text);
            else
                canvas.TextOut(p - cy / 2, T + tick + cx + 1, text, 900);
            break;
        case Haut:
            if (mRotate)
                canvas.TextOut(p - cx / 2, B - tick - cy - 2, text);
            else
                canvas.TextOut(p - cy / 2, B - tick - 2, text, 900);
            break;
        case Gauche:
            if (mRotate)
                canvas.TextOut(R - tick - cy - 1, p + cx / 2, text, 900);
            else
                canvas.TextOut(R - tick - cx - 1, p - cy / 2, text);
            break;
        case Droit:
            if (mRotate)
                canvas.TextOut(L + tick + 1, AlongSpan(p, cx, T, B) + cx / 2, text, 900);
            else
                canvas.TextOut(L + tick + 1, p - cy / 2, text);
            break;
        }
    }
    if (mSubTickCount > 0 && !mLogarithmic && n > 0)
    {
        // m is the number of parts per interval, not of ticks between majors: 5 parts of a
        // 20-pixel interval put a half-length tick every 4 pixels. Those that coincide with major
        // ticks are drawn over them.
        const int m = mSubTickCount;
        for (int j = 0; j <= m * n; ++j)
            tickLine(horizontal ? L + j * step / m : T + j * step / m, tick / 2);
    }
    if (mSubTickCount > 0 && mLogarithmic)
        for (int d = 0; d <= n; ++d)
            for (int k = 2; k <= 9; ++k)
            {
                // Position of k * 10^d above the lowest decade. With 50 pixels per decade, k = 2
                // and d = 1 lie about 65 pixels from the low end. Here the sub-tick count only
                // switches these ticks on; its value does not alter their spacing.
                const double offset = (std::log10(double(k)) + d) * step;
                // Ends the current decade at the edge of the zone; the pass with d = n starts
                // beyond the last decade and stops here.
                if (horizontal ? L + offset >= R : B - offset <= T)
                    break;
                tickLine(horizontal ? L + offset : B - offset, tick / 2);
            }
    if (mTitreVisible)
    {
        canvas.Font = mFontTitre;
        const int cx = canvas.TextWidth(mTitre);
        const int cy = canvas.TextHeight(mTitre);
        switch (Position)
        {
        case Bas: canvas.TextOut((L + R - cx) / 2, B - cy - 1, mTitre); break;
        case Haut: canvas.TextOut((L + R - cx) / 2, T, mTitre); break;
        case Gauche: canvas.TextOut(L, (T + B + cx) / 2, mTitre, 900); break;
        case Droit: canvas.TextOut(R - cy - 2, (T + B + cx) / 2, mTitre, 900); break;
        }
    }
}

void TKrelAxes32::DrawGrid(TCanvas& canvas, const TRect& area, TColor panelColour, bool screen)
{
    if (!mVisibleGrid)
        return;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = mColor;
    canvas.Brush.Color = panelColour;
    // On screen the target image starts at the area's top left corner, so that corner is
    // subtracted; otherwise the coordinates are used as they are.
    const int dx = screen ? area.Left : 0;
    const int dy = screen ? area.Top : 0;
    const bool horizontal = Horizontal();
    const int n = Intervals();
    const double step = n > 0 ? double(horizontal ? area.Width() : area.Height()) / n : 0.0;
    const auto vertical = [&](double x) {
        // Rounding before the whole-pixel shift keeps the line on the same panel pixel with or
        // without the shift.
        const int p = RoundPixel(x) - dx;
        canvas.MoveTo(p, area.Top - dy);
        canvas.LineTo(p, area.Bottom - dy);
    };
    const auto across = [&](double y) {
        const int p = RoundPixel(y) - dy;
        canvas.MoveTo(area.Left - dx, p);
        canvas.LineTo(area.Right - dx, p);
    };
    if (n > 0)
        switch (Position)
        {
        case Bas:
            for (int i = 1; i <= n && i <= mTickCount; ++i)
                vertical(area.Left + i * step);
            break;
        case Haut:
            for (int i = 1; i <= n; ++i)
                vertical(area.Left + i * step);
            break;
        case Gauche:
        case Droit:
            // i = n would fall on the bottom edge and is left out, just as the vertical lines
            // start at 1 to leave out the left edge.
            for (int i = 0; i < n; ++i)
                across(area.Bottom - (n - i) * step);
            break;
        }
    // These lines use the same offsets as the logarithmic sub-ticks in DrawAxis and must change
    // with them. They also require the axis to be visible, which the major lines above do not.
    if (mLogarithmic && mVisible && mSubTickCount > 0)
        for (int d = 0; d <= n; ++d)
            for (int k = 2; k <= 9; ++k)
            {
                const double offset = (std::log10(double(k)) + d) * step;
                if (horizontal ? area.Left + offset >= area.Right : area.Bottom - offset <= area.Top)
                    break;
                if (horizontal)
                    vertical(area.Left + offset);
                else
                    across(area.Bottom - offset);
            }
}
