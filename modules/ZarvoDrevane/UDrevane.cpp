/*
 * Runs the apoptosis window on top of the eight-plot form, using plots 1 to 3 in three modes. The
 * constructor builds the controls; FormShow starts the engine, lays down the standard plots and
 * applies mode 0. Mode changes pass through OnDrevaneOptionChanged, gate changes through
 * OnPlotActionMenuClicked and DefinePlotGate, and quadrant moves through QuadrantChanged. Each
 * ends by refreshing the results from the engine's statistics. Plots count from 1 here but from 0
 * in engine calls, and bit masks filled by the engine tell which plots to redraw.
 */
#include "UDrevane.h"

#include "TDrevaneCore.h"
#include "UDrevanePrint.h"

#include "TEightPlotMarkers.h"
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "editor/TPanelTrovlane.h"
#include "device/TDeviceFormParts.h"
#include "app/TAZarvoMsg.h"
#include "older/TOlderFramework.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclFormat.h"
#include "vcl/TVclSets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>

#include <cmath>

using namespace EightPlot;
using Drevane::ModeRow;

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

// Returned by reference, so the constructor, the destructor and Instance() all work on the same
// pointer. It is null while no window is registered.
TADrevane*& InstanceSlot()
{
    static TADrevane* form = nullptr;
    return form;
}

constexpr int kRed = 255; // clRed
// The plot's bit in the engine's masks: plot 1 is 1, plot 2 is 2, plot 3 is 4.
uint16_t OwnBit(int plot) { return uint16_t(1u << (plot - 1)); }

// Same order as TRemembered: the enumerators index RememberedItems, which FillChannelMenu fills by
// the position in this list. A change to one list needs the same change in the other.
const std::array<const char*, 7> kRemembered = {"RED-HLog", "YLW-HLog", "GRN-HLog", "SSC-HLog",
                                                "SSC-HLin", "FSC-HLog", "FSC-HLin"};
enum TRemembered
{
    rmRed,
    rmYlw,
    rmGrn,
    rmSscLog,
    rmSscLin,
    rmFscLog,
    rmFscLin
};

// Parts of the value labels' object names: plot 2, first row, first column becomes
// "lbP2QuadLLCount".
const std::array<const char*, 6> kRowKeys = {"LL", "LR", "UL", "UR", "XPlus", "YPlus"};
const std::array<const char*, 5> kColumnKeys = {"Count", "Cells", "Percent", "XMean", "YMean"};

// Null entries are passed over, and the result is null when no action bears the name.
QAction* ActionNamed(const std::vector<QAction*>& actions, const char* name)
{
    for (QAction* a : actions)
        if (a && a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// The engine's statistics of the plot's slot-0 marker (or of all its events without a name).
int32_t MarkerStats(ZarvoHandle engine, int plot, const QString& name, RegionStatistics* record)
{
    // Held in a local because the engine gets a pointer into it, which must last until the call
    // returns. For a quadrant marker the caller passes room for four records, for a region one.
    const QByteArray key = name.toLatin1();
    return Core().ZarvoAssayEngine_ComputeStatsForMarker(engine, plot - 1, name.isEmpty() ? nullptr : key.constData(),
                                                         record, 0, -1);
}
} // namespace

// Builds what needs no engine; everything that asks the engine waits for FormShow. The base form
// is constructed first, so its client panel, plot menu and gain group are there to be extended.
TADrevane::TADrevane(TACommonZarvo& common, QWidget* parent) : TAEightPlotForm(parent), mCommon(common)
{
    setObjectName(QStringLiteral("ADrevane"));
    LMLTitle->setText(QStringLiteral("Zarvo Drevane"));
    // Its results column and plots are laid out for the wide screen only: a narrower one scrolls the client.
    KeepWideClient();
    FormDrevanePrint = std::make_unique<TFormDrevanePrint>(*this);
    BuildDrevaneControls();
    BuildResultsTable();

    // This window's plot menu: the marker items are gate kinds, "Edit Marker List" removes the gate, and the
    // quadrant marker is an item of its own.
    if (QAction* a = ActionNamed(PlotMenuActions, "AddMarkersRectangularMarker"))
        a->setText(QStringLiteral("Rectangular Gate"));
    if (QAction* a = ActionNamed(PlotMenuActions, "AddMarkersOctagonalMarker"))
        a->setText(QStringLiteral("Octagonal Gate"));
    if (QAction* a = ActionNamed(PlotMenuActions, "AddMarkersEllipticalMarker"))
        a->setText(QStringLiteral("Elliptical Gate"));
    if (QAction* a = ActionNamed(PlotMenuActions, "EditMarkerList"))
        a->setText(QStringLiteral("Remove Gate"));
    if (QAction* quad = ActionNamed(PlotMenuActions, "AddMarkersQuadStatMarker"))
    {
        quad->setText(QStringLiteral("Use QuadStat Marker"));
        if (auto* sub = qobject_cast<QMenu*>(quad->parent()))
        {
            // The item leaves the marker submenu and goes into the main plot menu, ahead of the
            // gate removal item. Removing it from the menu does not change its parent, so it still
            // lives and dies with the submenu.
            sub->removeAction(quad);
            QAction* before = ActionNamed(PlotMenuActions, "EditMarkerList");
            pmPlotActionMenu->insertAction(before, quad);
        }
    }
    GatingMarkerItem = ActionNamed(PlotMenuActions, "AddMarkersRectangularMarker");

    // The refresh rate is the window's alone: no engine row, no change of the data.
    disconnect(CBAcqMode, &QComboBox::activated, this, nullptr);
    // The earlier connections of this signal to the window were cut just above; otherwise one pick
    // would run two handlers.
    connect(CBAcqMode, &QComboBox::activated, this, [this] { OnCBRefreshRate(); });

    // The forward-scatter gain as a step (" x 1" .. " x 32"; the show adds the two highest).
    CbFSCGain = new QComboBox(grpGainsVoltages);
    CbFSCGain->setObjectName(QStringLiteral("CbFSCGain"));
    // Exactly six steps are added here. FormShownHook recognises the unfinished list by that
    // count, so the two numbers must change together.
    for (int step = 1; step <= 6; ++step)
        CbFSCGain->addItem(QLatin1Char(' ') + OlderFramework::FSCGainText(step));
    // Under the fine-gain track, its value beside the track's foot.
    CbFSCGain->setGeometry(150, 168, 80, 20);
    connect(CbFSCGain, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (!Driver() || item < 0)
            return;
        // Items count from 0 and gain steps from 1, so the first item sends step 1. An index of
        // -1, as an emptied box reports, has returned above. A refused gain is only reported; it
        // does not count as a changed setting.
        const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, item + 1);
        if (status != 0)
            WarnRefused(QStringLiteral("FSC gain"), status);
        else if (Adjusting)
            SettingsChanged();
    });
    LbFSCFineGainVal = new QLabel(QStringLiteral("(100%)"), grpGainsVoltages);
    LbFSCFineGainVal->setObjectName(QStringLiteral("LbFSCFineGainVal"));
    LbFSCFineGainVal->setGeometry(150, 150, 54, 16);
    InstanceSlot() = this;
}

// Clears the slot only if it still holds this window: a second window built later has overwritten
// it and must stay registered.
TADrevane::~TADrevane()
{
    if (InstanceSlot() == this)
        InstanceSlot() = nullptr;
}

TADrevane* TADrevane::Instance() { return InstanceSlot(); }

// ---------------------------------------------------------------------------------------------------------
// Controls

