/*
 * Runs an assay window with two dot plots, one for choosing a rectangular gate and one for
 * splitting events into quadrants, and a results table beneath them. Positions and choices in the
 * window are turned into regions and gates in the engine, which is then told to re-evaluate; the
 * plots and the table are read back from it. Handlers therefore send geometry and gate states
 * first, re-evaluate next, and empty, refill and recount last. The window's own changes to radio
 * choices go through a silent setter, so the code that makes them must call the handler or send
 * the state itself. The labelling channel is not fixed: the engine or the instrument can change
 * it, and titles, parameter numbers and the first voltage edit follow.
 */
#include "UFynlore.h"

#include "UFynlorePrint.h"

#include "TFynloreCore.h"
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "reduced/TReducedControls.h"
#include "reduced/TReducedHandlers.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
using ReducedControls::Button;
using ReducedControls::Edit;
using ReducedControls::RadioGroup;
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}
// The engine's display callback is a static function with no window argument of its own, so it
// finds the window here. The constructor sets it and the destructor clears it.
TAFynlore* gInstance = nullptr;
// The engine's functions take C strings. In a call such as f(Name(s).constData()) the temporary
// array lives until the call returns; a pointer kept longer needs the QByteArray in a local
// variable, as in SendQuadrantMarker.
QByteArray Name(const QString& s)
{
    return s.toLatin1();
}
// Indexes into ParameterNumbers. The pLabel entry is looked up again whenever the labelling
// channel is set, while the other two are looked up once per FormShow.
enum TParam
{
    pFSL,
    pLabel,
    pRedL
};
// The two "-PL" names supply the plotted values of the events; kRedMfi is a separate parameter,
// used for the PM2 mean in the results table.
const QString kFSL = QStringLiteral("FS-PL");
const QString kRedL = QStringLiteral("FL2-PL");
const QString kRedMfi = QStringLiteral("FL2-P");

// The default engine factory. If the library table has no creation function, the result is handle
// 0 with status 1, so a caller sees a failure rather than a call through a null pointer.
ZarvoHandle CreateBuildEngine(ZarvoHandle driver, int* status)
{
    auto& fyn = FynloreCore();
    if (!fyn.CreateZarvoFynloreTivanAssayEngine)
    {
        *status = 1;
        return 0;
    }
    return fyn.CreateZarvoFynloreTivanAssayEngine(driver, status);
}

// Leaving a marker edit: empty, or "-" alone, takes the cursor's value; a negative angle stays as typed.
QString ExitText(const QString& text, double current)
{
    // The trimmed copy serves the test alone. With a current value of 100, "  " and " - " are
    // replaced by the text for 100, while "-5" and " 12" come back exactly as typed.
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return Marlo::PositionEditText(current);
    return text;
}

// Checks a button with the group's signals blocked, so the idToggled connections made in
// BuildControls do not run. An index without a button changes nothing.
void Choose(QButtonGroup* buttons, int index)
{
    if (QAbstractButton* b = buttons->button(index))
    {
        const QSignalBlocker block(buttons);
        b->setChecked(true);
    }
}
} // namespace

// Both pointers are brought to the same base type before they are compared, because a derived
// object's address can differ from that of its base part. A null gInstance, before construction or
// after destruction, makes the call do nothing.
void TAFynlore::DisplayUpdate(void* form, uint16_t type)
{
    // The engine hands back the acquisition form it was given; another form's pointer is none of this window's.
    auto* base = TZarvoCore::HostForm<TADAQFormBase>(form);
    if (TAFynlore* window = gInstance; window && base == static_cast<TADAQFormBase*>(window))
        window->SetLabelChannel(type);
}

TAFynlore* TAFynlore::Instance()
{
    return gInstance;
}

ZarvoHandle TAFynlore::FynloreEngine()
{
    return ShownEngine();
}

TAFynlore::TAFynlore(TACommonZarvo& common, QWidget* parent) : TAFynlore(common, &CreateBuildEngine, parent)
{
}

// BuildControls has to come before the cursors, since PMCursor attaches to the graph built there,
// and the edits must exist before ShowQuadrantEdits fills them. A window constructed later takes
// over gInstance.
TAFynlore::TAFynlore(TACommonZarvo&, EngineFactory factory, QWidget* parent)
    : TAReducedAssayForm(factory, parent), Kept(std::make_unique<TDotBuffer>())
{
    gInstance = this;
    setObjectName(QStringLiteral("AFynlore"));
    LMLTitle->setText(QStringLiteral("Zarvo Fynlore"));
    LPeakNb->setMaximum(100000);
    LPeakNb->setValue(1000);
    LbPM1->setMinimum(10);
    LbPM2->setMinimum(10);
    BuildControls();

    // The two cursors hold opposite corners of the gate, so together they span 10 to 1000 on both
    // axes. SendGateRects makes the rectangle from these positions.
    GatingCursor1 = MakeGatingCursor(10, 1000);
    GatingCursor2 = MakeGatingCursor(1000, 10);
    PDThreshold = MakeThresholdLine();
    PDThreshold->SetActive(false);
    PMCursor = std::make_unique<TKrelObliqueCrossCursor>();
    PMCursor->SetGraph(PMDotPlot.Graph.get());
    // Red stands out of the black grid and of the four quadrant colours.
    PMCursor->Color = Vcl::clRed;
    PMCursor->anglemin = 5;
    PMCursor->ExtAngle = 85;
    PMCursor->SetPosx(100);
    PMCursor->SetPosy(100);
    PMCursor->OnDrawCaption = [](uint8_t, double x, double y, double a1, double a2, QString& text) {
        text = Fynlore::QuadrantCaption({x, y, a1, a2});
    };
    // A drag ends (or the first drawing settles the cursor) while the plot paints: the change runs after it.
    PMCursor->OnChange = [this](TKrelComponent*) {
        // Passing this as the context ties the queued call to the window: Qt discards it if the
        // window is destroyed before the event loop gets to it.
        QMetaObject::invokeMethod(this, [this] { PMCursorChange(); }, Qt::QueuedConnection);
    };
    ShowQuadrantEdits();

    // The PM1 histogram is prepared and reset but never shown.
    TDataXY& bars = GraphPM1.Curve->Data();
    // The 256 bars are evenly spaced on a log10 scale: log10(4095) is about 3.612, so bar 128 lies
    // at about 1.806 and bar 255 at about 3.598. ResetPlots later changes the heights alone and
    // relies on these points staying in place.
    bars.Clear();
    for (int i = 0; i < 256; ++i)
        bars.AddPoint(true, false, Marlo::kUngatedDot, std::log10(4095.0) * i / 256, 0);
    ExtendGainChoices();
}

TAFynlore::~TAFynlore()
{
    // The cursors leave their graphs before the graphs go.
    GatingCursor1.reset();
    GatingCursor2.reset();
    PDThreshold.reset();
    PMCursor.reset();
    // The pointer is cleared only if it still names this window; a second window constructed
    // meanwhile keeps its place.
    if (gInstance == this)
        gInstance = nullptr;
}

// Build has to run first, as it supplies the axes and the curve set up here. The pen is cleared
// and the markers are one unit in size, so events appear as separate dots without a joining line.
void TAFynlore::BuildPanel(TPanel& panel, QWidget* parent, const QString& name)
{
    panel.Build(parent);
    panel.Panel->setObjectName(name);
    panel.AxeX->SetLogarithmic(true);
    panel.AxeY->SetLogarithmic(true);
    panel.Curve->Fast = true;
    panel.Curve->PenCourbe.Style = Vcl::psClear;
    // Events arrive in acquisition order, not by rising X, so the curve must not treat its points
    // as sorted.
    panel.Curve->SetSortedX(false);
    panel.Curve->Marker.Style = msSquare;
    panel.Curve->Marker.Size = 1;
    panel.Curve->Marker.Space = 1;
}

