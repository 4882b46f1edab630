/*
 * Runs the DNA-fragmentation window on top of the shared reduced-assay form: it builds the plots,
 * markers and results grid, turns user edits into engine regions and gates, and reads the engine's
 * events back into the plots. A change to a cursor, marker or gate mostly takes one path: region
 * bounds or gate states go to the engine, active gates are re-evaluated, and RedrawAll replays the
 * events and refreshes the results. The histogram counts, the dot buffer and the dot curve's
 * AddedCount belong together, because a replay from event 0 must start with empty counts. During
 * acquisition the same drawing code can continue from AddedCount instead. Adjust mode swaps in a
 * second histogram and leaves the results grid alone.
 */
#include "UMarlo.h"

#include "UMarloPrint.h"
#include "USelectMarker.h"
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
#include "vcl/TVclControls.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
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

#include <dlfcn.h>


namespace
{
using ReducedControls::Button;
using ReducedControls::Edit;
ZarvoCoreTable::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}
// The window constructed last; the destructor empties it only while it still points to the window
// being destroyed.
TAMarlo* gInstance = nullptr;
// Gives the Latin-1 bytes for the engine's char pointers. The array is a temporary: constData()
// taken directly in a call's arguments lives until that call ends, but a pointer needed longer
// wants a named QByteArray, as UpdateDisplays does with its gate.
QByteArray Name(const QString& s)
{
    return s.toLatin1();
}
// Indexes into both Marlo::Parameters() and ParameterNumbers, so the order must match that table:
// 0 "FS-P", 1 "FL1-P", 2 "FS-PL", 3 "FL1-PL".
enum TParam
{
    pFS,
    pFL1,
    pFSL,
    pFL1L
};
} // namespace

TAMarlo* TAMarlo::Instance()
{
    return gInstance;
}

ZarvoHandle TAMarlo::MarloEngine()
{
    return ShownEngine();
}

// Searches the symbols already loaded into the process and gives null when the name is not among
// them. The cast checks nothing, so the exported function must really have the EngineFactory
// signature.
TAMarlo::EngineFactory TAMarlo::BuildFactory()
{
    return reinterpret_cast<EngineFactory>(dlsym(RTLD_DEFAULT, kFactoryName));
}

TAMarlo::TAMarlo(TACommonZarvo& common, QWidget* parent) : TAMarlo(common, BuildFactory(), parent)
{
}

// The order counts: BuildControls makes the graphs that the markers and cursors attach to, and
// UpdateMarkerCount needs all three markers to exist.
TAMarlo::TAMarlo(TACommonZarvo&, EngineFactory factory, QWidget* parent)
    : TAReducedAssayForm(factory, parent), Kept(std::make_unique<TDotBuffer>())
{
    gInstance = this;
    setObjectName(QStringLiteral("AMarlo"));
    LMLTitle->setText(QStringLiteral("Zarvo Marlo"));
    LPeakNb->setValue(2000);
    BuildControls();
    Kept->SetCapacity(1000);
    const Marlo::TMarkers start = Marlo::StartMarkers();
    static const Vcl::TColor colours[] = {Marlo::kM1Color, Marlo::kM2Color, Marlo::kM3Color};
    for (int k = 0; k < 3; ++k)
    {
        auto m = std::make_unique<TKrelLineCursorEx>();
        m->SetGraph(HistoPM2.Graph.get());
        m->Color = colours[k];
        // The bars stand at 50, 63 and 75 % of the start scale of 80: 40, 50.4 and 60.
        // EScalePM1Change keeps the same shares when the scale changes.
        m->SetPosY(Marlo::MarkerBarHeight(k + 1));
        // SetRange takes the upper bound first, the reverse of the member order in TMarkerRange.
        m->SetRange(start[std::size_t(k)].maximum, start[std::size_t(k)].minimum);
        m->OnDrawCaption = [](long double min, long double max, QString& text) {
            text = Marlo::MarkerCaption({double(min), double(max)});
        };
        // Attached after the marker is placed, because MarkerChange reads all three entries of
        // Markers and the later ones are still null during this loop.
        m->OnChange = [this, k](TKrelComponent*) { MarkerChange(k + 1); };
        // Only a first setting: UpdateMarkerCount below shows as many markers as NbGates2 asks
        // for, two at the start.
        m->SetVisible(k == 0);
        // A TColor holds red in its lowest byte, so the bytes are taken apart from the low end:
        // 16744576 is 0xFF8080 and gives red 128, green 128, blue 255.
        Id_Marker2->SetButtonColor(k + 1, QColor(int(colours[k] & 0xFF), int((colours[k] >> 8) & 0xFF),
                                                 int((colours[k] >> 16) & 0xFF)));
        Markers[std::size_t(k)] = std::move(m);
    }
    // The gating cursors show with "Enable Gating" only.
    GatingCursor1 = MakeGatingCursor(1000, 1000);
    GatingCursor1->SetVisible(false);
    GatingCursor2 = MakeGatingCursor(3000, 10);
    GatingCursor2->SetVisible(false);
    PdThresHold = MakeThresholdLine();
    UpdateMarkerCount();
    for (TPanel* p : {&HistoPM2, &HistoPM})
    {
        // Each histogram curve gets its 256 points once, with x fixed by BarX. Later drawing
        // rewrites only height and colour by index, so these points must not be removed.
        TDataXY& data = p->Curve->Data();
        data.Clear();
        for (int i = 0; i < Marlo::kBins; ++i)
            data.AddPoint(true, false, Marlo::kUngatedDot, Marlo::BarX(i), 0);
        p->Panel->RedrawAll();
    }
}

TAMarlo::~TAMarlo()
{
    // The cursors leave their graphs before the graphs go.
    for (auto& m : Markers)
        m.reset();
    GatingCursor1.reset();
    GatingCursor2.reset();
    PdThresHold.reset();
    // A window constructed later may have taken the pointer over; destroying this one must then
    // leave it alone.
    if (gInstance == this)
        gInstance = nullptr;
}

