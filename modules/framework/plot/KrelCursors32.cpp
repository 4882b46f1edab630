#include "plot/KrelCursors32.h"

using namespace Vcl;

TKrelCustomCursor::TKrelCustomCursor() = default;

TKrelCustomCursor::~TKrelCustomCursor()
{
    if (mGraph)
        mGraph->RemoveCursor(this);
}

void TKrelCustomCursor::SetGraph(TKrelGraph32* graph)
{
    if (graph == mGraph)
        return;
    if (mGraph)
        mGraph->RemoveCursor(this);
    if (graph)
        graph->AddCursor(this);
    mGraph = graph;
    if (graph)
    {
        mGraphArea = graph->AreaAtOrigin();
        mArea = mGraphArea;
    }
}

void TKrelCustomCursor::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    if (mGraph)
        mGraph->RefreshDisplay();
}

void TKrelCustomCursor::SetCursorArea(const TRect& area, QPoint origin)
{
    mArea = area;
    mOrigin = origin;
}

void TKrelCustomCursor::MouseMove(int x, int y)
{
    if (!mCaptured || !mGraph)
        return;
    mGraph->SetScreenCursor(mArea.Contains(x - mOrigin.x(), y - mOrigin.y()) ? mDragShape : Qt::ArrowCursor);
}

void TKrelCustomCursor::MouseDown(int x, int y)
{
    if (mActive && mVisible)
        mCaptured = mHitRect.Contains(x - mOrigin.x(), y - mOrigin.y());
}

void TKrelCustomCursor::MouseUp(int, int)
{
    if (!mCaptured)
        return;
    mCaptured = false;
    if (mGraph)
        mGraph->RefreshDisplay();
    if (!OnChange)
        return;
    try
    {
        OnChange(this);
    }
    catch (...)
    {
        // A failing handler must not leave the drag's pointer behind.
        if (mGraph)
            mGraph->SetScreenCursor(Qt::ArrowCursor);
    }
}

void TKrelCustomCursor::DrawCaption(TCanvas&) {}
void TKrelCustomCursor::Draw(TCanvas&) {}
void TKrelCustomCursor::AxisChanged() {}
void TKrelCustomCursor::DrawTo(TCanvas&, const TRect&) {}

QString TKrelCustomCursor::IdentifierText(const QString& id, int tag)
{
    if (!id.isEmpty())
        return id;
    if (tag >= 1 && tag <= 999)
        return QStringLiteral("M") + QString::number(tag);
    return {};
}

void TKrelCustomCursor::DrawIdentifier(TCanvas& canvas, int x, int y, const QString& text, bool exporting) const
{
    if (text.isEmpty())
        return;
    const TFont saved = canvas.Font;
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Color = Color;
    canvas.Font.Size = exporting ? 6 : 7;
    canvas.Font.Bold = false;
    canvas.Font.Italic = false;
    canvas.TextOut(x, y, text);
    canvas.Font = saved;
}

void TKrelCustomCursor::DrawCaptionBox(TCanvas& canvas, const TRect& box)
{
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = CaptionColour;
    canvas.Brush.Style = bsSolid;
    canvas.RoundRect(box.Left, box.Top, box.Right, box.Bottom, 6, 6);
}
