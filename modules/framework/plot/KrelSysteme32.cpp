/*
 * Lays out and paints one graph on a widget, exports it to a vector canvas and hands the mouse to
 * its menus, axes and cursors. Resize works out the axis bands and the plot area; Repaint marks a
 * full redraw, which paintEvent carries out through PaintTo. On the screen, grid and curves go
 * into the graph's background image, and paintEvent copies the graph's composed image onto the
 * widget, so new points can be added without drawing the old ones again. The panel does not own
 * the graph.
 */
#include "plot/KrelSysteme32.h"

#include "kit/TClipboardVectorPainter.h"
#include "kit/TGeometryCheck.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <cstdlib>

using namespace Vcl;

TKrelSystemeAxe32::TKrelSystemeAxe32(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so paintEvent has to fill all of it itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    CreateMenus();
}

TKrelSystemeAxe32::~TKrelSystemeAxe32()
{
    // The graph may outlive the panel: its handlers must not call a panel that is gone.
    if (mGraph && mGraph->Panel() == this)
    {
        // Only the panel the graph names clears the handlers; a graph since given to another panel
        // keeps that panel's.
        mGraph->SetPanel(nullptr);
        mGraph->OnCourbeChange = nullptr;
        mGraph->OnAxesChange = nullptr;
    }
}

void TKrelSystemeAxe32::CreateMenus()
{
    // The two margin menus had no items: they are not made.
    mMenu = new QMenu(this);
    mMenu->addAction(QStringLiteral("Graph's Back&color ..."), this, [this] {
        if (mGraph && GraphEditor)
            GraphEditor(*this);
    });
    mMenu->addAction(QStringLiteral("&Legend..."), this, [this] {
        if (mGraph && mLegende && LegendEditor)
            LegendEditor(*this);
    });
    mMenu->addSeparator();
    mCurvesMenu = mMenu->addMenu(QStringLiteral("&Curves settings"));
    connect(mMenu, &QMenu::aboutToShow, this, [this] { MenuPopup(); });
}

void TKrelSystemeAxe32::MenuPopup()
{
    const QList<QAction*> actions = mMenu->actions();
    // The legend entry is found by its position, second in CreateMenus; an entry added before it
    // shifts the index.
    actions[1]->setEnabled(mGraph && mLegende);
    mCurvesMenu->menuAction()->setEnabled(mGraph && mGraph->CourbeCount() > 0);
    if (!mGraph)
        return;
    mCurvesMenu->clear();
    for (int i = 0; i < mGraph->CourbeCount(); ++i)
    {
        TKrelCourbe32* courbe = mGraph->GetCourbe(i);
        mCurvesMenu->addAction(courbe->Caption() + QStringLiteral("..."), this, [this, courbe] {
            // The curve may have left the graph while the menu was open.
            if (mGraph)
                for (int j = 0; j < mGraph->CourbeCount(); ++j)
                    if (mGraph->GetCourbe(j) == courbe)
                        courbe->ShowSettings();
        });
    }
}

void TKrelSystemeAxe32::SetGraphe(TKrelGraph32* graph)
{
    if (graph == mGraph)
        return;
    if (mGraph && mGraph->Panel() == this)
        mGraph->SetPanel(nullptr);
    mGraph = graph;
    if (graph)
    {
        graph->OnCourbeChange = [this](TKrelComponent*) {
            Resize();
            Repaint();
        };
        graph->OnAxesChange = [this](TKrelComponent*) {
            Resize();
            Repaint();
        };
        graph->SetPanel(this);
    }
    Resize();
    Repaint();
}

// Forgets the graph without calling into it. A notice from a graph that is no longer shown is
// ignored; otherwise Resize, finding no graph, empties the area and the zones.
void TKrelSystemeAxe32::GraphDestroyed(TKrelGraph32* graph)
{
    if (graph != mGraph)
        return;
    mGraph = nullptr;
    Resize();
    Repaint();
}

void TKrelSystemeAxe32::SetDecalGauche(int value)
{
    if (value == mDecalGauche)
        return;
    mDecalGauche = value;
    Resize();
    Repaint();
}

