// The eight-plot window's instrument settings: photomultiplier gains and voltages, compensation, flow rate,
// refresh rate, scales, threshold and master channel, and the adjust mode they are changed in.
#include "TAEightPlotForm.h"
#include "TAEightPlotFormShared.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclSets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace EightPlot;
using namespace EightPlotForm;

// ---------------------------------------------------------------------------------------------------------
// Instrument settings

void TAEightPlotForm::PMTrackChange(int pmt)
{
    // The window numbers photomultipliers from 1 and the driver from 0, so driver calls take pmt -
    // 1. The labels are set before the driver is checked, so they follow the bar even when no
    // driver is there.
    const int p = PMTrack[pmt]->Position();
    LbPMAd[pmt]->setText(GainFactorText(p));
    lbGainPM[pmt]->setText(GainFactorText(p));
    if (!Driver() || !Core().ZarvoRunDriver_SetPMGain)
        return;
    const int32_t status = Core().ZarvoRunDriver_SetPMGain(Driver(), pmt - 1, p);
    if (status != 0)
    {
        // The instrument keeps what it had: show that, not the refused position.
        int32_t gain = 0;
        if (Core().ZarvoRunDriver_GetPMGain(Driver(), pmt - 1, &gain) == 0)
        {
            // Set quietly, because the bar's ordinary change would bring control back here and
            // send the gain a second time.
            PMTrack[pmt]->SetPositionQuietly(gain);
            LbPMAd[pmt]->setText(GainFactorText(gain));
            lbGainPM[pmt]->setText(GainFactorText(gain));
        }
        WarnRefused(QStringLiteral("PM%1 gain %2").arg(pmt).arg(p), status);
        return;
    }
    // Reached only when the driver took the gain. LoadInstrumentSettings and
    // ShowInstrumentSettings also move the bars, and outside adjust mode that must not count as a
    // change of settings.
    if (Adjusting)
        SettingsChanged();
}

void TAEightPlotForm::OnFSCFineTrackChange()
{
    const int p = FSCFineCtrlTrack->Position();
    const QString text = GainFactorText(p);
    LbFSCGain->setText(text);
    lbGainFSC->setText(text);
    LPDGainText->setText(QStringLiteral("FSC Gain: ") + text);
    // Without a driver the three labels still follow the bar, but nothing is sent and the settings
    // do not count as changed.
    if (!Driver())
        return;
    const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, p);
    if (status != 0)
    {
        // After a refusal the gain is read back, and the bar and all three labels return to it, so
        // that they agree with each other and with the instrument.
        int32_t g = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
        {
            FSCFineCtrlTrack->SetPositionQuietly(g);
            LbFSCGain->setText(GainFactorText(g));
            lbGainFSC->setText(GainFactorText(g));
            LPDGainText->setText(QStringLiteral("FSC Gain: ") + GainFactorText(g));
        }
        WarnRefused(QStringLiteral("FSC gain %1").arg(p), status);
        return;
    }
    if (Adjusting)
        SettingsChanged();
}

void TAEightPlotForm::OnFSCFineTrackScroll(int code, int position)
{
    // Only a jump to either end or the end of a scroll sends the gain from here; the positions
    // passed during a drag have other codes and are left out.
    if ((code == TTrackBar::scTop || code == TTrackBar::scBottom || code == TTrackBar::scEndScroll) && EngineHandle &&
        Driver())
        Core().ZarvoRunDriverDriverTivan_SetPDGain(Driver(), 0, position);
}

void TAEightPlotForm::OnGainTrackMouseDown(int x, int y)
{
    // Kept for OnGainTrackMouseUp, which compares the two points to tell a click from a drag.
    FineGainMouseX = x;
    FineGainMouseY = y;
}

void TAEightPlotForm::OnGainTrackMouseUp(int x, int y)
{
    // A release even one pixel away from the press counts as a drag and must not make the bar
    // jump.
    if (x != FineGainMouseX || y != FineGainMouseY)
        return;
    const int position = FineGainPositionForClick(y);
    // The ordinary setter is used here, not the quiet one, so that the bar's change follows and
    // the new gain takes the same path as a dragged one.
    if (position != FSCFineCtrlTrack->Position())
        FSCFineCtrlTrack->SetPosition(position);
}