void TADrevane::BuildDrevaneControls()
{
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // The mode option: three items captioned "." beside the three reagent lines.
    GBDrevaneOptions = named(new QGroupBox(QStringLiteral(" Reagents "), PAppClient), "GBDrevaneOptions");
    // The options stand in one row under the plots and the results under them at the left: the client's
    // lower right corner is the loader frame's.
    GBDrevaneOptions->setGeometry(4, 300, 230, 78);
    RGDrevaneOption = new QButtonGroup(GBDrevaneOptions);
    RGDrevaneOption->setObjectName(QStringLiteral("RGDrevaneOption"));
    for (int i = 0; i < 3; ++i)
    {
        auto* item = new QRadioButton(QStringLiteral("."), GBDrevaneOptions);
        item->setObjectName(QStringLiteral("RGDrevaneOption%1").arg(i));
        item->setGeometry(8, 18 + i * 18, 28, 16);
        // The button's id is the mode number, which lets DrevaneMode return the checked id
        // directly.
        RGDrevaneOption->addButton(item, i);
        DrevaneOptionItems[size_t(i)] = item;
    }
    Label59 = named(new QLabel(QStringLiteral("SR with 7-AAD\nFAM with 7-AAD\nSR          FAM with 7-AAD"),
                               GBDrevaneOptions),
                    "Label59");
    Label59->setGeometry(36, 17, 190, 56);
    Label59->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* andLabel = named(new QLabel(QStringLiteral("and"), GBDrevaneOptions), "LbAnd");
    QFont small = andLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    andLabel->setFont(small);
    {
        // In the gap the third line leaves between "SR" and "FAM", on that line's baseline.
        const QFontMetrics line(Label59->font()), word(small);
        // The gap runs from the end of "SR " to the start of "FAM", measured in the label's own
        // font, so it follows the system's font size. The small word is centred in it, and the
        // lower limit of 0 keeps it from sliding left over "SR" when the gap is narrower than the
        // word.
        const int gapLeft = 36 + line.horizontalAdvance(QStringLiteral("SR "));
        const int gapRight = 36 + line.horizontalAdvance(QStringLiteral("SR          "));
        // Baseline of the third line: with a line spacing of 16 and an ascent of 12 it lies at 17
        // + 32 + 12 = 61.
        const int baseline = 17 + 2 * line.lineSpacing() + line.ascent();
        const int width = word.horizontalAdvance(QStringLiteral("and"));
        andLabel->setGeometry(gapLeft + std::max(0, (gapRight - gapLeft - width) / 2), baseline - word.ascent(),
                              width, word.height());
        // Each item beside its own line.
        for (int i = 0; i < 3; ++i)
            DrevaneOptionItems[size_t(i)]->move(8, 17 + i * line.lineSpacing() + (line.height() - 16) / 2);
    }
    // A click is the user's: the window's own sets go quietly and call the handler themselves.
    connect(RGDrevaneOption, &QButtonGroup::idClicked, this, [this](int id) { OnDrevaneOptionChanged(RGDrevaneOption, id); });

    // Plot 1's Y axis and its gate.
    GBPlot1YAxis = named(new QGroupBox(QStringLiteral(" Y-Axis "), PAppClient), "GBPlot1YAxis");
    GBPlot1YAxis->setGeometry(238, 300, 230, 84);
    RGPlot1YAxisOptions = new QButtonGroup(GBPlot1YAxis);
    RGPlot1YAxisOptions->setObjectName(QStringLiteral("RGPlot1YAxisOptions"));
    for (int i = 0; i < 2; ++i)
    {
        // The first item starts with mode 0's caption; OnDrevaneOptionChanged rewrites it for the
        // enzyme of modes 0 and 1.
        auto* item = new QRadioButton(i == 0 ? QLatin1String(ModeRow(0).yAxisItem0) : Drevane::kYAxisItem1, GBPlot1YAxis);
        item->setObjectName(QStringLiteral("RGPlot1YAxisOptions%1").arg(i));
        item->setGeometry(8, 18 + i * 18, 216, 16);
        RGPlot1YAxisOptions->addButton(item, i);
        Plot1YAxisItems[size_t(i)] = item;
    }
    connect(RGPlot1YAxisOptions, &QButtonGroup::idClicked, this, [this](int id) { OnRGPlot1YAxisOptionChanged(id); });
    cbEnableGating = named(new QCheckBox(QStringLiteral("Enable Gating"), GBPlot1YAxis), "cbEnableGating");
    cbEnableGating->setGeometry(8, 60, 200, 18);
    connect(cbEnableGating, &QCheckBox::clicked, this, [this] { OnEnableGatingClicked(); });

    // Plot 2's quadrant marker position.
    GBPlot2QuadStat = named(new QGroupBox(QStringLiteral(" Marker Position "), PAppClient), "GBPlot2QuadStat");
    GBPlot2QuadStat->setGeometry(472, 300, 230, 96);
    // Makes one caption and edit in a grid of two columns. Index 3 falls in the second column of
    // the second line: caption at x 118, edit at x 168, both at y 46.
    auto edit = [this](const char* name, const char* caption, int row, double lo, double hi) {
        auto* label = new QLabel(QLatin1String(caption), GBPlot2QuadStat);
        label->setGeometry(8 + (row % 2) * 110, 20 + (row / 2) * 26, 50, 20);
        auto* e = new QLineEdit(GBPlot2QuadStat);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(58 + (row % 2) * 110, 20 + (row / 2) * 26, 52, 20);
        auto* validator = new QDoubleValidator(lo, hi, 2, e);
        // The C locale makes the point the decimal mark whatever the system's language. While
        // typing, the validator lets unfinished or too large numbers stand, which is why
        // OnQuadStatPositionSetClicked clamps them again.
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(validator);
        connect(e, &QLineEdit::textChanged, this, [this] { OnQuadStatPosChanged(); });
        return e;
    };
    LCursX = edit("LCursX", "X:", 0, 1, 10000);
    LCursY = edit("LCursY", "Y:", 1, 1, 10000);
    LCurAngle1 = edit("LCurAngle1", "Angle X:", 2, -44, 44);
    LCurAngle2 = edit("LCurAngle2", "Angle Y:", 3, -44, 44);
    const std::array<QLineEdit*, 4> edits = {LCursX, LCursY, LCurAngle1, LCurAngle2};
    for (int i = 0; i < 4; ++i)
        connect(edits[size_t(i)], &QLineEdit::editingFinished, this, [this, i] { OnQuadStatEditExit(i); });
    BtChangeXCurs = named(new QPushButton(QStringLiteral("Set"), GBPlot2QuadStat), "BtChangeXCurs");
    BtChangeXCurs->setToolTip(QStringLiteral("Set the cursor position on the Apoptosis Dot Plot"));
    BtChangeXCurs->setGeometry(160, 70, 60, 22);
    connect(BtChangeXCurs, &QPushButton::clicked, this, [this] { OnQuadStatPositionSetClicked(); });
}

// Builds two equal blocks, one for plot 2 and one for plot 3. Block index and plot number differ
// by two throughout: block 0 is plot 2. The labels are made once and only their texts change
// later.
void TADrevane::BuildResultsTable()
{
    gbAnalysisResults = new QGroupBox(QStringLiteral("  Analysis Results  "), PAppClient);
    gbAnalysisResults->setObjectName(QStringLiteral("gbAnalysisResults"));
    gbAnalysisResults->setGeometry(4, 400, 560, 262);
    QFont bold = gbAnalysisResults->font();
    bold.setBold(true);
    const std::array<int, 5> lefts = {176, 236, 316, 396, 476};
    const std::array<int, 5> widths = {56, 76, 76, 76, 76};
    for (int block = 0; block < 2; ++block)
    {
        const int plot = block + 2;
        auto* area = new QWidget(gbAnalysisResults);
        area->setObjectName(block == 0 ? QStringLiteral("GBResultsP2") : QStringLiteral("GBResultsP3_QuadStat"));
        area->setGeometry(4, 16 + block * 122, 552, 120);
        (block == 0 ? GBResultsP2 : GBResultsP3_QuadStat) = area;
        TResultsBlock& r = Results[size_t(block)];
        auto header = [&](const QString& text, int column, const QString& name) {
            auto* l = new QLabel(text, area);
            l->setObjectName(name);
            l->setGeometry(lefts[size_t(column)], 0, widths[size_t(column)], 16);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setFont(bold);
            return l;
        };
        header(QStringLiteral("Count"), 0, QStringLiteral("lbP%1_CountHeader").arg(plot));
        header(QStringLiteral("Cells/mL"), 1, QStringLiteral("lbP%1_CellsHeader").arg(plot));
        r.percentHeader = header(QStringLiteral("% of Total"), 2, QStringLiteral("lbP%1_PercentHeader").arg(plot));
        r.xHeader = header(QStringLiteral("x-Mean"), 3, QStringLiteral("lbP%1_XMeanHeader").arg(plot));
        r.yHeader = header(QStringLiteral("y-Mean"), 4, QStringLiteral("lbP%1_YMeanHeader").arg(plot));
        for (int row = 0; row < 6; ++row)
        {
            // The two derived rows stand 4 pixels apart from the quadrants: row 3 starts at 66,
            // row 4 at 86 instead of 82. The last row ends at 118, inside the block's height of
            // 120.
            const int top = 18 + row * 16 + (row >= 4 ? 4 : 0);
            auto* label = new QLabel(area);
            label->setObjectName(QStringLiteral("lbP%1Quad%2").arg(plot).arg(QLatin1String(kRowKeys[size_t(row)])));
            label->setGeometry(2, top, 172, 16);
            label->setFont(bold);
            r.rowLabels[size_t(row)] = label;
            for (int c = 0; c < 5; ++c)
            {
                auto* v = new QLabel(area);
                v->setObjectName(QStringLiteral("lbP%1Quad%2%3")
                                     .arg(plot)
                                     .arg(QLatin1String(kRowKeys[size_t(row)]), QLatin1String(kColumnKeys[size_t(c)])));
                v->setGeometry(lefts[size_t(c)], top, widths[size_t(c)], 16);
                v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                r.values[size_t(row)][size_t(c)] = v;
            }
        }
        // The cover over rows LR to Y+ while the plot holds a region.
        auto* hide = new QWidget(area);
        hide->setObjectName(block == 0 ? QStringLiteral("GBHideP2Stats") : QStringLiteral("GBHideP3Stats"));
        // Starts at 34, the top of the second row, and reaches the block's foot at 120, so the
        // first row stays in view. It needs its filled background to hide the labels under it.
        hide->setGeometry(0, 34, 552, 86);
        hide->setAutoFillBackground(true);
        hide->hide();
        (block == 0 ? GBHideP2Stats : GBHideP3Stats) = hide;
    }
    // Plot 3's block stays hidden until mode 2 shows it.
    GBResultsP3_QuadStat->hide();
}

// Columns are addressed by PMT number, not by position: 1, 3, 4 and 5. PMT 2 is not in the list
// and keeps its state in every mode.
void TADrevane::ShowPmtControls(bool ylw, bool grn, bool ssc, bool nir)
{
    const std::array<std::pair<int, bool>, 4> rows = {{{1, ylw}, {3, grn}, {4, ssc}, {5, nir}}};
    for (const auto& [pmt, shown] : rows)
    {
        ShowPmtColumn(pmt, shown);
        if (LHPM[size_t(pmt)])
            LHPM[size_t(pmt)]->setVisible(shown);
    }
}

// A type outside 1 to 5 borrows row 6 of the table and then has its channel fields overwritten, so
// 0, 6 and 8 come out alike. The last two options are switched off for every type.
EightPlot::TInstrumentConfig TADrevane::InstrumentConfig(int type) const
{
    // Types 1 to 5 as the table has them; any other (the eight-channel type too) is six channels without SSC.
    TInstrumentConfig config = EightPlot::InstrumentConfig(type >= 1 && type <= 5 ? type : 6);
    if (type < 1 || type > 5)
    {
        config.channelCount = 6;
        config.ssc = 0;
        config.grn = true;
        config.sscControls = false;
        config.nir = true;
    }
    config.red2Nir2 = false;
    config.gainPanel = false;
    return config;
}