void TKrelSystemeAxe32::SetDecalDroit(int value)
{
    if (value == mDecalDroit)
        return;
    mDecalDroit = value;
    Resize();
    Repaint();
}

void TKrelSystemeAxe32::SetAspectRatio(TZRVPlotAspectRatio value)
{
    if (value == mAspectRatio)
        return;
    mAspectRatio = value;
    Resize();
    Repaint();
}

void TKrelSystemeAxe32::SetCaption(const QString& caption)
{
    if (caption == mCaption)
        return;
    mCaption = caption;
    Resize();
    Repaint();
    if (OnChange)
        OnChange(this);
}

void TKrelSystemeAxe32::SetTopRoom(int value)
{
    if (value == mTopRoom)
        return;
    mTopRoom = value;
    Resize();
    Repaint();
}

void TKrelSystemeAxe32::Resize()
{
    const int w = width();
    const int h = height();
    mLeftMargin = {0, 0, mDecalGauche, h};
    mRightMargin = {w - mDecalDroit, 0, w, h};
    if (!mGraph)
    {
        mPlotArea = {};
        for (TRect& zone : mZones)
            zone = {};
        return;
    }
    // One pixel is enough: the canvas only measures text here, and a layout also runs outside a
    // paint event, when the widget cannot be painted on.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas measure(scratch);
    const auto room = [&](TKrelAxes32* axis) { return axis ? axis->MeasureExtent(measure) : 10; };
    // Room for the left, top, right and bottom axis in turn; a missing axis still gets 10 pixels.
    const int a = room(mGraph->AxeY1());
    const int b = room(mGraph->AxeX2());
    const int c = room(mGraph->AxeY2());
    const int d = room(mGraph->AxeX1());
    // A VCL font height is usually negative, so the subtraction adds: a height of -11 gives the
    // caption 13 pixels.
    const int e = mCaption.isEmpty() ? 0 : 2 - Font.Height();
    // The top tick labels of the vertical axes stand inside the widget: the area starts low enough.
    const auto overhang = [&](TKrelAxes32* axis) { return axis ? axis->EndOverhang(measure) + 1 : 0; };
    const int top = std::max({b + e, overhang(mGraph->AxeY1()), overhang(mGraph->AxeY2()), mTopRoom});
    const int W = std::abs(w - mDecalDroit - c - a - mDecalGauche);
    const int left = a + mDecalGauche;
    // The older build has no aspect ratio.
    switch (mGraph->Older() ? arNone : mAspectRatio)
    {
    case arNone: mPlotArea = {left, top, w - mDecalDroit - c, h - d}; break;
    case arSquare:
    {
        // The square stands in the corner of the left and bottom axes: with 400 pixels across and
        // 300 up, s is 300 and the spare 100 stay on the right.
        const int s = std::min(std::abs(h - d - top), W);
        mPlotArea = {left, h - d - s, left + s, h - d};
        break;
    }
    case arGoldenRatio:
    {
        int gh = int(Round(W * 0.618));
        int gw = W;
        // A holder that asked for room above the area keeps it: the area narrows, 0.618 times as high as wide.
        if (mTopRoom > 0 && gh > h - d - top)
        {
            // With W 400 the height would be 247; with only 200 pixels free it becomes 200 and the
            // width 324.
            gh = std::max(0, h - d - top);
            gw = int(Round(gh / 0.618));
        }
        mPlotArea = {left, h - d - gh, left + gw, h - d};
        break;
    }
    }
    mSpareAbove = std::max(0, mPlotArea.Top - top);
    // Both are read before SetArea, which may change them. A moved area or missing images call for
    // a full redraw, which paintEvent looks for after its own Resize.
    const TRect before = mGraph->Area();
    const bool hadImages = !mGraph->Background().isNull();
    mGraph->SetArea(mPlotArea);
    if (!hadImages || !(before == mPlotArea))
        mFullPending = true;
    // Zones go bottom, top, left, right, the order of GetByIndex, because PaintTo draws axis i in
    // zone i.
    mZones[0] = {mPlotArea.Left, mPlotArea.Bottom, mPlotArea.Right, h};
    mZones[1] = {mPlotArea.Left, 0, mPlotArea.Right, mPlotArea.Top};
    mZones[2] = {mLeftMargin.Right, mPlotArea.Top, mPlotArea.Left, mPlotArea.Bottom};
    mZones[3] = {mPlotArea.Right, mPlotArea.Top, mRightMargin.Left, mPlotArea.Bottom};
    mGraph->SetCursorsArea(mPlotArea);
    if (!(before == mPlotArea) && OnAreaChanged)
        OnAreaChanged(this);
}

