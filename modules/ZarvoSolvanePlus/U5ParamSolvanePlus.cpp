/*
 * Runs a window with three plots, each switchable between dot plot and histogram, whose markers
 * define regions in an acquisition engine. ReadPlotSettings brings axes and regions from the
 * engine into the widgets, and SendPlotSettings writes them back, converting between display and
 * engine units. A changed plot is sent first, then the gate definitions are rewritten, the engine
 * re-evaluates its gates, and the plots and results are refreshed. The gate rewrite also fills
 * StatGates, which the results of plots 2 and 3 are computed from. Each plot remembers how many
 * events it has drawn or binned, so a redraw continues from there unless told to start over.
 */
#include "U5ParamSolvanePlus.h"
#include "U5ParamSolvanePlusPrint.h"

#include "TSolvanePlusCore.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TModuleStart.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelLineCursor.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "plot/ZRVEllipseCursor.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclSets.h"
#include "older/TOlderParamNamesDlg.h"
#include "run/TModuleRunner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

using namespace SolvanePlus;

namespace
{
// Hands out a reference to the table held by the TZarvoCore singleton. The code below calls its
// entries without testing them for null, whereas the channel functions of SolvanePlusCore() are
// tested at each use.
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}

// Set by the constructor and cleared by the destructor of the same window. The runner commands
// find the window through it and answer with an error text while it is null.
TA5ParamSolvanePlus* gWindow = nullptr;
// Copy of the window's EngineHandle, taken in FormShow once an engine has started and 0 until
// then.
ZarvoHandle gEngine = 0;

// The engine takes narrow strings, so names cross the interface as Latin-1. Where the result is
// used as Latin(x).constData() inside a call, the temporary array lives until the end of that full
// expression; a pointer needed for longer must come from a named QByteArray, as in
// SendPlotSettings.
QByteArray Latin(const QString& text)
{
    return text.toLatin1();
}

// A gate's definition in the engine's region numbering (R0 first); none when the gate is unknown.
std::optional<QString> ReadGateDefinition(ZarvoHandle e, const QString& gate)
{
    // The buffer is zeroed and one byte longer than the length passed, so the text ends with a NUL
    // even when 255 characters are filled in.
    char text[256] = {};
    if (Core().ZarvoAssayEngine_GetGateDefinition(e, Latin(gate).constData(), text, 255) < 0)
        return std::nullopt;
    // The interface counts regions from 1: a definition read as "R1" becomes "R0" here.
    // WriteGateDefinition shifts the other way, and the two must stay paired, or each read
    // followed by a write would move the gate to a neighbouring region.
    return SolvanePlus::ShiftRegionNumbers(QString::fromLatin1(text), -1);
}

// True when the engine's answer is not negative. The shift works on a copy, so the caller's
// definition stays in the engine's own numbering: "R8" is sent as "R9" and reads back as "R8".
bool WriteGateDefinition(ZarvoHandle e, const QString& gate, const QString& definition)
{
    const QByteArray text = Latin(SolvanePlus::ShiftRegionNumbers(definition, +1));
    return Core().ZarvoAssayEngine_SetGateDefinition(e, Latin(gate).constData(), text.constData()) >= 0;
}

// The hourglass while a handler works.
struct TBusyCursor
{
    // Qt keeps override cursors on a stack, so each set needs one restore. The destructor pays it
    // on early returns too, and nesting works: ShowClick can call OnRegionOptionChanged, which
    // puts a second hourglass on top and takes it off again.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};
// The runner's "marker PLOT KIND VALUES" (rectangle X1 Y1 X2 Y2, ellipse X Y A B ANGLE, quadrant X Y A1 A2,
// histogram K LOWER UPPER) in display units, its change raised as the end of a drag raises it.
const bool kMarkerCommand = RegisterRunnerCommand(QStringLiteral("marker"), 4, 8, [](const QStringList& w, const QString&) {
    TA5ParamSolvanePlus* form = TA5ParamSolvanePlus::Instance();
    if (!form)
        return QStringLiteral("no five-parameter window");
    std::vector<double> values;
    // Words 0 and 1 are the plot and the kind, so the values start at index 2. One word that is no
    // number ends the command here, before any marker has been moved.
    for (int i = 2; i < w.size(); ++i)
    {
        bool ok = false;
        values.push_back(w[i].toDouble(&ok));
        if (!ok)
            return QStringLiteral("not a number: ") + w[i];
    }
    // toInt gives 0 for a plot word that is no number, and SetMarkerGeometry refuses plot 0, so
    // such a word gets the same answer as an unknown kind.
    return form->SetMarkerGeometry(w[0].toInt(), w[1], values) ? QString() : QStringLiteral("no such marker: ") + w[1];
});

// The runner's "plots FILE": the three plots as drawn, as JSON.
const bool kPlotsCommand = RegisterRunnerCommand(QStringLiteral("plots"), 1, 1, [](const QStringList& w, const QString& root) {
    TA5ParamSolvanePlus* form = TA5ParamSolvanePlus::Instance();
    if (!form)
        return QStringLiteral("no five-parameter window");
    QString path = w.value(0);
    // A relative name is placed under the root when there is one; without a root it stays relative
    // to the working directory of the process.
    if (QFileInfo(path).isRelative() && !root.isEmpty())
        path = root + QLatin1Char('/') + path;
    return form->WritePlotDump(path) ? QString() : QStringLiteral("cannot write ") + path;
});
} // namespace

// The panel's own hidden flag is the plot's record of its mode; there is no separate variable.
// isHidden() is asked rather than isVisible() because the latter is also false while a parent is
// not on the screen, and the mode is needed in FormShow before that is certain.
bool TA5ParamSolvanePlus::TPlot::HistogramShown() const
{
    return Histo.Panel && !Histo.Panel->isHidden();
}

// The index is translated by plot number because plots 2 and 3 list "Quadrant Stats" first, which
// moves the other entries down by one. The box keeps its choice while a histogram hides it, so a
// caller that cares about the mode must also ask HistogramShown().
TRegionOption TA5ParamSolvanePlus::TPlot::Option() const
{
    return RegionOptionOf(Number, RegionOption ? RegionOption->currentIndex() : -1);
}

TA5ParamSolvanePlus* TA5ParamSolvanePlus::Instance()
{
    return gWindow;
}

// Gives the handle kept outside the object, so that the parameter name dialog and other callers
// work on the engine this window started last.
ZarvoHandle TA5ParamSolvanePlus::ProcessEngine()
{
    return gEngine;
}

// The plots come first because the later steps hang on them: BuildControls puts the " Gated On: "
// boxes into the groups of plots 2 and 3. The histogram set-up at the end needs the finished axes,
// curves, markers and count-scale edits.
TA5ParamSolvanePlus::TA5ParamSolvanePlus(TACommonZarvo& common, QWidget* parent)
    : TAOlderDeviceForm(parent), mCommon(common)
{
    gWindow = this;
    setObjectName(QStringLiteral("A5ParamSolvanePlus"));
    // Laid out for the wide screen only: a narrower one scrolls the client.
    KeepWideClient();
    LMLTitle->setText(QStringLiteral("Zarvo SolvanePlus"));
    for (int n = 1; n <= 3; ++n)
    {
        // The number must be set before BuildPlot, which derives object names, positions and the
        // count of markers from it and captures it in the signal handlers.
        Plot(n).Number = n;
        BuildPlot(Plot(n));
    }
    BuildControls();
    BuildGatingControls();
    BuildSampleControls();
    // The histograms' bars and the buffers of the newest events (5000 until a display mode says).
    for (TPlot& p : mPlots)
    {
        // The buffer has to exist before the first draw or clear, since DrawPlot, ResetPlots and
        // ClearHistogramBins use it without a test for null.
        p.Kept = std::make_unique<TDotBuffer>();
        p.Bins.Clear();
        SetupHistogramCurve(p);
        // The markers' bars at the heights of the count scale's first value.
        OnCountScaleChanged(p.Number);
    }
}

TA5ParamSolvanePlus::~TA5ParamSolvanePlus()
{
    // A window created later has already put itself into the pointer, and the going of an older
    // one must not take it away.
    if (gWindow == this)
        gWindow = nullptr;
    // The cursors go before their graphs' lists.
    for (TPlot& p : mPlots)
    {
        p.Corner1.reset();
        p.Corner2.reset();
        p.Ellipse.reset();
        p.Quadrant.reset();
        p.Markers.clear();
        p.XThreshold.reset();
        p.YThreshold.reset();
        p.HThreshold.reset();
    }
}

// Builds one of a plot's two panels at the same place in the group, so that ShowMode can swap them
// by visibility alone. Dot plots start logarithmic on both axes; ApplyAxis later sets the scale
// from the parameter shown.
void TA5ParamSolvanePlus::BuildPanel(TPlot& plot, TPanel& panel, bool histogram)
{
    const int n = plot.Number;
    panel.Build(plot.Group);
    panel.Panel->setObjectName(histogram ? QStringLiteral("Histog%1").arg(n)
                                         : (n == 2 ? QStringLiteral("DP2") : QStringLiteral("Dp%1").arg(n)));
    panel.Panel->setGeometry(4, 18, 312, 204);
    if (histogram)
    {
        // The 40 matches the text BuildPlot gives the count-scale edit, so the axis and the edit
        // agree from the start.
        panel.StyleHistogram(40);
    }
    else
    {
        panel.AxeX->SetLogarithmic(true);
        panel.AxeY->SetLogarithmic(true);
        panel.StyleDots();
    }
    // The axis labels open the channel menu (right click).
    const QString prefix = histogram ? QStringLiteral("lbHisto%1").arg(n) : QStringLiteral("lbDP%1").arg(n);
    // Axis numbers are shared with ApplyAxis: 0 is the dot plot's x, 1 its y and 2 the histogram's
    // x. The request stores plot and axis in PendingPlot and PendingAxis, because the one menu
    // serves all labels and its triggered signal carries the chosen action alone.
    auto label = [&](const QString& name, int axis) {
        auto* l = new QLabel(plot.Group);
        l->setObjectName(prefix + name);
        // Qt emits customContextMenuRequested only under this policy; with the default one the
        // right click would not reach the handler.
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QLabel::customContextMenuRequested, this, [this, n, axis, l](const QPoint& at) {
            PendingPlot = n;
            PendingAxis = axis;
            // The menu is created later, in BuildControls. That works because the member is read
            // when the click comes and not when the lambda is made.
            pmChannelSelector->popup(l->mapToGlobal(at));
        });
        return l;
    };
    // They lie over the titles the panel draws: the panel shows the text, the label takes the click.
    panel.XLabel = label(QStringLiteral("XAxis"), histogram ? 2 : 0);
    // The strip lies at the foot of the panel: the panel covers y 18 to 222 in the group, so the
    // label starts at 206 and ends at 220.
    panel.XLabel->setGeometry(44, 18 + 204 - 16, 240, 14);
    panel.XLabel->setStyleSheet(QStringLiteral("color: transparent; background: transparent;"));
    // Both widgets are children of the group and overlap, so the label has to be on top to receive
    // the click.
    panel.XLabel->raise();
    if (!histogram)
    {
        panel.YLabel = label(QStringLiteral("YAxis"), 1);
        panel.YLabel->setGeometry(4, 30, 14, 170);
        panel.YLabel->setStyleSheet(QStringLiteral("color: transparent; background: transparent;"));
        panel.YLabel->raise();
    }
}

