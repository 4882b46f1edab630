// What the quantitation and apoptosis-enzyme windows share beyond the protein-expression window: taking in the
// started engine's instrument, and the twelve-bar compensation panel whose bars each write one element of
// the colour-correction matrix, labelled with the pair of channels.
#include "TAEightPlotForm.h"
#include "TAEightPlotFormShared.h"

#include "app/TZarvoCore.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclFormat.h"
#include "vcl/TVclSets.h"

#include <QCheckBox>

#include <QGroupBox>
#include <QLabel>
#include <QTabBar>

#include <algorithm>

using namespace EightPlot;
using EightPlotForm::Core;

// Copies the started engine's instrument type, channel count and parameter count into the window,
// and links up to twelve sliders to elements of the engine's colour-correction matrix. The layout
// step builds the widgets on first use, gives each slider in use its matrix row and column in
// TwelveBarPairs, and then refreshes the tabs and values. That table then serves both directions:
// one method reads elements into the sliders, the other writes slider moves back to the engine. A
// pair of -1 marks a slider that has no element.
TInstrumentConfig TAEightPlotForm::ReadInstrumentConfig()
{
    InstrumentType = Core().ZarvoAssayEngine_GetInstrumentType(EngineHandle);
    const TInstrumentConfig config = InstrumentConfig(InstrumentType);
    ChannelCount = config.channelCount;
    // A negative ssc means the configuration does not decide the matter, so HasSSCChannel keeps
    // the value it had.
    if (config.ssc >= 0)
        HasSSCChannel = config.ssc == 1;
    LastParameterIndex = Core().ZarvoAssayEngine_GetNumParameters(EngineHandle) - 1;
    return config;
}

void TAEightPlotForm::TakeInstrumentConfig()
{
    // Must run first: it sets InstrumentType, which the next call takes as its argument. The
    // returned configuration is not needed here, as the members already hold what was read.
    ReadInstrumentConfig();
    SetupChannels(InstrumentType);
    SetupCompensationPanel();
    BaseCaption = windowTitle();
    if (cbDumpRAWData)
    {
        cbDumpRAWData->hide();
        Vcl::SetCheckedQuietly(*cbDumpRAWData, false);
    }
}

void TAEightPlotForm::BuildTwelveBarCompensation()
{
    // The widgets are built once per window, so repeated layouts reuse them and do not stack a
    // second set in the group.
    if (TwelveBars)
        return;
    TwelveBars = true;
    grpCompensation3->hide();
    for (int g = 1; g <= 2; ++g)
    {
        auto* group = new QGroupBox(GBAdjust);
        group->setObjectName(QStringLiteral("grpCompensation%1").arg(g));
        group->setGeometry(2, 40, 246, 190);
        group->hide();
        (g == 1 ? grpCompensation1 : grpCompensation2) = group;
    }
    QFont columnFont = GBAdjust->font();
    columnFont.setPointSizeF(6.5);
    for (int k = 1; k <= kTwelveBars; ++k)
    {
        // Bars 1-6 go to the first group and 7-12 to the second, each in six columns 38 pixels
        // apart. Bar 8 gives column 7 % 6 = 1 in the second group, so its left edge is at 12 + 38
        // = 50.
        QGroupBox* group = k <= 6 ? grpCompensation1 : grpCompensation2;
        const int column = (k - 1) % 6;
        auto* bar = new TTrackBar(Qt::Vertical, group);
        bar->setObjectName(QStringLiteral("PMCompTrackBar%1").arg(k));
        bar->setRange(0, 10000);
        bar->setSingleStep(10);
        bar->setPageStep(10);
        bar->SetFrequency(1000);
        bar->setGeometry(12 + column * 38, 40, 20, 124);
        PMCompTrackBar[k] = bar;
        auto* label = new QLabel(group);
        label->setObjectName(QStringLiteral("LabelPMCompTrack%1").arg(k));
        label->setGeometry(2 + column * 38, 8, 38, 30);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setFont(columnFont);
        LabelPMCompTrack[k] = label;
        auto* value = new QLabel(QStringLiteral("0.0"), group);
        value->setObjectName(QStringLiteral("lblPMCompTrack%1Value").arg(k));
        value->setGeometry(2 + column * 38, 168, 38, 14);
        value->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        value->setFont(columnFont);
        lblPMCompTrackValue[k] = value;
        // The bar number is captured by value, so each connection keeps its own k after the loop
        // has moved on.
        connect(bar, &TTrackBar::Change, this, [this, k] { OnPMCompTwelveBarChanged(k); });
    }
}