// Creates the controls with their starting values and connects the signals at the end. That order
// matters: cbGated is ticked here, and CbGatedClick would use gating cursors that the constructor
// has not made yet.
void TAFynlore::BuildControls()
{
    QWidget* c = PAppClient;
    // Left: the gating dot plot and its groups; middle: the analysis dot plot and the quadrant marker;
    // right: the cell count; below both plots: the results.
    GBGating = new QGroupBox(QStringLiteral("Gating Dot Plot"), c);
    GBGating->setObjectName(QStringLiteral("GatingDotPlotGroup"));
    GBGating->setGeometry(4, 4, 330, 300);
    BuildPanel(GatingDotPlot, GBGating, QStringLiteral("GatingDotPlot"));
    GatingDotPlot.Panel->setGeometry(4, 18, 322, 250);
    GatingDotPlot.AxeX->SetTitre(QStringLiteral("FSC"));
    cbGated = new QCheckBox(QStringLiteral("Enable Gating"), GBGating);
    cbGated->setObjectName(QStringLiteral("cbGated"));
    cbGated->setGeometry(8, 274, 120, 20);
    cbGated->setChecked(true);
    cbLogScale = new QCheckBox(QStringLiteral("Log"), GBGating);
    cbLogScale->setObjectName(QStringLiteral("cbLogScale"));
    cbLogScale->setGeometry(140, 274, 60, 20);
    cbLogScale->setChecked(true);
    // The scale can be changed by hand only in adjust mode; SetAdjustMode and
    // EnableInstrumentControls switch the box on and off.
    cbLogScale->setEnabled(false);

    RGGatingDP = RadioGroup(c, QStringLiteral("RGGatingDP"), QStringLiteral(" Dot Plot Axis "),
                            {QStringLiteral("FSC vs PM1"), QStringLiteral("FSC vs PM2")}, GatingDPButtons, 0);
    RGGatingDP->setGeometry(4, 308, 110, 84);

    GBMarkerDotPlot = new QGroupBox(QStringLiteral(" Marker Position "), c);
    GBMarkerDotPlot->setObjectName(QStringLiteral("GBMarkerDotPlot"));
    GBMarkerDotPlot->setGeometry(118, 308, 216, 84);
    auto* gate = new QGridLayout(GBMarkerDotPlot);
    gate->setContentsMargins(4, 2, 4, 2);
    // LDP edits hold X and RDP edits hold Y, and the digit tells which gating cursor they belong
    // to. The caption list below must keep the same order.
    const std::pair<QString, QLineEdit**> gateEdits[] = {
        {QStringLiteral("LDP1"), &LDP1}, {QStringLiteral("LDP2"), &LDP2},
        {QStringLiteral("RDP1"), &RDP1}, {QStringLiteral("RDP2"), &RDP2}};
    const QString gateCaptions[] = {QStringLiteral("X1:"), QStringLiteral("X2:"), QStringLiteral("Y1:"),
                                    QStringLiteral("Y2:")};
    for (int i = 0; i < 4; ++i)
    {
        *gateEdits[i].second = Edit(GBMarkerDotPlot, gateEdits[i].first, QStringLiteral("1"));
        (*gateEdits[i].second)->setMinimumWidth(60);
        (*gateEdits[i].second)->setMaximumWidth(80);
        // Fills the grid row by row, with caption and edit side by side: i = 1 gives row 0,
        // columns 2 and 3, and i = 2 gives row 1, columns 0 and 1.
        gate->addWidget(new QLabel(gateCaptions[i], GBMarkerDotPlot), i / 2, (i % 2) * 2);
        gate->addWidget(*gateEdits[i].second, i / 2, (i % 2) * 2 + 1);
    }
    BtChangeGate = Button(GBMarkerDotPlot, QStringLiteral("BtChangeGate"), QStringLiteral("Set"),
                          QStringLiteral("Set the cursor position on the Gating Dot Plot"));
    gate->addWidget(BtChangeGate, 2, 1, 1, 3);

    GBAnalysis = new QGroupBox(QStringLiteral("Analysis Dot Plot"), c);
    GBAnalysis->setObjectName(QStringLiteral("PMDotPlotGroup"));
    GBAnalysis->setGeometry(340, 4, 330, 300);
    BuildPanel(PMDotPlot, GBAnalysis, QStringLiteral("PMDotPlot"));
    PMDotPlot.Panel->setGeometry(4, 18, 322, 276);
    PMDotPlot.AxeY->SetTitre(Fynlore::kRedAxisTitle);
    // The PM1 histogram: prepared, reset, never shown.
    GraphPM1.Build(c);
    GraphPM1.Panel->setObjectName(QStringLiteral("GraphPM1"));
    GraphPM1.AxeX->SetTitre(QStringLiteral("PM1/Green Fluorescence"));
    GraphPM1.AxeY->SetLogarithmic(false);
    GraphPM1.AxeY->LinMax = 100;
    GraphPM1.AxeY->SetMax(100);
    GraphPM1.AxeY->SetTitre(QStringLiteral("Count"));
    GraphPM1.Curve->Fast = false;
    GraphPM1.Curve->Marker.Style = msHisto;
    GraphPM1.Panel->hide();

    GBDisplayEvents = RadioGroup(c, QStringLiteral("GBDisplayEvents"), QStringLiteral("Analysis Dot Plot"),
                                 {QStringLiteral("Show Gated Events"), QStringLiteral("Show All Events")},
                                 DisplayButtons, 0);
    GBDisplayEvents->setGeometry(340, 308, 150, 56);
    BtnShowGraph = Button(c, QStringLiteral("BtnShowGraph"), QStringLiteral("Hide Analysis Plot"),
                          QStringLiteral("Show or hide the Analysis Dot Plot"));
    BtnShowGraph->setGeometry(340, 368, 150, 24);
    // The button is hidden at once but is still connected below, so a click made from code
    // triggers ActionStart.
    BtApoptosis = Button(c, QStringLiteral("BtApoptosis"), QStringLiteral("Start"));
    BtApoptosis->hide();

    GBMarkerApop = new QGroupBox(QStringLiteral(" Marker Position "), c);
    GBMarkerApop->setObjectName(QStringLiteral("GBMarkerApop"));
    GBMarkerApop->setGeometry(494, 308, 176, 84);
    auto* quad = new QGridLayout(GBMarkerApop);
    quad->setContentsMargins(4, 2, 4, 2);
    // The edits correspond to the cursor's centre and its two arm angles. They also get this
    // window as event filter, which is how typing in them is noticed.
    const std::pair<QString, QLineEdit**> quadEdits[] = {
        {QStringLiteral("LCursX"), &LCursX}, {QStringLiteral("LCursY"), &LCursY},
        {QStringLiteral("LCurAngle1"), &LCurAngle1}, {QStringLiteral("LCurAngle2"), &LCurAngle2}};
    const QString quadCaptions[] = {QStringLiteral("X:"), QStringLiteral("Y:"), QStringLiteral("Angle X:"),
                                    QStringLiteral("Angle Y:")};
    for (int i = 0; i < 4; ++i)
    {
        *quadEdits[i].second = Edit(GBMarkerApop, quadEdits[i].first);
        (*quadEdits[i].second)->setMaximumWidth(48);
        (*quadEdits[i].second)->setMinimumWidth(40);
        (*quadEdits[i].second)->installEventFilter(this);
        // Fills the grid column by column, unlike the gate edits: i = 1 (Y) gives row 1, column 0,
        // and i = 2 (Angle X) gives row 0, column 2.
        quad->addWidget(new QLabel(quadCaptions[i], GBMarkerApop), i % 2, (i / 2) * 2);
        quad->addWidget(*quadEdits[i].second, i % 2, (i / 2) * 2 + 1);
    }
    BtChangeXCurs = Button(GBMarkerApop, QStringLiteral("BtChangeXCurs"), QStringLiteral("Set"),
                           QStringLiteral("Set the cursor position on the Fynlore Dot Plot"));
    quad->addWidget(BtChangeXCurs, 2, 1, 1, 3);

    BuildCellCount(c);

    GBResult = new QGroupBox(QStringLiteral("Analysis Results "), c);
    GBResult->setObjectName(QStringLiteral("GBResult"));
    GBResult->setGeometry(4, 398, 666, 172);
    auto* res = new QGridLayout(GBResult);
    res->setHorizontalSpacing(14);
    res->setVerticalSpacing(0);
    res->setContentsMargins(8, 4, 8, 4);
    auto* killedCaption = new QLabel(QStringLiteral("% of Target Cells Killed:"), GBResult);
    QFont bold = killedCaption->font();
    bold.setBold(true);
    killedCaption->setFont(bold);
    res->addWidget(killedCaption, 0, 0, 1, 2);
    L50 = new QLabel(Fynlore::KilledText(0, 0), GBResult);
    L50->setObjectName(QStringLiteral("L50"));
    L50->setFont(bold);
    L50->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    res->addWidget(L50, 0, 2);
    const QStringList headers = {QStringLiteral("Count"), QStringLiteral("Cells/mL"), QStringLiteral("% of All"),
                                 Label.mfiHeader, QStringLiteral("PM2 MFI")};
    std::array<QLabel*, 5> headerLabels{};
    for (int col = 0; col < 5; ++col)
    {
        headerLabels[size_t(col)] = new QLabel(headers[col], GBResult);
        // Named as the members: the percentage header is Label25.
        static const char* const names[] = {"Label21", "Label23", "Label25", "Label24", "Label22"};
        headerLabels[size_t(col)]->setObjectName(QLatin1String(names[col]));
        res->addWidget(headerLabels[size_t(col)], 1, col + 1, Qt::AlignRight);
    }
    // These headers are kept because their text depends on state: CbGatedClick rewrites Label25,
    // and SetLabelChannel rewrites the MFI header.
    Label23 = headerLabels[1];
    Label25 = headerLabels[2];
    LbMFIHeader = headerLabels[3];
    // Six rows are created but the last one, "UL + UR", stays hidden with its cells.
    // UpdateDisplays fills rows 1 to 5.
    for (int row = 1; row <= 6; ++row)
    {
        auto* caption = new QLabel(row <= 5 ? Fynlore::RowCaptions()[size_t(row - 1)] : QStringLiteral("UL + UR"),
                                   GBResult);
        res->addWidget(caption, row + 1, 0);
        caption->setVisible(row <= 5);
        for (int col = 1; col <= 5; ++col)
        {
            auto* cell = new QLabel(Marlo::kNoValue, GBResult);
            cell->setObjectName(Fynlore::CellName(col, row));
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            res->addWidget(cell, row + 1, col);
            cell->setVisible(row <= 5);
            // The first index is the column and the second the row, both from 0, so column 2 of
            // row 3 is Cells[1][2]. Fynlore's results are indexed the other way round.
            Cells[size_t(col - 1)][size_t(row - 1)] = cell;
        }
    }
    const std::pair<QString, QLabel**> summary[] = {{QStringLiteral("Gated Events"), &LbGatedCnt},
                                                    {QStringLiteral("Total Count"), &LbTotalCnt},
                                                    {QStringLiteral("% Inside Gate"), &LbInsideGate},
                                                    {QStringLiteral("% Outside Gate"), &LbOutsideGate}};
    const QString summaryNames[] = {QStringLiteral("LbGatedCnt"), QStringLiteral("LbTotalCnt"),
                                    QStringLiteral("LbInsideGate"), QStringLiteral("LbOutsideGate")};
    // Grid rows 0 and 1 hold the killed percentage and the headers, and rows 2 to 7 the six table
    // rows, so the summary captions start at row 8 with their values in row 9.
    for (int i = 0; i < 4; ++i)
    {
        res->addWidget(new QLabel(summary[i].first, GBResult), 8, i + 1, Qt::AlignRight);
        *summary[i].second = new QLabel(Marlo::kNoValue, GBResult);
        (*summary[i].second)->setObjectName(summaryNames[i]);
        (*summary[i].second)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        res->addWidget(*summary[i].second, 9, i + 1);
    }

    // The adjust panel over the cell count while the adjust-settings protocol runs.
    // Done and Abort under the gain label (as wide as "FSC Gain: x 128" needs), not over its end.
    BuildAdjustPanel({QStringLiteral("Adjust Settings"), QRect(676, 80, 318, 308), 80, 110, 88, 112});
    // A child widget paints no background of its own by default, so the controls it covers would
    // show through the panel.
    GBAdjust->setAutoFillBackground(true);
    // Builds one voltage column: caption, vertical track and voltage text. The caption and the
    // text label are returned through reference parameters, so the members passed in are set by
    // the call.
    auto track = [this](const QString& name, int left, QLabel*& caption, const QString& captionText,
                        QLabel*& shown, const QString& shownName) {
        caption = new QLabel(captionText, GBAdjust);
        caption->setObjectName(name == QLatin1String("PM1Track") ? QStringLiteral("LAdjPM1")
                                                                 : QStringLiteral("LAdjPM2"));
        caption->setGeometry(left, 18, 50, 18);
        auto* t = new TTrackBar(Qt::Vertical, GBAdjust);
        t->setObjectName(name);
        // The track starts at its minimum of 10, which agrees with the "10 V" text set below and
        // with the minimum the constructor gives to both voltage edits.
        t->setRange(10, 950);
        t->setPageStep(50);
        t->setGeometry(left + 4, 38, 30, 150);
        shown = new QLabel(QStringLiteral("10 V"), GBAdjust);
        shown->setObjectName(shownName);
        shown->setGeometry(left, 192, 56, 18);
        return t;
    };
    PM1Track = track(QStringLiteral("PM1Track"), 206, LAdjPM1, Label.pmShort, LbPM1Ad, QStringLiteral("LbPM1Ad"));
    PM2Track = track(QStringLiteral("PM2Track"), 262, LAdjPM2, QStringLiteral("PM2"), LbPM2Ad,
                     QStringLiteral("LbPM2Ad"));
    FinishAdjustPanel(88, 260);

    connect(BtApoptosis, &QPushButton::clicked, this, [this] { ActionStart->trigger(); });
    // A choice runs its handler however it was made (a click, or the runner's set); the window's own
    // settings go through Choose, which is silent.
    const auto chosen = [this](QButtonGroup* group, void (TAFynlore::*handler)()) {
        // Changing an exclusive choice reports twice, once for the button going off and once for
        // the one going on. The test lets the handler run once, when the new choice is already in
        // place.
        connect(group, &QButtonGroup::idToggled, this, [this, handler](int, bool on) {
            if (on)
                (this->*handler)();
        });
    };
    chosen(AcqModeButtons, &TAFynlore::RGAcqModeChange);
    chosen(GatingDPButtons, &TAFynlore::RGGatingDPChanged);
    chosen(DisplayButtons, &TAFynlore::GBDisplayEventsChanged);
    connect(PM1Track, &TTrackBar::Change, this, [this] { ReducedHandlers::TrackChange(*PM1Track, *LbPM1Ad, *LbPM1); });
    connect(PM1Track, &TTrackBar::Scroll, this,
            [this](int code, int position) { ReducedHandlers::TrackScroll(code, position, *LbPM1); });
    connect(PM2Track, &TTrackBar::Change, this, [this] { ReducedHandlers::TrackChange(*PM2Track, *LbPM2Ad, *LbPM2); });
    connect(PM2Track, &TTrackBar::Scroll, this,
            [this](int code, int position) { ReducedHandlers::TrackScroll(code, position, *LbPM2); });
    connect(BtChangeGate, &QPushButton::clicked, this, [this] { BtChangeGateClick(); });
    connect(BtChangeXCurs, &QPushButton::clicked, this, [this] { BtChangeXCursClick(); });
    connect(BtnShowGraph, &QPushButton::clicked, this, [this] { BtnShowGraphClicked(); });
    connect(cbGated, &QCheckBox::toggled, this, [this] { CbGatedClick(); });
    connect(cbLogScale, &QCheckBox::toggled, this, [this] { cbLogScaledClicked(); });
    // Pairs each position edit with a function reading its cursor's present value. The functions
    // run when editing ends, not here, so it does no harm that the cursors do not exist yet.
    const std::pair<QLineEdit*, std::function<double()>> exits[] = {
        {LCursX, [this] { return PMCursor->Posx(); }},
        {LCursY, [this] { return PMCursor->Posy(); }},
        {LCurAngle1, [this] { return PMCursor->angle1(); }},
        {LCurAngle2, [this] { return PMCursor->angle2(); }},
        {LDP1, [this] { return double(GatingCursor1->posX()); }},
        {RDP1, [this] { return double(GatingCursor1->posY()); }},
        {LDP2, [this] { return double(GatingCursor2->posX()); }},
        {RDP2, [this] { return double(GatingCursor2->posY()); }}};
    // The connection gets its own copies of the pointer and the function, because the array is
    // gone when this method returns. They are named again in the capture list since C++17 does not
    // allow a structured binding to be captured directly.
    for (const auto& [edit, current] : exits)
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit = edit, current = current] { MarkerEditExit(edit, current()); });
}