// Creates the widgets, cursors and thresholds of one plot. Cursors belong to the plot through
// unique_ptr and are attached to a graph by SetGraph, so both panels must be built before them.
// Regions start invisible and are shown by ShowMarkersOfOption according to the box.
void TA5ParamSolvanePlus::BuildPlot(TPlot& p)
{
    const int n = p.Number;
    p.Group = new QGroupBox(QStringLiteral("Plot %1").arg(n), PAppClient);
    p.Group->setObjectName(QStringLiteral("GBPlot%1").arg(n));
    // Groups are 322 wide at a pitch of 324, which leaves two pixels between them: plot 1 starts
    // at x 2, plot 2 at 326 and plot 3 at 650.
    p.Group->setGeometry(2 + (n - 1) * 324, 2, 322, 282);
    BuildPanel(p, p.Dot, false);
    BuildPanel(p, p.Histo, true);
    p.Histo.Panel->hide();
    p.Histo.XLabel->hide();

    p.RegionOption = new QComboBox(p.Group);
    p.RegionOption->setObjectName(QStringLiteral("cbDP%1RegionOption").arg(n));
    p.RegionOption->addItems(RegionOptionItems(n));
    p.RegionOption->setGeometry(4, 224, 150, 24);
    // Qt emits activated for a choice by the user and not for an index set in code, so loading a
    // plot's settings does not run the handler and send them back.
    connect(p.RegionOption, &QComboBox::activated, this, [this, n] { OnRegionOptionChanged(n); });
    p.Show = new QPushButton(QStringLiteral("Show Histogram"), p.Group);
    p.Show->setObjectName(QStringLiteral("show%1").arg(n));
    p.Show->setGeometry(160, 224, 110, 24);
    connect(p.Show, &QPushButton::clicked, this, [this, n] { ShowClick(n); });
    p.CountScale = new QLineEdit(QStringLiteral("40"), p.Group);
    p.CountScale->setObjectName(QStringLiteral("spinscale%1").arg(n));
    p.CountScale->setGeometry(274, 224, 44, 24);
    p.CountScale->hide();
    connect(p.CountScale, &QLineEdit::editingFinished, this, [this, n] { OnCountScaleChanged(n); });

    TKrelGraph32* dot = p.Dot.Graph.get();
    TKrelGraph32* histo = p.Histo.Graph.get();
    // One handler serves corners, ellipse, quadrant and histogram markers; the component passed
    // along tells MarkerChanged which of them moved.
    auto changed = [this, n](TKrelComponent* moved) { MarkerChanged(n, moved); };
    p.Corner1 = std::make_unique<TKrelCrossCursor>();
    p.Corner2 = std::make_unique<TKrelCrossCursor>();
    for (TKrelCrossCursor* c : {p.Corner1.get(), p.Corner2.get()})
    {
        c->SetGraph(dot);
        c->Color = Vcl::clBlack;
        c->OnChange = changed;
        c->SetVisible(false);
    }
    p.Ellipse = std::make_unique<TZRVEllipseCursor>();
    p.Ellipse->SetGraph(dot);
    p.Ellipse->OnChange = changed;
    p.Ellipse->SetVisible(false);
    // Plot 1 has neither a quadrant marker nor an overlap box. Both pointers stay null there,
    // which is why other methods test them before use; code that uses them untested must have
    // checked for plot 2 or 3 first.
    if (n > 1)
    {
        p.Quadrant = std::make_unique<TKrelObliqueCrossCursor>();
        p.Quadrant->SetGraph(dot);
        p.Quadrant->OnChange = changed;
        p.Quadrant->SetVisible(false);
        p.AllowOverlap = new QCheckBox(QStringLiteral("Allow Overlapping Markers"), p.Group);
        p.AllowOverlap->setObjectName(QStringLiteral("cbP%1AllowOverlap").arg(n));
        p.AllowOverlap->setGeometry(4, 226, 180, 20);
        p.AllowOverlap->setChecked(true);
        p.AllowOverlap->hide();
        // clicked comes from the user, not from setChecked, so ReadPlotSettings can tick and
        // untick the box without starting the handler.
        connect(p.AllowOverlap, &QCheckBox::clicked, this, [this, n] { OnAllowOverlapClicked(n); });
    }
    // The count matches the names in PlotNames(n).HistogramMarkers, one for plot 1 and three for
    // the others. Loading, sending and drawing pair markers and names by index, so the two must
    // change together.
    const int markers = n == 1 ? 1 : 3;
    static const Vcl::TColor markerColours[] = {Colours::Fuchsia, Colours::Lime, Colours::Blue};
    for (int k = 0; k < markers; ++k)
    {
        // Plot 1's marker is the older build's own, without a label; plots 2 and 3 show "M1" to "M3".
        std::unique_ptr<TKrelLineCursorEx> m;
        if (n == 1)
            m = std::make_unique<TKrelLineCursor>();
        else
            m = std::make_unique<TKrelLineCursorEx>();
        m->SetGraph(histo);
        m->Color = n == 1 ? Vcl::TColor(Colours::Red) : markerColours[k];
        if (n > 1)
        {
            m->Id = QStringLiteral("M%1").arg(k + 1);
            m->ShowId = true;
        }
        // The bounds arrive as long double, but "%f" takes a double from a variable argument list;
        // without the casts the text would be formatted from the wrong bytes.
        m->OnDrawCaption = [](long double min, long double max, QString& text) {
            text = QString::asprintf("Min=%4.2f, Max=%4.2f", double(min), double(max));
        };
        m->OnChange = changed;
        p.Markers.push_back(std::move(m));
    }
    // The bars at the heights of the initial count scale, inside the count axis from the start.
    const std::vector<double> heights = MarkerBarHeights(n, p.Histo.AxeY->LinMax);
    for (std::size_t k = 0; k < p.Markers.size() && k < heights.size(); ++k)
        p.Markers[k]->SetPosY(heights[k]);
    // Thresholds start invisible. ApplyAxis shows one when its axis displays the master channel,
    // and SetAdjustMode makes them active while adjusting.
    auto threshold = [](TKrelGraph32* graph, TOrientation orientation) {
        auto t = std::make_unique<TKrelThresHold>();
        t->Orientation = orientation;
        t->Style = Vcl::psDot;
        t->Color = Vcl::clRed;
        t->SetGraph(graph);
        t->SetVisible(false);
        return t;
    };
    p.XThreshold = threshold(dot, vertical);
    p.YThreshold = threshold(dot, horizontal);
    p.HThreshold = threshold(histo, vertical);
}

