// The plot package's plots as an operator sees them: build/screenshots/framework/plot/.
#include "kit/TScreenRegistry.h"
#include "kit/TScreenRender.h"
#include "plot/EdKrelAxes32.h"
#include "plot/EdKrelCourbe32.h"
#include "plot/EdKrelGraph32.h"
#include "plot/EdKrelLegende32.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelColorButton.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelLegende.h"
#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"
#include "plot/ZRVOctagonalCursor.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <random>

using namespace Vcl;

namespace
{

// One panel with its graph, four possible axes and curves, owned by the screen's widget.
class TPlotScreen : public QWidget
{
public:
    // The panel is a child of this widget and fills it without margins. It has no graph yet, so
    // that axes and curves can be set up first.
    TPlotScreen(int width, int height)
    {
        resize(width, height);
        panel = new TKrelSystemeAxe32(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        panel->Color = 0xF0F0F0;
    }
    // Makes the axis on first use and returns the same one afterwards, so a screen can come back
    // to it to change a setting. The index is a side such as Bas or Droit and must be 0 to 3.
    TKrelAxes32& Axis(int index)
    {
        if (!axes[index])
        {
            axes[index] = std::make_unique<TKrelAxes32>();
            graph.SetAxe(index, axes[index].get());
        }
        return *axes[index];
    }
    // Adds another curve on each call, so callers keep the reference they get. It stays valid when
    // the list grows, since the list holds pointers.
    TKrelCourbe32& Curve()
    {
        curves.push_back(std::make_unique<TKrelCourbe32>());
        curves.back()->SetGraph(&graph);
        return *curves.back();
    }
    // Hands the finished graph to the panel. This is not QWidget's show, which the screens leave
    // to the renderer.
    void Show() { panel->SetGraphe(&graph); }

    template <typename Cursor> Cursor& Mark()
    {
        auto cursor = std::make_unique<Cursor>();
        // The reference is taken before the pointer is moved into the list, after which the local
        // pointer is empty.
        Cursor& mark = *cursor;
        cursors.push_back(std::move(cursor));
        mark.SetGraph(&graph);
        return mark;
    }

    // The members go in reverse order, cursors first and the graph last. The panel is deleted
    // after them by the QWidget base, so it outlives the graph and depends on the graph taking
    // itself off the panel when destroyed.
    TKrelGraph32 graph;
    std::unique_ptr<TKrelAxes32> axes[4];
    std::vector<std::unique_ptr<TKrelCourbe32>> curves;
    std::vector<std::unique_ptr<TKrelCustomCursor>> cursors;
    TKrelSystemeAxe32* panel;
};

// Gives an axis of four decades, 1 to 10000, with a grey line and black lettering.
void LogAxis(TKrelAxes32& axis, const QString& title)
{
    axis.SetLogMin(1);
    axis.SetLogMax(1e4L);
    axis.SetLogarithmic(true);
    axis.SetMax(10000);
    axis.SetTitre(title);
    axis.SetColor(0x808080);
    // The font is copied, changed and set again, so that the change goes through the axis's
    // setter.
    TFont grad = axis.FontGrad();
    grad.Color = clBlack;
    axis.SetFontGrad(grad);
    TFont titre = axis.FontTitre();
    titre.Color = clBlack;
    axis.SetFontTitre(titre);
}

// The linear counterpart: max sets both the scale's end and the axis's Max, and the lower end
// keeps its default.
void LinearAxis(TKrelAxes32& axis, const QString& title, long double max, int ticks)
{
    axis.LinMax = max;
    axis.SetMax(max);
    axis.SetTickCount(ticks);
    axis.SetTitre(title);
    axis.SetColor(0xA0A0A0);
    TFont grad = axis.FontGrad();
    grad.Color = clBlack;
    axis.SetFontGrad(grad);
    TFont titre = axis.FontTitre();
    titre.Color = clBlack;
    axis.SetFontTitre(titre);
}

// Two populations on a log-log plot, as a sample of stained cells gives them.
void FillDotPlot(TKrelCourbe32& curve, int count)
{
    // The seed is fixed, so that the picture is the same on each run.
    std::mt19937 random(19116);
    std::normal_distribution<double> spread(0, 0.22);
    std::uniform_real_distribution<double> pick(0, 1);
    // The points come in random order of X, so the curve must not take them as sorted.
    curve.SetSortedX(false);
    curve.PenCourbe.Style = psClear;
    curve.Marker.Size = 1;
    for (int i = 0; i < count; ++i)
    {
        // One draw chooses the group: below 0.35 the positive cells, above 0.95 debris, and the 60
        // % between them the negative cells.
        const double p = pick(random);
        const bool positive = p < 0.35;
        const bool debris = p > 0.95;
        // The centres are in decades: 2.9 and 2.5 lie at about 794 and 316 on the axes, 1.3 and
        // 1.1 at about 20 and 13.
        const double cx = debris ? 0.4 : positive ? 2.9 : 1.3;
        const double cy = debris ? 0.5 : positive ? 2.5 : 1.1;
        const TColor colour = debris ? 0x808080 : positive ? clRed : clNavy;
        // Debris is scattered 1.6 times as widely along X, 0.35 of a decade instead of 0.22.
        curve.AddLogPoint(colour, cx + spread(random) * (debris ? 1.6 : 1.0), cy + spread(random));
    }
}

// The registry objects in this file are built before main runs; each passes on a folder, a name
// and a function that makes the widget when the screen is rendered.
const TScreenRegistry::Add dotPlot("framework/plot", "loglog-dot-plot", [] {
    auto* screen = new TPlotScreen(460, 440);
    LogAxis(screen->Axis(Bas), QStringLiteral("FL1-H (CD4 FITC)"));
    LogAxis(screen->Axis(Gauche), QStringLiteral("FL2-H (CD8 PE)"));
    FillDotPlot(screen->Curve(), 10000);
    screen->panel->SetAspectRatio(arSquare);
    screen->Show();
    return screen;
});

const TScreenRegistry::Add histogram("framework/plot", "histogram-256-bins", [] {
    auto* screen = new TPlotScreen(520, 360);
    LinearAxis(screen->Axis(Bas), QStringLiteral("FL1-H (DNA content)"), 1024, 8);
    LinearAxis(screen->Axis(Gauche), QStringLiteral("Events"), 600, 6);
    TKrelCourbe32& curve = screen->Curve();
    curve.Fast = false;
    curve.Outline = true;
    curve.Marker.Style = msHisto;
    curve.PenCourbe = {clBlack, 1, psSolid};
    // G0/G1 peak, S phase, G2/M peak: three gated runs, the rest ungated (no fill).
    for (int bin = 0; bin < 256; ++bin)
    {
        const double x = bin * 4.0;
        // The first peak, 520 high, is at x 260, which is bin 65; the second, 150 high, is at x
        // 520, bin 130.
        const double g1 = 520 * std::exp(-std::pow((x - 260) / 28, 2));
        const double g2 = 150 * std::exp(-std::pow((x - 520) / 36, 2));
        // The plateau between the peaks is 35 to 55 high and is added only between 280 and 500.
        const double s = (x > 280 && x < 500) ? 45 + 10 * std::sin(x / 40) : 0;
        const double debris = 60 * std::exp(-x / 60);
        // The colour runs follow the peaks: bin 65 is in the green run from 45 to 69, bin 130 in
        // the purple one from 120 to 149, and maroon covers x 280 to 476 between them.
        const TColor colour = bin < 45 ? clNone : bin < 70 ? clGreen : bin < 120 ? clMaroon : bin < 150 ? clPurple : clNone;
        curve.AddPoint(false, false, colour, x, g1 + g2 + s + debris);
    }
    screen->Show();
    return screen;
});

const TScreenRegistry::Add axes("framework/plot", "axes-log-rotated-inverted", [] {
    auto* screen = new TPlotScreen(560, 420);
    LogAxis(screen->Axis(Bas), QStringLiteral("Log axis, labels parallel"));
    screen->Axis(Bas).SetRotate(true);
    LinearAxis(screen->Axis(Haut), QStringLiteral("Linear axis, labels across"), 1000, 5);
    LinearAxis(screen->Axis(Gauche), QStringLiteral("Inverted left axis"), 200, 4);
    screen->Axis(Gauche).SetAxeInverse(true);
    LogAxis(screen->Axis(Droit), QStringLiteral("Log, rotated"));
    // LogAxis has set 1 to 10000, so these limits must come after it. They put both ends of the
    // axis between two decades.
    screen->Axis(Droit).SetLogMin(2);
    screen->Axis(Droit).SetLogMax(5000);
    screen->Axis(Droit).SetRotate(true);
    // A response on the two log axes, and its points on the bottom and inverted left axes.
    TKrelCourbe32& response = screen->Curve();
    // The curve is read against the right axis instead of the left one, which is linear here.
    response.PosAxeY = Droit;
    response.PenCourbe = {clRed, 1, psSolid};
    response.Marker.Size = 3;
    // X runs from 10 to the power 0 up to 10 to the power 4 in steps of a tenth of a decade; the
    // tanh lifts Y from about 1 to just under 1000.
    for (int i = 0; i <= 40; ++i)
        response.AddLogPoint(clRed, i / 10.0, 1.5 + 1.5 * std::tanh((i - 20) / 6.0));
    // Full drawing: markers, and the inverted axis counts downward.
    TKrelCourbe32& depth = screen->Curve();
    depth.Fast = false;
    depth.Marker.Style = msCircle;
    depth.Marker.Size = 6;
    depth.Marker.Space = 4;
    for (int i = 0; i <= 40; ++i)
        depth.AddPoint(false, false, clNavy, i / 10.0, 20 + 4 * i); // the full drawing takes the exponent from X
    screen->Show();
    return screen;
});

// Shared by the three panel screens, which differ in ratio, caption and size alone. The offset on
// the left is set for all of them, so it shows with a ratio as well as without.
TPlotScreen* ShapedPanel(TZRVPlotAspectRatio ratio, const QString& caption, int width, int height)
{
    auto* screen = new TPlotScreen(width, height);
    LogAxis(screen->Axis(Bas), QStringLiteral("FSC-H"));
    LogAxis(screen->Axis(Gauche), QStringLiteral("SSC-H"));
    FillDotPlot(screen->Curve(), 4000);
    screen->panel->SetDecalGauche(10);
    screen->panel->SetAspectRatio(ratio);
    screen->panel->SetCaption(caption);
    screen->Show();
    return screen;
}

const TScreenRegistry::Add square("framework/plot", "panel-square", [] { return ShapedPanel(arSquare, {}, 640, 320); });
// The golden plot's height follows the width whatever the room: a panel high enough to show it whole.
const TScreenRegistry::Add golden("framework/plot", "panel-golden",
                                  [] { return ShapedPanel(arGoldenRatio, {}, 600, 480); });
const TScreenRegistry::Add captioned("framework/plot", "panel-caption", [] {
    auto* screen = ShapedPanel(arNone, QStringLiteral("Sample A3: lymphocytes, 4000 events"), 640, 320);
    screen->panel->Font.Size = 10;
    screen->panel->Font.Bold = true;
    return screen;
});
// The marks as they look while dragged: the captured one shows its caption.
const TScreenRegistry::Add crossCursor("framework/plot", "cursor-cross-dragged", [] {
    auto* screen = new TPlotScreen(460, 440);
    LogAxis(screen->Axis(Bas), QStringLiteral("FL1-H"));
    LogAxis(screen->Axis(Gauche), QStringLiteral("FL2-H"));
    FillDotPlot(screen->Curve(), 4000);
    screen->panel->SetAspectRatio(arSquare);
    // This marker has a tag and no Id, the next one an Id of its own, so both sources of a label
    // are on the picture.
    auto& corner = screen->Mark<TKrelCrossCursor>();
    corner.Color = clRed;
    // Marker positions are plain axis values, unlike the exponents given to AddLogPoint: 40 and 25
    // lie between the two populations.
    corner.SetposX(40);
    corner.SetposY(25);
    corner.ShowId = true;
    corner.Tag = 1;
    auto& dragged = screen->Mark<TKrelCrossCursor>();
    dragged.Color = clNavy;
    dragged.SetposX(300);
    dragged.SetposY(600);
    dragged.ShowId = true;
    dragged.Id = QStringLiteral("Q2");
    dragged.Title = QStringLiteral("Marker corner");
    // Captured by hand, as no mouse is at work; the first marker stays without a caption for
    // comparison.
    dragged.SetCaptured(true);
    screen->Show();
    return screen;
});

const TScreenRegistry::Add threshold("framework/plot", "cursor-threshold-dragged", [] {
    auto* screen = new TPlotScreen(460, 440);
    LogAxis(screen->Axis(Bas), QStringLiteral("FSC-H"));
    LogAxis(screen->Axis(Gauche), QStringLiteral("SSC-H"));
    FillDotPlot(screen->Curve(), 4000);
    screen->panel->SetAspectRatio(arSquare);
    auto& across = screen->Mark<TKrelThresHold>();
    across.Color = clGreen;
    across.Style = psDash;
    across.SetPosition(80);
    auto& upright = screen->Mark<TKrelThresHold>();
    // Set before the position, so that 150 is given to a threshold that already stands upright on
    // the FSC axis.
    upright.Orientation = vertical;
    upright.Color = clRed;
    upright.SetPosition(150);
    upright.Prompt = QStringLiteral("FSC > ");
    upright.SetCaptured(true);
    screen->Show();
    return screen;
});

const TScreenRegistry::Add lineCursor("framework/plot", "cursor-line-dragged", [] {
    auto* screen = new TPlotScreen(520, 360);
    LinearAxis(screen->Axis(Bas), QStringLiteral("FL1-H (DNA content)"), 1024, 8);
    LinearAxis(screen->Axis(Gauche), QStringLiteral("Events"), 600, 6);
    TKrelCourbe32& curve = screen->Curve();
    curve.Fast = false;
    curve.Marker.Style = msHisto;
    curve.PenCourbe = {clBlack, 1, psSolid};
    for (int bin = 0; bin < 256; ++bin)
    {
        const double x = bin * 4.0;
        // Without a fill colour the bars show in outline, and the markers stand out against them.
        curve.AddPoint(false, false, clNone, x, 520 * std::exp(-std::pow((x - 260) / 28, 2)) +
                                                    150 * std::exp(-std::pow((x - 520) / 36, 2)));
    }
    auto& g1 = screen->Mark<TKrelLineCursorEx>();
    g1.Color = clMaroon;
    // Each marker reaches 60 to either side of its peak: 200 to 320 round 260, and 460 to 580
    // round 520. The first bar crosses its peak at 420, the second floats at 300 above a peak of
    // 150.
    g1.SetPosMin(200);
    g1.SetPosMax(320);
    g1.SetPosY(420);
    g1.ShowId = true;
    g1.Tag = 1;
    auto& g2 = screen->Mark<TKrelLineCursorEx>();
    g2.Color = clPurple;
    g2.SetPosMin(460);
    g2.SetPosMax(580);
    g2.SetPosY(300);
    g2.ShowId = true;
    g2.Tag = 2;
    g2.Title = QStringLiteral("G2/M");
    g2.SetCaptured(true);
    screen->Show();
    return screen;
});
// Two elliptical gates on a log-log plot, one tilted and labelled by its tag, one by its name, dragged.
const TScreenRegistry::Add ellipseGate("framework/plot", "gate-ellipse", [] {
    auto* screen = new TPlotScreen(460, 440);
    LogAxis(screen->Axis(Bas), QStringLiteral("FL1-H (CD4 FITC)"));
    LogAxis(screen->Axis(Gauche), QStringLiteral("FL2-H (CD8 PE)"));
    FillDotPlot(screen->Curve(), 6000);
    screen->panel->SetAspectRatio(arSquare);
    auto& low = screen->Mark<TZRVEllipseCursor>();
    low.Color = clGreen;
    // The centres are near those of the populations, about 20 and 13 here and about 794 and 316
    // for the second gate.
    low.SetPosX(20);
    low.SetPosY(15);
    low.SetAxis1(700);
    low.SetAxis2(450);
    low.SetAngle(30);
    low.ShowId = true;
    low.Tag = 1;
    auto& high = screen->Mark<TZRVEllipseCursor>();
    high.Color = clMaroon;
    high.SetPosX(700);
    high.SetPosY(300);
    high.SetAxis1(600);
    high.SetAxis2(500);
    high.ShowId = true;
    high.Id = QStringLiteral("CD4+");
    high.SetCaptured(true);
    screen->Show();
    return screen;
});
// An octagonal gate drawn round a population by the owner and a new one at its default place.
const TScreenRegistry::Add octagonGate("framework/plot", "gate-octagon", [] {
    auto* screen = new TPlotScreen(460, 440);
    LogAxis(screen->Axis(Bas), QStringLiteral("FL1-H (CD4 FITC)"));
    LogAxis(screen->Axis(Gauche), QStringLiteral("FL2-H (CD8 PE)"));
    FillDotPlot(screen->Curve(), 6000);
    screen->panel->SetAspectRatio(arSquare);
    auto& around = screen->Mark<TZRVOctagonalCursor>();
    around.Color = clMaroon;
    // The corners go round clockwise as seen on the screen, from the left end of the top edge, and
    // enclose the positive population near 794, 316.
    const QPointF v[8] = {{300, 1200}, {1200, 1200}, {3000, 600}, {3000, 150}, {1200, 80}, {300, 80}, {200, 150}, {200, 600}};
    // SetVertex counts the corners from 1, the array from 0.
    for (int i = 0; i < 8; ++i)
        around.SetVertex(i + 1, v[i]);
    around.ShowId = true;
    around.Id = QStringLiteral("CD4+");
    // No corner is set here, so the gate appears where it is placed by default, labelled by its
    // tag.
    auto& fresh = screen->Mark<TZRVOctagonalCursor>();
    fresh.Color = clGreen;
    fresh.ShowId = true;
    fresh.Tag = 2;
    screen->Show();
    return screen;
});
// The quadrant marker with tilted arms and its handles, dragged; and locked, centre and arms only.
TPlotScreen* QuadrantScreen(bool locked)
{
    auto* screen = new TPlotScreen(460, 440);
    LogAxis(screen->Axis(Bas), QStringLiteral("FL1-H (CD4 FITC)"));
    LogAxis(screen->Axis(Gauche), QStringLiteral("FL2-H (CD8 PE)"));
    FillDotPlot(screen->Curve(), 6000);
    screen->panel->SetAspectRatio(arSquare);
    auto& quadrant = screen->Mark<TKrelObliqueCrossCursor>();
    quadrant.Color = clRed;
    quadrant.SetPosx(120);
    quadrant.SetPosy(80);
    // Unlocked, the arms are tilted by 12 and -8; locked, they are given no tilt. Position, tag
    // and capture are the same in both pictures.
    quadrant.Setangle1(locked ? 0 : 12);
    quadrant.Setangle2(locked ? 0 : -8);
    quadrant.MovingRectWidth = 2;
    quadrant.ShowId = true;
    quadrant.Tag = 3;
    quadrant.Setlocked(locked);
    quadrant.SetCaptured(true);
    screen->Show();
    return screen;
}

const TScreenRegistry::Add quadrantFree("framework/plot", "quadrant-unlocked", [] { return QuadrantScreen(false); });
const TScreenRegistry::Add quadrantLocked("framework/plot", "quadrant-locked", [] { return QuadrantScreen(true); });
// The colour buttons as the editors show them: a new one (red), a chosen colour, and one without Ctl3D.
const TScreenRegistry::Add colourButtons("framework/plot", "color-button", [] {
    auto* screen = new QWidget;
    screen->resize(180, 40);
    const TColor colours[] = {clRed, clNavy, clGreen};
    for (int i = 0; i < 3; ++i)
    {
        auto* button = new TKrelColorButton(screen);
        // The buttons start at 8, 66 and 124, which keeps the three within the 180 pixels of the
        // widget.
        button->move(8 + 58 * i, 8);
        button->SetFrontColor(colours[i]);
        button->SetCtl3D(i != 2);
    }
    return screen;
});

// What an editor edits, owned by the editor's window.
struct TEdited : QObject
{
    // As a child of the editor this object is deleted by the editor's QObject base, after the
    // editor's own destructors have run, so the axis and curve live as long as the editor can use
    // them.
    explicit TEdited(QObject* owner) : QObject(owner) {}
    TKrelAxes32 axis;
    TKrelCourbe32 curve;
};

// The axis editor on a log axis with two decimals, on each of its three pages.
QWidget* AxisEditorScreen(int page)
{
    auto* editor = new TDlgKrelAxes32;
    auto* edited = new TEdited(editor);
    TKrelAxes32& axis = edited->axis;
    axis.SetLogMin(1);
    axis.SetLogMax(1e4L);
    axis.SetLogarithmic(true);
    axis.SetTitre(QStringLiteral("FL1-H (CD4 FITC)"));
    axis.SetDecimales(2);
    axis.SetColor(clNavy);
    editor->setWindowTitle(QStringLiteral("\"FL1-H (CD4 FITC)\" Axis editor"));
    // The editor is loaded after the axis has been given its settings, so that its fields show
    // them.
    editor->LoadAxis(axis);
    editor->Nb->setCurrentIndex(page);
    return editor;
}

const TScreenRegistry::Add axisGeneral("framework/plot", "editor-axis-general", [] { return AxisEditorScreen(0); });
const TScreenRegistry::Add axisTitle("framework/plot", "editor-axis-title", [] { return AxisEditorScreen(1); });
const TScreenRegistry::Add axisGrads("framework/plot", "editor-axis-graduations", [] { return AxisEditorScreen(2); });

// The curve editor on a dot plot's curve in red with circles.
const TScreenRegistry::Add curveEditor("framework/plot", "editor-curve", [] {
    auto* editor = new TDlgKrelCourbe32;
    auto* edited = new TEdited(editor);
    TKrelCourbe32& curve = edited->curve;
    curve.SetCaption(QStringLiteral("CD4+ events"));
    curve.PenCourbe = {clRed, 1, psDash};
    curve.Marker.Style = msCircle;
    curve.Marker.Size = 3;
    // The curve has to be assigned before FormShow, which is called directly because no one opens
    // the dialog here.
    editor->Courbe = &curve;
    editor->FormShow();
    return editor;
});

// The graph editor over a panel with a graph.
const TScreenRegistry::Add graphEditor("framework/plot", "editor-graph", [] {
    auto* screen = new TPlotScreen(300, 200);
    LinearAxis(screen->Axis(Bas), QStringLiteral("FSC"), 1024, 4);
    LinearAxis(screen->Axis(Gauche), QStringLiteral("SSC"), 1024, 4);
    screen->graph.Color = 0xE0FFFF;
    screen->Show();
    auto* editor = new TDlgKrelGraph32(*screen->panel);
    // The editor is made a window of its own before the screen is put under it, as neither may be
    // the other's ancestor in both directions. Passing the flags again keeps them, since setParent
    // without them resets a widget's window flags.
    editor->setParent(nullptr, editor->windowFlags());
    // The editor works on the screen's panel by reference, so the screen is made its child: it
    // lives as long as the editor and is deleted with it.
    screen->setParent(editor);
    // Hidden explicitly, or the screen would appear inside the editor when that is shown.
    screen->hide();
    editor->FormShow();
    return editor;
});

// The legend editor on a stand-in legend: the package has no legend control of its own.
class TScreenLegend : public QObject, public IKrelLegende
{
public:
    // The getters return fixed values and the setters do nothing, so the legend stays as set up
    // here whatever the editor writes to it.
    explicit TScreenLegend(QObject* owner) : QObject(owner)
    {
        font.Name = QStringLiteral("Times New Roman");
        font.Size = 12;
        font.Italic = true;
        font.Color = clNavy;
    }
    TColor Color() const override { return 0xE0FFFF; }
    void SetColor(TColor) override {}
    TFont Font() const override { return font; }
    void SetFont(const TFont&) override {}
    bool Cadre() const override { return true; }
    void SetCadre(bool) override {}
    bool Visible() const override { return true; }
    void SetVisible(bool) override {}
    TFont font;
};

const TScreenRegistry::Add legendEditor("framework/plot", "editor-legend", [] {
    // The editor needs its legend when it is constructed, before it can own anything. The legend
    // therefore hangs on a separate object, which is put under the editor afterwards and deleted
    // with it.
    auto* owner = new QObject;
    auto* legend = new TScreenLegend(owner);
    auto* editor = new TDlgKrelLegende32(*legend);
    owner->setParent(editor);
    editor->FormShow();
    return editor;
});
} // namespace

int main(int argc, char** argv)
{
    // The output folder is a string macro that the build defines; the result of rendering becomes
    // the exit code.
    return RenderRegisteredScreens(argc, argv, QStringLiteral(ZARVO_SCREENS_DIR), "plot_screens");
}