// Notes a key press in one of the four quadrant edits without consuming it; the event goes on to
// the base class, so the edit still receives the key. Even a key that leaves the text unchanged,
// such as an arrow, counts as typing.
bool TAFynlore::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == LCursX || watched == LCursY || watched == LCurAngle1 || watched == LCurAngle2))
        LCursXKeyDown();
    return TAReducedAssayForm::eventFilter(watched, event);
}

// Gives 0 for the labelling channel on the Y axis and 1 for PM2. With no button checked the
// group's id is -1, which also gives 0.
int TAFynlore::AxisChoice() const
{
    return GatingDPButtons->checkedId() == 1 ? 1 : 0;
}

// Gives 0 for gated events and 1 for all events; as above, no checked button counts as 0.
int TAFynlore::DisplayChoice() const
{
    return DisplayButtons->checkedId() == 1 ? 1 : 0;
}

// Tests the group's own hidden flag rather than isVisible, which would also be false while the
// window around it is hidden.
bool TAFynlore::AnalysisPlotShown() const
{
    return !GBAnalysis->isHidden();
}

// Turns a plain quadrant name into the name of the gate to count. With gating ticked, the suffix
// for the current axis selects the variant that is combined with the gating rectangle.
QString TAFynlore::GateName(const QString& quadrant) const
{
    return GatingTicked() ? quadrant + Fynlore::GatedSuffix(AxisChoice()) : quadrant;
}