void TAEightPlotForm::OnCBLowSensitivityClicked(int pmt)
{
    // Several boxes can stand for one calibration channel, so the channel comes from the table and
    // not from pmt. The table counts from 0, the boxes from 1.
    const int channel = PmtControls()[pmt - 1].calibrationChannel;
    const bool checked = cbLowSensitivity[pmt]->isChecked();
    if (channel == 4)
    {
        // Boxes 5 and 7 share channel 4. Both are set whichever was clicked, and quietly, so that
        // the other box's click does not start this method again.
        Vcl::SetCheckedQuietly(*cbLowSensitivity[5], checked);
        Vcl::SetCheckedQuietly(*cbLowSensitivity[7], checked);
    }
    // A voltage of 0 leaves the spin box as it is. Any other value goes in through the ordinary
    // setter, so the spin box reports a change as if it had been typed. Channel 4, for example,
    // lands in spin box 5.
    const long voltage = ResetPMTVoltage(channel, checked);
    if (voltage != 0 && spnPMTGain[channel + 1])
        Vcl::SetValue(*spnPMTGain[channel + 1], int(voltage));
    const QString mark = checked ? QStringLiteral("Yes") : QStringLiteral("No");
    LHPM[channel + 1]->setText(mark);
    if (channel == 4)
        LHPM[7]->setText(mark);
}

void TAEightPlotForm::OnPMTGainSpinChanged(int pmt)
{
    QSpinBox* spin = spnPMTGain[pmt];
    // No value means there is nothing usable to send yet: the box keeps its content, and neither
    // the driver nor the display is touched.
    const std::optional<int> v = TypedVoltage(spin->value());
    if (!v)
        return;
    // TypedVoltage can return another number than the box holds. The box is then corrected
    // quietly, so this method is not entered again for its own correction.
    if (*v != spin->value())
    {
        Vcl::SetValueQuietly(*spin, *v);
    }
    const int channel = pmt - 1;
    // Holds what the display will show: the requested voltage at first, replaced by the
    // instrument's own when a refusal is read back.
    int shown = *v;
    if (Driver())
    {
        const int32_t status = Core().ZarvoRunDriverDriverTivan_SetPMHighVoltage(Driver(), channel, *v);
        if (status != 0)
        {
            int32_t current = 0;
            if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), channel, &current) == 0)
            {
                shown = current;
                Vcl::SetValueQuietly(*spin, current);
            }
            WarnRefused(QStringLiteral("PM%1 voltage %2").arg(pmt).arg(*v), status);
        }
    }
    // Display 7 has no channel of its own here; it repeats channel 4, just as its sensitivity box
    // does.
    Vcl::SetValueQuietly(*PMDisplay[pmt], shown);
    if (channel == 4)
        Vcl::SetValueQuietly(*PMDisplay[7], shown);
    // Comparing the two values tells whether the request stood. If 600 is refused and 550 is read
    // back, the display shows 550 and the settings are not marked as changed.
    if (Adjusting && shown == *v)
        SettingsChanged();
}

void TAEightPlotForm::OnPMTSpinEnter(int pmt)
{
    // Entering the box refreshes it from the instrument. The quiet setter keeps a mere change of
    // focus from sending a voltage.
    int32_t v = 0;
    if (Driver() && Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), pmt - 1, &v) == 0)
        Vcl::SetValueQuietly(*spnPMTGain[pmt], v);
}

void TAEightPlotForm::OnPMTSpinExit(int pmt)
{
    QSpinBox* spin = spnPMTGain[pmt];
    // A spin box can keep its last number while its text is empty, so empty text is counted as 0,
    // which falls outside the range below.
    const int value = spin->text().trimmed().isEmpty() ? 0 : spin->value();
    // Both limits belong to the range: 250 and 999 stay, while 249 is replaced by the voltage read
    // from the driver.
    if (value >= 250 && value <= 999)
        return;
    int32_t v = 0;
    if (Driver() && Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), pmt - 1, &v) == 0)
        Vcl::SetValueQuietly(*spin, v);
}

void TAEightPlotForm::LoadInstrumentSettings()
{
    // The base class loads its part first, and does so even when there is no driver.
    TADAQFormDevice::LoadInstrumentSettings();
    if (!Driver())
        return;
    int32_t g = 0;
    if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
    {
        lbGainFSC->setText(GainFactorText(g));
        LPDGainText->setText(QStringLiteral("FSC Gain: ") + GainFactorText(g));
        FSCFineCtrlTrack->SetPositionQuietly(g);
    }
    for (int c = 0; c < kPmtCount; ++c)
    {
        int32_t v = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) != 0)
            continue;
        // Each photomultiplier has a voltage display, but only the first six have a spin box,
        // hence the extra test on c. A channel whose voltage cannot be read keeps what it showed.
        Vcl::SetValueQuietly(*PMDisplay[c + 1], v);
        if (spnPMTGain.size() > size_t(c + 1) && c < 6 && spnPMTGain[c + 1])
            Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
    }
    for (int c : GainReadOrder())
    {
        // A photomultiplier the instrument lacks has no gain to show or send.
        int32_t gain = 0;
        if (Core().ZarvoRunDriver_GetPMGain(Driver(), c, &gain) != 0)
            continue;
        // Through the bar's change: the gain goes to the driver again, as the original's window did.
        PMTrack[c + 1]->SetPosition(gain);
        // Written here as well, so the label is right whether or not moving the bar raised a
        // change.
        lbGainPM[c + 1]->setText(GainFactorText(gain));
    }
}