// Builds what the plots share: the channel menu, the gating groups, the results, the adjust group
// and the row at the bottom. Results and adjust group take nearly the same area below the plots,
// and SetAdjustMode shows one or the other.
void TA5ParamSolvanePlus::BuildControls()
{
    pmChannelSelector = new QMenu(this);
    pmChannelSelector->setObjectName(QStringLiteral("pmChannelSelector"));
    // The actions are made once, empty and hidden. FillChannelTable gives them text, parameter
    // number and visibility, and a parameter beyond the eleventh with a channel would get no
    // entry.
    for (int i = 1; i <= 11; ++i)
    {
        QAction* item = pmChannelSelector->addAction(QString());
        item->setObjectName(QStringLiteral("Param%1ChannelSelector").arg(i));
        item->setVisible(false);
    }
    connect(pmChannelSelector, &QMenu::triggered, this, [this](QAction* item) { OnParamChannelSelected(item); });

    // " Gated On: " of plots 2 and 3.
    auto gatedOn = [this](int n, const QStringList& items) {
        auto* box = new QGroupBox(QStringLiteral(" Gated On: "), Plot(n).Group);
        box->setObjectName(QStringLiteral("GBGatedOn%1").arg(n));
        auto* group = new QButtonGroup(box);
        group->setObjectName(QStringLiteral("RadGrp%1").arg(n));
        auto* layout = new QHBoxLayout(box);
        // Tight: the four captions take the box's whole width.
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(0);
        for (int i = 0; i < items.size(); ++i)
        {
            // "&&" shows as the caption's ampersand.
            auto* b = new QRadioButton(items[i], box);
            b->setObjectName(QStringLiteral("RadGrp%1Item%2").arg(n).arg(i));
            group->addButton(b, i);
            layout->addWidget(b);
        }
        group->button(0)->setChecked(true);
        box->setGeometry(4, 248, 314, 32);
        // idClicked follows a click and not setChecked, so ShowGatingChoices can display a choice
        // without it being taken for a new one.
        connect(group, &QButtonGroup::idClicked, this, [this, n](int item) { OnGatedOnChanged(n, item); });
        return group;
    };
    RadGrp2 = gatedOn(2, {"All Events", "Plot 1", "Plot 3", "Plots 1 && 3 "});
    RadGrp3 = gatedOn(3, {"All Events", "Plot 1", "Plot 2", "Plots 1 && 2 "});

    // The results of plots 2 and 3.
    GBResult = new QGroupBox(PAppClient);
    GBResult->setObjectName(QStringLiteral("GBResult"));
    GBResult->setGeometry(2, 288, 634, 328);
    auto* results = new QVBoxLayout(GBResult);
    // Index 0 belongs to plot 2 and index 1 to plot 3; plot 1 has no results. The other methods
    // reach these labels as plot - 2.
    for (int i = 0; i < 2; ++i)
    {
        auto* column = new QVBoxLayout;
        ResultsCaption[std::size_t(i)] = new QLabel(GBResult);
        ResultsCaption[std::size_t(i)]->setObjectName(QStringLiteral("LbResultsCaption%1").arg(i + 2));
        ResultsCaption[std::size_t(i)]->setStyleSheet(QStringLiteral("font-weight: bold;"));
        ResultsTable[std::size_t(i)] = new QLabel(GBResult);
        ResultsTable[std::size_t(i)]->setObjectName(QStringLiteral("GBResultP%1").arg(i + 2));
        // Plain text keeps Qt from reading the content as markup, which could swallow the blanks
        // that FillResults aligns the columns with.
        ResultsTable[std::size_t(i)]->setTextFormat(Qt::PlainText);
        QFont mono(QStringLiteral("Monospace"));
        // The hint makes Qt choose another fixed-width font where "Monospace" is not installed; in
        // a proportional font the padded columns would not line up.
        mono.setStyleHint(QFont::TypeWriter);
        mono.setPointSize(8);
        ResultsTable[std::size_t(i)]->setFont(mono);
        ResultsTable[std::size_t(i)]->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        column->addWidget(ResultsCaption[std::size_t(i)]);
        column->addWidget(ResultsTable[std::size_t(i)], 1);
        results->addLayout(column);
    }

    // Adjust Settings: the display mode and the flow rate.
    GBAdjust = new QGroupBox(QStringLiteral(" Adjust Settings "), PAppClient);
    GBAdjust->setObjectName(QStringLiteral("GBAdjust"));
    GBAdjust->setGeometry(0, 286, 634, 330);
    GBAdjust->hide();
    // Tight: the gains, the compensation and the row below fit the group's height.
    auto* adjustColumn = new QVBoxLayout(GBAdjust);
    adjustColumn->setContentsMargins(6, 2, 6, 2);
    adjustColumn->setSpacing(2);
    adjustColumn->addWidget(BuildGainsAndCompensation(GBAdjust));
    auto* adjust = new QHBoxLayout;
    adjustColumn->addLayout(adjust);
    adjustColumn->addStretch(1);
    auto* flow = new QGroupBox(QStringLiteral(" Flow Rate "), GBAdjust);
    auto* flowLayout = new QVBoxLayout(flow);
    flowLayout->setContentsMargins(6, 2, 6, 2);
    flowLayout->setSpacing(0);
    RGFlowrate = new QButtonGroup(flow);
    RGFlowrate->setObjectName(QStringLiteral("RGFlowrate"));
    const QStringList rates = {QStringLiteral("Medium"), QStringLiteral("Low"), QStringLiteral("Very Low")};
    for (int i = 0; i < rates.size(); ++i)
    {
        auto* b = new QRadioButton(rates[i], flow);
        b->setObjectName(QStringLiteral("RGFlowrateItem%1").arg(i));
        RGFlowrate->addButton(b, i);
        flowLayout->addWidget(b);
    }
    RGFlowrate->button(0)->setChecked(true);
    connect(RGFlowrate, &QButtonGroup::idClicked, this, [this](int item) {
        // Indexed by button id: Medium sends 5, Low 2 and Very Low 1. The guard comes first
        // because the speed goes straight to the engine; outside adjusting, or with the group
        // disabled, a click changes nothing there.
        static const int speeds[] = {5, 2, 1};
        if (!Adjusting || !GBAdjust->isEnabled() || item < 0 || item > 2)
            return;
        Core().ZarvoAssayEngine_SetCapillaryRunSpeed(EngineHandle, speeds[item]);
        SettingsChanged();
    });
    adjust->addWidget(flow);
    auto* mode = new QVBoxLayout;
    mode->addWidget(new QLabel(QStringLiteral("Display"), GBAdjust));
    CBAcqMode = new QComboBox(GBAdjust);
    CBAcqMode->setObjectName(QStringLiteral("CBAcqMode"));
    CBAcqMode->addItems(DisplayModeItems());
    // Unlike activated, currentIndexChanged also reports an index set in code, so a plain
    // setCurrentIndex on this box would clear the bins and the drawn points.
    connect(CBAcqMode, &QComboBox::currentIndexChanged, this, [this] { OnCBRefreshRateChanged(); });
    mode->addWidget(CBAcqMode);
    mode->addStretch(1);
    adjust->addLayout(mode);
    BuildAdjustOptions(adjust);
    adjust->addStretch();

    // Threshold channel and count gate.
    auto* sample = new QWidget(PAppClient);
    sample->setGeometry(4, 620, 600, 30);
    auto* row = new QHBoxLayout(sample);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Threshold"), sample));
    CbMasterCh = new QComboBox(sample);
    CbMasterCh->setObjectName(QStringLiteral("CbMasterCh"));
    // Type 4 is none of the three types with fewer channels, so the box starts with the
    // five-channel list until the engine's real type is known.
    CbMasterCh->addItems(InstrumentChannels(4).MasterItems);
    connect(CbMasterCh, &QComboBox::activated, this, [this] { OnCbMasterChChange(); });
    row->addWidget(CbMasterCh);
    BuildThresholdControls(row);
    row->addWidget(new QLabel(QStringLiteral("Count Gate"), sample));
    CbCountGate = new QComboBox(sample);
    CbCountGate->setObjectName(QStringLiteral("CbCountGate"));
    // The item order is that of CountGateItemOfName and CountGateNameOf: 0 for all events, then
    // the plot's number.
    CbCountGate->addItems({QStringLiteral("All Events"), QStringLiteral("Plot 1"), QStringLiteral("Plot 2"),
                           QStringLiteral("Plot 3")});
    row->addWidget(CbCountGate);
    BtnParamName = new QPushButton(QStringLiteral("Change Parameter Names"), sample);
    BtnParamName->setObjectName(QStringLiteral("BtnParamName"));
    connect(BtnParamName, &QPushButton::clicked, this, [this] { OnBtnParamNameClicked(); });
    row->addWidget(BtnParamName);
    row->addStretch();
    // As wide as its controls: the loader frame stands at its right.
    sample->resize(row->sizeHint().width(), sample->height());
    BuildInstrumentPanel();
}

// Makes the curve's 256 bars anew, all green with height 0, and clears the counts to match. It has
// to run whenever the histogram's axis may have changed between linear and logarithmic, since the
// bar positions depend on it. It leaves Bins.Next alone, so a caller that wants events counted
// again must set that to 0 as DrawPlot does.
void TA5ParamSolvanePlus::SetupHistogramCurve(TPlot& p)
{
    TDataXY& data = p.Histo.Curve->Data();
    data.Clear();
    const bool log = p.Histo.AxeX->Logarithmic();
    // On a linear axis a bin is 4095/256, about 16 units wide, and bar 128 stands at 2047.5. On a
    // logarithmic axis it is about 0.0141 decades and the same bar stands at about 1.81.
    const double w = BinWidth(log);
    for (int i = 0; i < kBins; ++i)
    {
        p.Bins.Count[std::size_t(i)] = 0;
        p.Bins.Colour[std::size_t(i)] = Colours::Green;
        // The bars stand at their bins' starts in the axis's own units: decades on a logarithmic axis.
        data.AddPoint(log, false, Colours::Green, i * w, 0);
    }
}

// ---- Show ----------------------------------------------------------------------------------------------

void TA5ParamSolvanePlus::FormShow()
{
    // The library's functions are resolved on the first show; later shows find the pointer set and
    // skip it.
    if (!SolvanePlusCore().CreateZarvo5ParamSolvanePlusAssayEngine)
        ResolveSolvanePlusCore();
    using Factory = TADAQFormBase::EngineFactory;
    ShowSSCVoltageControls();
    // Without an engine there is nothing to read or send, so the remaining steps are left out, the
    // base class's FormShow among them.
    if (!StartEngine(reinterpret_cast<Factory>(SolvanePlusCore().CreateZarvo5ParamSolvanePlusAssayEngine)))
        return;
    gEngine = EngineHandle;
    const int type = Core().ZarvoAssayEngine_GetInstrumentType(EngineHandle);
    ChannelCount = InstrumentChannels(type).Count;
    // Parameters count from 0, so with 10 of them the last is 9. Range tests elsewhere compare
    // with this value, and an engine reporting none gives -1, which lets no parameter through.
    LastParameter = Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) - 1;
    BaseCaption = windowTitle();
    for (TPlot& p : mPlots)
    {
        // Every plot starts as a dot plot without a region and with all events. The engine is
        // brought to the same state by the SendPlotSettings calls further down.
        ShowMode(p, false);
        Vcl::SetItemIndexQuietly(*p.RegionOption, RegionOptionItem(p.Number, TRegionOption::None));
    }
    Gating = {};
    ShowGatingChoices();
    // No RAW data files in this program.
    if (cbDumpRAWData)
    {
        cbDumpRAWData->setChecked(false);
        cbDumpRAWData->hide();
    }
    ShowPM3PM4Voltages();
    SetupChannels(type);
    ShowMasterChannel();
    // All three plots are sent before the gate definitions are written, because those are worked
    // out from the modes and regions of the three plots together.
    for (int n = 1; n <= 3; ++n)
        SendPlotSettings(n);
    ApplyGateDefinitions();
    UpdateDisplays();
    Vcl::SetItemIndexQuietly(*CBAcqMode, 4);
    Vcl::SetItemIndexQuietly(*CbCountGate, 0);
    TAOlderDeviceForm::FormShow();
}

// Rebuilds the table from parameter number to channel, names and scale, then the channel menu from
// it. False means an unsupported channel count or a parameter number beyond the engine's last. In
// the second case the menu still gets the channels read so far; in the first it is left as it was.
bool TA5ParamSolvanePlus::FillChannelTable()
{
    // Starting from default entries forgets the previous instrument's names. The max keeps the
    // size at 0 when LastParameter is -1 or lower, where the conversion to size_t would otherwise
    // ask for an enormous vector.
    ChannelTable.assign(std::size_t(std::max(LastParameter + 1, 0)), TChannelParamInfo{});
    const std::vector<int> channels = TableChannels(ChannelCount);
    if (channels.empty())
        return false;
    auto& own = SolvanePlusCore();
    bool complete = true;
    for (int c : channels)
    {
        int32_t first = -1, second = -1;
        // A channel the engine does not resolve is passed over and does not make the table
        // incomplete; its parameters keep their default entries.
        if (!own.ZarvoAssayEngine_GetParamsForChannel ||
            own.ZarvoAssayEngine_GetParamsForChannel(EngineHandle, c, &first, &second) != 0)
            continue;
        if (first > LastParameter || second > LastParameter)
        {
            complete = false;
            break;
        }
        // The first parameter of a channel is the linear one, the second the logarithmic one. For
        // a channel answering with 4 and 5, entry 4 is stored as linear and entry 5 as
        // logarithmic. A negative number means there is no such parameter, yet the index still
        // advances so that the second keeps its role.
        int index = 0;
        for (int32_t p : {first, second})
        {
            char label[128] = {}, name[128] = {};
            if (p >= 0 && own.ZarvoAssayEngine_GetParameterName &&
                own.ZarvoAssayEngine_GetParameterName(EngineHandle, p, label, 128, name, 128) == 0)
                ChannelTable[std::size_t(p)] = {c, QString::fromLatin1(name), QString::fromLatin1(label), index == 1};
            ++index;
        }
    }
    // The channel menu: one item per parameter with a channel, in parameter order.
    const QList<QAction*> items = pmChannelSelector->actions();
    int next = 0;
    for (int p = 0; p < int(ChannelTable.size()) && next < items.size(); ++p)
        if (ChannelTable[std::size_t(p)].Channel >= 0)
        {
            items[next]->setText(ChannelTable[std::size_t(p)].LongName);
            // The item carries the parameter number rather than relying on its position, since
            // parameters without a channel are left out of the menu. Unused items get -1, which
            // OnParamChannelSelected ignores.
            items[next]->setData(p);
            items[next]->setVisible(true);
            ++next;
        }
    for (; next < items.size(); ++next)
    {
        items[next]->setVisible(false);
        items[next]->setData(-1);
    }
    return complete;
}