// Sets up one plot in either of two styles. The histogram's 80 must agree with the "80" the
// count-scale edits start with and with the marker bar heights, or the first display would
// contradict its edit.
void TAMarlo::BuildPanel(TPanel& panel, QWidget* parent, const QString& name, bool histogram)
{
    panel.Build(parent);
    panel.Panel->setObjectName(name);
    if (histogram)
    {
        panel.StyleHistogram(80);
        panel.AxeX->SetTitre(QStringLiteral("PM1 Fluorescence"));
    }
    else
    {
        panel.AxeX->SetLogarithmic(false);
        panel.AxeY->SetLogarithmic(true);
        panel.AxeX->SetTitre(QStringLiteral("FSC"));
        panel.AxeY->SetTitre(QStringLiteral("PM1 Channel"));
        panel.StyleDots();
    }
}

// Creates the widgets first and connects the signals last, so start values set on the way reach no
// handler. The handlers use markers and cursors that the constructor makes only after this method
// returns.
void TAMarlo::BuildControls()
{
    QWidget* c = PAppClient;
    // Left: the gating dot plot with its groups; middle: the PM1 histogram and its markers; right: results.
    GBDP = new QGroupBox(QStringLiteral("Dot Plot"), c);
    GBDP->setObjectName(QStringLiteral("GBDP"));
    GBDP->setGeometry(4, 4, 330, 300);
    BuildPanel(GatingDotPlot, GBDP, QStringLiteral("GatingDotPlot"), false);
    GatingDotPlot.Panel->setGeometry(4, 18, 322, 240);
    cbGated = new QCheckBox(QStringLiteral("Enable Gating"), GBDP);
    cbGated->setObjectName(QStringLiteral("cbGated"));
    cbGated->setGeometry(8, 264, 120, 20);
    logx = new QCheckBox(QStringLiteral("log"), GBDP);
    logx->setObjectName(QStringLiteral("logx"));
    logx->setGeometry(140, 264, 60, 20);
    // Offered in adjust mode only; SetAdjustMode shows and hides it.
    logx->hide();

    // Builds the X/Y edits and "Set" button of one gating cursor and stores them in the members
    // passed by reference. The group starts hidden and appears when gating is ticked.
    auto cursorGroup = [&](const QString& name, int n, QLineEdit*& x, QLineEdit*& y, QPushButton*& set, int left) {
        auto* g = new QGroupBox(QStringLiteral(" Marker Position "), c);
        g->setObjectName(name);
        g->setGeometry(left, 308, 163, 84);
        auto* grid = new QGridLayout(g);
        grid->addWidget(new QLabel(QStringLiteral("X%1").arg(n), g), 0, 0);
        x = Edit(g, QStringLiteral("LGatingCursorX%1").arg(n));
        grid->addWidget(x, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Y%1").arg(n), g), 1, 0);
        y = Edit(g, QStringLiteral("LGatingCursorY%1").arg(n));
        grid->addWidget(y, 1, 1);
        set = Button(g, QStringLiteral("BtChangeGatingCursor%1").arg(n), QStringLiteral("Set"),
                     QStringLiteral("Set the cursor %1 position on Dot Plot").arg(n));
        set->setMaximumWidth(44);
        x->setMinimumWidth(64);
        y->setMinimumWidth(64);
        grid->addWidget(set, 0, 2, 2, 1);
        g->hide();
        return g;
    };
    GBCurDP1 = cursorGroup(QStringLiteral("GBCurDP1"), 1, LGatingCursorX1, LGatingCursorY1, BtChangeGatingCursor1, 4);
    GBCurDP2 = cursorGroup(QStringLiteral("GBCurDP2"), 2, LGatingCursorX2, LGatingCursorY2, BtChangeGatingCursor2, 171);

    auto* histoGroup = new QGroupBox(QStringLiteral("PM1 Histogram"), c);
    histoGroup->setObjectName(QStringLiteral("GBHistoPM2"));
    histoGroup->setGeometry(340, 4, 330, 300);
    BuildPanel(HistoPM2, histoGroup, QStringLiteral("HistoPM2"), true);
    HistoPM2.Panel->setGeometry(4, 18, 322, 240);
    auto* scaleLabel = new QLabel(QStringLiteral("Count Scale"), histoGroup);
    scaleLabel->setGeometry(8, 266, 80, 20);
    SpinScalePM2 = Edit(histoGroup, QStringLiteral("SpinScalePM2"), QStringLiteral("80"));
    SpinScalePM2->setGeometry(90, 264, 60, 22);

    GBCur2 = new QGroupBox(QStringLiteral("Marker Position"), c);
    GBCur2->setObjectName(QStringLiteral("GBCur2"));
    GBCur2->setGeometry(340, 308, 330, 80);
    Id_Marker2 = new TSelectMarker(GBCur2);
    Id_Marker2->setObjectName(QStringLiteral("Id_Marker2"));
    // Starts with all three buttons; UpdateMarkerCount later cuts the count to the NbGates2 value.
    Id_Marker2->SetCount(3);
    Id_Marker2->setGeometry(6, 18, 140, 28);
    NbGates2 = new QSpinBox(GBCur2);
    NbGates2->setObjectName(QStringLiteral("NbGates2"));
    NbGates2->setRange(2, 3);
    NbGates2->setValue(2);
    NbGates2->setGeometry(6, 50, 50, 22);
    auto* x1 = new QLabel(QStringLiteral("X1"), GBCur2);
    x1->setGeometry(160, 20, 20, 20);
    LCursX2 = Edit(GBCur2, QStringLiteral("LCursX2"));
    LCursX2->setGeometry(182, 18, 70, 22);
    auto* x2 = new QLabel(QStringLiteral("X2"), GBCur2);
    x2->setGeometry(160, 48, 20, 20);
    LCursY2 = Edit(GBCur2, QStringLiteral("LCursY2"));
    LCursY2->setGeometry(182, 46, 70, 22);
    BtChangeCurs2 = Button(GBCur2, QStringLiteral("BtChangeCurs2"), QStringLiteral("Set"),
                           QStringLiteral("Set the cursor position on PM2 histogram"));
    BtChangeCurs2->setGeometry(260, 18, 60, 50);

    BuildCellCount(c);

    GbResPM2 = new QGroupBox(QStringLiteral("Marlo Results "), c);
    GbResPM2->setObjectName(QStringLiteral("GbResPM2"));
    GbResPM2->setGeometry(4, 398, 666, 124);
    // Row 0 holds the headers and column 0 the captions, so marker m sits in row m and value col
    // in column col + 1, while the ResultCells array counts both from 0.
    auto* res = new QGridLayout(GbResPM2);
    res->setHorizontalSpacing(16);
    for (int col = 0; col < 5; ++col)
        res->addWidget(new QLabel(Marlo::ColumnHeaders()[col], GbResPM2), 0, col + 1, Qt::AlignRight);
    for (int m = 1; m <= 3; ++m)
    {
        res->addWidget(new QLabel(Marlo::RowCaption(m), GbResPM2), m, 0);
        for (int col = 0; col < 5; ++col)
        {
            auto* cell = new QLabel(Marlo::kNoValue, GbResPM2);
            cell->setObjectName(Marlo::ResultCellName(m, col));
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            res->addWidget(cell, m, col + 1);
            ResultCells[std::size_t(m - 1)][std::size_t(col)] = cell;
        }
    }

    // The adjust panel over the results while the adjust-settings protocol runs.
    BuildAdjustPanel({QStringLiteral(" Adjust Settings "), QRect(676, 80, 318, 264), 90, 120, 100, 110});
    auto* pm1 = new QLabel(QStringLiteral("PM1"), GBAdjust);
    pm1->setGeometry(216, 18, 40, 18);
    // Shows the same PM1 voltage as LbPM1. Moves of the slider go to LbPM1 through
    // ReducedHandlers, and LbPM1Change copies the value back with SetPositionQuietly.
    PM2Track = new TTrackBar(Qt::Vertical, GBAdjust);
    PM2Track->setObjectName(QStringLiteral("PM2Track"));
    PM2Track->setRange(300, 950);
    PM2Track->setPageStep(50);
    PM2Track->setGeometry(220, 38, 30, 150);
    LbPM2Ad = new QLabel(QStringLiteral("300 V"), GBAdjust);
    LbPM2Ad->setObjectName(QStringLiteral("LbPM2Ad"));
    LbPM2Ad->setGeometry(256, 100, 60, 18);
    // Right of the gain label, which the group's lower left corner holds.
    FinishAdjustPanel(128, 204);

    auto* adjustHisto = new QGroupBox(QStringLiteral("Adjust Histogram"), c);
    adjustHisto->setObjectName(QStringLiteral("GBHistoPM"));
    BuildPanel(HistoPM, adjustHisto, QStringLiteral("HistoPM"), true);
    // The same rectangle as the analysis histogram's group: the two take turns in one place, which
    // is why this one fills its own background and starts hidden.
    adjustHisto->setGeometry(340, 4, 330, 300);
    adjustHisto->setAutoFillBackground(true);
    HistoPM.Panel->setGeometry(4, 18, 322, 240);
    SpinScaleHistoPM = Edit(adjustHisto, QStringLiteral("SpinScaleHistoPM"), QStringLiteral("80"));
    SpinScaleHistoPM->setGeometry(90, 264, 60, 22);
    auto* scale2 = new QLabel(QStringLiteral("Count Scale"), adjustHisto);
    scale2->setGeometry(8, 266, 80, 20);
    adjustHisto->hide();

    // idClicked comes from clicks only, not from setChecked, so code that checks a button has to
    // call AcqModeChange itself.
    connect(AcqModeButtons, &QButtonGroup::idClicked, this, [this] { AcqModeChange(); });
    connect(PM2Track, &TTrackBar::Change, this, [this] { ReducedHandlers::TrackChange(*PM2Track, *LbPM2Ad, *LbPM1); });
    connect(PM2Track, &TTrackBar::Scroll, this,
            [this](int code, int position) { ReducedHandlers::TrackScroll(code, position, *LbPM1); });
    connect(BtChangeGatingCursor1, &QPushButton::clicked, this, [this] { BtChangeGatingCursorClick(); });
    connect(BtChangeGatingCursor2, &QPushButton::clicked, this, [this] { BtChangeGatingCursorClick(); });
    connect(BtChangeCurs2, &QPushButton::clicked, this, [this] { BtChangeCurs2Click(); });
    connect(NbGates2, &QSpinBox::valueChanged, this, [this] { NbGates2Change(); });
    connect(cbGated, &QCheckBox::toggled, this, [this] { cbGatedChange(); });
    connect(logx, &QCheckBox::toggled, this, [this] { logxChange(); });
    // editingFinished comes on Return or when the edit loses focus, so a typed count scale applies
    // without a button. The position edits below differ: leaving them only refills an empty field,
    // and "Set" applies the value.
    connect(SpinScalePM2, &QLineEdit::editingFinished, this, [this] { EScalePM1Change(); });
    connect(SpinScaleHistoPM, &QLineEdit::editingFinished, this, [this] { EScaleHistoPMChange(); });
    connect(LCursX2, &QLineEdit::editingFinished, this, [this] { LCursX2Exit(); });
    connect(LCursY2, &QLineEdit::editingFinished, this, [this] { LCursY2Exit(); });
    // The lambda reads the cursor when the edit is left, not when the connection is made, so the
    // restored text is the position at that moment.
    connect(LGatingCursorX1, &QLineEdit::editingFinished, this,
            [this] { GatingEditExit(LGatingCursorX1, double(GatingCursor1->posX())); });
    connect(LGatingCursorY1, &QLineEdit::editingFinished, this,
            [this] { GatingEditExit(LGatingCursorY1, double(GatingCursor1->posY())); });
    connect(LGatingCursorX2, &QLineEdit::editingFinished, this,
            [this] { GatingEditExit(LGatingCursorX2, double(GatingCursor2->posX())); });
    connect(LGatingCursorY2, &QLineEdit::editingFinished, this,
            [this] { GatingEditExit(LGatingCursorY2, double(GatingCursor2->posY())); });
    Id_Marker2->OnChange = [this](QObject*) { SelectMarker(Id_Marker2->ItemIndex() + 1); };
}

int TAMarlo::MarkerCount() const
{
    return Marlo::MarkerCount(NbGates2->value());
}

// A number from 1, as SelectMarker clamps it to 1..3; subtract 1 before indexing Markers.
int TAMarlo::SelectedMarker() const
{
    return mSelected;
}

void TAMarlo::FormShow()
{
    // The engine's status is examined: a failed start leaves the window in analysis mode only, and the
    // engine returned is still shut down on hide.
    MakeWindowEngine();
    TAReducedAssayForm::FormShow();
    if (RefuseFailedEngine())
        return;
    auto& core = Core();
    ChooseInstrumentGain();
    RGGatingDPChange();
    LPeakNbChange();
    GatingCursorChange();
    SelectMarker(1);
    SendEventsOfInterest();
    // SelectMarker(1) sent the bounds of marker 1 only. All three go out here, hidden ones too,
    // because NbGates2Change sends no bounds when it brings the third marker in.
    for (int k = 0; k < 3; ++k)
        core.ChangeRegion_SetUpperLowerBound(EngineHandle, Name(Marlo::MarkerRegion(k + 1)).constData(),
                                             float(Markers[std::size_t(k)]->PosMax()),
                                             float(Markers[std::size_t(k)]->PosMin()));
    core.ZarvoAssayEngine_SetCapillaryRunSpeed(EngineHandle, 5);
    SetGateStates();
    // Names are resolved once per show since RedrawPlots needs the numbers for each event. A
    // negative number means not found, and without both logarithmic parameters RedrawPlots draws
    // nothing.
    for (std::size_t i = 0; i < ParameterNumbers.size(); ++i)
        ParameterNumbers[i] = core.Zarvo13_FindParameterNum(EngineHandle, Name(Marlo::Parameters()[i]).constData());
    ExtendGainChoices();
}

// The slider and the threshold line copy their values after the base class has run, so they show
// what LbPM1 and SPDG hold by then.
void TAMarlo::LoadInstrumentSettings()
{
    TAReducedAssayForm::LoadInstrumentSettings();
    PM2Track->SetPositionQuietly(LbPM1->value());
    PdThresHold->SetPosition(SPDG->value());
}

void TAMarlo::SequenceStarted(QObject* sender)
{
    TAReducedAssayForm::SequenceStarted(sender);
    // A disabled widget takes no mouse input, so the markers cannot be dragged during a normal
    // run; SequenceFinished enables the panel again.
    HistoPM2.Panel->setEnabled(Adjusting);
    GBDP->setVisible(true);
    GBCurDP1->setVisible(!Adjusting && GatingTicked());
    GBCurDP2->setVisible(!Adjusting && GatingTicked());
}

void TAMarlo::SequenceFinished(QObject* sender)
{
    TAReducedAssayForm::SequenceFinished(sender);
    HistoPM2.Panel->setEnabled(true);
    GBCurDP1->setVisible(GatingTicked());
    GBCurDP2->setVisible(GatingTicked());
}

void TAMarlo::ActionStartExecute()
{
    // Emptied before the base class starts the run, so counts and buffered dots of the previous
    // run do not mix with the new events.
    ResetAccumulators();
    TAReducedAssayForm::ActionStartExecute();
}

void TAMarlo::ActionThresholdExecute(QObject* sender)
{
    ResetAccumulators();
    TAReducedAssayForm::ActionThresholdExecute(sender);
}

// Writes the clamped count back into the edit, so the user sees the value in force. The engine
// gets it only outside adjust mode and when there is an engine.
void TAMarlo::ApplyTerminationCount()
{
    TAReducedAssayForm::ApplyTerminationCount();
    const Marlo::TTermination t =
        Marlo::TerminationCount(LPeakNb->value(), LPeakNb->minimum(), LPeakNb->maximum(), Adjusting);
    LPeakNb->setValue(t.count);
    if (t.send && EngineHandle)
        Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, t.count, nullptr);
}