void TAEightPlotForm::LayoutTwelveBarCompensation(int channelCount)
{
    BuildTwelveBarCompensation();
    // All bars are reset first, so that going from a layout with more bars to one with fewer
    // leaves no old bar visible or still tied to a matrix element.
    for (int k = 1; k <= kTwelveBars; ++k)
    {
        PMCompTrackBar[k]->hide();
        LabelPMCompTrack[k]->hide();
        lblPMCompTrackValue[k]->hide();
        TwelveBarPairs[k] = {-1, -1};
    }
    const TTwelveBarLayout layout = TwelveBarLayout(channelCount);
    auto name = [this](int channel) {
        return channel >= 0 && channel < int(ChannelNames.size()) ? ChannelNames[std::size_t(channel)] : QString();
    };
    for (int k = 1; k <= layout.bars; ++k)
    {
        // Bars count from 1 but the layout's pairs from 0, hence k - 1.
        const auto [a, b] = layout.pairs[std::size_t(k - 1)];
        TwelveBarPairs[k] = {a, b};
        LabelPMCompTrack[k]->setText(name(a) + QStringLiteral("\n- %") + name(b));
        PMCompTrackBar[k]->show();
        LabelPMCompTrack[k]->show();
        lblPMCompTrackValue[k]->show();
    }
    {
        // Removing and adding tabs changes the current index; blocked signals keep the tab handler
        // from running on a half-filled row. The handler is therefore called by hand for tab 0
        // further down.
        const QSignalBlocker blocker(AdjustSettingsTabControl);
        while (AdjustSettingsTabControl->count() > 0)
            AdjustSettingsTabControl->removeTab(0);
        for (const QString& tab : layout.tabs)
            AdjustSettingsTabControl->addTab(tab);
        AdjustSettingsTabControl->setCurrentIndex(0);
    }
    AdjustSettingsTabControl->resize(layout.tabWidth, AdjustSettingsTabControl->height());
    // The group widens to the tab row, so that the third tab of six channels is not cut off; it keeps to
    // the client's right edge, as it is placed when shown.
    const int adjustWidth = std::max(kAdjustGroupWidth, layout.tabWidth + 4);
    if (GBAdjust->width() != adjustWidth)
    {
        // A visible group grows to the left: at x 700 and width 250 the right edge is 950, so a
        // new width of 300 moves x to 650. A hidden one keeps its x.
        const int right = GBAdjust->x() + GBAdjust->width();
        GBAdjust->setGeometry(GBAdjust->isVisibleTo(PAppClient) ? right - adjustWidth : GBAdjust->x(), GBAdjust->y(),
                              adjustWidth, GBAdjust->height());
    }
    OnAdjustSettingsTabChanged(0);
    // Comes after the pairs are assigned, since it looks up each bar's matrix element through
    // them.
    ShowTwelveBarValues();
}

void TAEightPlotForm::ShowTwelveBarValues()
{
    if (!EngineHandle || !TwelveBars)
        return;
    for (int k = 1; k <= kTwelveBars; ++k)
    {
        const auto [row, column] = TwelveBarPairs[k];
        if (row < 0 || column < 0)
            continue;
        const float element = Core().ZarvoAssayEngine_GetColorCorrectionMatrixElement(EngineHandle, row, column);
        PMCompTrackBar[k]->SetPositionQuietly(CompensationPosition(element));
        // The text is made from the slider position, not from the raw element, so it reads the
        // same as when the user drags the bar to that place.
        lblPMCompTrackValue[k]->setText(CompensationText(CompensationPosition(element)));
    }
}

void TAEightPlotForm::OnPMCompTwelveBarChanged(int bar)
{
    const int position = PMCompTrackBar[bar]->Position();
    // The label follows the bar even when the checks below stop the write to the engine.
    lblPMCompTrackValue[bar]->setText(CompensationText(position));
    const auto [row, column] = TwelveBarPairs[bar];
    if (!Adjusting || !EngineHandle || row < 0 || column < 0)
        return;
    Core().ZarvoAssayEngine_SetColorCorrectionMatrixElement(EngineHandle, row, column, CompensationElement(position));
    Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
}