// Paints nothing itself: the flag asks for a full redraw and Qt merges several requests into one
// later paint.
void TKrelSystemeAxe32::Repaint()
{
    mFullPending = true;
    update();
}

// Asks for the plot area alone and leaves mFullPending as it is, so the curves are not drawn
// again. During a paint the request is dropped: a paint that asks for another could go on without
// end.
void TKrelSystemeAxe32::UpdatePlotArea()
{
    if (!mPainting)
        update(mPlotArea.ToQRect());
}

void TKrelSystemeAxe32::RedrawAll()
{
    if (!mGraph)
        return;
    // Images may be missing until a layout has given the graph its area; if there are still none
    // after it, there is nothing to draw on.
    if (mGraph->Background().isNull())
        Resize();
    if (mGraph->Background().isNull())
        return;
    mGraph->ClearBitmap();
    {
        TCanvas target(mGraph->Background());
        for (int i = 0; i < 4; ++i)
            if (TKrelAxes32* axis = mGraph->GetByIndex(i))
                axis->DrawGrid(target, mPlotArea, Color, true);
        for (int i = 0; i < mGraph->CourbeCount(); ++i)
        {
            TKrelCourbe32* courbe = mGraph->GetCourbe(i);
            if (courbe->Fast)
                courbe->FastDrawAll(target, mPlotArea, false);
            else
                courbe->DrawAll(target, mPlotArea, false);
        }
    }
    mGraph->RefreshDisplay();
}

// Draws onto the background as it stands, without clearing it, so the grid and earlier points
// remain. Without an image it does nothing, and a full paint draws the curves later.
void TKrelSystemeAxe32::DrawNewPoints()
{
    if (!mGraph || mGraph->Background().isNull())
        return;
    {
        TCanvas target(mGraph->Background());
        for (int i = 0; i < mGraph->CourbeCount(); ++i)
            mGraph->GetCourbe(i)->DrawNew(target, mPlotArea, false);
    }
    mGraph->RefreshDisplay();
}

void TKrelSystemeAxe32::RedrawRange(int from, int to)
{
    if (from == to || !mGraph || mGraph->Background().isNull())
        return;
    {
        TCanvas target(mGraph->Background());
        for (int i = 0; i < mGraph->CourbeCount(); ++i)
        {
            TKrelCourbe32* courbe = mGraph->GetCourbe(i);
            if (courbe->Fast)
                courbe->FastDrawRange(target, mPlotArea, false, from, to);
            else
                courbe->DrawRange(target, mPlotArea, false, from, to);
        }
    }
    mGraph->RefreshDisplay();
}