// Exchanges the two histograms and the controls that belong to them. Adjusting hides gating and
// its cursors and chooses a refresh rate; leaving it restores the cursors from the gating box and
// empties plots and results, so nothing counted while adjusting shows up as analysis.
void TAMarlo::SetAdjustMode(bool adjusting)
{
    TAReducedAssayForm::SetAdjustMode(adjusting);
    // The group box is not kept in a member; it is reached as the parent its panel was built in.
    QWidget* adjustHisto = HistoPM.Panel->parentWidget();
    if (adjusting)
    {
        PdThresHold->SetActive(true);
        PM2Track->SetPositionQuietly(LbPM1->value());
        LbPM2Ad->setText(QStringLiteral("%1 V").arg(PM2Track->Position()));
        GBAdjust->show();
        GBAdjust->raise();
        GBDP->setEnabled(true);
        GBDP->setTitle(QStringLiteral("Gating Dot Plot"));
        logx->show();
        cbGated->hide();
        GatingCursor1->SetVisible(false);
        GatingCursor2->SetVisible(false);
        HistoPM2.Panel->parentWidget()->hide();
        adjustHisto->show();
        adjustHisto->raise();
        ResetAccumulators();
        LbPM1Change();
        // Checking the button by code emits no idClicked, hence the direct call that follows.
        AcqModeButtons->button(2)->setChecked(true);
        AcqModeChange();
    }
    else
    {
        GBAdjust->hide();
        logx->hide();
        adjustHisto->hide();
        HistoPM2.Panel->parentWidget()->show();
        GBDP->setTitle(QStringLiteral("Dot Plot"));
        cbGated->show();
        GatingCursor1->SetVisible(GatingTicked());
        GatingCursor2->SetVisible(GatingTicked());
        // Lifts the point limit a refresh rate may have set, as 0 keeps all dots.
        GatingDotPlot.Curve->MaxDatas = 0;
        ResetPlots();
        ClearResults();
    }
    // Runs after the switch because logx is enabled according to Adjusting.
    EnableInstrumentControls(HasFullAccess());
}