void TAEightPlotForm::ShowInstrumentSettings()
{
    TADAQFormDevice::ShowInstrumentSettings();
    if (!EngineHandle)
        return;
    // These marks come from the calibration state and not from the driver, so they are also shown
    // when no driver is present.
    for (int c = 0; c < kPmtCount; ++c)
    {
        const bool high = IsHighCalibrationVoltageSet(c);
        Vcl::SetCheckedQuietly(*cbLowSensitivity[c + 1], high);
        LHPM[c + 1]->setText(high ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    if (Driver())
    {
        for (int c = 0; c < kPmtCount; ++c)
        {
            int32_t v = 0;
            if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) != 0)
                continue;
            Vcl::SetValueQuietly(*PMDisplay[c + 1], v);
            if (c < 6 && spnPMTGain[c + 1])
                Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
        }
        int32_t g = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
        {
            // The same gain number is put into words in two ways: instrument type 7 uses the fine
            // scale text, the others the step text. The panel with the fine gain bar is likewise
            // shown only for type 7, further down.
            const QString text = InstrumentType == 7 ? GainFactorText(g) : StepGainFactorText(g);
            FSCFineCtrlTrack->SetPositionQuietly(g);
            LPDGainText->setText(QStringLiteral("FSC Gain: ") + text);
            lbGainFSC->setText(text);
            LbFSCGain->setText(text);
        }
    }
    GainPanel->setVisible(InstrumentType == 7);
    // Both amounts are kept in members because the edit handlers hand them to LimitedAmount
    // together with the typed text.
    mDilution = Core().ZarvoAssayEngine_GetDilutionFactor(EngineHandle);
    mVolume = Core().ZarvoAssayEngine_GetOriginalVolume(EngineHandle);
    EDilution->setText(FormatAmount(mDilution));
    ETotalVolume->setText(FormatAmount(mVolume));
    if (Driver())
        for (int c : GainReadOrder())
        {
            int32_t gain = 0;
            if (Core().ZarvoRunDriver_GetPMGain(Driver(), c, &gain) != 0)
                continue;
            PMTrack[c + 1]->SetPosition(gain);
            lbGainPM[c + 1]->setText(GainFactorText(gain));
        }
    // An index outside the list leaves the choice alone. The quiet setter matters, since
    // OnCBRefreshRateChanged would store the rate again and clear the dots.
    const int rate = StoredRefreshRate();
    if (rate >= 0 && rate < CBAcqMode->count())
        Vcl::SetItemIndexQuietly(*CBAcqMode, rate);
}

void TAEightPlotForm::ShowGainsAndVoltages()
{
    // This method only displays. Unlike the two loading methods above, it moves the gain bars
    // quietly as well, so no gain is sent back to the driver.
    if (!Driver())
        return;
    int32_t g = 0;
    if (Core().ZarvoRunDriverDriverTivan_GetPDGain(Driver(), 0, &g) == 0)
    {
        LPDGainText->setText(QStringLiteral("FSC Gain: ") + GainFactorText(g));
        LbFSCGain->setText(GainFactorText(g));
        lbGainFSC->setText(GainFactorText(g));
    }
    for (int c = 0; c < 6; ++c)
    {
        int32_t v = 0;
        if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) != 0)
            continue;
        Vcl::SetValueQuietly(*PMDisplay[c + 1], v);
        Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
    }
    for (int c : GainReadOrder())
    {
        int32_t gain = 0;
        if (Core().ZarvoRunDriver_GetPMGain(Driver(), c, &gain) != 0)
            continue;
        PMTrack[c + 1]->SetPositionQuietly(gain);
        // The bar was moved quietly, so PMTrackChange does not run and both labels have to be
        // written here.
        LbPMAd[c + 1]->setText(GainFactorText(gain));
        lbGainPM[c + 1]->setText(GainFactorText(gain));
    }
}