// Runs again on each mode change, so it first puts all twelve bars away and marks their pairs as
// unused with -1. Only then are six of them brought back, and only where SixBarsShown agrees.
void TADrevane::SetupCompensationPanel()
{
    BuildTwelveBarCompensation();
    for (int k = 1; k <= kTwelveBars; ++k)
    {
        PMCompTrackBar[size_t(k)]->hide();
        LabelPMCompTrack[size_t(k)]->hide();
        lblPMCompTrackValue[size_t(k)]->hide();
        TwelveBarPairs[size_t(k)] = {-1, -1};
    }
    // Removing and adding tabs makes the tab bar announce a new current tab each time. The
    // announcements are held back, and the handler is called once by hand when the tabs are
    // complete.
    const QSignalBlocker blocker(AdjustSettingsTabControl);
    while (AdjustSettingsTabControl->count() > 0)
        AdjustSettingsTabControl->removeTab(0);
    AdjustSettingsTabControl->addTab(QStringLiteral("Gain && PMT Voltages"));
    // Without the bars the tab bar stays narrow with its single tab; with them it is widened to
    // hold the second.
    if (!Drevane::SixBarsShown(ChannelCount, DrevaneMode()))
    {
        AdjustSettingsTabControl->setCurrentIndex(0);
        AdjustSettingsTabControl->resize(138, AdjustSettingsTabControl->height());
        OnAdjustSettingsTabChanged(0);
        return;
    }
    const auto pairs = Drevane::SixBarPairs(ChannelCount);
    // A channel number beyond the names known so far gives an empty caption instead of reading
    // past the list.
    auto name = [this](int channel) {
        return channel >= 0 && channel < int(ChannelNames.size()) ? ChannelNames[size_t(channel)] : QString();
    };
    for (int k = 1; k <= 6; ++k)
    {
        // Bar k takes pair k - 1. With six channels bar 1 gets {1, 3}, and its caption names
        // channel 1 above and channel 3 below, after "- %".
        const auto [a, b] = pairs[size_t(k - 1)];
        TwelveBarPairs[size_t(k)] = {a, b};
        LabelPMCompTrack[size_t(k)]->setText(name(a) + QStringLiteral("\n- %") + name(b));
        PMCompTrackBar[size_t(k)]->show();
        LabelPMCompTrack[size_t(k)]->show();
        lblPMCompTrackValue[size_t(k)]->show();
    }
    AdjustSettingsTabControl->addTab(QStringLiteral("Compensation"));
    AdjustSettingsTabControl->setCurrentIndex(0);
    AdjustSettingsTabControl->resize(246, AdjustSettingsTabControl->height());
    OnAdjustSettingsTabChanged(0);
    ShowTwelveBarValues();
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle

void TADrevane::FormShow()
{
    // The tables are resolved only if one of these two rows is still empty, so showing the window
    // again does not repeat the work.
    if (!DrevaneCore().CreateZarvoDrevaneAssayEngine || !EightPlot2011().GetParamsForChannel)
        ResolveDrevaneCore();
    using Factory = TADAQFormBase::EngineFactory;
    // The factory row has a type of its own and is cast to the framework's. Without an engine the
    // show ends here, before any step that would need one.
    if (!StartEngine(reinterpret_cast<Factory>(DrevaneCore().CreateZarvoDrevaneAssayEngine)))
        return;
    Vimo2Instrument = Core().ZarvoInstrumentDriver_IsConnectedToVimo2Instrument(RealDriver);
    TakeInstrumentConfig();
    GatingMarkerItem = ActionNamed(PlotMenuActions, "AddMarkersRectangularMarker");
    // Gate cursors kept from an earlier removal are let go before the plots are set up anew.
    RemovedGatingCursors[0].reset();
    RemovedGatingCursors[1].reset();
    CbEnablePlotUpdate->hide();
    // "1000 events" is shown, but no point limit applies before the first Adjust Settings.
    Vcl::SetItemIndexQuietly(*CBAcqMode, 4);
    RefreshEventCount = 0;
    ShowSamplingDefaults();

    TAEightPlotForm::FormShow();

    // The narrow layout whatever the screen.
    mWideScreen = false;
    Plots[4].GroupBox->hide();
    Plots[8].GroupBox->hide();
    // The standard set goes first: the loop below saves each plot's parameters as the ones to
    // return to, and they are only known once the set is applied. A parameter of -1 is saved as 0.
    ApplyPlotParams();
    for (int n = 1; n <= 3; ++n)
    {
        Plots[n].BasePlot->setVisible(true);
        Plots[n].SavedXParam = std::max(Plots[n].XParam, 0);
        Plots[n].SavedYParam = std::max(Plots[n].YParam, 0);
        OnPlotResize(n);
    }
    // The left panel stays in place beside the plot area: slid out and back as the older form did, it would
    // lie over the reagent, axis and marker groups, and the slid-in analysis buttons over the results
    // table. Its toggle goes; the analysis buttons keep theirs, so that the results stay in sight.
    HideLeftPanelSlide();
    Core().ZarvoAssayEngine_SetTimeScale(EngineHandle, 60);
    AdjustOnFirstWell();
    // Comes after the standard plots and their markers, which the mode change reads. The null
    // sender marks it as the program's own call, so no question is asked.
    OnDrevaneOptionChanged(nullptr, 0);
    // Cleared after the mode change, because writing the position edits from code also counts as
    // an edit.
    QuadPositionEdited = false;
    if (LPeakNb)
        LPeakNb->setValue(2000);
    ResetWorklistEvents(2000);
    if (Vimo2Instrument)
        if (auto* editor = findChild<QWidget*>(QStringLiteral("BtTrovlane")))
            editor->hide();
    UpdateLoaderButtons();
}

void TADrevane::FormShownHook()
{
    TAEightPlotForm::FormShownHook();
    // Six items mean the two highest gains are still to be added. A second show finds eight and
    // adds nothing. The blocker keeps the additions from reaching the handler that sends a gain to
    // the driver.
    if (CbFSCGain->count() == 6)
    {
        const QSignalBlocker blocker(CbFSCGain);
        CbFSCGain->addItem(QStringLiteral(" x 64"));
        CbFSCGain->addItem(QStringLiteral(" x 128"));
    }
}

void TADrevane::ResetWorklistEvents(int events)
{
    // Does nothing without a worklist page, or when the page holds a widget of another type, so
    // callers need not check.
    if (!WorklistPage)
        return;
    if (auto* page = qobject_cast<TPanelTrovlane*>(WorklistPage->Widget()))
        page->ResetWorklistEventsToAcquire(events);
}

// The base form lays the plots out first, and the mode's own places are then put back. A left of
// -1 stands for the hidden plot 3 of modes 0 and 1, which is not moved.
void TADrevane::OnPAppClientResize()
{
    TAEightPlotForm::OnPAppClientResize();
    const Drevane::TModeRow& row = ModeRow(DrevaneMode());
    for (int n = 1; n <= 3; ++n)
        if (row.plotLefts[size_t(n - 1)] >= 0)
            Plots[n].GroupBox->move(row.plotLefts[size_t(n - 1)], 5);
}

void TADrevane::OnCBRefreshRate() { OnCBRefreshRateChanged(false); }

int TADrevane::DrevaneMode() const
{
    // Counts as mode 0 before the option is built, and while no item is checked, when the group
    // reports -1.
    const int checked = RGDrevaneOption ? RGDrevaneOption->checkedId() : 0;
    return checked < 0 ? 0 : checked;
}

// ---------------------------------------------------------------------------------------------------------
// Instrument settings

void TADrevane::ReadPmtVoltages()
{
    // The edits keep what they show when no driver is present.
    if (!Driver())
        return;
    // PM3, SSC (PM4) and PM5 from the run driver; a failed read keeps the edit's value.
    const std::array<std::pair<int, int>, 3> reads = {{{2, 3}, {3, 4}, {4, 5}}};
    // The driver counts its channels from 0: channel 2 is PM3. The values are set quietly, so that
    // a voltage just read does not go out again as a change by the user.
    for (const auto& [channel, pmt] : reads)
    {
        int32_t volts = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), channel, &volts) == 0)
            Vcl::SetValueQuietly(*PMDisplay[size_t(pmt)], volts);
    }
    // The tracks follow the edits for all five, including PM1 and PM2, which are not read here.
    for (int pmt = 1; pmt <= 5; ++pmt)
        PMTrack[size_t(pmt)]->SetPositionQuietly(PMDisplay[size_t(pmt)]->value());
}

void TADrevane::LoadInstrumentSettings()
{
    TAEightPlotForm::LoadInstrumentSettings();
    // After the base form's loading, so that the voltages read from the driver are the ones that
    // remain shown.
    ReadPmtVoltages();
}

void TADrevane::ShowInstrumentSettings()
{
    TAEightPlotForm::ShowInstrumentSettings();
    ReadPmtVoltages();
    if (EngineHandle && Core().ZarvoAssayEngine_GetSoftwareFineGain)
    {
        // The forward-scatter fine gain sits on a channel that depends on the instrument: 4 for
        // type 4, 5 for types 5 and 6, otherwise 3.
        const int channel = InstrumentType == 4 ? 4 : (InstrumentType == 5 || InstrumentType == 6) ? 5 : 3;
        const int fine = Core().ZarvoAssayEngine_GetSoftwareFineGain(EngineHandle, channel);
        // Only 100 to 200 is taken as a percentage: 150 reads "(150%)", while 0 or 250 falls back
        // to "(100%)".
        const int position = fine >= 100 && fine <= 200 ? fine : 100;
        LbFSCFineGainVal->setText(QStringLiteral("(%1%)").arg(position));
    }
    ShowTwelveBarValues();
}

// Swaps the window between adjusting and normal work: the results and the button group give way
// while the settings are adjusted, and plot 1's gate can be dragged.
void TADrevane::SetAdjustMode(bool on)
{
    TAEightPlotForm::SetAdjustMode(on);
    GBButtonGroup->setVisible(!on);
    gbAnalysisResults->setVisible(!on);
    if (TKrelCustomCursor* c = MarkerCursor(1, 0))
    {
        c->SetActive(on);
        // The gate's second cursor, where it has one, must follow the first, or only half of the
        // marker would answer.
        if (TKrelCustomCursor* c2 = MarkerCursor(1, 0, true))
            c2->SetActive(on);
    }
    cbEnableGating->setEnabled(on);
    Plots[1].GroupBox->setEnabled(on);
    if (on)
    {
        // The stored gain is a step from 1, the item an index from 0; a step of 0 is held at the
        // first item. Set quietly, so that showing the gain does not send it.
        if (THard* hard = THard::Instance())
            Vcl::SetItemIndexQuietly(*CbFSCGain, std::max(0, hard->GetFSCGain() - 1));
        ShowTwelveBarValues();
    }
    // Comes last and sets the gate cursors, the check box and plot 1's group again, this time by
    // the access rights and the worklist's state, so its answer stands.
    EnableAnalysisControls(HasFullAccess());
}

// The times at which plot 1's gate may be changed: during Adjust Settings, or in analysis while no
// session is open. During acquisition the gate stays put, since the termination count depends on
// it.
bool TADrevane::GatingSecondHalf() const { return Adjusting || (IsAnalysisMode() && !SessionOpen); }

bool TADrevane::GateEditable() const { return HasFullAccess() && GatingSecondHalf(); }

void TADrevane::EnableAnalysisControls(bool enable)
{
    TAEightPlotForm::EnableAnalysisControls(enable);
    CbFSCGain->setEnabled(enable);
    // A running worklist locks the plots unless it is paused or in Adjust Settings: with neither,
    // the result is false even for a user with full access.
    const bool e = WorklistRunning() ? enable && (WorklistPaused || Adjusting) : enable;
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        p.BasePlot->setEnabled(e);
        // Plot 1's markers are the gate and obey the stricter rule; the other plots' markers may
        // be moved whenever the plots answer.
        const bool markers = n == 1 ? e && GatingSecondHalf() : e;
        for (int i = 0; i < p.Graph->CursorCount(); ++i)
            p.Graph->GetCursor(i)->SetActive(markers);
        p.XThreshold->SetActive(e && Adjusting);
        p.YThreshold->SetActive(e && Adjusting);
        p.GroupBox->setEnabled(e);
    }
    // A gate belongs to the axes it was drawn on, so plot 1's Y axis may change freely only while
    // the plot has no marker. Otherwise the gating rule applies.
    const bool yAxis = e && (GatingSecondHalf() || Plots[1].MarkerCount < 1);
    GBPlot1YAxis->setEnabled(yAxis);
    cbEnableGating->setEnabled(e && GatingSecondHalf());
    // Remembered for OnAxisClicked, so that a click on the axis itself obeys the same rule as the
    // option group.
    mPlot1AxesAnswer = yAxis;
}