void TAMarlo::PrintResults()
{
    TAReducedAssayForm::PrintResults();
    PrintForm().PrintReport(PrintPreview);
}

// Creates the print form on first use and keeps it for later reports; this window owns it.
TFormMarloPrint& TAMarlo::PrintForm()
{
    if (!FormPrint)
        FormPrint = std::make_unique<TFormMarloPrint>(*this);
    return *FormPrint;
}

void TAMarlo::LbPM1Change()
{
    TAReducedAssayForm::LbPM1Change();
    PM2Track->SetPositionQuietly(LbPM1->value());
    LbPM2Ad->setText(QStringLiteral("%1 V").arg(PM2Track->Position()));
    // Events measured at the previous voltage fall into other bins, so counting starts again.
    ResetAccumulators();
}

void TAMarlo::EnableInstrumentControls(bool enabled)
{
    TAReducedAssayForm::EnableInstrumentControls(enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{PM2Track, GBDP, cbGated, GBCur2})
        w->setEnabled(enabled);
    // logx is a child of GBDP, so enabling the group would enable it as well; switching it off
    // explicitly keeps it unusable outside adjust mode.
    logx->setEnabled(enabled && Adjusting);
}

void TAMarlo::SetCursorsActive(bool active)
{
    GatingCursor1->SetActive(active);
    GatingCursor2->SetActive(active);
    Id_Marker2->setEnabled(active);
    for (auto& m : Markers)
        m->SetActive(active);
    // Can switch the line off but not on: an inactive line stays inactive even when active is
    // true. SetAdjustMode(true) is what activates it.
    PdThresHold->SetActive(active && PdThresHold->Active());
}