// Brings a new engine and the window to the same starting state. The engine must exist before the
// callback is registered and the label's parameter is looked up, and nothing past the
// RefuseFailedEngine check runs when the engine could not be used.
void TAFynlore::FormShow()
{
    EditsTyped = false;
    MakeWindowEngine();
    auto& fyn = FynloreCore();
    // The table entry can be null, so it is tested as well as the handle. Without a callback the
    // window still learns the layout through ResetToInstrument.
    if (EngineHandle && fyn.ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback)
        fyn.ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback(EngineHandle, &TAFynlore::DisplayUpdate);
    SetLabelChannel(2);
    TAReducedAssayForm::FormShow();
    if (RefuseFailedEngine())
        return;
    auto& core = Core();
    GatingCursorChange();
    ChooseInstrumentGain();
    // Choose is silent, so RGGatingDPChanged does not run and the matching region states have to
    // be sent by hand on the next line.
    Choose(GatingDPButtons, 0);
    SetRegionStates(0);
    SendQuadrantMarker();
    SendGateRects();
    Choose(DisplayButtons, 0);
    if (fyn.ZarvoFynloreAssayEngine_SetDisplayEventsOption)
        fyn.ZarvoFynloreAssayEngine_SetDisplayEventsOption(EngineHandle, 0);
    // The plain quadrant gates are switched on here one by one; SetGateStates then sets the gates
    // that depend on the gating box and the axis. One re-evaluation follows when both are done.
    for (const QString& q : Fynlore::QuadrantGates())
        core.Zarvo13_SetGateState(EngineHandle, Name(q).constData(), true);
    SetGateStates();
    core.ReEvaluateAllActiveGates(EngineHandle);
    // A negative number means the parameter was not found, and RedrawPlots then draws no events.
    ParameterNumbers[pFSL] = core.Zarvo13_FindParameterNum(EngineHandle, Name(kFSL).constData());
    ParameterNumbers[pRedL] = core.Zarvo13_FindParameterNum(EngineHandle, Name(kRedL).constData());
    PDThreshold->SetPosition(SPDG->value());
    // Moving the gate by hand needs both analysis mode and full access; its edits and cursors
    // follow the check box.
    cbGated->setEnabled(AnalysisMode && HasFullAccess());
    SetGatingControlsActive(cbGated->isEnabled());
    // The build starts in the PM3 layout and only its reset takes the connected instrument's; the window
    // shows ready to acquire, so the reset runs here as on every way back to acquisition.
    if (!AnalysisMode)
        ResetToInstrument();
}

void TAFynlore::ResetToInstrument()
{
    auto& fyn = FynloreCore();
    if (!EngineHandle || !fyn.ZarvoFynloreAssayEngine_ResetAssayParams)
        return;
    // The engine may call DisplayUpdate from inside this call, so SetLabelChannel can run twice in
    // a row. The second run with the same channel finds the PMT unchanged and leaves the voltage
    // edit alone.
    fyn.ZarvoFynloreAssayEngine_ResetAssayParams(EngineHandle);
    // The reset calls back only when it changed the layout; an engine that took the instrument's layout when
    // it started would leave the window on PM3 while it detects PM1, so the window reads the layout too.
    if (fyn.ZarvoFynloreAssayEngine_GetInstrumentType)
        SetLabelChannel(fyn.ZarvoFynloreAssayEngine_GetInstrumentType(EngineHandle));
}

// Switches the window to another labelling channel: parameter number, voltage edit, captions and
// axis titles. It also works without an engine, in which case just the texts change.
void TAFynlore::SetLabelChannel(int channel)
{
    const int before = Label.pmt;
    Label = Fynlore::LabelChannel(channel);
    if (EngineHandle)
    {
        ParameterNumbers[pLabel] = Core().Zarvo13_FindParameterNum(EngineHandle, Name(Label.logParameter).constData());
        // The first voltage edit is the label's PMT: it shows that one's voltage, written to no PMT.
        int32_t volts = 0;
        // The voltage is read only when the PMT really changes, so a repeated call does not
        // overwrite a value being edited. A driver result other than 0 means no voltage was read,
        // and the edit keeps its value.
        if (Label.pmt != before &&
            Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(InstrumentDriver(), Label.pmt, &volts) == 0)
        {
            // With the spin box blocked and the track set quietly, showing the voltage does not
            // come back as a change by the user.
            const QSignalBlocker block(LbPM1);
            LbPM1->setValue(volts);
            PM1Track->SetPositionQuietly(volts);
            LbPM1Ad->setText(QStringLiteral("%1 V").arg(PM1Track->Position()));
        }
    }
    GatingDPButtons->button(0)->setText(Label.axisItem);
    LbMFIHeader->setText(Label.mfiHeader);
    LAdjPM1->setText(Label.pmShort);
    // The gating plot has the label on its Y axis only for choice 0; for choice 1 that axis shows
    // PM2 and keeps its title. The analysis plot has the label on X in both cases.
    if (AxisChoice() == 0)
        GatingDotPlot.AxeY->SetTitre(Label.axisTitle);
    PMDotPlot.AxeX->SetTitre(Label.axisTitle);
    GatingDotPlot.Panel->RedrawAll();
    PMDotPlot.Panel->RedrawAll();
}

// Switches the gate regions to suit the axis choice. Counts do not follow by themselves: the
// callers re-evaluate the gates afterwards.
void TAFynlore::SetRegionStates(int axis)
{
    if (!EngineHandle)
        return;
    for (const auto& [region, on] : Fynlore::RegionStates(axis))
        Core().ZarvoAssayEngine_SetRegionState(EngineHandle, Name(region).constData(), on);
}

// Both rectangles get the same corners whichever axis is shown, so changing the axis is a matter
// of region and gate states and the gate stays where the user put it.
void TAFynlore::SendGateRects()
{
    if (!EngineHandle)
        return;
    // The X scale takes part in the conversion, so the rectangle has to be sent again whenever the
    // scale changes, as cbLogScaledClicked does.
    const Marlo::TRect r = Marlo::CursorRect({double(GatingCursor1->posX()), double(GatingCursor1->posY())},
                                             {double(GatingCursor2->posX()), double(GatingCursor2->posY())},
                                             GatingDotPlot.AxeX->Logarithmic());
    for (const QString& region : {Fynlore::kRectPM1, Fynlore::kRectPM2})
        Core().ChangeRegion_SetRect(EngineHandle, Name(region).constData(), float(r.x1), float(r.x2), float(r.y1),
                                    float(r.y2));
}