// Writes the long names from the channel table to axes and click labels, without touching
// parameter, scale or engine. A parameter outside the table gives an empty title.
void TA5ParamSolvanePlus::SetAxisTitles()
{
    auto title = [this](int parameter) {
        return parameter >= 0 && parameter < int(ChannelTable.size()) ? ChannelTable[std::size_t(parameter)].LongName
                                                                      : QString();
    };
    for (TPlot& p : mPlots)
    {
        p.Dot.AxeX->SetTitre(title(p.XParam));
        p.Dot.AxeY->SetTitre(title(p.YParam));
        p.Histo.AxeX->SetTitre(title(p.HistoParam));
        p.Dot.XLabel->setText(title(p.XParam));
        p.Dot.YLabel->setText(title(p.YParam));
        p.Histo.XLabel->setText(title(p.HistoParam));
    }
}

// Changes one axis of the window: parameter, title, scale, threshold visibility and label. It
// sends nothing to the engine, so ReadPlotSettings can use it while loading; SetAxisParameter adds
// the sending.
void TA5ParamSolvanePlus::ApplyAxis(TPlot& p, int axis, int parameter)
{
    // A parameter the engine does not resolve leaves the axis as it was.
    if (parameter < 0 || parameter >= int(ChannelTable.size()) || ChannelTable[std::size_t(parameter)].Channel < 0)
        return;
    const TChannelParamInfo& info = ChannelTable[std::size_t(parameter)];
    // The threshold line belongs to the master channel, so it shows on an axis displaying either
    // of that channel's parameters, linear or logarithmic.
    const bool threshold = Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle) == info.Channel;
    TKrelAxes32* a = axis == 0 ? p.Dot.AxeX.get() : axis == 1 ? p.Dot.AxeY.get() : p.Histo.AxeX.get();
    (axis == 0 ? p.XParam : axis == 1 ? p.YParam : p.HistoParam) = parameter;
    a->SetTitre(info.LongName);
    a->SetLogarithmic(info.IsLog);
    (axis == 0 ? p.XThreshold : axis == 1 ? p.YThreshold : p.HThreshold)->SetVisible(threshold);
    QLabel* label = axis == 0 ? p.Dot.XLabel : axis == 1 ? p.Dot.YLabel : p.Histo.XLabel;
    label->setText(info.LongName);
}

// The full path for a newly chosen axis parameter. Everything is checked before the first change,
// so a refused call leaves window and engine as they were.
void TA5ParamSolvanePlus::SetAxisParameter(int plot, int axis, int parameter)
{
    if (plot < 1 || plot > 3 || axis < 0 || axis > 2)
        return;
    if (parameter < 0 || parameter > LastParameter || parameter >= int(ChannelTable.size()) ||
        ChannelTable[std::size_t(parameter)].Channel < 0)
        return;
    TPlot& p = Plot(plot);
    ApplyAxis(p, axis, parameter);
    // The new parameter may have switched the axis between linear and logarithmic, which moves the
    // bars and changes the bin width.
    if (axis == 2)
        SetupHistogramCurve(p);
    SendPlotSettings(plot);
    // The regions now apply to another parameter, so the events' gate membership is stale until
    // the engine has evaluated it again; drawing and counting below read that membership.
    Core().ReEvaluateAllActiveGates(EngineHandle);
    RefreshPlotsAndResults();
}

void TA5ParamSolvanePlus::OnParamChannelSelected(QAction* item)
{
    if (!item)
        return;
    const int parameter = item->data().isValid() ? item->data().toInt() : -1;
    if (parameter >= 0 && PendingAxis >= 0)
        SetAxisParameter(PendingPlot, PendingAxis, parameter);
    // Cleared after each choice, so that a later trigger without a preceding request on a label
    // finds axis -1 and changes nothing.
    PendingPlot = 0;
    PendingAxis = -1;
}

// Switches the widgets of one plot and nothing else: the callers tell the engine, rebuild the bars
// and redraw. Since HistogramShown() reads the panel's visibility, the new mode is in force for
// them as soon as this returns.
void TA5ParamSolvanePlus::ShowMode(TPlot& p, bool histogram)
{
    p.Dot.Panel->setVisible(!histogram);
    p.Dot.XLabel->setVisible(!histogram);
    p.Dot.YLabel->setVisible(!histogram);
    p.Histo.Panel->setVisible(histogram);
    p.Histo.XLabel->setVisible(histogram);
    p.CountScale->setVisible(histogram);
    if (p.AllowOverlap)
        p.AllowOverlap->setVisible(histogram);
    p.RegionOption->setVisible(!histogram);
    p.Show->setText(histogram ? QStringLiteral("Show DotPlot") : QStringLiteral("Show Histogram"));
    // "Allow Overlapping Markers" takes the region box's place and more: the button and the count scale move
    // right while it shows.
    const bool overlap = histogram && p.AllowOverlap;
    // The overlap box reaches from x 4 to 184, so the button moves from 160 to 186. Both
    // arrangements end at x 318: 282 + 36 with the box, 274 + 44 without.
    p.Show->setGeometry(overlap ? 186 : 160, 224, overlap ? 92 : 110, 24);
    p.CountScale->setGeometry(overlap ? 282 : 274, 224, overlap ? 36 : 44, 24);
}

// Follows the region box alone and ignores the mode, which does no harm to a histogram because
// these cursors belong to the dot plot's graph.
void TA5ParamSolvanePlus::ShowMarkersOfOption(TPlot& p)
{
    const TRegionOption option = p.Option();
    p.Corner1->SetVisible(option == TRegionOption::Rectangle);
    p.Corner2->SetVisible(option == TRegionOption::Rectangle);
    p.Ellipse->SetVisible(option == TRegionOption::Ellipse);
    if (p.Quadrant)
        p.Quadrant->SetVisible(option == TRegionOption::Quadrant);
}

// Goes through the steps in their given order so that lower never passes upper on the way. Moving
// a marker with upper 100 to 500..900 sets the upper to 900 first, since 100 lies below 501, then
// the lower to 500 and the upper to 900 again.
void TA5ParamSolvanePlus::SetHistogramMarker(TKrelLineCursorEx& marker, double lower, double upper)
{
    for (const auto& [bound, value] : HistogramMarkerSteps(double(marker.PosMax()), lower, upper))
        bound == TBound::Upper ? marker.SetPosMax(value) : marker.SetPosMin(value);
}

// ---- Reading and sending a plot ------------------------------------------------------------------------

void TA5ParamSolvanePlus::ReadPlotSettings(int plot, bool useDefaults)
{
    TPlot& p = Plot(plot);
    const TPlotNames& names = PlotNames(plot);
    auto& core = Core();
    const ZarvoHandle e = EngineHandle;
    if (!e)
        return;
    // Holds the reading flag up for the whole method. The destructor lowers it, so the several
    // early returns need not, and a new return added here cannot leave it set.
    struct TReading
    {
        bool& flag;
        TReading(bool& f) : flag(f) { flag = true; }
        ~TReading() { flag = false; }
    } reading(mReading);
    char x[250] = {}, y[250] = {};
    // The rectangle tells the axis parameters even when another region is in use, because
    // SendPlotSettings gives it the dot plot's x and y names whatever the option is.
    if (core.ZarvoAssayEngine_GetRectParams(e, Latin(names.Rectangle).constData(), x, y, 250, 250) != 0)
        return;
    ApplyAxis(p, 0, core.Zarvo13_FindParameterNum(e, x));
    ApplyAxis(p, 1, core.Zarvo13_FindParameterNum(e, y));
    char h[250] = {};
    if (core.ZarvoAssayEngine_GetHistogramParam(e, Latin(names.HistogramMarkers.first()).constData(), h, 250) != 0)
        return;
    ApplyAxis(p, 2, core.Zarvo13_FindParameterNum(e, h));
    SetupHistogramCurve(p);
    if (p.AllowOverlap)
        p.AllowOverlap->setChecked(true);
    // Read after the ApplyAxis calls, which set the scales from the parameters just loaded; taken
    // earlier, the conversions below would use the previous plot's scales.
    const bool xLog = p.Dot.AxeX->Logarithmic(), yLog = p.Dot.AxeY->Logarithmic();
    const bool hLog = p.Histo.AxeX->Logarithmic();

    if (useDefaults)
    {
        const TPlotDefaults d = PlotDefaults(plot, xLog, yLog);
        ShowMode(p, false);
        Vcl::SetItemIndexQuietly(*p.RegionOption, RegionOptionItem(plot, TRegionOption::None));
        p.Corner1->SetposX(d.CornerX1);
        p.Corner1->SetposY(d.CornerY1);
        p.Corner2->SetposX(d.CornerX2);
        p.Corner2->SetposY(d.CornerY2);
        p.Ellipse->SetPosX(d.EllipseX);
        p.Ellipse->SetPosY(d.EllipseY);
        p.Ellipse->SetAxis1(d.SemiAxis1);
        p.Ellipse->SetAxis2(d.SemiAxis2);
        p.Ellipse->SetAngle(d.EllipseAngle);
        if (p.Quadrant)
        {
            p.Quadrant->SetPosx(d.QuadX);
            p.Quadrant->SetPosy(d.QuadY);
            p.Quadrant->Setangle1(0);
            p.Quadrant->Setangle2(0);
        }
        // PlotDefaults must give at least as many ranges as the plot has markers, one for plot 1
        // and three for the others, as the index is not checked.
        for (std::size_t k = 0; k < p.Markers.size(); ++k)
            SetHistogramMarker(*p.Markers[k], d.HistogramMarkers[k].first, d.HistogramMarkers[k].second);
        ShowMarkersOfOption(p);
        return;
    }

    const bool histogram = core.ZarvoAssayEngine_GetRegionState(e, Latin(names.HistogramMarkers.first()).constData());
    ShowMode(p, histogram);
    if (!histogram)
    {
        // The first active region in this order wins: rectangle, quadrant, ellipse. The quadrant
        // is not asked on plot 1, which has no names for it. With none active the box shows
        // "None".
        TRegionOption option = TRegionOption::None;
        if (core.ZarvoAssayEngine_GetRegionState(e, Latin(names.Rectangle).constData()))
            option = TRegionOption::Rectangle;
        else if (plot > 1 && core.ZarvoAssayEngine_GetRegionState(e, Latin(names.QuadrantX).constData()))
            option = TRegionOption::Quadrant;
        else if (core.ZarvoAssayEngine_GetRegionState(e, Latin(names.Ellipse).constData()))
            option = TRegionOption::Ellipse;
        Vcl::SetItemIndexQuietly(*p.RegionOption, RegionOptionItem(plot, option));
        if (option == TRegionOption::Rectangle)
        {
            float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            // The engine gives both x values before both y values, whereas the corners hold one x
            // and y each. On a logarithmic axis it counts decades, so an x1 of 2 puts the corner
            // at 100.
            if (core.ZarvoRegion_GetRect(e, Latin(names.Rectangle).constData(), &x1, &x2, &y1, &y2) == 0)
            {
                p.Corner1->SetposX(FromEngine(x1, xLog));
                p.Corner2->SetposX(FromEngine(x2, xLog));
                p.Corner1->SetposY(FromEngine(y1, yLog));
                p.Corner2->SetposY(FromEngine(y2, yLog));
            }
        }
        else if (option == TRegionOption::Ellipse)
        {
            float cx = 0, cy = 0, a = 0, b = 0, angle = 0;
            if (core.ZarvoAssayEngine_GetEllipticalRegionSettings(e, Latin(names.Ellipse).constData(), &cx, &cy, &a,
                                                                  &b, &angle) == 0)
            {
                p.Ellipse->SetPosX(FromEngine(cx, xLog));
                p.Ellipse->SetPosY(FromEngine(cy, yLog));
                // The centre is converted but the two half axes and the angle are taken as they
                // are; SendPlotSettings likewise sends them unconverted.
                p.Ellipse->SetAxis1(a);
                p.Ellipse->SetAxis2(b);
                p.Ellipse->SetAngle(angle);
            }
        }
        else if (option == TRegionOption::Quadrant && p.Quadrant)
        {
            float x0 = 0, a1 = 0, y0 = 0, a2 = 0;
            core.ZarvoRegion_GetDotPlotParam(e, Latin(names.QuadrantX).constData(), &x0, &a1);
            core.ZarvoRegion_GetDotPlotParam(e, Latin(names.QuadrantY).constData(), &y0, &a2);
            // Parallel lines have no crossing point: the marker keeps its centre.
            if (const auto centre = QuadrantFromEngine({x0, a1, y0, a2}, xLog, yLog))
            {
                p.Quadrant->SetPosx(centre->first);
                p.Quadrant->SetPosy(centre->second);
                // Setting the centre alone does not bring the arms along, so each is turned by one
                // degree and back to make it follow. The centre is then set once more, so that the
                // loaded crossing point is the last word.
                p.Quadrant->Setangle1(a1 + 1);
                p.Quadrant->Setangle2(a2 + 1);
                p.Quadrant->Setangle1(a1);
                p.Quadrant->Setangle2(a2);
                p.Quadrant->SetPosx(centre->first);
                p.Quadrant->SetPosy(centre->second);
            }
        }
        ShowMarkersOfOption(p);
        p.Dot.Panel->RedrawAll();
        return;
    }
    std::array<std::pair<double, double>, 3> loaded{};
    for (std::size_t k = 0; k < p.Markers.size(); ++k)
    {
        float upper = 0, lower = 0;
        if (core.ZarvoRegion_GetUpperLowerBound(e, Latin(names.HistogramMarkers[int(k)]).constData(), &upper, &lower) != 0)
            continue;
        SetHistogramMarker(*p.Markers[k], FromEngine(lower, hLog), FromEngine(upper, hLog));
        // The bounds are taken back from the marker, so the test for touching ranges compares what
        // the markers hold now rather than the converted engine values.
        loaded[k] = {double(p.Markers[k]->PosMin()), double(p.Markers[k]->PosMax())};
    }
    if (p.AllowOverlap && MarkersChained(loaded))
        p.AllowOverlap->setChecked(false);
    p.Histo.Panel->RedrawAll();
}