void TADrevane::SetPlotCursorsActive(bool active)
{
    TAEightPlotForm::SetPlotCursorsActive(active);
    // The same worklist rule as in EnableAnalysisControls: during a running protocol the controls
    // answer only when paused or adjusting.
    bool v = active;
    if (WorklistProtocol != 0 && IsProtocolRunning())
        v = active && (WorklistPaused || Adjusting);
    RGDrevaneOption->setExclusive(true);
    for (QRadioButton* item : DrevaneOptionItems)
        item->setEnabled(v);
    // Plot 1's markers follow the gating rule.
    for (int i = 0; i < Plots[1].Graph->CursorCount(); ++i)
        Plots[1].Graph->GetCursor(i)->SetActive(v && GatingSecondHalf());
    SetGatingMarkerActive(Adjusting);
}

// Switches both cursors of plot 1's gate. A true flag still needs full access, and without a
// marker nothing happens.
void TADrevane::SetGatingMarkerActive(bool flag)
{
    if (Plots[1].MarkerCount < 1)
        return;
    if (TKrelCustomCursor* c = MarkerCursor(1, 0))
        c->SetActive(flag && HasFullAccess());
    if (TKrelCustomCursor* c = MarkerCursor(1, 0, true))
        c->SetActive(flag && HasFullAccess());
}

void TADrevane::UpdateToolButtons()
{
    TAEightPlotForm::UpdateToolButtons();
    // Read after the base form's update: the time-scale button then carries its decision, and this
    // window's own groups follow it.
    const bool e = BtnTimeScale->isEnabled();
    for (QRadioButton* item : DrevaneOptionItems)
        item->setEnabled(e);
    GBPlot2QuadStat->setEnabled(e);
}

void TADrevane::ApplyAcquisitionSettings()
{
    // The count counts plot 1's gate whenever plot 1 holds one; the count gate list is not read.
    CountGateName = Plots[1].MarkerCount > 0 ? QStringLiteral("Plot 1") : QString();
    if (!EngineHandle)
        return;
    // Kept in a local for as long as the engine reads the name. Without a gate a null name is
    // passed, and without the count edit the count is 2000.
    const QByteArray gate = CountGateName.toLatin1();
    Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, LPeakNb ? LPeakNb->value() : 2000,
                                                CountGateName.isEmpty() ? nullptr : gate.constData());
    // The standard plot set leaves this gate switched off, so it is made active here before it is
    // counted on.
    if (!CountGateName.isEmpty())
        Core().Zarvo13_SetGateState(EngineHandle, "Plot 1", true);
}

void TADrevane::ApplyTerminationCount()
{
    TAEightPlotForm::ApplyTerminationCount();
    // After the base form's call, so that the count gate chosen by this window is the one the
    // engine keeps.
    ApplyAcquisitionSettings();
}

void TADrevane::UpdateChannelBaseline()
{
    // Baselines are never read here: every value reads "0".
    for (int c = 0; c < 6; ++c)
    {
        // Instruments with fewer channels have no label here. A channel without a name shows " - "
        // and is disabled.
        if (!txtBaselineCh[size_t(c)])
            continue;
        txtBaselineCh[size_t(c)]->setText(QStringLiteral("0"));
        const bool named = !ChannelNames[size_t(c)].isEmpty();
        if (LbChannel[size_t(c)])
            LbChannel[size_t(c)]->setText(named ? ChannelNames[size_t(c)] : QStringLiteral(" - "));
        txtBaselineCh[size_t(c)]->setEnabled(named);
    }
}

void TADrevane::ResetSampleFields()
{
    TAEightPlotForm::ResetSampleFields();
    // The event count goes back to the mode's own: 2000 in modes 0 and 1, 3000 in mode 2.
    if (LPeakNb)
        LPeakNb->setValue(ModeRow(DrevaneMode()).events);
}

void TADrevane::UpdateDisplays()
{
    SetBusy(true);
    TAEightPlotForm::UpdateDisplays();
    FillApoptosisResults();
    SetBusy(false);
}

void TADrevane::ProtocolStopped() { SampleProtocolStopped(); }

void TADrevane::SequenceStarted(QObject* sender) { SampleSequenceStarted(sender); }

void TADrevane::SequenceFinished(QObject* sender) { SampleSequenceFinished(sender); }

void TADrevane::ActionStartExecute() { SampleActionStart(); }

void TADrevane::ActionThresholdExecute(QObject* sender) { SampleActionThreshold(sender); }

void TADrevane::ShowCurrentSample()
{
    // The configuration has to be read before the controls are updated: the mode change in
    // UpdateAnalysisControls builds the compensation bars from the channel count and names.
    ShowSampleInFull([this] {
        // A data set of another configuration shows its own channels.
        if (EngineHandle)
            ReadInstrumentConfig();
        UpdateAnalysisControls();
    });
}

void TADrevane::BtnAcqAnalysisClick()
{
    // The base form switches the mode first, and the answer follows the new one. In acquisition
    // the gate is fixed, in analysis it is free, and during an open session it depends on whether
    // the sample fields are locked.
    TAEightPlotForm::BtnAcqAnalysisClick();
    if (!IsAnalysisMode())
        SetGatingMarkerActive(false);
    else if (SessionOpen)
        SetGatingMarkerActive(!LockSampleFieldsInSession);
    else
        SetGatingMarkerActive(true);
}

void TADrevane::PrintResults()
{
    // The preview is modal through the dialog seam; a print ends done or failed: nothing is waited for.
    FormDrevanePrint->PrintReport(PrintPreview);
}

bool TADrevane::CanPrint() { return FormDrevanePrint->ConfirmPrinter(); }

// ---------------------------------------------------------------------------------------------------------
// Loading a data set's settings

void TADrevane::UpdateAnalysisControls()
{
    // Brings the window in line with a loaded data set. The base form reads the plots and markers
    // first, because the check box, the mode and the marker position below are all derived from
    // them.
    TAEightPlotForm::UpdateAnalysisControls();
    if (!EngineHandle)
        return;
    RebuildGateMenus();
    UpdateGateDisplays();
    // The engine is offered 255 of the 256 bytes, which leaves the last one as the terminator.
    // Without a counting gate the present name stays.
    char counting[256] = {};
    if (Core().ZarvoAssayEngine_GetCountingGateName(EngineHandle, counting, 255) > 0)
        CountGateName = QString::fromLatin1(counting);
    // The plots from 4 on are put away again after the base form's update, as this window has no
    // place for them.
    for (int n = 4; n <= kPlotCount; ++n)
    {
        Plots[n].Minimised = true;
        Plots[n].StatsShown = false;
        Plots[n].ResultsBox->hide();
        Plots[n].GroupBox->hide();
    }
    // Set quietly: a click signal here would make a new gate in place of the loaded one.
    Vcl::SetCheckedQuietly(*cbEnableGating, Plots[1].MarkerCount > 0);
    // A library without this row counts as mode 0.
    int mode = DrevaneCore().ZarvoDrevaneAssayEngine_GetDrevaneMode
                   ? DrevaneCore().ZarvoDrevaneAssayEngine_GetDrevaneMode(EngineHandle)
                   : 0;
    if (!Drevane::ValidMode(mode))
    {
        // A stored mode the option has no item for is shown and applied as mode 0.
        AddLogEntry(4, QStringLiteral("The data set's apoptosis mode %1 is not known: mode 0 is used.").arg(mode));
        mode = 0;
    }
    // The null sender keeps this from asking the user. The call also writes the mode back to the
    // engine, so an unknown stored mode becomes 0 there as well.
    OnDrevaneOptionChanged(nullptr, mode);
    cbEnableGating->setEnabled(GateEditable());
    SetGatingMarkerActive(GatingSecondHalf());
    // Only a quadrant has a centre and two angles to show; with a region on plot 2 the edits are
    // left alone.
    if (Plots[2].MarkerCount > 0 && FirstMarkerType(2) == mkQuadrant)
        ShowQuadPosition();
}

void TADrevane::ShowQuadPosition()
{
    float x = 0, y = 0, a1 = 0, a2 = 0;
    const QByteArray name = Plots[2].Markers.empty() ? QByteArray() : Plots[2].Markers[0].toLatin1();
    // On failure the edits keep their texts. The engine's plot 1 in this call is the window's plot
    // 2.
    if (Core().ZarvoAssayEngine_GetQuadstatMarkerPos(EngineHandle, 1, name.constData(), &x, &y, &a1, &a2) != 0)
        return;
    WriteQuadEdit(LCursX, x);
    WriteQuadEdit(LCursY, y);
    WriteQuadEdit(LCurAngle1, a1);
    WriteQuadEdit(LCurAngle2, a2);
}

void TADrevane::WriteQuadEdit(QLineEdit* edit, double value)
{
    // Written from code, the edit's change handler runs: the marker counts as edited.
    edit->setText(Drevane::PositionText(value));
}

// ---------------------------------------------------------------------------------------------------------
// The standard plot set

int TADrevane::FindParameter(const char* name) const
{
    // An unknown name, a missing engine or a missing row gives parameter 0, so the result can
    // always be used as an index.
    const int32_t p = EngineHandle && Core().Zarvo13_FindParameterNum ? Core().Zarvo13_FindParameterNum(EngineHandle, name) : -1;
    return p < 0 ? 0 : p;
}

// Keeps the window's copy and the engine's settings alike. The copies are updated even without an
// engine, and the marker's only if slot 0 exists.
void TADrevane::SetMarkerCSV(int n, int16_t plotFlags, int16_t markerFlags)
{
    TPlotStructure& p = Plots[n];
    p.CSVFlags = plotFlags;
    if (!p.MarkerSlots.empty())
        p.MarkerSlots[0].CSVFlags = markerFlags;
    if (!EngineHandle)
        return;
    Core().ZarvoAssayEngine_SetCSVSettingsForPlot(EngineHandle, n - 1, uint16_t(plotFlags));
    Core().ZarvoAssayEngine_SetCSVSettingsForMarker(EngineHandle, n - 1, 0, uint16_t(markerFlags));
}