// For the screen the axes go straight to the canvas, grid and curves to the background image. For
// an export everything goes to the canvas and Color is white meanwhile, which is why each way out
// restores it.
void TKrelSystemeAxe32::PaintTo(TCanvas& canvas, bool screen, QPoint offset, long double scaleX, long double scaleY)
{
    // An export comes with area and zones already mapped to its own rectangle, and a layout here
    // would turn them back into screen pixels.
    if (screen)
        Resize();
    const TColor saved = Color;
    if (!screen)
        Color = clWhite;
    if (!mGraph || (screen && mGraph->Background().isNull()))
    {
        Color = saved;
        return;
    }
    mGraph->ClearBitmap();
    {
        std::unique_ptr<TCanvas> background;
        if (screen)
            background = std::make_unique<TCanvas>(mGraph->Background());
        TCanvas& target = screen ? *background : canvas;
        if (screen)
        {
            // The line runs one pixel outside the area, because paintEvent copies the composed
            // image over the area afterwards.
            canvas.Pen = {clGreen, 1, psSolid};
            canvas.MoveTo(mPlotArea.Left - 1, mPlotArea.Top - 1);
            canvas.LineTo(mPlotArea.Right, mPlotArea.Top - 1);
            canvas.LineTo(mPlotArea.Right, mPlotArea.Bottom + 1);
        }
        for (int i = 0; i < 4; ++i)
            if (TKrelAxes32* axis = mGraph->GetByIndex(i))
            {
                axis->DrawAxis(canvas, mZones[i], Color, screen);
                axis->DrawGrid(target, mPlotArea, Color, screen);
            }
        for (int i = 0; i < mGraph->CourbeCount(); ++i)
        {
            TKrelCourbe32* courbe = mGraph->GetCourbe(i);
            if (courbe->Fast)
                courbe->FastDrawAll(target, mPlotArea, !screen, offset, scaleX, scaleY);
            else
                courbe->DrawAll(target, mPlotArea, !screen, offset, scaleX, scaleY);
        }
    }
    if (screen)
        mGraph->RefreshDisplay();
    else
    {
        mGraph->DrawCursorsTo(canvas, mPlotArea);
        // The axes over the curves.
        for (int i = 0; i < 4; ++i)
            if (TKrelAxes32* axis = mGraph->GetByIndex(i))
            {
                axis->DrawAxis(canvas, mZones[i], Color, false);
                axis->DrawGrid(canvas, mPlotArea, Color, false);
            }
    }
    Color = saved;
}

// Lays out in screen pixels, maps area and zones into rect, paints with them, then maps them back,
// because the mouse handlers and UpdatePlotArea read the same members.
void TKrelSystemeAxe32::DrawPlotToMetafile(const TRect& rect, TCanvas& canvas)
{
    if (!mGraph || width() <= 0 || height() <= 0)
        return;
    Resize();
    const int w = width();
    const int h = height();
    mGraph->PrintScaleX = int(Trunc(double(rect.Width()) / w));
    mGraph->PrintScaleY = int(Trunc(double(rect.Height()) / h));
    // Measured from the right and bottom edges, so that these are met exactly. For a rect from 0
    // to 1200 and w 600, x 100 becomes 1200 - 2 * 500 = 200, and backX returns it to 100.
    const auto mapX = [&](int x) { return int(Trunc(rect.Right - double(rect.Width()) / w * (w - x))); };
    const auto mapY = [&](int y) { return int(Trunc(rect.Bottom - double(rect.Height()) / h * (h - y))); };
    const auto map = [&](TRect& r) { r = {mapX(r.Left), mapY(r.Top), mapX(r.Right), mapY(r.Bottom)}; };
    const auto backX = [&](int x) { return int(Trunc(w - w / double(rect.Width()) * (rect.Right - x))); };
    const auto backY = [&](int y) { return int(Trunc(h - h / double(rect.Height()) * (rect.Bottom - y))); };
    const auto back = [&](TRect& r) { r = {backX(r.Left), backY(r.Top), backX(r.Right), backY(r.Bottom)}; };
    for (TRect& zone : mZones)
        map(zone);
    map(mPlotArea);
    PaintTo(canvas, false);
    if (!mCaption.isEmpty())
    {
        canvas.Font = Font;
        canvas.Brush.Color = mGraph->Color;
        const int cw = canvas.TextWidth(mCaption);
        const int ch = canvas.TextHeight(mCaption);
        const int x = (mPlotArea.Left + mPlotArea.Right) / 2;
        const int y = int(Trunc(mPlotArea.Top - 1.5 * ch));
        canvas.TextOut(x - cw / 2, y, mCaption);
    }
    canvas.Pen = {clGreen, 1, psSolid};
    canvas.MoveTo(mPlotArea.Left, mPlotArea.Top);
    canvas.LineTo(mPlotArea.Right, mPlotArea.Top);
    canvas.LineTo(mPlotArea.Right, mPlotArea.Bottom);
    // Cutting off fractions may leave these a pixel out; the full paint asked for below lays them
    // out afresh.
    for (TRect& zone : mZones)
        back(zone);
    back(mPlotArea);
    mGraph->PrintScaleX = 0;
    mGraph->PrintScaleY = 0;
    // The export cleared the graph's background image: the screen's plot is drawn again.
    Repaint();
}