void TAEightPlotForm::SetupCompensationPanel()
{
    // Everything is hidden and unpaired first, so no pair from an earlier channel count survives.
    // Slots count from 1, buttons and layout entries from 0. A pair of -1 and -1 means the slot
    // stands for no matrix element.
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        LbCompTrackVal[k]->hide();
        CompTrackBar[k]->hide();
        LbCompTrackHead[k]->hide();
        LbCompTrackPMT[k]->hide();
        CompensationPairs[k] = {-1, -1};
        CompensationGroup->button(k - 1)->setEnabled(false);
    }
    const TCompensationLayout layout = CompensationLayout(ChannelCount);
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        const bool shown = layout.slotShown[k - 1];
        LbCompTrackVal[k]->setVisible(shown);
        CompTrackBar[k]->setVisible(shown);
        LbCompTrackHead[k]->setVisible(shown);
        LbCompTrackPMT[k]->setVisible(shown);
        CompensationGroup->button(k - 1)->setEnabled(layout.itemEnabled[k - 1]);
    }
    // The handler is called directly because checking a button that is already checked raises no
    // signal, and the pairs would then stay at -1.
    if (layout.selected >= 0)
    {
        CompensationGroup->button(layout.selected)->setChecked(true);
        OnRGCompensationChannelChanged(layout.selected);
    }
}

void TAEightPlotForm::OnRGCompensationChannelChanged(int item)
{
    // The chosen item fixes the matrix column, and every other shown slot supplies a row. Choosing
    // item 2 takes slot 3 out of use and pairs the remaining slots with that column.
    const int column = CompensationColumn(ChannelCount, item);
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        // Asks whether the bar would be visible if its group were shown. Plain visibility would be
        // false while another tab is in front, and the pairs would not be built.
        if (!CompTrackBar[k]->isVisibleTo(grpCompensation3))
            continue;
        const bool chosen = k == item + 1;
        CompensationPairs[k] = chosen ? std::array<int, 2>{-1, -1}
                                      : std::array<int, 2>{CompensationRow(ChannelCount, k - 1), column};
        for (QWidget* w : {static_cast<QWidget*>(CompTrackBar[k]), static_cast<QWidget*>(LbCompTrackHead[k]),
                           static_cast<QWidget*>(LbCompTrackVal[k]), static_cast<QWidget*>(LbCompTrackPMT[k])})
            w->setEnabled(!chosen);
        // The slot's pair was cleared above, so this move to 0 cannot write a matrix element. With
        // the steps reversed it would overwrite the element the slot stood for before.
        if (chosen)
            CompTrackBar[k]->SetPosition(0);
    }
    ShowCompensationValues();
}

void TAEightPlotForm::ShowCompensationValues()
{
    if (!EngineHandle)
        return;
    for (int k = 1; k <= kCompensationSlots; ++k)
    {
        const auto [row, column] = CompensationPairs[k];
        if (row < 0 || column < 0)
            continue;
        // The engine holds a negative fraction, the window a positive percentage. An element of
        // -0.125 gives c = 125, a bar position of 1250 and the text 12.5.
        const float element = Core().ZarvoAssayEngine_GetColorCorrectionMatrixElement(EngineHandle, row, column);
        const double c = double(Vcl::Round(double(element) * -1000.0));
        CompTrackBar[k]->SetPosition(int(Vcl::Trunc(c * 10)));
        LbCompTrackVal[k]->setText(Vcl::Format(QStringLiteral("%2.1f"), {c / 10.0}));
    }
}

void TAEightPlotForm::OnPMCompTrackBarChanged(int slot)
{
    // Reverses the scaling of ShowCompensationValues. The whole-number division drops the last
    // digit, so positions 1250 to 1259 all give 125 and the element -0.125.
    const int a = CompTrackBar[slot]->Position() / 10;
    if (grpCompensation3->isVisibleTo(GBAdjust) || true)
        LbCompTrackVal[slot]->setText(CompensationText(CompTrackBar[slot]->Position()));
    // Outside adjust mode, or for a slot without a pair, the bar changes only its label. This
    // keeps the engine's matrix untouched while bars are filled by code.
    const auto [row, column] = CompensationPairs[slot];
    if (!Adjusting || !EngineHandle || row < 0 || column < 0)
        return;
    Core().ZarvoAssayEngine_SetColorCorrectionMatrixElement(EngineHandle, row, column, -float(a) / 1000.0f);
    Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
}

void TAEightPlotForm::OnAdjustSettingsTabChanged(int tab)
{
    grpGainsVoltages->setVisible(tab == 0);
    // With twelve bars the compensation is spread over two groups on tabs 1 and 2, and the single
    // group stays hidden. Otherwise that single group takes tab 1.
    grpCompensation3->setVisible(!TwelveBars && tab == 1);
    if (TwelveBars)
    {
        grpCompensation1->setVisible(tab == 1);
        grpCompensation2->setVisible(tab == 2);
    }
}