// Lays down the standard plots: three dot plots, quadrants on plots 2 and 3, the fixed gates, mode
// 0 and the export flags. The mode change that follows in FormShow builds on all of these.
void TADrevane::ApplyPlotParams()
{
    if (!EngineHandle)
        return;
    ZarvoCoreTable::Functions& core = Core();
    struct TStandard
    {
        const char* histo;
        const char* x;
        const char* y;
    };
    // Per plot: the histogram's parameter, then the dot plot's X and Y.
    const std::array<TStandard, 3> standard = {{{"FSC-HLog", "FSC-HLog", "YLW-HLog"},
                                                {"YLW-HLog", "YLW-HLog", "RED-HLog"},
                                                {"YLW-HLog", "RED-HLog", "YLW-HLog"}}};
    uint16_t mask = 0;
    for (int n = 1; n <= 3; ++n)
    {
        const TStandard& s = standard[size_t(n - 1)];
        core.ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 1, &mask);
        core.ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, FindParameter(s.histo), &mask);
        core.ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, FindParameter(s.x), FindParameter(s.y), &mask);
        Plots[n].IsHistogram = false;
    }
    Results[0].xHeader->setText(QStringLiteral("YLW MFI"));
    Results[0].yHeader->setText(QStringLiteral("RED MFI"));
    Results[1].xHeader->setText(QStringLiteral("RED MFI"));
    Results[1].yHeader->setText(QStringLiteral("YLW MFI"));
    for (int n = 4; n <= kPlotCount; ++n)
        core.ZarvoAssayEngine_SetPlotType(EngineHandle, n - 1, 0, &mask);
    for (int n = 1; n <= 3; ++n)
    {
        TPlotStructure& p = Plots[n];
        if (p.Minimised)
        {
            p.Minimised = false;
            p.GroupBox->show();
        }
        ShowAsDotPlot(n, false);
    }
    // Only a plot without a marker gets a quadrant, so repeating the set does not stack a second
    // one. Plot 1 gets none, because its marker is a gate the user makes.
    for (int n = 2; n <= 3; ++n)
        if (Plots[n].MarkerCount < 1)
            AddQuadStatMarker(n, true);
    // A gate that exists already keeps its definition: it is only recoloured and switched off.
    for (const char* gate : Drevane::FixedGates())
    {
        // The order of adding matters: "Plot 1" has to be gate 0, which OnDrevaneOptionChanged and
        // GatePlot2ByFirstGate take for granted.
        core.ZarvoAssayEngine_AddGate(EngineHandle, gate, "1");
        core.ZarvoAssayEngine_SetGateColor(EngineHandle, gate, kRed);
        core.Zarvo13_SetGateState(EngineHandle, gate, false);
    }
    const int ylw = FindParameter("YLW-HLog"), red = FindParameter("RED-HLog");
    for (int n = 4; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        core.ZarvoAssayEngine_SetHistoParam(EngineHandle, n - 1, ylw, &mask);
        core.ZarvoAssayEngine_SetDotplotParams(EngineHandle, n - 1, ylw, red, &mask);
        p.Minimised = true;
        p.StatsShown = false;
        p.ResultsBox->hide();
        p.GroupBox->hide();
    }
    RebuildGateMenus();
    UpdateGateDisplays();
    RedrawPlots(true);
    // The item is checked quietly and the engine told directly, without the redrawing and layout
    // of a full mode change.
    Vcl::SetCheckedQuietly(*DrevaneOptionItems[0], true);
    if (DrevaneCore().ZarvoDrevaneAssayEngine_SetDrevaneMode)
        DrevaneCore().ZarvoDrevaneAssayEngine_SetDrevaneMode(EngineHandle, 0);
    SetMarkerCSV(1, 0, 0);
    Plots[1].CSVFlags = 0;
    core.ZarvoAssayEngine_SetCSVSettingsForPlot(EngineHandle, 0, 0);
    // Results leave through the markers of plots 2 and 3 only: the plots themselves export
    // nothing, and neither does plot 1's gate.
    SetMarkerCSV(2, 0, Drevane::kQuadrantCSVFlags);
    SetMarkerCSV(3, 0, Drevane::kQuadrantCSVFlags);
    Vcl::SetCheckedQuietly(*cbEnableGating, false);
}

// ---------------------------------------------------------------------------------------------------------
// Channels and axes

void TADrevane::FillChannelMenu()
{
    // Cleared before the menu is refilled, so that no pointer to an item of the old menu is left
    // behind for OnAxisClicked.
    RememberedItems.fill(nullptr);
    FillChannelMenuWith(
        [](const TChannelParamInfo& info) {
            // The first function chooses the entries: logarithmic parameters of kind 0, and of the
            // linear ones just the two scatter heights named here. The second one remembers the
            // items OnAxisClicked shows and hides.
            const QString& name = info.ShortName;
            if (name.isEmpty() || info.Kind != 0 || name == QLatin1String("NIR-HLog"))
                return false;
            return info.IsLog || name == QLatin1String("FSC-HLin") || name == QLatin1String("SSC-HLin");
        },
        [this](QAction* item, const TChannelParamInfo& info) {
            for (size_t k = 0; k < kRemembered.size(); ++k)
                if (info.ShortName == QLatin1String(kRemembered[k]))
                    RememberedItems[k] = item;
        });
}

void TADrevane::OnAxisClicked(int plot, int axis)
{
    if (plot < 1 || plot > kPlotCount)
        return;
    // Plot 1's axes answer only while its Y-axis option may change.
    if (plot == 1 && !mPlot1AxesAnswer)
        return;
    // Noted before the menu opens, since the choice in it arrives later and needs to know its plot
    // and axis.
    AxisPlot = plot;
    ChannelMenuAxis = axis;
    const int mode = DrevaneMode();
    // In modes 0 and 1 the mode itself fixes plot 1's X axis and both axes of plot 2, so no menu
    // opens for them.
    if (mode != 2 && ((plot == 1 && axis == 0) || plot == 2))
        return;
    const bool plot1X = plot == 1 && axis == 0, plot1Y = plot == 1 && axis == 1;
    auto show = [this](int item, bool visible) {
        if (QAction* a = RememberedItems[size_t(item)])
            a->setVisible(visible);
    };
    // The menu is narrowed for each axis. On plot 1's Y axis mode 0 offers RED and YLW, mode 1 RED
    // and GRN, and mode 2 these three with both SSC items. Plot 1's X axis in mode 2 offers the
    // two FSC items only.
    show(rmSscLog, mode == 2 && plot1Y);
    show(rmSscLin, mode == 2 && plot1Y);
    show(rmFscLog, mode == 2 && plot1X);
    show(rmFscLin, mode == 2 && plot1X);
    show(rmRed, !plot1X && (plot == 1 || mode == 2));
    show(rmYlw, (mode == 0 || mode == 2) && !plot1X);
    show(rmGrn, (mode == 1 || mode == 2) && !plot1X);
    pmChannelSelector->popup(QCursor::pos());
}

void TADrevane::SetPlotAxisParameter(int n, int parameter, bool redraw, int axis)
{
    // The base form changes the axis first; the results header and the Y-axis option then follow
    // it. A parameter number that is not valid ends the work there.
    TAEightPlotForm::SetPlotAxisParameter(n, parameter, redraw, axis);
    if (!ValidParameter(parameter))
        return;
    const TChannelParamInfo& info = ParamInfo[size_t(parameter)];
    TPlotStructure& p = Plots[n];
    if (info.Kind == 1)
        (axis == 1 ? *p.AxeY : *p.AxeX).SetTitre(info.LongName);
    if (n == 2 || n == 3)
        (axis == 0 ? Results[size_t(n - 2)].xHeader : Results[size_t(n - 2)].yHeader)
            ->setText(Drevane::MeanHeader(info.ShortName));
    // The option is set quietly: a click signal would lead back here through
    // OnRGPlot1YAxisOptionChanged.
    if (DrevaneMode() != 2 && n == 1 && axis == 1)
        Vcl::SetCheckedQuietly(*Plot1YAxisItems[info.ShortName == QLatin1String("RED-HLog") ? 1 : 0], true);
}

void TADrevane::SetAxisByName(int plot, const char* name, int axis)
{
    const int parameter = FindParameter(name);
    const int current = axis == 0 ? Plots[plot].XParam : Plots[plot].YParam;
    // An axis that already shows the parameter is left alone, which saves a redraw. Text that
    // depends on the axis must therefore be set by the caller.
    if (current != parameter)
        SetPlotAxisParameter(plot, parameter, true, axis);
}

void TADrevane::OnRGPlot1YAxisOptionChanged(int index)
{
    // Item 0 means the enzyme of the present mode: YLW-HLog in mode 0, GRN-HLog otherwise. Item 1
    // is RED-HLog in each of them.
    const char* name = index == 1 ? "RED-HLog" : DrevaneMode() != 0 ? "GRN-HLog" : "YLW-HLog";
    SetPlotAxisParameter(1, FindParameter(name), true, 1);
}

// ---------------------------------------------------------------------------------------------------------
// The mode