void TKrelSystemeAxe32::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(painter);
    // Where the caption, the tick labels and the axis titles fall, when a geometry check wants them.
    std::vector<std::pair<QString, QRect>> texts;
    if (GeometryCheck::PaintedTextsWanted())
        canvas.TextRecord = &texts;
    // Stores the record in its destructor, so that the early return without a graph does so too,
    // with an empty grid. Declared after canvas and texts, it is destroyed before them and may
    // still read both.
    struct TKeep
    {
        QWidget& plot;
        const TCanvas& canvas;
        std::vector<std::pair<QString, QRect>>& texts;
        ~TKeep()
        {
            if (!canvas.TextRecord)
                return;
            QList<GeometryCheck::TPaintedText> painted;
            for (const auto& [text, rect] : texts)
                painted.push_back({QLatin1Char('"') + text + QLatin1Char('"'), rect});
            plot.setProperty("paintedTexts", GeometryCheck::EncodePaintedTexts(painted));
            plot.setProperty("plotGrid", grid);
        }
        QRect grid;
    } keep{*this, canvas, texts};
    canvas.Brush = {Color, bsSolid};
    canvas.FillRect({0, 0, width(), height()});
    if (!mCaption.isEmpty())
    {
        canvas.Font = Font;
        canvas.TextOut((width() - canvas.TextWidth(mCaption)) / 2, 1, mCaption);
    }
    if (!mGraph)
        return;
    mPainting = true;
    if (mFullPending)
    {
        PaintTo(canvas, true);
        // Cleared after PaintTo, because its Resize may set the flag again and the redraw it asks
        // for has just been done.
        mFullPending = false;
    }
    else
    {
        // The fill above wiped the frame and axes, so they are drawn again; grid and curves are
        // still in the graph's images.
        Resize();
        canvas.Pen = {clGreen, 1, psSolid};
        canvas.MoveTo(mPlotArea.Left - 1, mPlotArea.Top - 1);
        canvas.LineTo(mPlotArea.Right, mPlotArea.Top - 1);
        canvas.LineTo(mPlotArea.Right, mPlotArea.Bottom + 1);
        for (int i = 0; i < 4; ++i)
            if (TKrelAxes32* axis = mGraph->GetByIndex(i))
                axis->DrawAxis(canvas, mZones[i], Color, true);
        if (mFullPending)
        {
            // The layout changed the area: the images are new.
            PaintTo(canvas, true);
            mFullPending = false;
        }
    }
    mPainting = false;
    if (!mGraph->Compose().isNull())
        canvas.CopyRect(mPlotArea, mGraph->Compose(), mPlotArea.AtOrigin());
    keep.grid = QRect(mPlotArea.Left, mPlotArea.Top, mPlotArea.Right - mPlotArea.Left, mPlotArea.Bottom - mPlotArea.Top);
}

void TKrelSystemeAxe32::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Resize();
    Repaint();
}

// The top-level window may differ from one show to the next, so the filter moves along with the
// panel. A panel that is itself a window installs none.
void TKrelSystemeAxe32::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* top = window();
    if (top != this && top != mWatchedWindow)
    {
        if (mWatchedWindow)
            mWatchedWindow->removeEventFilter(this);
        mWatchedWindow = top;
        top->installEventFilter(this);
    }
}

bool TKrelSystemeAxe32::eventFilter(QObject* watched, QEvent* event)
{
    // The window restored from its icon.
    if (watched == mWatchedWindow && event->type() == QEvent::WindowStateChange && OnRestore)
    {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Fires on leaving the minimized state only: minimized to normal or maximized counts,
        // normal to maximized does not.
        if ((change->oldState() & Qt::WindowMinimized) && !(mWatchedWindow->windowState() & Qt::WindowMinimized))
            OnRestore(this);
    }
    return QWidget::eventFilter(watched, event);
}