void TAEightPlotForm::RGFlowrateChange(int item)
{
    // The limits on item keep the two table lookups below within their four entries. A disabled
    // group or a call outside adjust mode changes nothing.
    if (!Adjusting || !RGFlowrate->isEnabled() || item < 0 || item > 3)
        return;
    const int cutOff = FlowCutOffs()[item];
    // The list follows the flow rate even with the filter off, so the matching cut-off is already
    // selected when SetAdjustMode later reads it. The engine gets it now only if the filter is on.
    Vcl::SetItemIndexQuietly(*CBUpsamplingCutOff, cutOff);
    if (cbUpsamplingFilter->isChecked())
        Core().ZarvoAssayEngine_SetUpsamplingCutoffFrequency(EngineHandle, cutOff);
    Core().ZarvoAssayEngine_SetCapillaryRunSpeed(EngineHandle, FlowSpeeds()[item]);
    SettingsChanged();
}

void TAEightPlotForm::OnCBRefreshRateChanged(bool bySender)
{
    const int index = CBAcqMode->currentIndex();
    if (index < 0 || index >= int(RefreshCounts().size()))
        return;
    RefreshEventCount = RefreshCounts()[index];
    StoreRefreshRate(index);
    // SetAdjustMode passes false to apply the current rate again, which must not mark the data as
    // modified.
    if (bySender && EngineHandle)
        Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
    ClearDotBuffers();
    for (int n = 1; n <= kPlotCount; ++n)
    {
        TPlotStructure& p = Plots[n];
        // A count of 0 leaves the buffer's capacity as it was, while the curve's limit below takes
        // the 0.
        if (RefreshEventCount > 0)
            p.DotBuffer->SetCapacity(RefreshEventCount);
        // The curve is used for dot plots only; its old points are dropped along with the buffers
        // cleared above.
        if (!p.IsHistogram)
        {
            p.Curve->MaxDatas = RefreshEventCount;
            p.Curve->Data().Clear();
        }
    }
}

void TAEightPlotForm::OnMinADReadingCntScroll(int code, int position)
{
    // Clearing results and plots at every step of a drag would be wasteful, so this waits for a
    // jump to an end or for the scroll to finish.
    if (code != TTrackBar::scTop && code != TTrackBar::scBottom && code != TTrackBar::scEndScroll)
        return;
    ClearResults();
    ResetPlots();
    // The entry can be absent from the function table, so it is tested before the call.
    if (EngineHandle && EightPlot2011().SetMinConsecutiveSamples)
        EightPlot2011().SetMinConsecutiveSamples(EngineHandle, position);
}

int TAEightPlotForm::GetSelectedChannel(bool areaWidthList) const
{
    const QString text = areaWidthList ? CbAreaWidthParam->currentText() : CbMasterCh->currentText();
    // The loop includes index ChannelCount itself, and the second limit keeps it within the names.
    // Empty text is excluded because it would match a channel without a name.
    for (int i = 0; i <= ChannelCount && i < int(ChannelNames.size()); ++i)
        if (!text.isEmpty() && ChannelNames[i] == text)
            return i;
    // The area and width list may have no channel, reported as -1, but the master choice falls
    // back to channel 0.
    return areaWidthList ? -1 : 0;
}

void TAEightPlotForm::OnCountScaleChanged(int n, int value)
{
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    // Read before it is overwritten, as the markers are scaled by new over old. When the maximum
    // goes from 200 to 400, a bar at 50 moves to 400 * 50 / 200 = 100, still a quarter of the
    // height. The test for a positive value prevents a division by zero.
    const long double previous = p.AxeY->LinMax;
    p.AxeY->LinMax = value;
    p.AxeY->SetMax(value);
    // The histogram markers' bars keep their height relative to the scale.
    if (previous > 0)
        for (int i = 0; i < p.Graph->CursorCount(); ++i)
            if (auto* bar = dynamic_cast<TKrelLineCursorEx*>(p.Graph->GetCursor(i)))
                bar->SetPosY(value * bar->PosY() / previous);
    p.BasePlot->RedrawAll();
}

void TAEightPlotForm::OnScaleTrackChange(bool width)
{
    // Both labels follow the bar at any time; the engine is told only in adjust mode.
    const int value = (width ? WidthTrack : AreaTrack)->Position();
    const QString text = QString::number(value);
    (width ? LbWidth : LbArea)->setText(text);
    (width ? LbWidthScale : LbAreaScale)->setText(text);
    if (!Adjusting || !EngineHandle)
        return;
    if (width)
        Core().ZarvoAssayEngine_SetWidthScale(EngineHandle, value);
    else
        Core().ZarvoAssayEngine_SetAreaScale(EngineHandle, value);
    Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
}

