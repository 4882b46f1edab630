/*
 * Sizes, paints and links the draggable text panel and the plot legend built on it. A change of
 * text, font or plot panel runs the virtual AdjustSize and then requests a repaint, which reaches
 * Draw through paintEvent. For the legend, AdjustSize also rebuilds the entry list from the
 * visible curves, and Draw only reads that list. The list is therefore a snapshot: after curves
 * are added, removed, hidden or renamed, AdjustSize must run before the next paint. Legend and
 * plot panel point at each other, and SetSysteme and the destructor keep both ends in step.
 */
#include "KrelLabels.h"

#include "plot/EdKrelLegende32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TBodyDrag.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

// The font is set before the height is measured, because the starting height is one text line plus
// 2. The width stays 50 until AdjustSize runs.
TLabelBase::TLabelBase(QWidget* owner) : QWidget(owner)
{
    mFont.Name = QStringLiteral("Arial");
    mFont.Size = 8;
    setGeometry(10, 10, 50, 20);
    resize(50, TextHeight(QStringLiteral("H")) + 2);
    // The move is the panels' own drag by the body; a label that is not draggable lets the press through.
    Vcl::DragByBodyWhen(this, [this] {
        // Tested at each press, so DragSouris can be switched at any time without installing the
        // drag again.
        if (!DragSouris)
            return false;
        Dragging = true;
        return true;
    });
}

// Only a repaint is needed: the size includes the border allowance whether or not the frame is
// drawn.
void TLabelBase::SetCadre(bool framed)
{
    if (mCadre == framed)
        return;
    mCadre = framed;
    update();
}

void TLabelBase::SetText(const QString& text)
{
    mCaption = text;
    if (AutoSize)
        AdjustSize();
    update();
}

void TLabelBase::SetFont(const Vcl::TFont& font)
{
    mFont = font;
    if (AutoSize)
        AdjustSize();
    update();
}

int TLabelBase::TextWidth(const QString& text) const { return QFontMetrics(mFont.ToQFont()).horizontalAdvance(text); }

int TLabelBase::TextHeight(const QString&) const { return QFontMetrics(mFont.ToQFont()).height(); }

// With AutoSize off the size is left alone. Otherwise a caption 40 wide and 14 high gives a panel
// of 48 x 18.
void TLabelBase::AdjustSize()
{
    if (!AutoSize)
        return;
    if (mCaption.isEmpty())
    {
        resize(0, 0);
        return;
    }
    resize(TextWidth(mCaption) + 8 * kBorderX, TextHeight(mCaption) + 4 * kBorderY);
}

// The screen uses the same Draw as any scaled output, with origin 0, 0 and scale 1.
void TLabelBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Vcl::TCanvas canvas(painter);
    Draw(canvas, QPoint(0, 0), 1, 1);
}

TKrelLegende32::TKrelLegende32(QWidget* owner) : TLabelBase(owner)
{
    mEntries.push_back({QStringLiteral("Legend"), nullptr});
    DragSouris = true;
}

// The panel's link is cleared only if it still names this legend, so one that has since taken its
// place stays attached. If the panel went first, mSysteme is already null.
TKrelLegende32::~TKrelLegende32()
{
    if (mSysteme && mSysteme->Legende() == this)
        mSysteme->SetLegende(nullptr);
}

// Moves the legend to another panel, or detaches it when given null. Setting the same panel again
// does nothing, not even a rebuild of the entries.
void TKrelLegende32::SetSysteme(TKrelSystemeAxe32* systeme)
{
    if (mSysteme == systeme)
        return;
    if (mSysteme)
    {
        mSysteme->SetLegende(nullptr);
        // Without this, the later destruction of the old panel would clear the link to the new
        // one.
        disconnect(mSysteme, nullptr, this, nullptr);
    }
    mSysteme = systeme;
    if (systeme)
    {
        systeme->SetLegende(this);
        // A panel that goes takes the link with it.
        connect(systeme, &QObject::destroyed, this, [this] {
            mSysteme = nullptr;
            // With the link gone, this replaces the curve entries by the placeholder, so later
            // paints no longer touch the old panel's curves.
            AdjustSize();
            update();
        });
    }
    AdjustSize();
    update();
}

void TKrelLegende32::SetDeltaX(int value)
{
    if (mDeltaX == value)
        return;
    // The sample width is part of the panel's total width, hence the new size as well as the
    // repaint.
    mDeltaX = value;
    AdjustSize();
    update();
}

QString TKrelLegende32::Entry(int index) const
{
    if (index < 0 || index >= EntryCount())
        throw std::out_of_range("Index of Legend out of bounds.");
    return mEntries[std::size_t(index)].Caption;
}

TKrelCourbe32* TKrelLegende32::EntryCurve(int index) const
{
    if (index < 0 || index >= EntryCount())
        throw std::out_of_range("Index of Legend out of bounds.");
    return mEntries[std::size_t(index)].Curve;
}

void TKrelLegende32::SetColor(Vcl::TColor colour)
{
    Colour = colour;
    update();
}