// One cursor with a centre and two angles becomes two line regions in the engine, each given by a
// rotation and an intercept. Callers must re-evaluate the gates before they read any counts.
void TAFynlore::SendQuadrantMarker()
{
    if (!EngineHandle)
        return;
    const Fynlore::TQuadrantLines l =
        Fynlore::QuadrantLines(PMCursor->Posx(), PMCursor->Posy(), PMCursor->angle1(), PMCursor->angle2());
    auto& core = Core();
    const QByteArray vertical = Name(Fynlore::kLinePM1), horizontal = Name(Fynlore::kLinePM2);
    core.ChangeRegion_Rotation(EngineHandle, vertical.constData(), l.rotation1);
    core.ChangeRegion_XIntercept(EngineHandle, vertical.constData(), l.intercept1);
    core.ChangeRegion_Rotation(EngineHandle, horizontal.constData(), l.rotation2);
    // The horizontal arm's intercept goes the same way as the vertical one's.
    core.ChangeRegion_XIntercept(EngineHandle, horizontal.constData(), l.intercept2);
}

// Sends the on and off states that follow from the gating box and the axis choice. This alone does
// not refresh the counts; callers re-evaluate the active gates next.
void TAFynlore::SetGateStates()
{
    if (!EngineHandle)
        return;
    for (const auto& [gate, on] : Fynlore::GateStates(GatingTicked(), AxisChoice()))
        Core().Zarvo13_SetGateState(EngineHandle, Name(gate).constData(), on);
}

// Edits and cursors are switched together, so the gate cannot be dragged while its edits are
// disabled, or the reverse.
void TAFynlore::SetGatingControlsActive(bool enabled)
{
    GBMarkerDotPlot->setEnabled(enabled);
    GatingCursor1->SetActive(enabled);
    GatingCursor2->SetActive(enabled);
}

// Both series are emptied together because RedrawPlots fills them in one loop that resumes from
// the gating series. Clearing the analysis series alone would leave its earlier events missing.
void TAFynlore::EmptySeries()
{
    GatingDotPlot.Curve->Data().Clear();
    PMDotPlot.Curve->Data().Clear();
}

void TAFynlore::RedrawBoth()
{
    GatingDotPlot.Panel->RedrawAll();
    if (AnalysisPlotShown())
        PMDotPlot.Panel->RedrawAll();
}

void TAFynlore::ShowQuadrantEdits()
{
    LCursX->setText(Marlo::PositionEditText(PMCursor->Posx()));
    LCursY->setText(Marlo::PositionEditText(PMCursor->Posy()));
    LCurAngle1->setText(Marlo::PositionEditText(PMCursor->angle1()));
    LCurAngle2->setText(Marlo::PositionEditText(PMCursor->angle2()));
}

// ---- the framework's operations

void TAFynlore::LoadInstrumentSettings()
{
    TAReducedAssayForm::LoadInstrumentSettings();
    // The threshold line takes its position from SPDG, which the base class has to load first.
    PDThreshold->SetPosition(SPDG->value());
}

void TAFynlore::UpdateControlStates()
{
    TAReducedAssayForm::UpdateControlStates();
    // Choosing between gated and all events has a meaning only with gating on, and the choice is
    // locked while a protocol runs.
    GBDisplayEvents->setEnabled(!IsProtocolRunning() && GatingTicked());
}

void TAFynlore::SequenceStarted(QObject* sender)
{
    TAReducedAssayForm::SequenceStarted(sender);
    // During a run the analysis plot accepts input only when adjusting; SequenceFinished gives it
    // back.
    PMDotPlot.Panel->setEnabled(Adjusting);
}

void TAFynlore::SequenceFinished(QObject* sender)
{
    TAReducedAssayForm::SequenceFinished(sender);
    PMDotPlot.Panel->setEnabled(true);
}

// Puts the requested count within the edit's limits and names the gate in which it is counted. The
// edit is corrected even when nothing is to be sent.
void TAFynlore::ApplyTerminationCount()
{
    TAReducedAssayForm::ApplyTerminationCount();
    const Marlo::TTermination t = Fynlore::TerminationCount(LPeakNb->value(), LPeakNb->minimum(), LPeakNb->maximum(),
                                                            Adjusting, GatingTicked(), AxisChoice());
    LPeakNb->setValue(t.count);
    if (t.send && EngineHandle)
    {
        // The array is held in a local variable because its pointer is used in the call below. An
        // empty gate name is passed as a null pointer, not as an empty string.
        const QByteArray gate = Name(t.gate);
        Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, t.count, t.gate.isEmpty() ? nullptr : gate.constData());
    }
}

void TAFynlore::ResetSampleFields()
{
    TAReducedAssayForm::ResetSampleFields();
    LPeakNb->setValue(1000);
}

// Enters or leaves adjusting. The base class goes first, because the helpers called here consult
// Adjusting.
void TAFynlore::SetAdjustMode(bool adjusting)
{
    TAReducedAssayForm::SetAdjustMode(adjusting);
    if (adjusting)
    {
        KeepAcquisitionControls = true;
        ChooseInstrumentGain();
        GBAdjust->move(676, 80);
        // The choice is saved before the next line overwrites it with "Show All Events", and it is
        // restored on leaving.
        SavedDisplayOption = DisplayChoice();
        Choose(DisplayButtons, 1);
        GBDisplayEvents->setEnabled(false);
        GBGating->setTitle(QStringLiteral(" "));
        GBAnalysis->setTitle(Label.adjustCaption);
        CbGatedClick();
        PDThreshold->SetActive(true);
        cbLogScale->setEnabled(true);
        // The tracks are first aligned quietly with the edits; the two change handlers called
        // below then apply the voltages and update the texts.
        PM1Track->SetPositionQuietly(LbPM1->value());
        PM2Track->SetPositionQuietly(LbPM2->value());
        GBAdjust->show();
        GBAdjust->raise();
        LbPM1Change();
        LbPM2Change();
        // The choice is set silently and the handler called directly, so it runs exactly once,
        // even if this mode was already chosen and no toggle would have been signalled.
        Choose(AcqModeButtons, 2);
        RGAcqModeChange();
    }
    else
    {
        KeepAcquisitionControls = false;
        Choose(DisplayButtons, SavedDisplayOption);
        GBDisplayEvents->setEnabled(GatingTicked());
        GBGating->setTitle(QStringLiteral("Gating Dot Plot"));
        GBAnalysis->setTitle(QStringLiteral("Analysis Dot Plot"));
        CbGatedClick();
        PDThreshold->SetActive(false);
        cbLogScale->setEnabled(false);
        GBAdjust->hide();
        // Takes back the point limits that RGAcqModeChange set for adjusting, before the plots are
        // emptied for normal use.
        GatingDotPlot.Curve->MaxDatas = 0;
        PMDotPlot.Curve->MaxDatas = 0;
        ResetPlots();
        ClearResults();
    }
    // Comes last because it sets cbGated and cbLogScale again from access rights and mode. Without
    // full access the scale box ends up disabled, although it was enabled above.
    EnableInstrumentControls(HasFullAccess());
}

void TAFynlore::ShowFlowInfo()
{
    TAReducedAssayForm::ShowFlowInfo();
    if (!EngineHandle)
        return;
    auto& core = Core();
    const int32_t all = core.Zarvo13_GetNumEvents(EngineHandle);
    const QString gate = Fynlore::ProgressGate(GatingTicked(), AxisChoice());
    // Progress is counted in the gate that ends the run, if there is one, and otherwise over the
    // total; the cell count below uses the total in both cases.
    const int32_t progress = gate.isEmpty() ? all : core.GetEventCountForGate(EngineHandle, Name(gate).constData());
    // Events can exceed the requested number: with a maximum of 1000, a progress of 1200 is shown
    // as 1000.
    PbEvents->setValue(std::clamp(progress, 0, PbEvents->maximum()));
    ShowCellCount(all);
}