// The popup call returns while the menu is still open, so the layout is redone when it hides. The
// connection serves once; lasting ones would add up with each opening.
void TKrelSystemeAxe32::PopUp(QMenu* menu, QPoint at)
{
    connect(menu, &QMenu::aboutToHide, this, [this] { Resize(); }, Qt::SingleShotConnection);
    menu->popup(mapToGlobal(at));
}

// A right click is tried in a fixed order: own menu, axis editor, custom menu, OnMouseDown. With
// ShowAxisEditor on it ends there even if it hits no axis, so CustomPopupMenu needs both
// MenuEnabled and ShowAxisEditor off.
void TKrelSystemeAxe32::mousePressEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    if (event->button() == Qt::RightButton)
    {
        mRightClick = QPoint(x, y);
        if (mPlotArea.Contains(x, y) && MenuEnabled)
        {
            PopUp(mMenu, mRightClick);
            return;
        }
        if (mGraph)
        {
            if (ShowAxisEditor)
            {
                for (int i = 0; i < 4; ++i)
                    if (TKrelAxes32* axis = mGraph->GetByIndex(i); axis && mZones[i].Contains(x, y))
                    {
                        axis->ShowEditor();
                        break;
                    }
                return;
            }
            if (CustomPopupMenu && mPlotArea.Contains(x, y))
            {
                PopUp(CustomPopupMenu, mRightClick);
                return;
            }
        }
        if (OnMouseDown)
            OnMouseDown(this, event->button(), x, y);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!mGraph)
        return;
    // In the older build a click on an axis band goes to the cursors like any other.
    if (TKrelAxes32* axis = mGraph->AxeX1(); axis && !mGraph->Older() && mZones[0].Contains(x, y))
    {
        axis->Click();
        return;
    }
    if (TKrelAxes32* axis = mGraph->AxeY1(); axis && !mGraph->Older() && mZones[2].Contains(x, y))
    {
        axis->Click();
        return;
    }
    mGraph->SetCaptured(nullptr);
    // Without cursors a left click ends here and does not reach OnMouseDown.
    if (mGraph->CursorCount() == 0)
        return;
    TKrelCustomCursor* captured = nullptr;
    // Every cursor gets the press; if several capture it, the last in the list wins.
    for (int i = 0; i < mGraph->CursorCount(); ++i)
    {
        TKrelCustomCursor* cursor = mGraph->GetCursor(i);
        cursor->MouseDown(x, y);
        if (cursor->Captured())
            captured = cursor;
    }
    if (captured)
    {
        mGraph->SetCaptured(captured);
        mGraph->BringCursorToFront();
        mGraph->RefreshDisplay();
    }
    if (OnMouseDown)
        OnMouseDown(this, event->button(), x, y);
}

void TKrelSystemeAxe32::mouseMoveEvent(QMouseEvent* event)
{
    if (!mGraph)
        return;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    if (TKrelCustomCursor* captured = mGraph->Captured())
        captured->MouseMove(x, y);
    else
        mGraph->HoverCursors(x, y);
}

void TKrelSystemeAxe32::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mGraph || event->button() != Qt::LeftButton)
        return;
    if (TKrelCustomCursor* captured = mGraph->Captured())
    {
        captured->MouseUp(int(event->position().x()), int(event->position().y()));
        // Tested again, because the graph can go while MouseUp runs, and GraphDestroyed then
        // clears the pointer.
        if (mGraph)
            mGraph->SetCaptured(nullptr);
    }
}

bool CopyPlotToClipboard(TKrelSystemeAxe32& panel)
{
    TClipboardVectorPainter painter(panel.size());
    {
        // A rect of the panel's own size maps each pixel to itself. The block ends the canvas
        // before finish.
        TCanvas canvas(painter);
        panel.DrawPlotToMetafile({0, 0, panel.width(), panel.height()}, canvas);
    }
    return painter.finish();
}

void PlotToPicture(TKrelSystemeAxe32& panel, QPicture& picture)
{
    // Starts empty, so nothing drawn into it earlier remains. The painter ends on return, and only
    // then is the picture complete.
    picture = QPicture();
    QPainter painter(&picture);
    TCanvas canvas(painter);
    panel.DrawPlotToMetafile({0, 0, panel.width(), panel.height()}, canvas);
}