void TAEightPlotForm::OnCBAreaWidthParameterChanged()
{
    if (!Adjusting || !EngineHandle)
        return;
    SettingsChanged();
    ZarvoCoreTable::Functions& core = Core();
    // If the engine refuses the channel, the parameter list is still the old one, so the plots
    // need no rebuilding. A choice that matches no name is passed on as -1.
    if (core.ZarvoAssayEngine_SetChannelForAreaWidthCalc(EngineHandle, GetSelectedChannel(true)) != 0)
        return;
    // Stays set until the end of the method; a new early return in between would have to clear it.
    SetBusy(true);
    // The engine's parameter list changed: a plot that showed an area or width parameter, or one that is
    // gone, is set up again (a parameter that is gone falls back to the plot's saved one).
    LoadParameterInfo();
    FillChannelMenu();
    auto areaOrWidth = [this](int parameter) {
        return ValidParameter(parameter) && (ParamInfo[size_t(parameter)].Kind == 2 || ParamInfo[size_t(parameter)].Kind == 3);
    };
    // One bit for each plot, bit i standing for Plots[i + 1]. It gathers the plots the engine
    // reports as changed and those set up again here, so that they are redrawn once at the end.
    uint16_t mask = 0;
    for (int i = 0; i < kPlotCount; ++i)
    {
        TPlotStructure& p = Plots[i + 1];
        int32_t x = 0, y = 0;
        core.ZarvoAssayEngine_GetDotplotParams(EngineHandle, i, &x, &y);
        // Judged before the fallback below, while x and y still hold what the engine has for this
        // plot.
        bool marked = areaOrWidth(x) || areaOrWidth(y);
        for (auto [value, saved] : {std::pair<int32_t*, int>{&x, p.SavedXParam}, std::pair<int32_t*, int>{&y, p.SavedYParam}})
            if (!ValidParameter(*value))
            {
                *value = saved;
                marked = true;
            }
        if (marked)
        {
            uint16_t changed = 0;
            // The engine keeps dot plot and histogram parameters for every plot, so both are
            // corrected whichever kind is shown. The window's own fields and axes change only for
            // the kind on display.
            core.ZarvoAssayEngine_SetDotplotParams(EngineHandle, i, x, y, &changed);
            mask |= changed;
            if (!p.IsHistogram)
            {
                // The old points were placed by the former parameters and would be wrong on the
                // new axes.
                p.Curve->Data().Clear();
                p.XParam = x;
                p.YParam = y;
                SetupAxis(*p.AxeX, x);
                SetupAxis(*p.AxeY, y);
                mask |= uint16_t(1u << i);
            }
        }
        int32_t h = 0;
        core.ZarvoAssayEngine_GetHistoParam(EngineHandle, i, &h);
        marked = areaOrWidth(h);
        if (!ValidParameter(h))
        {
            // A histogram has one parameter, and its fallback is the plot's saved X parameter.
            h = p.SavedXParam;
            marked = true;
        }
        if (marked)
        {
            uint16_t changed = 0;
            core.ZarvoAssayEngine_SetHistoParam(EngineHandle, i, h, &changed);
            mask |= changed;
            if (p.IsHistogram)
            {
                p.XParam = h;
                SetupAxis(*p.AxeX, h);
                mask |= uint16_t(1u << i);
            }
        }
    }
    // Titles and threshold cursors depend on the parameters of the axes, so they follow after all
    // plots are done and before the redraw.
    SetAxisTitles();
    UpdateThresholdCursors();
    if (mask)
        RefreshPlotsByMask(mask);
    SetBusy(false);
}

void TAEightPlotForm::ApplyMasterChannel(int channel)
{
    if (EngineHandle)
    {
        const int32_t status = Core().ZarvoEventDetection_SetMasterChannel(EngineHandle, channel);
        if (status != 0)
        {
            // On a refusal the engine's own channel takes the place of the requested one. The
            // method then goes on with it, so the list, the cursors and the label all describe the
            // channel in force.
            const int current = Core().ZarvoAssayEngine_GetMasterChannel(EngineHandle);
            WarnRefused(QStringLiteral("Threshold channel %1").arg(channel), status);
            channel = current;
            if (channel >= 0 && channel < int(ChannelNames.size()))
                Vcl::SetItemIndexQuietly(*CbMasterCh, CbMasterCh->findText(ChannelNames[channel]));
        }
    }
    SetMasterChannel(channel);
    UpdateThresholdCursors();
    ShowThresholdChannelLabel();
    // The threshold belongs with the channel, so the value in the box is sent again for the one
    // now in force.
    BtnSetMasterThClick();
}

void TAEightPlotForm::BtnSetMasterThClick()
{
    const int value = LbMasterThVal->value();
    if (EngineHandle)
    {
        // The engine takes a 16-bit threshold, so the box must not allow more than 32767, or the
        // value sent would differ from the one shown.
        const int32_t status = Core().ZarvoEventDetection_SetMasterThreshold(EngineHandle, int16_t(value));
        if (status != 0)
        {
            const int current = Core().ZarvoAssayEngine_GetMasterThreashold(EngineHandle);
            WarnRefused(QStringLiteral("Threshold %1").arg(value), status);
            // The box, the stored value and the cursors return to the engine's threshold together,
            // and the settings do not count as changed.
            LbMasterThVal->setValue(current);
            SetMasterThresholdValue(current);
            UpdateThresholdCursors();
            return;
        }
    }
    SetMasterThresholdValue(value);
    UpdateThresholdCursors();
    if (Adjusting)
        SettingsChanged();
}