// Writes one plot to the engine: first which regions and gates are active, then the geometry of
// the mode in use. It does not have the gates evaluated or anything redrawn; callers do that
// afterwards. Without an engine it returns at once.
void TA5ParamSolvanePlus::SendPlotSettings(int plot)
{
    const ZarvoHandle e = EngineHandle;
    if (!e)
        return;
    auto& core = Core();
    TPlot& p = Plot(plot);
    const TPlotNames& names = PlotNames(plot);
    // The region box keeps its choice behind a histogram, so the option counts only together with
    // dot. Without that, a hidden rectangle would stay active in the engine beside the histogram
    // markers.
    const bool histogram = p.HistogramShown();
    const bool dot = !histogram;
    const TRegionOption option = p.Option();
    const QByteArray rect = Latin(names.Rectangle), ellipse = Latin(names.Ellipse);
    // States.
    core.ZarvoAssayEngine_SetRegionState(e, rect.constData(), dot && option == TRegionOption::Rectangle);
    core.ZarvoAssayEngine_SetRegionState(e, ellipse.constData(), dot && option == TRegionOption::Ellipse);
    // The gate named after the rectangle serves the ellipse as well, so it is switched on for
    // either of them although just one of the two regions is active.
    core.Zarvo13_SetGateState(e, rect.constData(),
                              dot && (plot == 1 ? option != TRegionOption::None : IsGatingRegion(option)));
    if (plot > 1)
    {
        // Both lines and all four quadrant gates go on and off together, also off when a histogram
        // is shown, so that no quadrant outlives its marker.
        const bool quadrant = dot && option == TRegionOption::Quadrant;
        core.ZarvoAssayEngine_SetRegionState(e, Latin(names.QuadrantX).constData(), quadrant);
        core.ZarvoAssayEngine_SetRegionState(e, Latin(names.QuadrantY).constData(), quadrant);
        for (const QString& q : names.Quadrants)
            core.Zarvo13_SetGateState(e, Latin(q).constData(), quadrant);
    }
    for (const QString& m : names.HistogramMarkers)
    {
        core.ZarvoAssayEngine_SetRegionState(e, Latin(m).constData(), histogram);
        core.Zarvo13_SetGateState(e, Latin(m).constData(), histogram);
    }
    const QString& xName = ChannelTable.empty() || p.XParam < 0 || p.XParam >= int(ChannelTable.size())
                               ? QString()
                               : ChannelTable[std::size_t(p.XParam)].ShortName;
    const QString& yName = p.YParam < 0 || p.YParam >= int(ChannelTable.size())
                               ? QString()
                               : ChannelTable[std::size_t(p.YParam)].ShortName;
    const QByteArray xn = Latin(xName), yn = Latin(yName);
    if (histogram)
    {
        const bool hLog = p.Histo.AxeX->Logarithmic();
        const QByteArray hn = p.HistoParam >= 0 && p.HistoParam < int(ChannelTable.size())
                                  ? Latin(ChannelTable[std::size_t(p.HistoParam)].ShortName)
                                  : QByteArray();
        for (std::size_t k = 0; k < p.Markers.size(); ++k)
        {
            const QByteArray m = Latin(names.HistogramMarkers[int(k)]);
            core.ZarvoAssayEngine_ChangeHistogramParam(e, m.constData(), hn.constData());
            // The upper bound goes before the lower one in this call, the same order
            // ZarvoRegion_GetUpperLowerBound uses. On a logarithmic axis a marker from 10 to 1000
            // is sent as 3 and 1.
            core.ChangeRegion_SetUpperLowerBound(e, m.constData(), float(ToEngine(double(p.Markers[k]->PosMax()), hLog)),
                                                 float(ToEngine(double(p.Markers[k]->PosMin()), hLog)));
        }
        if (plot > 1)
        {
            const auto wanted = OverlapDefinitions(plot, p.AllowOverlap->isChecked());
            // Marker 1's definition stands for the pair: when it already matches, neither is
            // written and the other gates stay untouched. A difference rewrites both and then all
            // the definitions, since others can depend on them.
            if (ReadGateDefinition(e, names.HistogramMarkers[0]).value_or(QString()) != wanted.first)
            {
                WriteGateDefinition(e, names.HistogramMarkers[0], wanted.first);
                WriteGateDefinition(e, names.HistogramMarkers[1], wanted.second);
                ApplyGateDefinitions();
            }
        }
        // The dot plot's regions were switched off above, so their geometry can stay as last sent
        // while the histogram is shown.
        return;
    }
    const bool xLog = p.Dot.AxeX->Logarithmic(), yLog = p.Dot.AxeY->Logarithmic();
    // The rectangle: the corners for "Rectangular Region", the whole plot otherwise.
    double x1, x2, y1, y2;
    if (option == TRegionOption::Rectangle)
    {
        x1 = double(p.Corner1->posX());
        x2 = double(p.Corner2->posX());
        y1 = double(p.Corner1->posY());
        y2 = double(p.Corner2->posY());
    }
    else
    {
        x1 = double(p.Dot.AxeX->LinMin);
        x2 = double(p.Dot.AxeX->LinMax);
        y1 = double(p.Dot.AxeY->LogMin());
        y2 = double(p.Dot.AxeY->LogMax());
    }
    // Sent for each option, not just the rectangle. This keeps the axis names in the engine, and
    // ReadPlotSettings later finds the plot's x and y parameters there.
    core.ZarvoRectRegion_ChangeRectParams(e, rect.constData(), xn.constData(), yn.constData());
    core.ChangeRegion_SetRect(e, rect.constData(), float(ToEngine(x1, xLog)), float(ToEngine(x2, xLog)),
                              float(ToEngine(y1, yLog)), float(ToEngine(y2, yLog)));
    if (option == TRegionOption::Quadrant && p.Quadrant)
    {
        const TQuadrantLines lines =
            QuadrantToEngine(p.Quadrant->Posx(), p.Quadrant->Posy(), p.Quadrant->angle1(), p.Quadrant->angle2(), xLog, yLog);
        const QByteArray qx = Latin(names.QuadrantX), qy = Latin(names.QuadrantY);
        core.ZarvoAssayEngine_SetDotPlotParamNames(e, qx.constData(), xn.constData(), yn.constData());
        core.ChangeRegion_Rotation(e, qx.constData(), float(lines.XAngle));
        core.ChangeRegion_XIntercept(e, qx.constData(), float(lines.XIntercept));
        // The second line is described with the axes exchanged, y first and x second, so its
        // intercept and rotation refer to the other axis. Swapping the names back without changing
        // QuadrantToEngine would turn the line.
        core.ZarvoAssayEngine_SetDotPlotParamNames(e, qy.constData(), yn.constData(), xn.constData());
        core.ChangeRegion_Rotation(e, qy.constData(), float(lines.YAngle));
        core.ChangeRegion_XIntercept(e, qy.constData(), float(lines.YIntercept));
    }
    else if (option == TRegionOption::Ellipse)
    {
        core.ZarvoAssayEngine_ChangeEllipticalRegionParams(e, ellipse.constData(), xn.constData(), yn.constData());
        core.ZarvoAssayEngine_SetEllipticalRegionSettings(e, ellipse.constData(), float(ToEngine(p.Ellipse->PosX(), xLog)),
                                                          float(ToEngine(p.Ellipse->PosY(), yLog)),
                                                          float(p.Ellipse->Axis1()), float(p.Ellipse->Axis2()),
                                                          float(p.Ellipse->Angle()));
    }
}