// Applies the chosen refresh rate. With DotsKept at 0 no dot enters the buffer, so the histogram
// just accumulates; otherwise the oldest dots leave their bins as new ones arrive.
void TAMarlo::AcqModeChange()
{
    const Marlo::TRefreshRate rate = Marlo::RefreshRate(AcqModeButtons->checkedId());
    DotsKept = rate.dotsKept;
    // A capacity of 0 means "leave the buffer as it is", not an empty buffer.
    if (rate.bufferCapacity > 0)
        Kept->SetCapacity(rate.bufferCapacity);
    ResetAccumulators();
    HistoPM.Panel->RedrawAll();
    GatingDotPlot.Curve->MaxDatas = rate.maxPoints;
    GatingDotPlot.Curve->Data().Clear();
    // RedrawPlots resumes at this index, so 0 makes it read the engine's events from the first
    // again. That fits only because the accumulators were emptied above; otherwise those events
    // would count twice.
    GatingDotPlot.Curve->Data().AddedCount = 0;
}

// The rectangle has to reach the engine before the gates are re-evaluated, and both before the
// redraw, or the dots would be coloured by the previous gate.
void TAMarlo::GatingCursorChange()
{
    ShowGatingCursors(*LGatingCursorX1, *LGatingCursorY1, *LGatingCursorX2, *LGatingCursorY2);
    SendEventsOfInterest();
    if (EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    RedrawAll();
}

// Serves both "Set" buttons and applies both cursors together. Text that is no number reads as 0,
// which GatingCursorEdit raises to 1, so an empty field ends up showing 1.00.
void TAMarlo::BtChangeGatingCursorClick()
{
    auto value = [](QLineEdit* e) {
        const double v = Marlo::GatingCursorEdit(e->text().trimmed().toDouble());
        e->setText(Marlo::CursorEditText(v));
        return v;
    };
    // All four fields are read before a cursor moves, so no typed value can be replaced halfway
    // through.
    const double x1 = value(LGatingCursorX1), y1 = value(LGatingCursorY1);
    const double x2 = value(LGatingCursorX2), y2 = value(LGatingCursorY2);
    GatingCursor1->SetposX(x1);
    GatingCursor1->SetposY(y1);
    GatingCursor2->SetposX(x2);
    GatingCursor2->SetposY(y2);
    GatingDotPlot.Panel->RedrawAll();
    GatingCursorChange();
}

void TAMarlo::BtChangeCurs2Click()
{
    const int k = SelectedMarker();
    const Marlo::TMarkerRange r = Marlo::TypedMarker(LCursX2->text().trimmed().toDouble(),
                                                     LCursY2->text().trimmed().toDouble());
    TKrelLineCursorEx& m = *Markers[std::size_t(k - 1)];
    // The upper bound is set twice. Going from 50-500 to 10-20, the first 20 lies below the old
    // lower bound of 50; the last call sets it again once the lower bound is 10. Going up, from
    // 1-5 to 100-200, the first call already lifts the upper bound over the new lower one.
    m.SetPosMax(r.maximum);
    m.SetPosMin(r.minimum);
    m.SetPosMax(r.maximum);
    MarkerChange(k);
    HistoPM2.Panel->RedrawAll();
}

// Handles both a dragged marker and typed bounds. With M2 at 50-500, M1 dragged to 1-80 becomes
// 1-49; with M1 at 1-5, M2 dragged to 3-500 becomes 6-500. The neighbour yields nothing, so
// sending the moved marker's bounds through SelectMarker is enough.
void TAMarlo::MarkerChange(int marker)
{
    Marlo::TMarkers ranges;
    for (std::size_t k = 0; k < 3; ++k)
        ranges[k] = {double(Markers[k]->PosMin()), double(Markers[k]->PosMax())};
    Marlo::ConstrainDraggedMarker(ranges, marker);
    for (std::size_t k = 0; k < 3; ++k)
        Markers[k]->SetRange(ranges[k].maximum, ranges[k].minimum);
    SelectMarker(marker);
}

// Makes a marker current and also pushes its bounds to the engine, so each change to a marker ends
// here. The number is clamped to 1..3, and both bounds are limited to 4096 before they are shown
// and sent.
void TAMarlo::SelectMarker(int number)
{
    number = std::clamp(number, 1, 3);
    // Selecting a marker without moving it passes here too, so that is logged as well.
    if (AnalysisMode)
        if (TACommonZarvo* common = TACommonZarvo::Instance())
            common->EventLog().AddEntry(QStringLiteral("ACTION: Histogram modified"));
    TKrelLineCursorEx& m = *Markers[std::size_t(number - 1)];
    const Marlo::TMarkerRange r = Marlo::SelectedMarker({double(m.PosMin()), double(m.PosMax())});
    m.SetRange(r.maximum, r.minimum);
    mSelected = number;
    {
        const QSignalBlocker block(this);
        Id_Marker2->SetItemIndex(number - 1);
    }
    LCursX2->setText(Marlo::MarkerEditText(r.minimum));
    LCursY2->setText(Marlo::MarkerEditText(r.maximum));
    if (EngineHandle)
    {
        auto& core = Core();
        // Sends the bounds as the edits show them, upper first: a bound of 49.6 appears as "50"
        // and reaches the engine as 50, so display and region agree.
        core.ChangeRegion_SetUpperLowerBound(EngineHandle, Name(Marlo::MarkerRegion(number)).constData(),
                                             LCursY2->text().toFloat(), LCursX2->text().toFloat());
        core.ReEvaluateAllActiveGates(EngineHandle);
    }
    RedrawAll();
}

// Sends the two cursors as opposite corners, cursor 1 first and unsorted. The start cursors (1000,
// 1000) and (3000, 10) give x 1000 and 3000 on a linear axis, 3 and about 3.48 on a logarithmic
// one, and y 3 and 1 in both cases. Re-evaluating the gates is left to the caller.
void TAMarlo::SendEventsOfInterest()
{
    if (!EngineHandle)
        return;
    const Marlo::TRect r = Marlo::CursorRect({double(GatingCursor1->posX()), double(GatingCursor1->posY())},
                                             {double(GatingCursor2->posX()), double(GatingCursor2->posY())},
                                             GatingDotPlot.AxeX->Logarithmic());
    Core().ChangeRegion_SetRect(EngineHandle, Name(Marlo::kEventsOfInterest).constData(), float(r.x1),
                                float(r.x2), float(r.y1), float(r.y2));
}

void TAMarlo::UpdateMarkerCount()
{
    const int n = MarkerCount();
    Id_Marker2->SetCount(n);
    for (int k = 0; k < 3; ++k)
        Markers[std::size_t(k)]->SetVisible(k < n);
    // The selection may not rest on a hidden marker: going from three to two with M3 selected
    // moves it to M2.
    if (mSelected > n)
        SelectMarker(n);
}

// Resets all gates before switching on the wanted ones, because each marker has a gated and an
// ungated gate and the form used before would otherwise stay active. The caller re-evaluates
// afterwards.
void TAMarlo::SetGateStates()
{
    if (!EngineHandle)
        return;
    auto& core = Core();
    core.ZarvoAssayEngine_ResetStateForAllGates(EngineHandle, false);
    for (const QString& gate : Marlo::ActiveGates(GatingTicked(), MarkerCount()))
        core.Zarvo13_SetGateState(EngineHandle, Name(gate).constData(), true);
}

// Gate states change before the re-evaluation and the redraw, which reads the new gate counts.
void TAMarlo::NbGates2Change()
{
    const int v = NbGates2->value();
    if (v != 2 && v != 3)
        return;
    UpdateMarkerCount();
    SetGateStates();
    if (EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    RedrawAll();
}

// Runs on a click and is also called directly by LoadAnalysisSettings. SetGateStates reads the box
// itself, so the box must already have its new state.
void TAMarlo::cbGatedChange()
{
    const bool on = GatingTicked();
    GBCurDP1->setVisible(on);
    GBCurDP2->setVisible(on);
    GatingCursor1->SetVisible(on);
    GatingCursor2->SetVisible(on);
    GatingDotPlot.Curve->Data().Clear();
    GatingDotPlot.Panel->RedrawAll();
    SetGateStates();
    if (on)
        SendEventsOfInterest();
    if (!Adjusting && EngineHandle)
        Core().ReEvaluateAllActiveGates(EngineHandle);
    RedrawAll();
}

// The axis changes first because SendEventsOfInterest looks at it to choose the unit of x. The
// region's x parameter must change with it: a cursor at 1000 is sent as 3 for "FS-PL" but as 1000
// for "FS-P".
void TAMarlo::logxChange()
{
    GatingDotPlot.AxeX->SetLogarithmic(logx->isChecked());
    if (EngineHandle)
        Core().ZarvoRectRegion_ChangeRectParams(EngineHandle, Name(Marlo::kEventsOfInterest).constData(),
                                                Name(Marlo::EventsOfInterestX(logx->isChecked())).constData(),
                                                Name(Marlo::kEventsOfInterestY).constData());
    SendEventsOfInterest();
}

void TAMarlo::RGGatingDPChange()
{
    PdThresHold->SetVisible(true);
    GatingDotPlot.AxeX->SetTitre(QStringLiteral("FSC"));
    GatingDotPlot.AxeY->SetTitre(QStringLiteral("PM1 Channel"));
    GatingDotPlot.Curve->Data().Clear();
    GatingDotPlot.Panel->RedrawAll();
    RedrawAll();
}

// Moves the marker bars along with the scale: a maximum of 200 puts them at 100, 126 and 150. Text
// that is no number changes nothing and stays in the edit.
void TAMarlo::EScalePM1Change()
{
    const Marlo::TCountScale s = Marlo::CountScale(SpinScalePM2->text());
    if (!s.ok)
        return;
    SpinScalePM2->setText(s.text);
    HistoPM2.AxeY->LinMax = s.maximum;
    HistoPM2.AxeY->SetMax(s.maximum);
    for (std::size_t k = 0; k < 3; ++k)
        Markers[k]->SetPosY(s.bars[k]);
    HistoPM2.Panel->RedrawAll();
}

// No markers stand on the adjust histogram, so only its axis follows the edit.
void TAMarlo::EScaleHistoPMChange()
{
    bool ok = false;
    const double v = SpinScaleHistoPM->text().trimmed().toDouble(&ok);
    if (!ok)
        return;
    HistoPM.AxeY->LinMax = v;
    HistoPM.AxeY->SetMax(v);
    HistoPM.Panel->RedrawAll();
}

// Puts the lower bound back into an emptied edit. A typed number stays as text until "Set" applies
// it, and a lone "-" is not treated as empty here.
void TAMarlo::LCursX2Exit()
{
    const TKrelLineCursorEx& m = *Markers[std::size_t(SelectedMarker() - 1)];
    LCursX2->setText(Marlo::ExitEditText(LCursX2->text(), double(m.PosMin()), false));
}

void TAMarlo::LCursY2Exit()
{
    const TKrelLineCursorEx& m = *Markers[std::size_t(SelectedMarker() - 1)];
    LCursY2->setText(Marlo::ExitEditText(LCursY2->text(), double(m.PosMax()), false));
}

// Unlike the marker edits, a lone "-" counts as empty and is replaced by the cursor's position.
void TAMarlo::GatingEditExit(QLineEdit* edit, double current)
{
    edit->setText(Marlo::ExitEditText(edit->text(), current, true));
}

// Rereads the engine's events from the first, since a changed region or gate can alter the colour
// and bin of dots already drawn.
void TAMarlo::RedrawAll()
{
    RedrawPlots(true);
    UpdateDisplays();
}

// Both are emptied together: the buffer remembers bins counted in the histogram, and a dot dropped
// later would otherwise be subtracted from a bin that no longer contains it.
void TAMarlo::ResetAccumulators()
{
    Histogram.Reset();
    Kept->Clear();
}

// Adds the engine's events to the dot plot and the histogram in use. With restart it empties dots
// and counts and replays from event 0; without it, it goes on after the events already added.
void TAMarlo::RedrawPlots(bool restart)
{
    TKrelCourbe32& dots = *GatingDotPlot.Curve;
    if (restart)
    {
        dots.Data().Clear();
        dots.Data().AddedCount = 0;
        ResetAccumulators();
    }
    if (!EngineHandle || ParameterNumbers[pFSL] < 0 || ParameterNumbers[pFL1L] < 0)
        return;
    auto& core = Core();
    // Read once, so events arriving during the loop wait for the next call.
    const int32_t total = core.Zarvo13_GetNumEvents(EngineHandle);
    const int32_t eoi = core.Zarvo13_FindGateNumber(EngineHandle, Name(Marlo::kEventsOfInterest).constData());
    std::array<int32_t, 3> regions{};
    for (int k = 0; k < 3; ++k)
        regions[std::size_t(k)] =
            core.ZarvoAssayEngine_FindRegionNumber(EngineHandle, Name(Marlo::MarkerRegion(k + 1)).constData());
    const int n = MarkerCount();
    // When the engine does not know the gate, or while adjusting, no gating applies and each event
    // is treated as gated.
    const bool gating = !Adjusting && GatingTicked() && eoi >= 0;
    const bool xLog = GatingDotPlot.AxeX->Logarithmic();
    for (int32_t e = std::max<int32_t>(dots.Data().AddedCount, 0); e < total; ++e)
    {
        const auto [x, y] = Marlo::LimitDot(core.Zarvo13_GetParamValue(EngineHandle, e, ParameterNumbers[pFSL]),
                                            core.Zarvo13_GetParamValue(EngineHandle, e, ParameterNumbers[pFL1L]));
        const bool gated = !gating || core.Zarvo13_GetGateCondition(EngineHandle, e, eoi);
        dots.AddPoint(xLog, true, gated ? Marlo::kGatedDot : Marlo::kUngatedDot, x, y);
        // One bin spans log10(4095) / 255, about 0.01417. Channel 100 has y = 2, and 2 / 0.01417
        // is about 141.2, hence bin 141.
        const int bin = Marlo::HistogramBin(y);
        // An ungated event still gets its green dot in the plot but stays out of the analysis
        // histogram.
        if (!Adjusting && gated)
        {
            // Overlapping markers resolve to the lowest number: with M2 at 50-600 and M3 at
            // 500-5000, an event at 550 takes M2's colour. A region the engine does not know holds
            // no event.
            const int marker = Marlo::BinMarker(n, [&](int k) {
                const int32_t region = regions[std::size_t(k - 1)];
                return region >= 0 && core.ZarvoEvent_GetRegionCondition(EngineHandle, e, region);
            });
            // The bin takes this event's colour, so where a marker's edge falls inside a bin, the
            // last event counted decides.
            Histogram.CountAnalysisEvent(bin, marker);
        }
        else if (Adjusting && Histogram.CountAdjustEvent(bin) && DotsKept > 0)
        {
            // A full buffer hands back the dot it pushed out. X holds the bin stored on entry, so
            // that bin loses one and the histogram keeps to the recent events. Bins 0 and 1 are
            // refused by CountAdjustEvent and do not enter the buffer.
            if (const TDotBuffer::TDotNode* dropped = Kept->AddDot(bin, 0, 0))
                Histogram.DropAdjustEvent(dropped->X);
        }
    }
    TPanel& histo = Adjusting ? HistoPM : HistoPM2;
    TDataXY& data = histo.Curve->Data();
    // Starts at 1, leaving bin 0 undrawn: LimitDot raises lower y values to 0, so events at the
    // very bottom of the scale pile up there. The sum below skips it too and matches the bars
    // shown.
    for (int i = 1; i < Marlo::kBins && i < data.Count(); ++i)
    {
        data.SetY(i, Histogram.counts[std::size_t(i)]);
        data.SetTag(i, int32_t(Adjusting ? Marlo::kUngatedDot : Marlo::MarkerColor(Histogram.marker[std::size_t(i)])));
    }
    GatingDotPlot.Panel->RedrawAll();
    histo.Panel->RedrawAll();
    // What the histogram holds, for the runner's dump.
    int32_t sum = 0;
    for (int i = 1; i < Marlo::kBins; ++i)
        sum += Histogram.counts[std::size_t(i)];
    histo.Panel->setProperty("runnerText", QStringLiteral("total %1").arg(sum));
}

void TAMarlo::ResetPlots()
{
    TAReducedAssayForm::ResetPlots();
    ResetAccumulators();
    GatingDotPlot.Curve->Data().Clear();
    GatingDotPlot.Curve->Data().AddedCount = 0;
    for (TPanel* p : {&HistoPM2, &HistoPM})
    {
        TDataXY& data = p->Curve->Data();
        // Only the heights return to 0; the points stay, because their x positions are set in the
        // constructor and nowhere else here.
        for (int i = 0; i < data.Count(); ++i)
            data.SetY(i, 0);
        p->Panel->RedrawAll();
    }
    GatingDotPlot.Panel->RedrawAll();
}

// Collects counts and means per marker gate and writes the 15 cells. While adjusting it returns at
// once and leaves the cells as they are.
void TAMarlo::UpdateDisplays()
{
    if (Adjusting || !EngineHandle)
        return;
    auto& core = Core();
    Marlo::TResultsInput in;
    in.markerCount = MarkerCount();
    in.gated = GatingTicked();
    // Stays 0 without gating, where the "% Gated" column shows " - " instead of a share.
    in.eventsOfInterest =
        in.gated ? core.GetEventCountForGate(EngineHandle, Name(Marlo::kEventsOfInterest).constData()) : 0;
    in.total = core.Zarvo13_GetNumEvents(EngineHandle);
    // Used for Cells/mL: 500 cells in 25 µL give 500 / 25 x 1000 = 20000, shown as 2.00e04.
    in.volume = core.ZarvoAssayEngine_CalculateFlowVolume(EngineHandle);
    for (int k = 1; k <= in.markerCount; ++k)
    {
        // Must be the same form of gate that SetGateStates activated, which holds as both go by
        // GatingTicked.
        const QByteArray gate = Name(Marlo::MarkerGate(k, in.gated));
        Marlo::TMarkerCounts& m = in.markers[std::size_t(k - 1)];
        m.count = core.GetEventCountForGate(EngineHandle, gate.constData());
        // The means come from the linear "FS-P" and "FL1-P", not from the logarithmic parameters
        // used for drawing.
        m.fscMean = core.ComputeMeanOfParamForGate(EngineHandle, Name(Marlo::Parameters()[pFS]).constData(),
                                                   gate.constData());
        m.pm1Mean = core.ComputeMeanOfParamForGate(EngineHandle, Name(Marlo::Parameters()[pFL1]).constData(),
                                                   gate.constData());
    }
    const auto cells = Marlo::ResultCells(in);
    QStringList rows;
    for (std::size_t r = 0; r < 3; ++r)
    {
        QStringList row{Marlo::RowCaption(int(r) + 1)};
        for (std::size_t c = 0; c < 5; ++c)
        {
            ResultCells[r][c]->setText(cells[r][c]);
            row << cells[r][c];
        }
        rows << row.join(QLatin1Char('\t'));
    }
    GbResPM2->setProperty("runnerText", rows.join(QLatin1Char('\n')));
}

void TAMarlo::ShowFlowInfo()
{
    TAReducedAssayForm::ShowFlowInfo();
    if (!EngineHandle)
        return;
    auto& core = Core();
    const int32_t count = core.Zarvo13_GetNumEvents(EngineHandle);
    // QProgressBar ignores a value beyond its range, so without the limit the bar would stop short
    // when the count passes the maximum. The cell count still gets the full number.
    PbEvents->setValue(std::min(count, PbEvents->maximum()));
    ShowCellCount(count);
}

// Takes the settings from the engine into the widgets, the reverse of the usual direction. The
// widgets' handlers would write to the engine, so they are blocked until the stored rectangle,
// gate states and bounds have been read.
void TAMarlo::LoadAnalysisSettings()
{
    if (EngineHandle)
    {
        auto& core = Core();
        PdThresHold->SetPosition(SPDG->value());
        LoadStoredFlowRate();
        const QByteArray eoi = Name(Marlo::kEventsOfInterest);
        const bool xLinear = !ReducedHandlers::RectXLogarithmic(EngineHandle, eoi.constData());
        {
            // Toggling would run logxChange, which sends the rectangle of the old cursor positions
            // and so overwrites the stored one before it is read below. The axis is therefore set
            // by hand afterwards.
            const QSignalBlocker block(logx);
            logx->setChecked(!xLinear);
        }
        GatingDotPlot.AxeX->SetLogarithmic(!xLinear);
        const bool gated = core.Zarvo13_GetGateState(EngineHandle, eoi.constData());
        if (gated)
        {
            float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            core.ZarvoRegion_GetRect(EngineHandle, eoi.constData(), &x1, &x2, &y1, &y2);
            // Undoes the conversion of SendEventsOfInterest: a stored y of 1 becomes 10, and an x
            // of 3 becomes 1000 when the axis is logarithmic.
            const auto [c1, c2] = Marlo::RectCursors({x1, x2, y1, y2}, !xLinear);
            GatingCursor1->SetposX(c1.x);
            GatingCursor1->SetposY(c1.y);
            GatingCursor2->SetposX(c2.x);
            GatingCursor2->SetposY(c2.y);
            LGatingCursorX1->setText(Marlo::CursorEditText(c1.x));
            LGatingCursorY1->setText(Marlo::CursorEditText(c1.y));
            LGatingCursorX2->setText(Marlo::CursorEditText(c2.x));
            LGatingCursorY2->setText(Marlo::CursorEditText(c2.y));
        }
        {
            // An early cbGatedChange would reset the gates by the old marker count, and the loop
            // below would then read those states instead of the stored ones.
            const QSignalBlocker block(cbGated);
            cbGated->setChecked(gated);
        }
        int number = 0;
        for (int k = 1; k <= 3; ++k)
        {
            TKrelLineCursorEx& m = *Markers[std::size_t(k - 1)];
            // Asks for the marker's gate in the form that matches the gating just read; number
            // ends as the highest active marker.
            if (core.Zarvo13_GetGateState(EngineHandle, Name(Marlo::MarkerGate(k, gated)).constData()))
            {
                float upper = 0, lower = 0;
                core.ZarvoRegion_GetUpperLowerBound(EngineHandle, Name(Marlo::MarkerRegion(k)).constData(), &upper,
                                                    &lower);
                m.SetVisible(true);
                m.SetRange(upper, lower);
                number = k;
            }
            else
                m.SetVisible(false);
        }
        if (number > 0)
        {
            {
                const QSignalBlocker block(NbGates2);
                // The window works with at least two markers, so a lone active M1 still sets 2.
                NbGates2->setValue(std::max(number, 2));
            }
            Id_Marker2->SetCount(std::max(number, 2));
            // Set directly, as SelectMarker would log a histogram change and send bounds that were
            // only just read.
            mSelected = 1;
            {
                const QSignalBlocker block(this);
                Id_Marker2->SetItemIndex(0);
            }
            LCursX2->setText(Marlo::MarkerEditText(double(Markers[0]->PosMin())));
            LCursY2->setText(Marlo::MarkerEditText(double(Markers[0]->PosMax())));
        }
        // Called by hand because toggled was blocked and would not fire for an unchanged box
        // anyway. It shows the cursors, sets the gates, sends the rectangle when gating is on and
        // redraws, once everything has been read.
        cbGatedChange();
    }
    TAReducedAssayForm::LoadAnalysisSettings();
}