void TAEightPlotForm::OnCbMasterThChange()
{
    if (!Adjusting)
        return;
    // The channel goes first: after a refusal the list has been set back, and both the label and
    // the default threshold below are taken from its text.
    ApplyMasterChannel(GetSelectedChannel(false));
    if (LThFSC)
        LThFSC->setText(CbMasterCh->currentText());
    // A new channel starts from a default, 100 for FSC and 10 for the others. Setting the box
    // sends nothing by itself here, so the click handler is called to apply it.
    LbMasterThVal->setValue(CbMasterCh->currentText() == QLatin1String("FSC") ? 100 : 10);
    BtnSetMasterThClick();
}

void TAEightPlotForm::OnThresHoldValChanged()
{
    int value = SPDG->value();
    // A threshold below 1 is raised to 1. It then goes through LbMasterThVal, because
    // BtnSetMasterThClick reads its value from there.
    if (value <= 0)
        value = 1;
    LbMasterThVal->setValue(value);
    BtnSetMasterThClick();
}

void TAEightPlotForm::UpdateCountGateName()
{
    // Both no selection (-1) and the first entry (0) mean that no gate limits the count, expressed
    // as an empty name.
    CountGateName = CbCountGate->currentIndex() <= 0 ? QString() : CbCountGate->currentText();
}

void TAEightPlotForm::ApplyAcquisitionSettings()
{
    UpdateCountGateName();
    if (!EngineHandle)
        return;
    // Kept in a variable because the pointer taken from it must stay valid for both calls below.
    const QByteArray gate = CountGateName.toLatin1();
    // Without the count control the termination count is 0. The gate's state is switched on only
    // if a gate was chosen.
    Core().ZarvoAssayEngine_SetTerminationCount(EngineHandle, LPeakNb ? LPeakNb->value() : 0, gate.constData());
    if (!CountGateName.isEmpty())
        Core().Zarvo13_SetGateState(EngineHandle, gate.constData(), true);
}

void TAEightPlotForm::EDilutionChange()
{
    // The previous amount goes in with the limits, and the accepted amount is written back, so the
    // box always ends with the value in use and in the usual format.
    const double value = LimitedAmount(EDilution->text(), kDilutionMin, kDilutionMax, mDilution);
    mDilution = value;
    EDilution->setText(FormatAmount(value));
    // The engine's value is compared with a tolerance, since an exact test could take mere float
    // rounding for a change. A difference of 0.005 is not sent, one of 0.02 is.
    if (EngineHandle && std::fabs(value - Core().ZarvoAssayEngine_GetDilutionFactor(EngineHandle)) >= 0.01)
        Core().ZarvoAssayEngine_SetDilutionFactor(EngineHandle, float(value));
    UpdateDisplays();
}

void TAEightPlotForm::ETotalVolumeChange()
{
    const double value = LimitedAmount(ETotalVolume->text(), kVolumeMin, kVolumeMax, mVolume);
    mVolume = value;
    ETotalVolume->setText(FormatAmount(value));
    if (EngineHandle && std::fabs(value - Core().ZarvoAssayEngine_GetOriginalVolume(EngineHandle)) >= 0.01)
        Core().ZarvoAssayEngine_SetOriginalVolume(EngineHandle, float(value));
}

void TAEightPlotForm::StoreSampleInfo()
{
    if (EngineHandle)
    {
        // Read from the boxes and not from the members, so that text typed but not yet handled is
        // included. Here the amounts are sent without comparing them first.
        const double dilution = LimitedAmount(EDilution->text(), kDilutionMin, kDilutionMax, mDilution);
        const double volume = LimitedAmount(ETotalVolume->text(), kVolumeMin, kVolumeMax, mVolume);
        Core().ZarvoAssayEngine_SetDilutionFactor(EngineHandle, float(dilution));
        Core().ZarvoAssayEngine_SetOriginalVolume(EngineHandle, float(volume));
    }
    TADAQFormDevice::StoreSampleInfo();
}