// Sets a marker from outside as though it had been dragged, in display units. The kind and the
// number of values must fit exactly, and a misfit returns false before anything moves. Whether the
// plot currently shows that marker is not checked.
bool TA5ParamSolvanePlus::SetMarkerGeometry(int plot, const QString& kind, const std::vector<double>& v)
{
    if (plot < 1 || plot > 3)
        return false;
    TPlot& p = Plot(plot);
    TKrelComponent* moved = nullptr;
    if (kind == QLatin1String("rectangle") && v.size() == 4)
    {
        p.Corner1->SetposX(v[0]);
        p.Corner1->SetposY(v[1]);
        p.Corner2->SetposX(v[2]);
        p.Corner2->SetposY(v[3]);
        moved = p.Corner1.get();
    }
    else if (kind == QLatin1String("ellipse") && v.size() == 5)
    {
        p.Ellipse->SetPosX(v[0]);
        p.Ellipse->SetPosY(v[1]);
        p.Ellipse->SetAxis1(v[2]);
        p.Ellipse->SetAxis2(v[3]);
        p.Ellipse->SetAngle(v[4]);
        moved = p.Ellipse.get();
    }
    else if (kind == QLatin1String("quadrant") && v.size() == 4 && p.Quadrant)
    {
        p.Quadrant->SetPosx(v[0]);
        p.Quadrant->SetPosy(v[1]);
        p.Quadrant->Setangle1(v[2]);
        p.Quadrant->Setangle2(v[3]);
        moved = p.Quadrant.get();
    }
    else if (kind == QLatin1String("histogram") && v.size() == 3 && v[0] >= 1 && v[0] <= double(p.Markers.size()))
    {
        // Markers are numbered from 1 for the caller. The range was checked as a double, and the
        // conversion drops a fraction, so 2.7 takes marker 2.
        moved = p.Markers[std::size_t(v[0]) - 1].get();
        SetHistogramMarker(*p.Markers[std::size_t(v[0]) - 1], v[1], v[2]);
    }
    else
        return false;
    // The handler gets one component as the cause; for a rectangle the first corner stands for
    // both.
    MarkerChanged(plot, moved);
    return true;
}

// Writes what the plots hold at the moment, taken from the bins and the curve and not read again
// from the engine, so it shows the state of the last redraw. False when the file cannot be opened
// or nothing was written.
bool TA5ParamSolvanePlus::WritePlotDump(const QString& path) const
{
    auto shortName = [this](int parameter) {
        return parameter >= 0 && parameter < int(ChannelTable.size()) ? ChannelTable[std::size_t(parameter)].ShortName
                                                                      : QString();
    };
    QJsonArray plots;
    for (const TPlot& p : mPlots)
    {
        QJsonObject plot;
        plot[QStringLiteral("plot")] = p.Number;
        QJsonObject colours;
        if (p.HistogramShown())
        {
            plot[QStringLiteral("kind")] = QStringLiteral("histogram");
            plot[QStringLiteral("x")] = shortName(p.HistoParam);
            plot[QStringLiteral("log_x")] = p.Histo.AxeX->Logarithmic();
            plot[QStringLiteral("bin_width")] = BinWidth(p.Histo.AxeX->Logarithmic());
            QJsonArray bins;
            int counted = 0;
            for (int i = 0; i < kBins; ++i)
            {
                const int count = p.Bins.Count[std::size_t(i)];
                bins.append(count);
                counted += count;
                if (count > 0)
                {
                    const QString key = QString::number(p.Bins.Colour[std::size_t(i)]);
                    // The key is the colour as a decimal number. A bar has one colour for all its
                    // events, so a red bar of 7 adds 7 under "255"; in a dot plot each point adds
                    // 1 under its own colour.
                    colours[key] = colours[key].toInt() + count;
                }
            }
            plot[QStringLiteral("bins")] = bins;
            plot[QStringLiteral("dots")] = counted;
        }
        else
        {
            plot[QStringLiteral("kind")] = QStringLiteral("dot");
            plot[QStringLiteral("x")] = shortName(p.XParam);
            plot[QStringLiteral("y")] = shortName(p.YParam);
            plot[QStringLiteral("log_x")] = p.Dot.AxeX->Logarithmic();
            plot[QStringLiteral("log_y")] = p.Dot.AxeY->Logarithmic();
            const TDataXY& data = p.Dot.Curve->Data();
            // The curve holds just the points that passed the gating condition and any limit on
            // their number, so the "dots" can be fewer than the "events" of the root.
            for (int i = 0; i < data.Count(); ++i)
            {
                const QString key = QString::number(data.GetTag(i));
                colours[key] = colours[key].toInt() + 1;
            }
            plot[QStringLiteral("dots")] = data.Count();
        }
        plot[QStringLiteral("region")] = RegionOptionItems(p.Number).value(p.RegionOption->currentIndex());
        plot[QStringLiteral("colours")] = colours;
        plots.append(plot);
    }
    QJsonObject root;
    // Colours by the regions' gates, bins of log10(4095)/256 or 4095/256 (tests/tools/plot_dump_check.py).
    root[QStringLiteral("drawing")] = QStringLiteral("regions");
    root[QStringLiteral("events")] = EngineHandle ? int(Core().Zarvo13_GetNumEvents(EngineHandle)) : 0;
    root[QStringLiteral("gating")] = QJsonArray{Gating.Plot2, Gating.Plot3};
    root[QStringLiteral("plots")] = plots;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(root).toJson()) > 0;
}

void TA5ParamSolvanePlus::OnBtnParamNameClicked()
{
    TOlderParamNamesDlg dialog(this);
    dialog.SetAssayEngine(ProcessEngine());
    if (dialog.Execute() != 1)
        return;
    // The new long names go to the axes and the channel menu.
    FillChannelTable();
    SetAxisTitles();
}

// ---- Gates ---------------------------------------------------------------------------------------------

bool TA5ParamSolvanePlus::UpdateGateDefinitions()
{
    const ZarvoHandle e = EngineHandle;
    if (!e)
        return false;
    std::array<TPlotState, 3> plots;
    for (int n = 1; n <= 3; ++n)
        plots[std::size_t(n - 1)] = {Plot(n).HistogramShown(), Plot(n).Option()};
    TGateDefinitionPort port;
    port.Read = [e](const QString& gate) { return ReadGateDefinition(e, gate); };
    port.Write = [e](const QString& gate, const QString& definition) { return WriteGateDefinition(e, gate, definition); };
    return SolvanePlus::UpdateGateDefinitions(plots, Gating, port, StatGates);
}

// The one place that turns a failed update into a message, so callers need not look at the
// outcome. A missing engine counts as a failure too.
void TA5ParamSolvanePlus::ApplyGateDefinitions()
{
    if (!UpdateGateDefinitions())
        ModuleMsg().ShowMsg(kGateError);
}

void TA5ParamSolvanePlus::OnRegionOptionChanged(int plot)
{
    // The remembered gating is put right before anything is sent, because ApplyGateDefinitions
    // builds the definitions from it. A plot left without a region would otherwise still be named
    // as the gate of the others.
    TBusyCursor busy;
    TPlot& p = Plot(plot);
    ShowMarkersOfOption(p);
    // A plot without a gating region cannot gate the others.
    const bool gates = plot == 1 ? p.Option() != TRegionOption::None : IsGatingRegion(p.Option());
    if (!gates)
    {
        Gating = GatingWithout(plot, Gating);
        ShowGatingChoices();
    }
    SendPlotSettings(plot);
    ApplyGateDefinitions();
    Core().ReEvaluateAllActiveGates(EngineHandle);
    RefreshPlotsAndResults();
}

void TA5ParamSolvanePlus::ShowClick(int plot)
{
    // Toggles the mode by asking the panel what it shows now. All later steps read the new mode
    // from the panel, so the switch must come first.
    TBusyCursor busy;
    TPlot& p = Plot(plot);
    ShowMode(p, !p.HistogramShown());
    // The bars are rebuilt at the start of each histogram view, since the parameter and its scale
    // may have changed while the dot plot was shown.
    if (p.HistogramShown())
        SetupHistogramCurve(p);
    // A dot plot without a gating region gates nothing.
    if (!p.HistogramShown())
    {
        const bool gates = plot == 1 ? p.Option() != TRegionOption::None : IsGatingRegion(p.Option());
        // A histogram can gate the others, so they may have been gated on this plot until now. The
        // call drops those choices, which sending this plot alone would not do.
        if (!gates)
            OnRegionOptionChanged(plot);
    }
    SendPlotSettings(plot);
    ApplyGateDefinitions();
    Core().ReEvaluateAllActiveGates(EngineHandle);
    RefreshPlotsAndResults();
}

// ---- Display -------------------------------------------------------------------------------------------

void TA5ParamSolvanePlus::ClearHistogramBins()
{
    for (TPlot& p : mPlots)
    {
        p.Bins.Count.fill(0);
        p.Kept->Clear();
    }
}

// Applies the number of events to keep, where 0 means all, and empties what is shown. With Drawn
// back at 0 the next redraw reads the dot plot's events from the first one again.
void TA5ParamSolvanePlus::OnCBRefreshRateChanged()
{
    KeptEvents = KeptEventsOf(CBAcqMode->currentIndex());
    ClearHistogramBins();
    for (TPlot& p : mPlots)
    {
        // A capacity of 0 would make no sense for "Cumulative", so the buffer keeps its old size
        // there; DrawPlot does not use it in that mode. Larger choices are held to the buffer's
        // maximum.
        if (KeptEvents > 0)
            p.Kept->SetCapacity(std::min(KeptEvents, TDotBuffer::MaxCapacity));
        p.Histo.Panel->RedrawAll();
        p.Dot.Curve->MaxDatas = KeptEvents;
        p.Dot.Curve->Data().Clear();
        p.Drawn = 0;
    }
}

void TA5ParamSolvanePlus::OnCountScaleChanged(int plot)
{
    // Takes over a typed count scale. Text that is no number leaves axis and markers alone, and
    // "12000" becomes "10000" in both the edit and the axis. The marker bars move along: to 5000
    // on plot 1, and to 3750, 5750 and 7500 on the others.
    TPlot& p = Plot(plot);
    const std::optional<TCountScale> scale = ParseCountScale(p.CountScale->text());
    if (!scale)
        return;
    // setText does not raise editingFinished, so correcting the edit does not call this method
    // again.
    if (scale->Text != p.CountScale->text())
        p.CountScale->setText(scale->Text);
    p.Histo.AxeY->LinMax = scale->Value;
    p.Histo.AxeY->SetMax(scale->Value);
    const std::vector<double> heights = MarkerBarHeights(plot, scale->Value);
    for (std::size_t k = 0; k < p.Markers.size() && k < heights.size(); ++k)
        p.Markers[k]->SetPosY(heights[k]);
    p.Histo.Panel->RedrawAll();
}