// Adds the events that have arrived since the last call to both plots, or starts again from the
// first event when restart is set. Anything that alters gates, axis or colours needs a restart,
// because points already drawn keep their old colour and position.
void TAFynlore::RedrawPlots(bool restart)
{
    TKrelCourbe32& gating = *GatingDotPlot.Curve;
    TKrelCourbe32& analysis = *PMDotPlot.Curve;
    if (restart)
        EmptySeries();
    if (!EngineHandle || ParameterNumbers[pFSL] < 0 || ParameterNumbers[pLabel] < 0 || ParameterNumbers[pRedL] < 0)
        return;
    auto& core = Core();
    const int32_t total = core.Zarvo13_GetNumEvents(EngineHandle);
    const int axis = AxisChoice();
    const bool gatingOn = GatingTicked();
    const int32_t gatingGate = core.Zarvo13_FindGateNumber(EngineHandle, Name(Fynlore::GatingGate(axis)).constData());
    // The quadrant gates combined with the rectangle are used only when gated events are shown
    // outside adjusting. Otherwise the plain quadrants are needed, or events outside the rectangle
    // would get no quadrant colour.
    const QString suffix = gatingOn && DisplayChoice() == 0 && !Adjusting ? Fynlore::GatedSuffix(axis) : QString();
    const auto number = [&](const char* q) {
        return core.Zarvo13_FindGateNumber(EngineHandle, Name(QLatin1String(q) + suffix).constData());
    };
    // The fourth quadrant is not looked up: an event in none of these three passes three false
    // flags to QuadrantColor.
    const int32_t ul = number("UL"), ur = number("UR"), ll = number("LL");
    // A gate that was not found has a negative number, and no event counts as being inside it.
    const auto in = [&](int32_t e, int32_t gate) { return gate >= 0 && core.Zarvo13_GetGateCondition(EngineHandle, e, gate); };
    const bool showAll = DisplayChoice() == 1 || Adjusting;
    const bool xLog = GatingDotPlot.AxeX->Logarithmic();
    // Where each series' new points start in its list, and whether it dropped any on the way.
    const int gatingFrom = gating.Data().Count(), analysisFrom = analysis.Data().Count();
    bool gatingDropped = false, analysisDropped = false;
    // The gating series takes one point per event, so its AddedCount is also the number of the
    // next event: with 500 added and 620 in the engine, events 500 to 619 follow. The analysis
    // series cannot serve for this, as it may skip events outside the gate.
    for (int32_t e = std::max<int32_t>(gating.Data().AddedCount, 0); e < total; ++e)
    {
        const float fsc = core.Zarvo13_GetParamValue(EngineHandle, e, ParameterNumbers[pFSL]);
        // Negative label values are raised to 0 for both plots; the FSC and PM2 values go through
        // unchanged.
        const float lab = std::max(0.0f, core.Zarvo13_GetParamValue(EngineHandle, e, ParameterNumbers[pLabel]));
        const float red = core.Zarvo13_GetParamValue(EngineHandle, e, ParameterNumbers[pRedL]);
        // Without gating, or if the gating gate was not found, events count as gated, so a missing
        // gate does not empty the analysis plot.
        const bool gated = !gatingOn || gatingGate < 0 || core.Zarvo13_GetGateCondition(EngineHandle, e, gatingGate);
        if (showAll || gated)
        {
            // The first matching quadrant wins, so an event on a shared border gets one colour,
            // and later gates are not queried once one has matched.
            const bool inUL = in(e, ul);
            const bool inUR = !inUL && in(e, ur);
            const bool inLL = !inUL && !inUR && in(e, ll);
            analysis.AddPoint(true, true, Fynlore::QuadrantColor(inUL, inUR, inLL), lab, red);
            analysisDropped = analysisDropped || analysis.Scrolled();
        }
        // Events outside the gate are still drawn here, in another colour, so the user can see
        // what the rectangle leaves out.
        gating.AddPoint(xLog, true, gated ? Marlo::kGatedDot : Marlo::kUngatedDot, fsc, axis == 0 ? lab : red);
        gatingDropped = gatingDropped || gating.Scrolled();
    }
    // Dropping old points shifts the positions in the list, so the range noted before the loop no
    // longer marks the new points and the whole plot is redrawn. Otherwise drawing the added range
    // is enough.
    if (gatingDropped)
        GatingDotPlot.Panel->RedrawAll();
    else
        GatingDotPlot.Panel->RedrawRange(gatingFrom, gating.Data().Count());
    // A hidden analysis plot still receives its points; just the painting is skipped.
    if (AnalysisPlotShown())
    {
        if (analysisDropped)
            PMDotPlot.Panel->RedrawAll();
        else
            PMDotPlot.Panel->RedrawRange(analysisFrom, analysis.Data().Count());
    }
}

void TAFynlore::ResetPlots()
{
    TAReducedAssayForm::ResetPlots();
    EmptySeries();
    TDataXY& bars = GraphPM1.Curve->Data();
    // The bars keep their X positions and lose only their heights, because the constructor is the
    // one place that creates them.
    for (int i = 0; i < bars.Count(); ++i)
        bars.SetY(i, 0);
    GatingDotPlot.Panel->RedrawAll();
    PMDotPlot.Panel->RedrawAll();
}

// Reads counts, volume and means from the engine, lets Fynlore::Results turn them into texts, and
// puts these in the table. It does not re-evaluate anything, so the gates must be up to date
// before it is called.
void TAFynlore::UpdateDisplays()
{
    if (!EngineHandle)
        return;
    auto& core = Core();
    Fynlore::TResultsInput in;
    in.gated = GatingTicked();
    const int axis = AxisChoice();
    in.total = core.GetEventCountForGate(EngineHandle, "");
    in.gatingCount = in.gated ? core.GetEventCountForGate(EngineHandle, Name(Fynlore::GatingGate(axis)).constData()) : 0;
    in.volume = core.ZarvoAssayEngine_CalculateFlowVolume(EngineHandle);
    const bool shown = AnalysisPlotShown();
    // Quadrant counts are read only while the analysis plot is shown. When it is hidden, the cells
    // and the killed percentage keep their last texts, while the summary below is still refreshed.
    if (shown)
        for (size_t k = 0; k < 5; ++k)
        {
            // The same gate name serves the count and both means of a row, so the three figures
            // describe the same events.
            const QByteArray gate = Name(GateName(Fynlore::RowGates()[k]));
            Fynlore::TQuadrantCounts& q = in.rows[k];
            q.count = core.GetEventCountForGate(EngineHandle, gate.constData());
            q.mfiMean = core.ComputeMeanOfParamForGate(EngineHandle, Name(Label.mfiParameter).constData(), gate.constData());
            q.pm2Mean = core.ComputeMeanOfParamForGate(EngineHandle, Name(kRedMfi).constData(), gate.constData());
        }
    const Fynlore::TResults r = Fynlore::Results(in);
    if (shown)
    {
        for (size_t row = 0; row < 5; ++row)
            for (size_t col = 0; col < 5; ++col)
                Cells[col][row]->setText(r.cells[row][col]);
        L50->setText(r.killed);
    }
    LbGatedCnt->setText(r.gatedCount);
    LbTotalCnt->setText(r.totalCount);
    LbInsideGate->setText(r.insideGate);
    LbOutsideGate->setText(r.outsideGate);
    // What the table holds, for the runner's dump.
    QStringList rows;
    // The dump is built from the labels, not from the results, so it matches what the table
    // displays: five tab-separated rows, the killed line and one line with the four summary
    // values.
    for (size_t row = 0; row < 5; ++row)
    {
        QStringList line{Fynlore::RowCaptions()[row]};
        for (size_t col = 0; col < 5; ++col)
            line << Cells[col][row]->text();
        rows << line.join(QLatin1Char('\t'));
    }
    rows << QStringLiteral("Killed\t") + L50->text();
    rows << QStringList{LbGatedCnt->text(), LbTotalCnt->text(), LbInsideGate->text(), LbOutsideGate->text()}.join(
        QLatin1Char('\t'));
    GBResult->setProperty("runnerText", rows.join(QLatin1Char('\n')));
}