// Without a panel the list is the single placeholder; with a graph it is rebuilt from the visible
// curves in graph order; a panel without a graph leaves it as it was. This happens before the
// AutoSize test, so a legend of fixed size still lists the right curves.
void TKrelLegende32::AdjustSize()
{
    if (!mSysteme)
        mEntries = {{QStringLiteral("Legend"), nullptr}};
    else if (TKrelGraph32* graph = mSysteme->Graphe())
    {
        mEntries.clear();
        for (int i = 0; i < graph->CourbeCount(); ++i)
            if (TKrelCourbe32* curve = graph->GetCourbe(i); curve && curve->Visible())
                mEntries.push_back({curve->Caption(), curve});
    }
    if (!AutoSize)
        return;
    int widest = 0;
    int height = 0;
    for (const TEntry& entry : mEntries)
    {
        // An empty caption is not measured but still counts as a row in the height below.
        if (entry.Caption.isEmpty())
            continue;
        widest = std::max(widest, TextWidth(entry.Caption));
        height = TextHeight(entry.Caption);
    }
    // Two entries, the widest 60 wide, with text 14 high and the default sample width of 20 give
    // 60 + 20 + 8 = 88 by 2 * 14 + 4 = 32.
    resize(widest + mDeltaX + 8 * kBorderX, height * EntryCount() + 4 * kBorderY);
}

void TKrelLegende32::Draw(Vcl::TCanvas& canvas, QPoint origin, double sx, double sy)
{
    canvas.Font = mFont;
    canvas.Brush.Color = Colour;
    canvas.Brush.Style = Vcl::bsSolid;
    const Vcl::TRect area{origin.x(), origin.y(), origin.x() + int(width() * sx), origin.y() + int(height() * sy)};
    canvas.FillRect(area);
    if (mCadre)
    {
        canvas.Pen.Color = CouleurCadre;
        canvas.Pen.Style = Vcl::psSolid;
        canvas.Pen.Width = 1;
        // The clear brush keeps the frame from filling over the background; it is set back to
        // solid afterwards.
        canvas.Brush.Style = Vcl::bsClear;
        canvas.Rectangle(area.Left, area.Top, area.Right, area.Bottom);
        canvas.Brush.Style = Vcl::bsSolid;
    }
    const int textHeight = TextHeight(QStringLiteral("H"));
    // Captions start 4 to the right of the sample area, at x 24 by default, and rows step by one
    // text height from y 2. Positions are scaled from the origin before rounding down to whole
    // units.
    for (int i = 0; i < EntryCount(); ++i)
        canvas.TextOut(origin.x() + int((mDeltaX + 4) * sx), origin.y() + int((textHeight * i + 2) * sy),
                       mEntries[std::size_t(i)].Caption, 0, false);
    TKrelGraph32* graph = mSysteme ? mSysteme->Graphe() : nullptr;
    if (!graph)
    {
        canvas.Pen.Color = Colour;
        canvas.Pen.Style = Vcl::psSolid;
        // The middle of the first row: a height of 18 with one entry gives 16 / 2 + 2 = 10.
        const int y = origin.y() + int(((height() - 2) / (EntryCount() * 2.0) + 2) * sy);
        canvas.MoveTo(origin.x() + int(2 * sx), y);
        canvas.LineTo(origin.x() + int((mDeltaX - 2) * sx), y);
        return;
    }
    for (int i = 0; i < EntryCount(); ++i)
    {
        TKrelCourbe32* curve = mEntries[std::size_t(i)].Curve;
        if (!curve)
            continue;
        canvas.Brush.Color = Colour;
        canvas.Pen.Color = curve->PenCourbe.Color;
        canvas.Pen.Style = curve->PenCourbe.Style;
        // A curve with pen width 0 still gets a line of width 1 here.
        canvas.Pen.Width = std::max(1, curve->PenCourbe.Width);
        // The middle of the row, level with its caption: for text 14 high, the second row gives 7
        // + 14 + 2 = 23. At scale 1 and the default width the line runs from x 2 to 18 with the
        // marker at x 10.
        const double y = textHeight / 2.0 + textHeight * i + 2;
        const int lineY = origin.y() + int(y * sy);
        canvas.MoveTo(origin.x() + int(2 * sx), lineY);
        canvas.LineTo(origin.x() + int(mDeltaX * sx) - 2, lineY);
        // The pen is reset so that the curve's width and dash style do not carry over to the
        // marker.
        canvas.Pen.Width = 1;
        canvas.Pen.Style = Vcl::psSolid;
        // The marker scales and moves its own centre.
        curve->Marker.Draw(canvas, origin, curve->PenCourbe.Color, int(mDeltaX / 2.0), int(y), sx, sy);
    }
}

// A right press opens the legend editor on this legend and is not passed on. The repaint
// afterwards shows whatever was changed there.
void TKrelLegende32::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
    {
        TDlgKrelLegende32 editor(*this, window());
        editor.Execute();
        update();
        return;
    }
    TLabelBase::mousePressEvent(event);
}