// With startOver false the plots take up the events that came since the last call; with true they
// are emptied and read from event 0. A change of gates, parameters or regions needs true, as
// events already drawn keep their old colour.
void TA5ParamSolvanePlus::RedrawPlots(bool startOver)
{
    TAOlderDeviceForm::RedrawPlots(startOver);
    for (int n = 1; n <= 3; ++n)
        DrawPlot(n, startOver);
    // What the plots hold, for the runner's waits.
    setProperty("hasEvents", EngineHandle && Core().Zarvo13_GetNumEvents(EngineHandle) > 0);
}

// Results come after the plots but do not depend on them: both read the engine. What both need is
// that the gates have been re-evaluated before the call.
void TA5ParamSolvanePlus::RefreshPlotsAndResults()
{
    RedrawPlots(true);
    UpdateDisplays();
}

namespace
{
// A block of a plot's events as the drawing takes them: one or two parameters' values, whether each event
// passes the plot's gating condition, and the colour of the first region gate that holds for it. Each is
// read with one engine call a block instead of one call an event and gate.
struct TDrawBlock
{
    // Bounds the memory of a redraw by block and not by data set. From event 0 to 20000 there are
    // three blocks, of 8192, 8192 and 3616 events.
    static constexpr int32_t kSize = 8192;

    std::vector<float> x, y;
    std::vector<uint8_t> passes, holds, decided;
    std::vector<uint32_t> colour;

    // Gate numbers below 0 are gates the engine does not know: a condition that passes every event, a
    // region gate that holds for every event. Without region gates every event takes the plain colour.
    void Read(ZarvoCoreTable::Functions& core, ZarvoHandle e, int32_t start, int32_t count, int xParameter,
              int yParameter, int condition, const std::vector<int>& gates, const std::vector<uint32_t>& colours,
              uint32_t plain)
    {
        // Each buffer is filled with its default before the engine writes to it: value 0 and
        // passing. The vectors are assigned rather than made anew, so one TDrawBlock reused over a
        // redraw need not allocate for each block.
        const std::size_t n = std::size_t(count);
        x.assign(n, 0.0f);
        core.Zarvo13_GetParamValues(e, start, count, xParameter, x.data());
        // A histogram passes -1 and gets no y values; y then holds whatever it held before and
        // must not be read.
        if (yParameter >= 0)
        {
            y.assign(n, 0.0f);
            core.Zarvo13_GetParamValues(e, start, count, yParameter, y.data());
        }
        passes.assign(n, 1);
        if (condition >= 0)
            core.Zarvo13_GetGateConditions(e, start, count, condition, passes.data());
        colour.assign(n, gates.empty() ? plain : uint32_t(Colours::Green));
        // The first gate that holds wins: later gates only colour what is still undecided.
        holds.assign(n, 0);
        decided.assign(n, 0);
        for (std::size_t k = 0; k < gates.size(); ++k)
        {
            if (gates[k] >= 0)
                core.Zarvo13_GetGateConditions(e, start, count, gates[k], holds.data());
            // Where the gates of M1 and M2 both hold, the event takes M1's colour, because M1
            // comes first in the list. colours must therefore have an entry for each gate, in the
            // same order.
            for (std::size_t i = 0; i < n; ++i)
                if (!decided[i] && (gates[k] < 0 || holds[i]))
                {
                    colour[i] = colours[k];
                    decided[i] = 1;
                }
        }
    }
};
} // namespace

void TA5ParamSolvanePlus::DrawPlot(int plot, bool startOver)
{
    // Draws or bins the events since the last call, in the mode the panel shows. The gates and
    // colours are chosen once, the events are then read in blocks, and Drawn or Bins.Next records
    // the progress. Plots 2 and 3 skip events outside their gating condition, while plot 1 takes
    // them all.
    TPlot& p = Plot(plot);
    const ZarvoHandle e = EngineHandle;
    auto& core = Core();
    const bool histogram = p.HistogramShown();
    const bool hLog = p.Histo.AxeX->Logarithmic();
    const double w = BinWidth(hLog);
    // Data and counters are reset together: points without Drawn at 0 would leave the plot empty,
    // and Drawn at 0 with the old points kept would draw them twice. This happens before the
    // engine test, so a start over without an engine leaves an empty plot.
    if (startOver)
    {
        p.Dot.Curve->Data().Clear();
        p.Drawn = 0;
        SetupHistogramCurve(p);
        p.Bins.Next = 0;
        p.Kept->Clear();
    }
    if (!e)
        return;
    const int32_t total = core.Zarvo13_GetNumEvents(e);
    const TPlotNames& names = PlotNames(plot);
    // The gates are looked up once a redraw, their members read a block at a time.
    auto gate = [&](const QString& name) { return core.Zarvo13_FindGateNumber(e, Latin(name).constData()); };
    // Plots 2 and 3 take only the events of their gating condition.
    const int condition = plot > 1 ? gate(names.GatingCondition) : -1;
    std::vector<int> gates;
    std::vector<uint32_t> colours;
    const TRegionOption option = p.Option();
    if (histogram)
    {
        // The gates are pushed in the order of the colours set below. An unknown gate is kept with
        // its negative number rather than left out, which would shift the colours of those after
        // it.
        for (int k = 0; k < names.HistogramMarkers.size(); ++k)
            gates.push_back(gate(names.HistogramMarkers[k]));
        colours = plot == 1 ? std::vector<uint32_t>{Colours::Red}
                            : std::vector<uint32_t>{Colours::Fuchsia, Colours::Lime, Colours::Blue};
    }
    else if (option == TRegionOption::Quadrant)
    {
        for (const QString& q : names.Quadrants)
            gates.push_back(gate(q));
        colours = {Colours::Teal, Colours::Blue, Colours::Purple, Colours::Fuchsia};
    }
    else if (option != TRegionOption::None)
    {
        // The ellipse is drawn by the rectangle's gate as well, since that gate stands for
        // whichever of the two regions is active. Events outside it come out green, the colour
        // Read gives when no gate holds.
        gates.push_back(gate(names.Rectangle));
        colours = {Colours::Red};
    }
    // A dot plot without a region draws every event red; a histogram's bins start green.
    const uint32_t plain = histogram ? Colours::Green : Colours::Red;
    // The limit belongs to adjusting. In a measurement all events are shown, whatever the display
    // box says.
    const bool limited = Adjusting && KeptEvents > 0;
    TDrawBlock block;
    if (!histogram)
    {
        const int x = p.XParam, y = p.YParam;
        if (x < 0 || x > LastParameter || y < 0 || y > LastParameter)
        {
            p.Dot.Curve->Data().Clear();
            p.Dot.Panel->RedrawAll();
            return;
        }
        const bool xLog = p.Dot.AxeX->Logarithmic(), yLog = p.Dot.AxeY->Logarithmic();
        // The older plots take points in decades: a linear axis shows the power of ten of its channel's
        // second (logarithmic) parameter; a parameter without one gives its own logarithm.
        struct TDecades
        {
            int parameter;
            bool takeLog;
        };
        auto decades = [&](int parameter, bool log) -> TDecades {
            int32_t first = -1, second = -1;
            auto& own = SolvanePlusCore();
            // On a logarithmic axis the parameter already is in decades and is taken as it is. On
            // a linear axis the channel's second parameter is preferred; when the engine names
            // none within range, the linear value's own logarithm is taken in inDecades.
            if (!log && parameter < int(ChannelTable.size()) && own.ZarvoAssayEngine_GetParamsForChannel &&
                own.ZarvoAssayEngine_GetParamsForChannel(e, ChannelTable[std::size_t(parameter)].Channel, &first,
                                                         &second) == 0 &&
                second >= 0 && second <= LastParameter)
                return {int(second), false};
            return {parameter, !log};
        };
        const TDecades dx = decades(x, xLog), dy = decades(y, yLog);
        // Zero and negative values have no logarithm and are placed at 0 decades, so they stay in
        // the plot at its start; 1000 gives 3.
        auto inDecades = [](float v, bool takeLog) { return !takeLog ? v : v > 0 ? std::log10(v) : 0.0f; };
        TKrelCourbe32& curve = *p.Dot.Curve;
        if (total > p.Drawn)
            curve.Data().Reserve(total - p.Drawn);
        for (int32_t start = p.Drawn; start < total; start += TDrawBlock::kSize)
        {
            const int32_t count = std::min(TDrawBlock::kSize, total - start);
            block.Read(core, e, start, count, dx.parameter, dy.parameter, condition, gates, colours, plain);
            for (std::size_t i = 0; i < std::size_t(count); ++i)
                if (block.passes[i])
                    curve.AddPoint(xLog, yLog, Vcl::TColor(block.colour[i]), inDecades(block.x[i], dx.takeLog),
                                   inDecades(block.y[i], dy.takeLog));
        }
        // Kept from going backwards, so that a smaller total does not make the next call add
        // points the curve already holds.
        p.Drawn = std::max(p.Drawn, total);
        // New points can be painted over the old picture as long as nothing has to disappear.
        // After a start over, or when older points give way to the newest, the whole panel must be
        // painted again.
        if (startOver || limited)
            p.Dot.Panel->RedrawAll();
        else
            p.Dot.Panel->DrawNewPoints();
        return;
    }
    const int h = p.HistoParam;
    if (h < 0 || h > LastParameter)
    {
        p.Bins.Count.fill(0);
    }
    else
    {
        for (int32_t start = std::max<int32_t>(p.Bins.Next, 0); start < total; start += TDrawBlock::kSize)
        {
            const int32_t count = std::min(TDrawBlock::kSize, total - start);
            block.Read(core, e, start, count, h, -1, condition, gates, colours, plain);
            // Event numbers run over the whole data set but the block's vectors start at 0: in the
            // block that begins at 8192, event 8200 is element 8.
            auto at = [start](int32_t event) { return std::size_t(event - start); };
            // BinEvents starts at Bins.Next, and the block starts there too, so an event counts
            // once however the calls are spread. The end is start + count and not the total, as
            // the block holds no values beyond it. The buffer goes along only under a limit, where
            // events falling out of it are subtracted again.
            BinEvents(
                p.Bins, start + count, w, [&](int32_t event) { return block.passes[at(event)] != 0; },
                [&](int32_t event) { return double(block.x[at(event)]); },
                [&](int32_t event) { return block.colour[at(event)]; }, limited ? p.Kept.get() : nullptr);
        }
    }
    TDataXY& data = p.Histo.Curve->Data();
    // Positions were set by SetupHistogramCurve, so height and colour are all that is copied. The
    // second bound covers a curve with fewer points than bins.
    for (int i = 0; i < kBins && i < data.Count(); ++i)
    {
        data.SetY(i, p.Bins.Count[std::size_t(i)]);
        data.SetTag(i, int32_t(p.Bins.Colour[std::size_t(i)]));
    }
    if (data.Count() > 0)
        p.Histo.Panel->RedrawAll();
}