// Takes over the settings held by the engine: scale, gate, quadrant marker, axis and display
// choice. Controls are set silently while the state is incomplete, and the handlers run once at
// the end, so that half-loaded values are not sent back to the engine.
void TAFynlore::LoadAnalysisSettings()
{
    if (EngineHandle)
    {
        auto& core = Core();
        auto& fyn = FynloreCore();
        // 1
        PDThreshold->SetPosition(SPDG->value());
        LoadStoredFlowRate();
        // The scale is read from one rectangle and applied to the axis before the corners are
        // converted, since the conversion depends on it.
        const bool xLinear = !ReducedHandlers::RectXLogarithmic(EngineHandle, Name(Fynlore::kRectPM1).constData());
        {
            const QSignalBlocker block(cbLogScale);
            cbLogScale->setChecked(!xLinear);
        }
        GatingDotPlot.AxeX->SetLogarithmic(!xLinear);
        // 2
        const bool pm1 = core.Zarvo13_GetGateState(EngineHandle, Name(Fynlore::kRectPM1).constData());
        const bool pm2 = core.Zarvo13_GetGateState(EngineHandle, Name(Fynlore::kRectPM2).constData());
        // If neither rectangle gate is active, the gating cursors and their edits keep their
        // positions and gating ends up unticked. If both are, the PM1 rectangle is used.
        if (pm1 || pm2)
        {
            float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            core.ZarvoRegion_GetRect(EngineHandle, Name(pm1 ? Fynlore::kRectPM1 : Fynlore::kRectPM2).constData(), &x1,
                                     &x2, &y1, &y2);
            const auto [c1, c2] = Marlo::RectCursors({x1, x2, y1, y2}, !xLinear);
            GatingCursor1->SetposX(c1.x);
            GatingCursor1->SetposY(c1.y);
            GatingCursor2->SetposX(c2.x);
            GatingCursor2->SetposY(c2.y);
            LDP1->setText(Marlo::CursorEditText(c1.x));
            RDP1->setText(Marlo::CursorEditText(c1.y));
            LDP2->setText(Marlo::CursorEditText(c2.x));
            RDP2->setText(Marlo::CursorEditText(c2.y));
        }
        {
            // Unblocked, the change would run CbGatedClick and send gate states for the old axis
            // choice; it is called below, after the axis is known.
            const QSignalBlocker block(cbGated);
            cbGated->setChecked(pm1 || pm2);
        }
        GatingCursor1->SetVisible(GatingTicked());
        GatingCursor2->SetVisible(GatingTicked());
        GBMarkerDotPlot->setVisible(GatingTicked());
        // 3
        float x0 = 0, a1 = 0, y0 = 0, a2 = 0;
        core.ZarvoRegion_GetDotPlotParam(EngineHandle, Name(Fynlore::kLinePM1).constData(), &x0, &a1);
        core.ZarvoRegion_GetDotPlotParam(EngineHandle, Name(Fynlore::kLinePM2).constData(), &y0, &a2);
        // Goes the opposite way to SendQuadrantMarker: the two stored lines are turned back into
        // one centre and two angles.
        const Fynlore::TQuadrantCursor c = Fynlore::CursorOfLines(x0, a1, y0, a2);
        PMCursor->SetPosx(c.x);
        PMCursor->SetPosy(c.y);
        // The angle is set one degree off first so that the second call is a real change: a stored
        // 45 goes to 46 and back to 45.
        PMCursor->Setangle1(c.angle1 + 1);
        PMCursor->Setangle1(c.angle1);
        PMCursor->Setangle2(c.angle2 + 1);
        PMCursor->Setangle2(c.angle2);
        GBMarkerApop->setVisible(true);
        ShowQuadrantEdits();
        // 4
        Choose(GatingDPButtons,
               core.ZarvoAssayEngine_GetRegionState(EngineHandle, Name(Fynlore::kRectPM2).constData()) ? 1 : 0);
        // 5: the build has neither gate; the lookup finds none active.
        bool histogramGated = false;
        for (const QString& g : Fynlore::HistogramGatedGates())
            histogramGated = histogramGated || core.Zarvo13_GetGateState(EngineHandle, Name(g).constData());
        if (histogramGated)
            BtnShowGraphClicked();
        // 6
        if (fyn.ZarvoFynloreAssayEngine_GetDisplayEventsOption)
            Choose(DisplayButtons, fyn.ZarvoFynloreAssayEngine_GetDisplayEventsOption(EngineHandle) == 1 ? 1 : 0);
        // Called directly because Choose did not signal. Together these two send the loaded axis,
        // rectangle and gate states back, re-evaluate, and refill the plots and the table.
        RGGatingDPChanged();
        CbGatedClick();
    }
    // The base class part comes after the window's own settings, and runs even when there is no
    // engine.
    TAReducedAssayForm::LoadAnalysisSettings();
}

void TAFynlore::ShowInstrumentSettings()
{
    TAReducedAssayForm::ShowInstrumentSettings();
    int32_t value = 0;
    // The first voltage edit belongs to the labelling channel's PMT, so its value is read for that
    // PMT after the base class has filled its fields. A failed read leaves the edit as it is.
    if (EngineHandle && Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(InstrumentDriver(), Label.pmt, &value) == 0)
        LbPM1->setValue(value);
}

void TAFynlore::PrintResults()
{
    TAReducedAssayForm::PrintResults();
    if (TFormFynlorePrint* report = TFormFynlorePrint::Instance())
        report->PrintReport(PrintPreview);
}

// Access is one condition among several: gating also needs adjusting or analysis mode, and the
// scale box needs adjusting.
void TAFynlore::EnableInstrumentControls(bool enabled)
{
    TAReducedAssayForm::EnableInstrumentControls(enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{PM1Track, PM2Track, GBMarkerApop})
        w->setEnabled(enabled);
    cbGated->setEnabled(enabled && (Adjusting || AnalysisMode));
    SetGatingControlsActive(cbGated->isEnabled());
    cbLogScale->setEnabled(enabled && Adjusting);
}

void TAFynlore::SetCursorsActive(bool active)
{
    // The threshold line can be switched off here but not on: if it was inactive it stays so, and
    // SetAdjustMode is what activates it.
    PDThreshold->SetActive(active && PDThreshold->Active());
    GBMarkerApop->setEnabled(active);
    PMCursor->SetActive(active);
    cbGated->setEnabled(active && (Adjusting || AnalysisMode));
    SetGatingControlsActive(cbGated->isEnabled());
    RGGatingDP->setEnabled(active);
}

void TAFynlore::BtnAcqAnalysisClick()
{
    TAReducedAssayForm::BtnAcqAnalysisClick();
    // Written without the double negation: analysis mode, no open session, and full access. The
    // flags are read after the base class has handled the click.
    cbGated->setEnabled(!(!AnalysisMode || SessionOpen) && HasFullAccess());
    SetGatingControlsActive(cbGated->isEnabled());
    // Going back to acquisition resets the layout to the connected instrument, as FormShow does.
    if (!AnalysisMode)
        ResetToInstrument();
}

// Replaces the base class's handling, unlike LbPM2Change, because the first edit is not tied to a
// fixed PMT: with label PMT 2, a new value goes to PMT 2.
void TAFynlore::LbPM1Change()
{
    // The labelling channel's PMT (0 or 2) takes the edit's voltage.
    PMChange(Label.pmt, LbPM1->value());
    // The track is moved quietly so that it does not report the edit's own change back to it. The
    // text shows the position the track actually took.
    PM1Track->SetPositionQuietly(LbPM1->value());
    LbPM1Ad->setText(QStringLiteral("%1 V").arg(PM1Track->Position()));
}

void TAFynlore::LbPM2Change()
{
    TAReducedAssayForm::LbPM2Change();
    PM2Track->SetPositionQuietly(LbPM2->value());
    LbPM2Ad->setText(QStringLiteral("%1 V").arg(PM2Track->Position()));
}

// ---- the window's handlers

void TAFynlore::RGAcqModeChange()
{
    // One choice sets both how many dots are kept and how many points each curve may hold, so the
    // two curves have the same limit.
    const Marlo::TRefreshRate rate = Marlo::RefreshRate(AcqModeButtons->checkedId());
    DotsKept = rate.dotsKept;
    GatingDotPlot.Curve->MaxDatas = rate.maxPoints;
    PMDotPlot.Curve->MaxDatas = rate.maxPoints;
    EmptySeries();
    if (PMDotPlot.Curve->Data().Count() == 0 && (!EngineHandle || Core().Zarvo13_GetNumEvents(EngineHandle) == 0))
    {
        GatingDotPlot.Panel->RedrawAll();
        PMDotPlot.Panel->RedrawAll();
    }
}