void TADrevane::OnDrevaneOptionChanged(QObject* sender, int index)
{
    // An index outside 0 to 2 becomes 0 before it is used to pick an item or a table row.
    index = Drevane::ModeOrDefault(index);
    Vcl::SetCheckedQuietly(*DrevaneOptionItems[size_t(index)], true);
    GBDrevaneOptions->repaint();
    bool adjustAfter = false;
    // Only a user's click passes a sender. During an open session outside Adjust Settings it must
    // be confirmed, because the change ends the current sample's settings and leads into a new
    // adjustment.
    if (sender && SessionOpen && !Adjusting)
    {
        if (Question(kModeQuestion, true) != 1)
        {
            // The clicked item is already checked when the question appears, so a refusal asks the
            // engine for the mode still in force and checks that one again.
            const int engineMode = EngineHandle && DrevaneCore().ZarvoDrevaneAssayEngine_GetDrevaneMode
                                       ? Drevane::ModeOrDefault(DrevaneCore().ZarvoDrevaneAssayEngine_GetDrevaneMode(EngineHandle))
                                       : 0;
            Vcl::SetCheckedQuietly(*DrevaneOptionItems[size_t(engineMode)], true);
            return;
        }
        SetReadyForNextSample(true);
        adjustAfter = true;
    }
    if (!EngineHandle)
        return;
    // The wait cursor and the halted painting are undone at the end of this method. A return added
    // in between would leave the window frozen.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PAppClient->setUpdatesEnabled(false);
    ZarvoCoreTable::Functions& core = Core();
    if (DrevaneCore().ZarvoDrevaneAssayEngine_SetDrevaneMode)
        DrevaneCore().ZarvoDrevaneAssayEngine_SetDrevaneMode(EngineHandle, index);
    const Drevane::TModeRow& row = ModeRow(index);
    GBPlot1YAxis->setVisible(row.yAxisGroup);
    GBPlot2QuadStat->setVisible(row.positionGroup);
    Plots[2].GatedByLabel->setVisible(row.plot2GateLabel);
    GBResultsP3_QuadStat->setVisible(row.plot3);
    Plots[1].BasePlot->SetCaption(QLatin1String(row.plot1Caption));
    Plots[2].BasePlot->SetCaption(QLatin1String(row.plot2Caption));
    if (index == 2)
    {
        for (int n = 1; n <= 3; ++n)
        {
            Plots[n].GroupBox->move(row.plotLefts[size_t(n - 1)], 5);
            Plots[n].GroupBox->repaint();
        }
        // A plot whose marker is a region gates as before: its gates are active again.
        for (int n = 2; n <= 3; ++n)
        {
            // A type of 0 means no marker could be read, and a quadrant defines no gate; what
            // remains is a region, whose gate is switched on. The combined gate needs a region on
            // plot 1 as well.
            const int type = FirstMarkerType(n);
            if (Plots[n].MarkerCount > 0 && type != mkQuadrant && type > 0)
            {
                core.Zarvo13_SetGateState(EngineHandle, QStringLiteral("Plot %1").arg(n).toLatin1().constData(), true);
                if (Plots[1].MarkerCount > 0)
                    core.Zarvo13_SetGateState(EngineHandle, Drevane::CombinedGate(n).toLatin1().constData(), true);
            }
        }
        // After all the states are set, so the events are sorted once with the final set of active
        // gates.
        core.ReEvaluateAllActiveGates(EngineHandle);
        Plots[3].GroupBox->show();
        Plots[3].Minimised = false;
        ShowAsDotPlot(3, true);
        // Laid out while hidden, plot 3 has had no resize of its own: its plot area is measured now, so that
        // its gate label and buttons stand above it as on the other plots.
        Plots[3].BasePlot->Resize();
        OnPlotResize(3);
        // The mode's axes are applied only when the user picks the mode. For a loaded data set the
        // sender is null, and its own axes stay.
        if (sender)
            for (int n = 1; n <= 3; ++n)
            {
                SetAxisByName(n, row.plotX[size_t(n - 1)], 0);
                SetAxisByName(n, row.plotY[size_t(n - 1)], 1);
            }
        for (int n = 2; n <= 3; ++n)
        {
            // Written even if no axis changed, since SetAxisByName skips an axis that is already
            // right and its header with it.
            TResultsBlock& r = Results[size_t(n - 2)];
            r.xHeader->setText(Drevane::MeanHeader(ParameterShortName(Plots[n].XParam)));
            r.yHeader->setText(Drevane::MeanHeader(ParameterShortName(Plots[n].YParam)));
        }
        ShowPmtControls(row.ylw, row.grn, row.ssc, row.nir);
        // After ShowPmtControls and with the new mode already checked: the number of bars depends
        // on DrevaneMode, which reads the option.
        SetupCompensationPanel();
        for (int n = 1; n <= 3; ++n)
            core.ZarvoAssayEngine_SetCSVSettingsForPlot(EngineHandle, n - 1, 0), Plots[n].CSVFlags = 0;
        SetMarkerCSV(2, 0, Drevane::kQuadrantCSVFlags);
        SetMarkerCSV(3, 0, Drevane::kQuadrantCSVFlags);
        if (!SessionOpen)
            ResetWorklistEvents(3000);
    }
    else
    {
        uint16_t m = 0;
        // Index 2 is plot 3, which modes 0 and 1 do without. Its type goes to 0 in the engine, and
        // its panel is hidden here.
        core.ZarvoAssayEngine_SetPlotType(EngineHandle, 2, 0, &m);
        Plots[3].StatsShown = false;
        Plots[3].Minimised = true;
        Plots[3].GroupBox->hide();
        for (int n = 1; n <= 2; ++n)
        {
            Plots[n].GroupBox->move(row.plotLefts[size_t(n - 1)], 5);
            Plots[n].GroupBox->repaint();
        }
        // In these modes plot 1's gate is the only one in use, active as long as plot 1 holds a
        // marker; the other four are switched off.
        core.Zarvo13_SetGateState(EngineHandle, "Plot 1", Plots[1].MarkerCount > 0);
        for (const char* gate : {"Plot 2", "Plot 3", "Plot 1 And Plot 2", "Plot 1 And Plot 3"})
            core.Zarvo13_SetGateState(EngineHandle, gate, false);
        // Index 0 is the "Plot 1" gate and may stay. A higher index is a gate that has just been
        // switched off, so plot 2 is freed from it.
        if (Plots[2].GateIndex > 0)
            UngatePlot(2);
        if (Plots[1].MarkerCount > 0)
        {
            // Plot 2, the engine's plot 1, is gated by plot 1 without the user's doing. Its bit
            // joins the mask so that the redraw below includes it.
            core.ZarvoAssayEngine_ApplyGateToPlot(EngineHandle, 1, "Plot 1");
            Plots[2].GateIndex = 0;
            ShowGateLabel(2, QStringLiteral("Plot 1"));
            m |= OwnBit(2);
        }
        // These modes count quadrants on plot 2. A region left from mode 2 is replaced through the
        // same path as the menu item, tag 5.
        if (FirstMarkerType(2) != mkQuadrant)
        {
            pmPlotActionMenu->setProperty("plot", 2);
            OnPlotActionMenuClicked(2, 5, 0);
        }
        RefreshPlotsByMask(m);
        SetAxisByName(1, "FSC-HLog", 0);
        const char* d = row.enzyme;
        // A RED-HLog axis suits both modes and is kept. Another one moves to the mode's enzyme:
        // going from mode 0 to mode 1, YLW-HLog becomes GRN-HLog.
        if (ParameterShortName(Plots[1].YParam) == QLatin1String("RED-HLog"))
            Vcl::SetCheckedQuietly(*Plot1YAxisItems[1], true);
        else
        {
            SetAxisByName(1, d, 1);
            Vcl::SetCheckedQuietly(*Plot1YAxisItems[0], true);
        }
        SetAxisByName(2, d, 0);
        SetAxisByName(2, "RED-HLog", 1);
        Plot1YAxisItems[0]->setText(QLatin1String(row.yAxisItem0));
        Results[0].xHeader->setText(Drevane::MeanHeader(ParameterShortName(Plots[2].XParam)));
        Results[0].yHeader->setText(Drevane::MeanHeader(ParameterShortName(Plots[2].YParam)));
        ShowPmtControls(row.ylw, row.grn, row.ssc, row.nir);
        SetupCompensationPanel();
        for (int n = 1; n <= 3; ++n)
            core.ZarvoAssayEngine_SetCSVSettingsForPlot(EngineHandle, n - 1, 0), Plots[n].CSVFlags = 0;
        SetMarkerCSV(2, 0, Drevane::kQuadrantCSVFlags);
        // Plot 3's marker still exists in the engine, so its export is switched off as long as the
        // plot is hidden.
        SetMarkerCSV(3, 0, 0);
        ResetWorklistEvents(2000);
    }
    // While painting is still halted, so that the new layout and the new numbers appear together.
    FillApoptosisResults();
    PAppClient->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // Adjust Settings starts last, when the mode is complete and the normal cursor is back.
    if (adjustAfter)
        ActionThresholdExecute(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Results

void TADrevane::UpdateResultsBox(int n, int index)
{
    // Both plots share one table, so a change on either refills it. The index matters only to the
    // base form.
    if (n == 2 || n == 3)
        FillApoptosisResults();
    TAEightPlotForm::UpdateResultsBox(n, index);
}

int TADrevane::FirstMarkerType(int n) const
{
    // 0 stands for no marker; callers compare with it before they treat the type as a region.
    if (!EngineHandle || n < 1 || n > kPlotCount || Plots[n].MarkerCount < 1)
        return 0;
    return Core().ZarvoAssayEngine_GetDotplotMarkerType(EngineHandle, n - 1, 0);
}

void TADrevane::FillResultsBlock(int block, int n)
{
    TResultsBlock& r = Results[size_t(block)];
    // A gate index of -1 means not gated. The same flag chooses both the header and the percentage
    // taken from the statistics, so the two always agree.
    const bool gated = Plots[n].GateIndex >= 0;
    r.percentHeader->setText(gated ? QStringLiteral("% Gated") : QStringLiteral("% of Total"));
    const double flow = Core().ZarvoAssayEngine_CalculateFlowVolume(EngineHandle);
    const QString name = Plots[n].Markers.empty() ? QString() : Plots[n].Markers[0];
    auto put = [&r](int row, const QStringList& values) {
        // A position missing from the list gives an empty text, so an empty list clears the whole
        // row.
        for (int c = 0; c < 5; ++c)
            r.values[size_t(row)][size_t(c)]->setText(values.value(c));
    };
    const bool quadrant = Core().ZarvoAssayEngine_GetDotplotMarkerType(EngineHandle, n - 1, 0) == mkQuadrant;
    QWidget* cover = block == 0 ? GBHideP2Stats : GBHideP3Stats;
    if (quadrant)
    {
        cover->hide();
        const auto& labels = block == 0 ? ModeRow(DrevaneMode()).plot2Rows : Drevane::Plot3Rows();
        for (int row = 0; row < 6; ++row)
            r.rowLabels[size_t(row)]->setText(QLatin1String(labels[size_t(row)]));
        // A quadrant marker fills four records in the order LL, LR, UL, UR, which QuadrantRows
        // relies on.
        RegionStatistics q[4] = {};
        // A failed computation shows "---", not zeros.
        if (MarkerStats(EngineHandle, n, name, q) != 0)
        {
            for (int row = 0; row < 6; ++row)
                put(row, Drevane::FailedRow());
            return;
        }
        const auto rows = Drevane::QuadrantRows(q, gated);
        for (int row = 0; row < 6; ++row)
            put(row, Drevane::FormatRow(rows[size_t(row)], flow));
        return;
    }
    // A region has one row of numbers. The cover hides the other five and is raised to lie above
    // their labels.
    cover->show();
    cover->raise();
    r.rowLabels[0]->setText(block == 0 ? Drevane::kPlot2RegionRow : Drevane::kPlot3RegionRow);
    RegionStatistics single{};
    if (MarkerStats(EngineHandle, n, name, &single) != 0)
        put(0, Drevane::FailedRow());
    else
        put(0, Drevane::FormatRow(Drevane::RowOf(single, gated), flow));
    for (int row = 1; row < 6; ++row)
    {
        // The covered rows are emptied too, so that no quadrant values stay behind the cover after
        // the marker's type has changed.
        r.rowLabels[size_t(row)]->clear();
        put(row, QStringList());
    }
}

void TADrevane::FillApoptosisResults()
{
    if (!EngineHandle)
        return;
    FillResultsBlock(0, 2);
    // Plot 3's block is hidden in the other modes and keeps its old texts; ResultsTable leaves it
    // out there.
    if (DrevaneMode() == 2)
        FillResultsBlock(1, 3);
    // The table as the runner dumps it: the rows shown, label and five values.
    QStringList lines;
    // Dropping the first row removes the headers. For a hidden plot 3 the list is empty, and
    // dropping from it is harmless.
    for (int plot = 2; plot <= 3; ++plot)
        for (const QStringList& row : ResultsTable(plot).mid(1))
            lines << row.join(QLatin1Char('\t'));
    gbAnalysisResults->setProperty("runnerText", lines.join(QLatin1Char('\n')));
    gbAnalysisResults->repaint();
}

QList<QStringList> TADrevane::ResultsTable(int plot) const
{
    QList<QStringList> rows;
    const int block = plot - 2;
    // Visibility is asked relative to the results group, so the answer is right even while the
    // group or the whole window is hidden, as during Adjust Settings.
    if (block < 0 || block > 1 || (block == 1 && !GBResultsP3_QuadStat->isVisibleTo(gbAnalysisResults)))
        return rows;
    const TResultsBlock& r = Results[size_t(block)];
    rows << QStringList{QString(), QStringLiteral("Count"), QStringLiteral("Cells/mL"), r.percentHeader->text(),
                        r.xHeader->text(), r.yHeader->text()};
    const bool covered = (block == 0 ? GBHideP2Stats : GBHideP3Stats)->isVisibleTo(gbAnalysisResults);
    // With the cover on, only the region's row is returned, matching what the table shows.
    for (int row = 0; row < (covered ? 1 : 6); ++row)
    {
        QStringList cells{r.rowLabels[size_t(row)]->text()};
        for (QLabel* v : r.values[size_t(row)])
            cells << v->text();
        rows << cells;
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------------------
// Plot menu, gates and markers

QString TADrevane::NewPlotMarkerName(int n, int s) const
{
    // From the panel's caption: a descriptive caption names the marker after it.
    return QStringLiteral("P") + Plots[n].BasePlot->Caption() + QStringLiteral(".M%1").arg(s + 1);
}

void TADrevane::OnPlotMenuPopup(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    // The base form prepares the menu first, and this window's rules then override it for the plot
    // and mode at hand.
    TAEightPlotForm::OnPlotMenuPopup(n);
    const TPlotStructure& p = Plots[n];
    const int mode = DrevaneMode();
    const bool v = n == 1 ? GateEditable() : HasFullAccess();
    const int t = p.MarkerCount > 0 ? FirstMarkerType(n) : 0;
    auto item = [this](const char* name) { return ActionNamed(PlotMenuActions, name); };
    auto parentOf = [](QAction* a) { return a ? qobject_cast<QMenu*>(a->parent()) : nullptr; };
    // Each name is used only to find the submenu it belongs to, which is hidden as a whole: the
    // plot type is fixed in this window.
    for (const char* name : {"PlotTypeDotPlot", "PlotTypeHistogram", "PlotTypeNoPlot"})
        if (QMenu* m = parentOf(item(name)))
            m->menuAction()->setVisible(false);
    if (QMenu* add = parentOf(item("AddMarkersRectangularMarker")))
    {
        // In modes 0 and 1 plot 2 keeps its quadrant, so no region is offered for it.
        add->menuAction()->setVisible(mode == 2 || n != 2);
        add->menuAction()->setEnabled(v);
        add->setTitle(p.MarkerCount < 1 ? QStringLiteral("Add Gate Type") : QStringLiteral("Change Gate Type"));
    }
    // The type the plot already has is greyed out; the other two replace it.
    item("AddMarkersRectangularMarker")->setEnabled(t != mkRectangle);
    item("AddMarkersOctagonalMarker")->setEnabled(t != mkOctagon);
    item("AddMarkersEllipticalMarker")->setEnabled(t != mkEllipse);
    item("AddHistogramMarker")->setVisible(p.IsHistogram);
    item("AddHistogramMarker")->setEnabled(true);
    item("EditGateList")->setVisible(false);
    if (ApplyGatesMenu)
    {
        ApplyGatesMenu->menuAction()->setVisible(n != 1 && (n == 3 || mode == 2));
        const QList<QAction*> gates = ApplyGatesMenu->actions();
        // The menu's first item stands for no gate, so gate indexes are shifted by one: -1 checks
        // item 0, and gate 0 checks item 1.
        const int checked = p.GateIndex + 1;
        for (int i = 0; i < gates.size(); ++i)
            gates[i]->setChecked(i == checked);
        const bool plot1 = Plots[1].MarkerCount > 0;
        const int other = n == 2 ? 3 : 2;
        // The other plot can serve as a gate only in mode 2 and only with a region on it; a
        // quadrant gates nothing.
        const bool otherRegion = mode == 2 && Plots[other].MarkerCount > 0 && FirstMarkerType(other) != mkQuadrant;
        for (QAction* g : gates)
        {
            const QString caption = g->text();
            // A plot is never offered its own gate, nor the combination that contains it. For plot
            // 2 the choices are "Plot 1", "Plot 3" and "Plot 1 And Plot 3", each shown only if the
            // regions it needs exist.
            if (caption == QLatin1String("Plot 1"))
                g->setVisible(plot1);
            else if (caption == QStringLiteral("Plot %1").arg(n) || caption == Drevane::CombinedGate(n))
                g->setVisible(false);
            else if (caption == QStringLiteral("Plot %1").arg(other))
                g->setVisible(otherRegion);
            else if (caption == Drevane::CombinedGate(other))
                g->setVisible(plot1 && otherRegion);
        }
    }
    item("AddMarkersQuadStatMarker")->setVisible(mode == 2 && n != 1);
    item("AddMarkersQuadStatMarker")->setEnabled(t != mkQuadrant);
    QAction* remove = item("EditMarkerList");
    remove->setVisible(n == 1);
    remove->setText(QStringLiteral("Remove Gate"));
    remove->setEnabled(p.MarkerCount == 1 && v);
    if (QMenu* back = BackGateMenu)
        back->menuAction()->setVisible(false);
    item("ShowStats")->setVisible(false);
    item("CSVStatsTemplate")->setVisible(mode == 2);
    item("Overlay")->setVisible(false);
    item("Zoom")->setVisible(false);
    item("CopyPlottoClipboard")->setVisible(true);
}

// Takes the first marker off the engine and the screen. The plots the engine reports as affected
// are added to the caller's mask, so several steps can share one redraw.
void TADrevane::RemoveFirstMarker(int n, uint16_t& mask)
{
    TPlotStructure& p = Plots[n];
    if (p.MarkerCount < 1 || p.Markers.empty())
        return;
    uint16_t m = 0;
    uint32_t gates = 0;
    // Copied before the name is cleared further down; the engine needs it for the removal.
    const QByteArray name = p.Markers[0].toLatin1();
    if (EngineHandle)
        Core().ZarvoAssayEngine_RemoveMarkerFromPlot(EngineHandle, n - 1, name.constData(), &m, &gates);
    mask |= m;
    TPlotCursors& slot = p.MarkerSlots[0];
    // Both cursors leave the graph before the slot gives them up, so the graph holds no pointer to
    // a cursor that is then destroyed.
    if (slot.Cursor)
        slot.Cursor->SetGraph(nullptr);
    if (slot.Corner2)
        slot.Corner2->SetGraph(nullptr);
    if (n == 1)
    {
        // Plot 1's last removed cursors wait here until the next removal.
        RemovedGatingCursors[0] = std::move(slot.Cursor);
        RemovedGatingCursors[1] = std::move(slot.Corner2);
    }
    // The slot and the name are emptied, not erased. Positions of other markers stay as they were,
    // and readers of the names must expect empty ones.
    slot = TPlotCursors{};
    p.Markers[0].clear();
    p.MarkerCount -= 1;
    p.BasePlot->RedrawAll();
}

// Clears the gate in the engine, the window's index and the label together. It does not redraw:
// the caller does that with its mask.
void TADrevane::UngatePlot(int n)
{
    if (EngineHandle)
        Core().ZarvoAssayEngine_RemoveGateFromPlot(EngineHandle, n - 1);
    Plots[n].GateIndex = -1;
    Plots[n].GatedByLabel->setText(QStringLiteral("Not Gated"));
    Plots[n].GatedByLabel->setToolTip(QStringLiteral("Not Gated"));
}

void TADrevane::GatePlot2ByFirstGate()
{
    if (!EngineHandle)
        return;
    char name[256] = {}, definition[256] = {};
    // Gate 0 is "Plot 1" as ApplyPlotParams adds it. Its name is read back from the engine and
    // used for both the call and the label.
    Core().ZarvoAssayEngine_GetGateNameAndDef(EngineHandle, 0, name, 255, definition, 255);
    Core().ZarvoAssayEngine_ApplyGateToPlot(EngineHandle, 1, name);
    Plots[2].GateIndex = 0;
    ShowGateLabel(2, QString::fromLatin1(name));
    // The events are drawn again under the new gate before the statistics are read for the
    // results.
    DrawEvents(1, 2);
    UpdateResultsBox(2, -1);
}

QString TADrevane::GateDefinition(const QString& gate) const
{
    // The whole definition: a loaded data set's may be longer than a region's name.
    char buffer[256] = {};
    const QByteArray key = gate.toLatin1();
    // A negative answer means the gate is unknown; the definition is then empty.
    if (!EngineHandle || Core().ZarvoAssayEngine_GetGateDefinition(EngineHandle, key.constData(), buffer, 255) < 0)
        return QString();
    return QString::fromLatin1(buffer);
}

// Turns a marker into a gate in three steps: the marker joins the region list, its region number
// gives the definition, and the definition goes to the gate "Plot n". The gates combined with it
// follow in mode 2. A failure ends the work at that step, and what was already set stays.
void TADrevane::DefinePlotGate(int n, const QString& marker)
{
    if (!EngineHandle)
        return;
    ZarvoCoreTable::Functions& core = Core();
    const QByteArray key = marker.toLatin1();
    // The same text goes to the user and into the event log.
    auto refuse = [this](const QString& text) {
        TAZarvoMsg message(this);
        message.ShowMsg(text);
        AddLogEntry(4, text);
    };
    if (core.ZarvoAssayEngine_AddPlotMarkerToRegionList(EngineHandle, n - 1, key.constData()) != 0)
    {
        refuse(QStringLiteral("Error occurred while trying to add marker - ") + marker +
               QStringLiteral(" to Global Region list."));
        return;
    }
    const int r = core.ZarvoAssayEngine_FindRegionNumber(EngineHandle, key.constData());
    if (r < 0)
        return;
    const QString R = Drevane::RegionDefinition(r);
    const QString G = QStringLiteral("Plot %1").arg(n);
    // Defines one gate and switches it on. False means the message has been shown and the caller
    // should stop.
    auto define = [&](const QString& gate, const QString& definition, uint16_t& m) {
        if (SetGateDefinition(gate, definition, m) != 0)
        {
            refuse(QStringLiteral("Error occurred while trying to set the definition (") + definition +
                   QStringLiteral(") for gate - ") + gate + QStringLiteral("."));
            return false;
        }
        core.Zarvo13_SetGateState(EngineHandle, gate.toLatin1().constData(), true);
        return true;
    };
    uint16_t mask = 0;
    if (!define(G, R, mask))
        return;
    // Combined gates exist for mode 2 only; the other modes use plot 1's gate alone.
    if (DrevaneMode() == 2)
    {
        if (n == 1)
        {
            for (int k = 2; k <= 3; ++k)
            {
                const QString K = QStringLiteral("Plot %1").arg(k);
                // An inactive gate means that plot holds no region, so there is nothing to combine
                // it with.
                if (!core.Zarvo13_GetGateState(EngineHandle, K.toLatin1().constData()))
                    continue;
                uint16_t m2 = 0;
                // Example: region 0 on plot 1 and "R2" on plot 3 make "Plot 1 And Plot 3" equal to
                // "(R1) AND (R2)". Plot 1's part comes first in both branches.
                if (!define(Drevane::CombinedGate(k), Drevane::CombinedDefinition(R, GateDefinition(K)), m2))
                    return;
                mask |= m2;
            }
        }
        else if (core.Zarvo13_GetGateState(EngineHandle, "Plot 1"))
        {
            uint16_t m2 = 0;
            if (!define(Drevane::CombinedGate(n), Drevane::CombinedDefinition(GateDefinition(QStringLiteral("Plot 1")), R), m2))
                return;
            mask |= m2;
        }
    }
    // Menus and labels are refreshed after the last definition, and the plots are redrawn once
    // with all masks together.
    RebuildGateMenus();
    UpdateGateDisplays();
    RefreshPlotsByMask(mask);
}

void TADrevane::OnPlotActionMenuClicked(int n, int tag, int position)
{
    if (n < 1 || n > kPlotCount)
        return;
    uint16_t m = 0;
    switch (tag)
    {
    case 4:
    case 6:
    case 7:
    {
        SetBusy(true);
        // Remembered so that "Enable Gating" brings back the kind of gate used last.
        GatingMarkerItem = ActionNamed(PlotMenuActions, tag == 4   ? "AddMarkersRectangularMarker"
                                                        : tag == 6 ? "AddMarkersOctagonalMarker"
                                                                   : "AddMarkersEllipticalMarker");
        // The old marker goes first, so the plot holds a single marker and the new one becomes its
        // gate.
        RemoveFirstMarker(n, m);
        const bool added = tag == 4 ? AddRectMarker(n, true) : tag == 6 ? AddOctagonalMarker(n, true) : AddEllipseMarker(n, true);
        if (added)
        {
            QString name;
            // Removed markers leave empty names in the list, so the last name that is not empty is
            // the marker just added.
            for (const QString& marker : Plots[n].Markers)
                if (!marker.isEmpty())
                    name = marker;
            DefinePlotGate(n, name);
        }
        RefreshPlotsByMask(m);
        // In modes 0 and 1 plot 2 always follows the first gate, so it is applied again whenever a
        // region has changed.
        if (DrevaneMode() != 2)
            GatePlot2ByFirstGate();
        if (n == 1)
        {
            // The check box follows the menu quietly; its click signal would run this method a
            // second time.
            Vcl::SetCheckedQuietly(*cbEnableGating, true);
            SetGatingMarkerActive(GatingSecondHalf());
        }
        SetBusy(false);
        return;
    }
    case 5:
    {
        SetBusy(true);
        RemoveFirstMarker(n, m);
        AddQuadStatMarker(n, true);
        const int other = n == 2 ? 3 : 2;
        // A quadrant defines no gate. If removing the old region touched the other plot, that plot
        // was gated through it and has to be freed.
        if (n >= 2 && n <= 3 && (m & OwnBit(other)))
            UngatePlot(other);
        RefreshPlotsByMask(m);
        SetBusy(false);
        return;
    }
    case 8:
    {
        SetBusy(true);
        RemoveFirstMarker(n, m);
        if (n == 1)
        {
            Vcl::SetCheckedQuietly(*cbEnableGating, false);
            // The termination count must not refer to a gate that is gone.
            CountGateName.clear();
        }
        // The mask names the plots that lost their gate with the marker: a value of 6 frees plots
        // 2 and 3.
        for (int k = 2; k <= 3; ++k)
            if (m & OwnBit(k))
                UngatePlot(k);
        RefreshPlotsByMask(m);
        SetBusy(false);
        return;
    }
    case 15:
    {
        // The copy names its plot; the panel then shows the caption it had.
        const QString caption = Plots[n].BasePlot->Caption();
        TAEightPlotForm::OnPlotActionMenuClicked(n, tag, position);
        Plots[n].BasePlot->SetCaption(caption);
        return;
    }
    default: TAEightPlotForm::OnPlotActionMenuClicked(n, tag, position); return;
    }
}

void TADrevane::OnEnableGatingClicked()
{
    pmPlotActionMenu->setProperty("plot", 1);
    // Ticking makes a gate of the kind used last, whose menu item carries the tag, or a rectangle
    // (4) if none is known. Unticking takes the removal path, tag 8.
    if (cbEnableGating->isChecked())
        OnPlotActionMenuClicked(1, GatingMarkerItem ? GatingMarkerItem->data().toInt() : 4, 0);
    else
        OnPlotActionMenuClicked(1, 8, 0);
}

TKrelCustomCursor* TADrevane::Plot2Quadrant() const
{
    // Null unless plot 2's first slot holds a quadrant, so callers can use the result as their
    // only check.
    if (Plots[2].MarkerCount < 1 || Plots[2].MarkerSlots.empty() || Plots[2].MarkerSlots[0].Kind != mkQuadrant)
        return nullptr;
    return Plots[2].MarkerSlots[0].Cursor.get();
}

void TADrevane::OnMarkerCursorChange(TKrelCustomCursor* cursor)
{
    // Quadrant cursors are sorted out by identity and go to this window's handler; every other
    // cursor takes the base form's path.
    for (int n = 1; n <= kPlotCount; ++n)
        for (const TPlotCursors& slot : Plots[n].MarkerSlots)
            if (slot.Cursor.get() == cursor && slot.Kind == mkQuadrant)
            {
                OnDPQuadStatCursChanged(cursor);
                return;
            }
    TAEightPlotForm::OnMarkerCursorChange(cursor);
}

void TADrevane::OnDPQuadStatCursChanged(TKrelCustomCursor* cursor) { QuadrantChanged(cursor, nullptr); }

// Carries a quadrant's new position to the engine, the edits and the results. Without typed values
// the cursor itself was moved, and its own coordinates are used.
void TADrevane::QuadrantChanged(TKrelCustomCursor* cursor, const std::array<double, 4>* typed)
{
    int n = 0, s = 0;
    // Finds the plot and slot that own the cursor. If none does, n stays 0 and nothing is sent.
    for (int k = 1; k <= kPlotCount && !n; ++k)
        for (size_t i = 0; i < Plots[k].MarkerSlots.size(); ++i)
            if (Plots[k].MarkerSlots[i].Cursor.get() == cursor)
            {
                n = k;
                s = int(i);
            }
    auto* c = dynamic_cast<TKrelObliqueCrossCursor*>(cursor);
    if (n > 0 && c && EngineHandle)
    {
        SetBusy(true);
        // Typed values go to the engine as typed; a drag sends where the cursor stands.
        std::array<double, 4> v = typed ? *typed : std::array<double, 4>{c->Posx(), c->Posy(), c->angle1(), c->angle2()};
        const QByteArray name = Plots[n].Markers[size_t(s)].toLatin1();
        // On a match v receives the engine's exact values, so the edits below show those and not
        // the cursor's rounded place.
        if (!typed && StandsOnEngineMarker(*c, n, name, v))
        {
            // The cursor's first drawing, or a drag back to where it was: the engine keeps its exact geometry
            // rather than the pixel the cursor stands on.
        }
        else
            Core().ZarvoAssayEngine_SetQuadstatMarkerPos(EngineHandle, n - 1, name.constData(), float(v[0]),
                                                         float(v[1]), float(v[2]), float(v[3]));
        // The position edits belong to plot 2; a quadrant on plot 3 is moved without touching
        // them.
        if (n == 2)
        {
            WriteQuadEdit(LCursX, v[0]);
            WriteQuadEdit(LCursY, v[1]);
            WriteQuadEdit(LCurAngle1, v[2]);
            WriteQuadEdit(LCurAngle2, v[3]);
        }
        DrawEvents(1, n);
        UpdateResultsBox(n, s);
        SetBusy(false);
    }
    // Last, because writing the edits above has marked them as edited although the user typed
    // nothing.
    QuadPositionEdited = false;
}

// Tells whether the cursor stands where the engine's marker is drawn. The test moves the cursor:
// on a match it stays on the engine's centre and the values are filled in, otherwise it is put
// back.
bool TADrevane::StandsOnEngineMarker(TKrelObliqueCrossCursor& c, int n, const QByteArray& name,
                                     std::array<double, 4>& values)
{
    float x = 0, y = 0, a1 = 0, a2 = 0;
    if (Core().ZarvoAssayEngine_GetQuadstatMarkerPos(EngineHandle, n - 1, name.constData(), &x, &y, &a1, &a2) != 0)
        return false;
    // The engine keeps its angles as floats, so the cursor's are narrowed before comparing;
    // otherwise equal angles could differ in their last digits.
    if (float(c.angle1()) != a1 || float(c.angle2()) != a2)
        return false;
    const double px = c.Posx(), py = c.Posy();
    // Where the cursor would stand for the engine's centre: the same pixel means no move.
    c.SetPosx(x);
    c.SetPosy(y);
    if (c.Posx() != px || c.Posy() != py)
    {
        c.SetPosx(px);
        c.SetPosy(py);
        return false;
    }
    values = {x, y, a1, a2};
    return true;
}

void TADrevane::OnQuadStatPositionSetClicked()
{
    auto* c = dynamic_cast<TKrelObliqueCrossCursor*>(Plot2Quadrant());
    // Without an edit since the last update, or without a quadrant on plot 2, the button does
    // nothing.
    if (!QuadPositionEdited || !c)
        return;
    auto value = [](QLineEdit* e, double lo, double hi) {
        // Text that is no number takes the lower limit, 1 for a position and -44 for an angle. A
        // number outside the range is drawn in: 20000 becomes 10000.
        const std::optional<double> v = ParseDecimal(e->text().trimmed());
        return std::clamp(v.value_or(lo), lo, hi);
    };
    const std::array<double, 4> typed = {value(LCursX, 1, 10000), value(LCursY, 1, 10000), value(LCurAngle1, -44, 44),
                                         value(LCurAngle2, -44, 44)};
    c->Setangle1(typed[2]);
    c->Setangle2(typed[3]);
    c->SetPosx(typed[0]);
    c->SetPosy(typed[1]);
    // The position edits show the limited values, so the user sees what was applied.
    WriteQuadEdit(LCursX, typed[0]);
    WriteQuadEdit(LCursY, typed[1]);
    // The typed values are handed on, because reading them back from the cursor would give the
    // pixel it stands on.
    QuadrantChanged(c, &typed);
}

void TADrevane::OnQuadStatEditExit(int edit)
{
    // The order must match the index captured when the edits were connected, and the list of
    // cursor values below.
    const std::array<QLineEdit*, 4> edits = {LCursX, LCursY, LCurAngle1, LCurAngle2};
    QLineEdit* e = edits[size_t(edit)];
    auto* c = dynamic_cast<TKrelObliqueCrossCursor*>(Plot2Quadrant());
    if (!c || !e->text().trimmed().isEmpty())
        return;
    const std::array<double, 4> values = {c->Posx(), c->Posy(), c->angle1(), c->angle2()};
    WriteQuadEdit(e, values[size_t(edit)]);
}