void TAEightPlotForm::EnableAnalysisControls(bool enable)
{
    TADAQFormDevice::EnableAnalysisControls(enable);
    FSCFineCtrlTrack->setEnabled(enable);
    for (int pmt = 1; pmt <= kPmtCount; ++pmt)
    {
        PMTrack[pmt]->setEnabled(enable);
        cbLowSensitivity[pmt]->setEnabled(enable);
        if (pmt <= 6 && spnPMTGain[pmt])
            spnPMTGain[pmt]->setEnabled(enable);
    }
    EDilution->setEnabled(enable);
    ETotalVolume->setEnabled(enable);
    RGFlowrate->setEnabled(enable);
    AreaTrack->setEnabled(enable);
    WidthTrack->setEnabled(enable);
    for (QAction* item : ChannelMenuItems)
        item->setEnabled(enable);
    // These controls need both permission and adjust mode; the ones above need permission alone.
    // SetAdjustMode therefore calls this method near its end.
    const bool adjusting = enable && Adjusting;
    CbMasterCh->setEnabled(adjusting);
    CbAreaWidthParam->setEnabled(adjusting);
    LbMasterThVal->setEnabled(adjusting);
    BtnSetMasterCh->setEnabled(adjusting);
    CbCountGate->setEnabled(adjusting);
    SetPlotCursorsActive(enable);
}

void TAEightPlotForm::SetAdjustMode(bool on)
{
    TADAQFormDevice::SetAdjustMode(on);
    for (int n = 1; n <= kPlotCount; ++n)
    {
        Plots[n].XThreshold->SetActive(on);
        Plots[n].YThreshold->SetActive(on);
    }
    // Done on entering and on leaving, and it sends the threshold too. The label follows
    // afterwards because a refusal can change the list's text.
    ApplyMasterChannel(GetSelectedChannel(false));
    if (LThFSC)
        LThFSC->setText(CbMasterCh->currentText());
    // With a client 700 high and a group 450 high the group goes to 700 - 450 - 2 = 248. One
    // taller than the client is placed at 0.
    if (on)
    {
        // At 305 pixels, or as much higher as a lower screen's client needs to show the whole group.
        GBAdjust->move(PAppClient->width() - GBAdjust->width() - 2,
                       std::max(0, std::min(305, PAppClient->height() - GBAdjust->height() - 2)));
        GBAdjust->raise();
        GBAdjust->show();
        if (EngineHandle)
        {
            Core().ZarvoAssayEngine_SetUpSamplingFilter(EngineHandle, cbUpsamplingFilter->isChecked());
            if (cbUpsamplingFilter->isChecked())
                Core().ZarvoAssayEngine_SetUpsamplingCutoffFrequency(EngineHandle, CBUpsamplingCutOff->currentIndex());
        }
        if (Driver())
            for (int c = 0; c < 6; ++c)
            {
                int32_t v = 0;
                if (Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage(Driver(), c, &v) == 0)
                    Vcl::SetValueQuietly(*spnPMTGain[c + 1], v);
            }
        // Gives the curves back the point limit that leaving adjust mode sets to 0.
        OnCBRefreshRateChanged(false);
        ShowCompensationValues();
    }
    else
    {
        GBAdjust->hide();
        for (int n = 1; n <= kPlotCount; ++n)
            if (!Plots[n].IsHistogram)
                Plots[n].Curve->MaxDatas = 0;
        // What was drawn while adjusting is discarded before the termination count and gate are
        // handed to the engine.
        ResetPlots();
        ClearResults();
        ApplyAcquisitionSettings();
    }
    CbMasterCh->setEnabled(on);
    CbAreaWidthParam->setEnabled(on);
    LbMasterThVal->setEnabled(on);
    if (SPDG)
        SPDG->setEnabled(on);
    BtnSetMasterCh->setEnabled(on);
    // Comes after the lines above because it narrows them: without full access the channel and
    // threshold controls are disabled again even in adjust mode.
    EnableAnalysisControls(HasFullAccess());
    // A zoomed plot is laid out again beside the group (or back in its own half without it).
    if (ZoomedPlot > 0)
        LayoutPlot(ZoomedPlot);
    else
        CoverPlots();
}

void TAEightPlotForm::UpdateChannelBaseline()
{
    // Stored baselines are used only in analysis mode, and then only if a file is open or the
    // sample list has entries.
    const bool stored = AnalysisMode && (AnalysisFileOpen || (SampleListBox && SampleListBox->count() > 0));
    for (int c = 0; c < 8; ++c)
    {
        QLineEdit* value = txtBaselineCh[size_t(c)];
        // The 0 remains for a channel without a name, and also when there are neither stored
        // baselines nor adjusted settings to take a value from.
        value->setText(QStringLiteral("0"));
        const QString& name = ChannelNames[size_t(c)];
        if (name.isEmpty())
        {
            LbChannel[size_t(c)]->setText(QStringLiteral(" - "));
            value->setEnabled(false);
            continue;
        }
        LbChannel[size_t(c)]->setText(name);
        value->setEnabled(true);
        if (stored || SettingsAdjusted)
            value->setText(QString::number(ChannelBaseline(c, stored)));
    }
}