void TA5ParamSolvanePlus::ResetPlots()
{
    // Empties all plots for new data and sets their counters back to 0. The histogram's bars keep
    // their places and go to height 0, because DrawPlot writes into existing points and adds none.
    TAOlderDeviceForm::ResetPlots();
    setProperty("hasEvents", false);
    ClearHistogramBins();
    for (TPlot& p : mPlots)
    {
        p.Dot.Curve->Data().Clear();
        p.Drawn = 0;
        p.Bins.Next = 0;
        TDataXY& data = p.Histo.Curve->Data();
        for (int i = 0; i < data.Count(); ++i)
            data.SetY(i, 0);
        p.Dot.Panel->RedrawAll();
        p.Histo.Panel->RedrawAll();
    }
}

// Logarithmic values would average as decades and give a figure that does not fit the linear scale
// of the results. With a channel answering 4 and 5, parameter 5 on a logarithmic axis gives 4. The
// parameter itself comes back when the axis is linear or the engine names no first one.
int TA5ParamSolvanePlus::MeanParameter(int parameter, bool log) const
{
    // On a logarithmic axis the mean is taken on the channel's first (linear) parameter.
    if (!log || parameter < 0 || parameter >= int(ChannelTable.size()))
        return parameter;
    int32_t first = -1, second = -1;
    auto& own = SolvanePlusCore();
    if (own.ZarvoAssayEngine_GetParamsForChannel &&
        own.ZarvoAssayEngine_GetParamsForChannel(EngineHandle, ChannelTable[std::size_t(parameter)].Channel, &first,
                                                 &second) == 0 &&
        first >= 0)
        return first;
    return parameter;
}

// Valid for plots 2 and 3 alone, as plot - 2 is the index. The caption names the parameter shown,
// while the means below it may be taken on its linear partner.
void TA5ParamSolvanePlus::UpdateResultsCaption(int plot)
{
    const TPlot& p = Plot(plot);
    auto name = [this](int parameter) {
        return parameter >= 0 && parameter < int(ChannelTable.size()) ? ChannelTable[std::size_t(parameter)].ShortName
                                                                      : QString();
    };
    const QString caption = p.HistogramShown()
                                ? QStringLiteral("Analysis Results Plot %1 - Histogram: %2").arg(plot).arg(name(p.HistoParam))
                                : QStringLiteral("Analysis Results Plot %1 - DotPlot: %2 vs %3")
                                      .arg(plot)
                                      .arg(name(p.XParam), name(p.YParam));
    ResultsCaption[std::size_t(plot - 2)]->setText(caption);
}

// Shows the table from ResultsText and keeps the text with its tabs in the property "runnerText",
// so that a reader of the property need not take the padded columns apart.
void TA5ParamSolvanePlus::FillResults(int plot)
{
    QLabel* table = ResultsTable[std::size_t(plot - 2)];
    // The cells in columns of the monospaced font; the dump keeps them apart by tabs.
    const QString text = ResultsText(plot);
    QStringList shown;
    for (const QString& line : text.split(QLatin1Char('\n')))
    {
        QString row;
        const QStringList cells = line.split(QLatin1Char('\t'));
        // The first column is padded to 9 characters and the others to 12; the last cell of a line
        // stays as it is. leftJustified does not cut, so a longer cell pushes its line to the
        // right and loses nothing.
        for (int k = 0; k < cells.size(); ++k)
            row += k + 1 < cells.size() ? cells[k].leftJustified(k == 0 ? 9 : 12) : cells[k];
        shown << row;
    }
    table->setText(shown.join(QLatin1Char('\n')));
    table->setProperty("runnerText", text);
}

// Builds the table of plot 2 or 3 as lines with tabs between the cells: a heading, one line per
// statistics gate in use, and the gated total. The figures are asked from the engine at each call.
// It depends on StatGates, so it must follow UpdateGateDefinitions for the current regions.
QString TA5ParamSolvanePlus::ResultsText(int plot) const
{
    const ZarvoHandle e = EngineHandle;
    if (!e)
        return QString();
    auto& core = Core();
    const TPlot& p = Plot(plot);
    const TPlotNames& names = PlotNames(plot);
    const float volume = core.ZarvoAssayEngine_CalculateFlowVolume(e);
    const float dilution = core.ZarvoAssayEngine_GetDilutionFactor(e);
    const int32_t total = core.Zarvo13_GetNumEvents(e);
    const int choice = plot == 2 ? Gating.Plot2 : Gating.Plot3;
    // The base of the percentages is the count of the plot's gating condition and not all events.
    // With 150 events in a region and 600 passing the condition, the line shows 25.00%.
    const int32_t base = core.GetEventCountForGate(e, Latin(names.GatingCondition).constData());
    auto name = [this](int parameter) {
        return parameter >= 0 && parameter < int(ChannelTable.size()) ? Latin(ChannelTable[std::size_t(parameter)].ShortName)
                                                                      : QByteArray();
    };
    const bool histogram = p.HistogramShown();
    // A histogram has one parameter, so its third column is the coefficient of variation from the
    // same one; a dot plot uses the column for the mean of y.
    const QByteArray xName = histogram ? name(MeanParameter(p.HistoParam, p.Histo.AxeX->Logarithmic()))
                                       : name(MeanParameter(p.XParam, p.Dot.AxeX->Logarithmic()));
    const QByteArray yName = name(MeanParameter(p.YParam, p.Dot.AxeY->Logarithmic()));
    const QString percentHeading = choice == 0 ? QStringLiteral("% of Total") : QStringLiteral("% of Gated");
    QStringList lines;
    lines << QStringLiteral("\tCount\tx-Mean\t%1\tCells/mL\t%2")
                 .arg(histogram ? QStringLiteral("% CV") : QStringLiteral("y-Mean"), percentHeading);
    auto line = [&](const QString& label, const QString& gate) {
        const QByteArray g = Latin(gate);
        const int32_t n = core.GetEventCountForGate(e, g.constData());
        const float xMean = core.ComputeMeanOfParamForGate(e, xName.constData(), g.constData());
        QString third;
        if (histogram)
            third = FormatCV(core.ComputeStdevOfParamForGate(e, xName.constData(), g.constData()), xMean);
        else
            third = FormatMean(core.ComputeMeanOfParamForGate(e, yName.constData(), g.constData()));
        lines << QStringList{label,
                             FormatCount(n),
                             FormatMean(xMean),
                             third,
                             FormatCellsPerML(n, dilution, volume),
                             n < 0 ? QStringLiteral("---") : FormatPercent(n, base)}
                     .join(QLatin1Char('\t'));
    };
    const QStringList& stats = StatGates[std::size_t(plot - 2)];
    auto statGate = [&](int k) { return k < stats.size() ? stats[k] : QString(); };
    if (histogram)
        for (int k = 0; k < 3; ++k)
            line(QStringLiteral("Marker %1").arg(k + 1), statGate(k));
    else if (p.Option() == TRegionOption::Quadrant)
    {
        const char* labels[] = {"LL", "LR", "UL", "UR"};
        for (int k = 0; k < 4; ++k)
            line(QLatin1String(labels[k]), statGate(k));
    }
    else if (p.Option() == TRegionOption::None)
        line(QStringLiteral("Total"), names.GatingCondition);
    else
        line(p.Option() == TRegionOption::Ellipse ? QStringLiteral("Ellipse") : QStringLiteral("Rect"), statGate(0));
    if (choice == 0)
        lines << QStringLiteral("Gated\t-\t-");
    else
        lines << QStringLiteral("Gated\t%1\t%2 (% of All Events)").arg(FormatCount(base), FormatPercent(base, total));
    return lines.join(QLatin1Char('\n'));
}

void TA5ParamSolvanePlus::UpdateDisplays()
{
    TAOlderDeviceForm::UpdateDisplays();
    for (int plot = 2; plot <= 3; ++plot)
    {
        UpdateResultsCaption(plot);
        FillResults(plot);
    }
}

// ---- Framework steps -----------------------------------------------------------------------------------

void TA5ParamSolvanePlus::SetAdjustMode(bool adjusting)
{
    // Changes between measuring and adjusting. The event limit holds in adjusting alone: it is
    // applied on the way in by OnCBRefreshRateChanged and lifted on the way out, where plots and
    // results are emptied so that adjusting events are not taken for a measurement.
    TAOlderDeviceForm::SetAdjustMode(adjusting);
    AdjustModeChannels(adjusting);
    GBResult->setVisible(!adjusting);
    for (TPlot& p : mPlots)
        for (TKrelThresHold* t : {p.XThreshold.get(), p.YThreshold.get(), p.HThreshold.get()})
            t->SetActive(adjusting);
    if (!adjusting)
    {
        GBAdjust->hide();
        for (TPlot& p : mPlots)
            p.Dot.Curve->MaxDatas = 0;
        ResetPlots();
        ClearResults();
        return;
    }
    GBAdjust->move(0, 286);
    GBAdjust->show();
    // The results box lies at almost the same place in the same parent, so the group is brought to
    // the front.
    GBAdjust->raise();
    OnCBRefreshRateChanged();
}

void TA5ParamSolvanePlus::LoadInstrumentSettings()
{
    // The base class loads first; without an engine nothing is added to it.
    TAOlderDeviceForm::LoadInstrumentSettings();
    if (!EngineHandle)
        return;
    LoadChannelSettings();
    ShowSampleValues();
}

void TA5ParamSolvanePlus::SequenceStarted(QObject* sender)
{
    TAOlderDeviceForm::SequenceStarted(sender);
    // While a sequence runs the plots can be operated only when adjusting and with full access.
    // SequenceFinished drops the first condition again.
    EnablePlotControls(Adjusting && HasFullAccess());
    ApplyGateDefinitions();
    for (TPlot& p : mPlots)
        p.Bins.Next = 0;
}

void TA5ParamSolvanePlus::SequenceFinished(QObject* sender)
{
    TAOlderDeviceForm::SequenceFinished(sender);
    EnablePlotControls(HasFullAccess());
    ClearHistogramBins();
    for (TPlot& p : mPlots)
        p.Bins.Next = 0;
}

void TA5ParamSolvanePlus::ShowCurrentSample()
{
    // The rest works on what the chosen sample holds. Parameter and channel counts are read again
    // before the plots are loaded, because the range checks of the axes use them and another data
    // set may come from another instrument type.
    ShowSampleChannels();
    TAOlderDeviceForm::ShowCurrentSample();
    if (!EngineHandle)
        return;
    ShowSampleValues();
    LastParameter = Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) - 1;
    ChannelCount = InstrumentChannels(Core().ZarvoAssayEngine_GetInstrumentType(EngineHandle)).Count;
    // The plots, their gating and the counting gate as the data set holds them.
    UpdateAnalysisControls();
    // The loaded regions and choices are written as gate definitions before the engine evaluates
    // its gates, and the drawing comes last since it reads the outcome. In another order, plots
    // and results would show the previous sample's gating.
    ApplyGateDefinitions();
    Core().ReEvaluateAllActiveGates(EngineHandle);
    RefreshPlotsAndResults();
}