// Carries a moved gate through the window: the edits show the position, the engine gets the
// rectangle and re-evaluates, and then points and counts are read again. Reading earlier would
// give results for the old rectangle.
void TAFynlore::GatingCursorChange()
{
    ShowGatingCursors(*LDP1, *RDP1, *LDP2, *RDP2);
    EmptySeries();
    SendGateRects();
    if (EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    if (AnalysisPlotShown())
        PMDotPlot.Panel->RedrawAll();
    RedrawPlots(true);
    UpdateDisplays();
}

void TAFynlore::BtChangeGateClick()
{
    // Every edit is first rewritten through GateEdit, so the conversions below read corrected text
    // and the user sees the value that is applied.
    for (QLineEdit* e : {LDP1, RDP1, LDP2, RDP2})
        e->setText(Marlo::CursorEditText(Fynlore::GateEdit(e->text())));
    GatingCursor1->SetposX(LDP1->text().trimmed().toDouble());
    GatingCursor1->SetposY(RDP1->text().trimmed().toDouble());
    GatingCursor2->SetposX(LDP2->text().trimmed().toDouble());
    GatingCursor2->SetposY(RDP2->text().trimmed().toDouble());
    GatingDotPlot.Panel->RedrawAll();
    GatingCursorChange();
}

void TAFynlore::BtChangeXCursClick()
{
    // Nothing happens unless a key was pressed in a quadrant edit since the cursor last changed.
    // The test stands outside the loop because PMCursorChange clears the flag during the first
    // pass.
    if (!EditsTyped)
        return;
    // Twice, each angle first one degree higher, so that the cursor redraws; it holds every angle in its bounds.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The edits are read again in each pass. PMCursorChange has rewritten them from the cursor
        // by then, so the second pass works with the values the cursor accepted.
        const double x = Fynlore::QuadrantPositionEdit(LCursX->text());
        const double y = Fynlore::QuadrantPositionEdit(LCursY->text());
        const double a1 = LCurAngle1->text().trimmed().toDouble();
        const double a2 = LCurAngle2->text().trimmed().toDouble();
        PMCursor->Setangle1(a1 + 1);
        PMCursor->Setangle1(a1);
        PMCursor->Setangle2(a2 + 1);
        PMCursor->Setangle2(a2);
        PMCursor->SetPosx(x);
        PMCursor->SetPosy(y);
        LCursX->setText(Marlo::PositionEditText(x));
        LCursY->setText(Marlo::PositionEditText(y));
        PMCursorChange();
    }
}

// Settles the quadrant marker after a drag or a typed change. Positions are limited before they
// are shown and sent, so edits, engine and cursor agree, and the gates are re-evaluated before
// plots and table are refilled.
void TAFynlore::PMCursorChange()
{
    SetBusy(true);
    // The edits are about to show the cursor's own values, so what was typed before no longer
    // counts as pending.
    EditsTyped = false;
    const auto nudge = [this] {
        PMCursor->Setangle1(PMCursor->angle1() + 1);
        PMCursor->Setangle1(PMCursor->angle1() - 1);
        PMCursor->Setangle2(PMCursor->angle2() + 1);
        PMCursor->Setangle2(PMCursor->angle2() - 1);
    };
    if (PMCursor->Posx() > 4095)
    {
        PMCursor->SetPosx(Fynlore::ClampQuadrantPosition(PMCursor->Posx()));
        nudge();
    }
    if (PMCursor->Posy() > 4095)
    {
        PMCursor->SetPosy(Fynlore::ClampQuadrantPosition(PMCursor->Posy()));
        nudge();
    }
    ShowQuadrantEdits();
    SendQuadrantMarker();
    if (EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    EmptySeries();
    if (AnalysisPlotShown())
        PMDotPlot.Panel->RedrawAll();
    RedrawPlots(true);
    UpdateDisplays();
    SetBusy(false);
}

// Applies the gating box to the whole window. It reads the box rather than toggling a state, so
// SetAdjustMode and LoadAnalysisSettings can call it to refresh everything without a click.
void TAFynlore::CbGatedClick()
{
    const bool on = GatingTicked();
    GatingCursor1->SetVisible(on);
    GatingCursor2->SetVisible(on);
    GBMarkerDotPlot->setVisible(on);
    EmptySeries();
    // The rectangle is sent before the gate states, so the gates switched on next already refer to
    // the position shown.
    if (on)
        SendGateRects();
    // While adjusting, the display choice is held on all events, and its group must stay disabled
    // whatever the gating box says.
    if (!Adjusting)
        GBDisplayEvents->setEnabled(on);
    SetGateStates();
    if (EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    Label25->setText(Fynlore::PercentHeader(on));
    RedrawPlots(true);
    RedrawBoth();
    UpdateDisplays();
}

// Changes the scale on both sides: the plot's X axis, and the parameters on which the engine's
// rectangles are defined. The axis comes first because SendGateRects reads its scale to convert
// the corners.
void TAFynlore::cbLogScaledClicked()
{
    const bool log = cbLogScale->isChecked();
    GatingDotPlot.AxeX->SetLogarithmic(log);
    if (EngineHandle)
        for (const Fynlore::TRectParams& p : Fynlore::RectParams(log, Label.mfiParameter))
            Core().ZarvoRectRegion_ChangeRectParams(EngineHandle, Name(p.region).constData(), Name(p.x).constData(),
                                                    Name(p.y).constData());
    SendGateRects();
}

// Puts the other channel on the gating plot's Y axis. Regions, rectangle and gate states are all
// sent before the single re-evaluation, and the plots start afresh because the old points have the
// wrong Y values.
void TAFynlore::RGGatingDPChanged()
{
    const int axis = AxisChoice();
    GatingDotPlot.AxeX->SetTitre(QStringLiteral("FSC"));
    GatingDotPlot.AxeY->SetTitre(axis == 0 ? Label.axisTitle : Fynlore::kRedAxisTitle);
    SetRegionStates(axis);
    SendGateRects();
    SetGateStates();
    if (EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    ResetPlots();
    EmptySeries();
    RedrawBoth();
    RedrawPlots(true);
    UpdateDisplays();
}

void TAFynlore::GBDisplayEventsChanged()
{
    auto& fyn = FynloreCore();
    // The engine is told the choice as well, which lets LoadAnalysisSettings restore it later.
    if (EngineHandle && fyn.ZarvoFynloreAssayEngine_SetDisplayEventsOption)
        fyn.ZarvoFynloreAssayEngine_SetDisplayEventsOption(EngineHandle, DisplayChoice());
    SetBusy(true);
    PMDotPlot.Curve->Data().Clear();
    PMDotPlot.Panel->RedrawAll();
    // A full restart refills the gating plot too, although its dots do not depend on this choice,
    // because one loop feeds both series.
    RedrawPlots(true);
    SetBusy(false);
}

void TAFynlore::BtnShowGraphClicked()
{
    // Toggles the plot, so calling it twice restores the first state. The caption on the next line
    // is chosen from the new state and names what the next click will do.
    GBAnalysis->setVisible(!AnalysisPlotShown());
    BtnShowGraph->setText(AnalysisPlotShown() ? QStringLiteral("Hide Analysis Plot") : QStringLiteral("Show Analysis Plot"));
    SetGateStates();
    if (EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    EmptySeries();
    RedrawBoth();
    RedrawPlots(true);
    // Needed when the plot comes back: the quadrant rows were not updated while it was hidden.
    UpdateDisplays();
}

// Marks the quadrant edits as typed in, which is what lets BtChangeXCursClick act on them.
void TAFynlore::LCursXKeyDown()
{
    EditsTyped = true;
}

// Receives the cursor's value at the moment editing ends, so an emptied edit returns to where the
// cursor is now. The cursor itself moves only with the Set button.
void TAFynlore::MarkerEditExit(QLineEdit* edit, double current)
{
    edit->setText(ExitText(edit->text(), current));
}
