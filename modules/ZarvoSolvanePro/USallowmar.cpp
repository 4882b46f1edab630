/*
 * Runs the eight-plot window on an engine reached through two tables of function pointers: the
 * shared core table and the build's own, whose rows may be absent. FormShow starts the engine,
 * turns away an instrument of the wrong type, reads the stored settings, and only then lets the
 * base form show itself. Near its end it registers a static call-back, which finds the window
 * through a process-wide slot; FormHide withdraws it. Many overrides run the base's or a shared
 * sample step first and then add this window's own part, and the small-tube flag read in FormShow
 * picks a different path for threshold, abort and ready.
 */
#include "USallowmar.h"

#include "TSallowmarCore.h"
#include "UFormSallowmarPrint.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "dialogs/TAParamNamesDlg.h"
#include "app/THard.h"
#include "device/ILoaderPanel.h"
#include "loader/TAAutoLoaderMsg.h"
#include "dialogs/TATimeScale.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclFormat.h"
#include "vcl/TVclSets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

// The slot lives in a function so that the static call-back, which is handed no object, can still
// find the window. The constructor fills it and the destructor empties it.
TASallowmar*& InstanceSlot()
{
    static TASallowmar* form = nullptr;
    return form;
}
} // namespace

TASallowmar::TASallowmar(TACommonZarvo& common, QWidget* parent) : TAEightPlotForm(parent), mCommon(common)
{
    setObjectName(QStringLiteral("ASallowmar"));
    FormSallowmarPrint = std::make_unique<TFormSallowmarPrint>(*this);
    LMLTitle->setText(QStringLiteral("Zarvo SolvanePro [Beta]"));
    InstanceSlot() = this;
}

TASallowmar::~TASallowmar()
{
    // If a second window was made later, the slot holds that one, and destroying the older window
    // must not empty it.
    if (InstanceSlot() == this)
        InstanceSlot() = nullptr;
}

TASallowmar* TASallowmar::Instance() { return InstanceSlot(); }

void TASallowmar::OnUpdateGainAndVoltage()
{
    if (TASallowmar* form = Instance())
        form->ShowGainsAndVoltages();
}

int TASallowmar::StoredRefreshRate() const
{
    // Both the engine and the row are checked, since either can be null. The fallback 0 is also a
    // valid index, so FormShow then selects the first refresh rate.
    return EngineHandle && SallowmarCore().ZarvoSallowmarAssayEngine_GetRefreshRate
               ? SallowmarCore().ZarvoSallowmarAssayEngine_GetRefreshRate(EngineHandle)
               : 0;
}

void TASallowmar::StoreRefreshRate(int index)
{
    if (EngineHandle && SallowmarCore().ZarvoSallowmarAssayEngine_SetRefreshRate)
        SallowmarCore().ZarvoSallowmarAssayEngine_SetRefreshRate(EngineHandle, index);
}

bool TASallowmar::IsHighCalibrationVoltageSet(int channel) const
{
    return EngineHandle && SallowmarCore().ZarvoSallowmarAssayEngine_IsHighCaliberationVoltageSet &&
           SallowmarCore().ZarvoSallowmarAssayEngine_IsHighCaliberationVoltageSet(EngineHandle, channel);
}

long TASallowmar::ResetPMTVoltage(int channel, bool high)
{
    return EngineHandle && SallowmarCore().ZarvoSallowmarAssayEngine_ResetPMTVoltage
               ? SallowmarCore().ZarvoSallowmarAssayEngine_ResetPMTVoltage(EngineHandle, channel, high)
               : 0;
}

int TASallowmar::GetMaxConcentration()
{
    // Without an engine there is no trigger to read, and 500 stands in for it.
    return EngineHandle ? Core().ZarvoAssayEngine_GetHighConcentrationTrigger(EngineHandle) : 500;
}

void TASallowmar::ResetSampleFields()
{
    TAEightPlotForm::ResetSampleFields();
    if (LPeakNb)
        LPeakNb->setValue(5000);
    EDilution->setText(QStringLiteral("1"));
    ETotalVolume->setText(QStringLiteral("10"));
}

void TASallowmar::UpdateDisplays()
{
    SetBusy(true);
    TAEightPlotForm::UpdateDisplays();
    for (int n = 1; n <= EightPlot::kPlotCount; ++n)
        UpdateResultsBox(n, -1);
    SetBusy(false);
}

void TASallowmar::ShowFlowInfo()
{
    TAEightPlotForm::ShowFlowInfo();
    if (!EngineHandle)
        return;
    // The gate name is held in a local so that the pointer handed to the engine stays valid for
    // the whole call.
    const QByteArray gate = CountGateName.toLatin1();
    const int32_t counted = Core().GetEventCountForGate(EngineHandle, gate.constData());
    // The count is held within 0 and the bar's maximum: with a maximum of 5000, a count of 7200
    // fills the bar and a negative count shows as 0.
    if (PbEvents)
        PbEvents->setValue(std::max(0, std::min(counted, PbEvents->maximum())));
}

void TASallowmar::ProtocolStopped()
{
    SampleProtocolStopped();
    ShowResultsBoxes(true);
}

void TASallowmar::SequenceStarted(QObject* sender)
{
    // The boxes are hidden for a sample run only. A quick clean or a backflush leaves the last
    // results in view.
    SampleSequenceStarted(sender, [this] {
        if (!QuickCleanRunning && !BackflushRunning)
            ShowResultsBoxes(false);
    });
}

void TASallowmar::SequenceFinished(QObject* sender)
{
    SampleSequenceFinished(sender);
    ShowResultsBoxes(true);
}

void TASallowmar::ApplyTerminationCount()
{
    TAEightPlotForm::ApplyTerminationCount();
    // The two edit handlers are called by hand, and the acquisition settings are applied last,
    // after whatever the handlers have changed.
    EDilutionChange();
    ETotalVolumeChange();
    ApplyAcquisitionSettings();
}

void TASallowmar::ActionStartExecute() { SampleActionStart(); }

void TASallowmar::ActionThresholdExecute(QObject* sender)
{
    SampleActionThreshold(sender, [this] {
        // The small-tube instrument has no sequencer to report the adjust run: the window enters adjust
        // mode itself, once the sample before is kept.
        if (!Vimo2Instrument)
            return true;
        // The save must come before the plots and results are cleared. When it fails, the step
        // returns false with the unsaved sample still on display and adjust mode not entered.
        if (!SaveCurrentSample())
            return false;
        Vcl::SetCheckedQuietly(*CBAutoLoader, false);
        EnterAdjustMode();
        ResetPlots();
        ClearResults();
        return true;
    });
}

void TASallowmar::ActionEscapeExecute()
{
    if (!Vimo2Instrument)
    {
        TAEightPlotForm::ActionEscapeExecute();
        return;
    }
    PhaseAfterRun = QStringLiteral("Run Aborted");
    AddLogEntry(1, QStringLiteral("Abort button Clicked"));
    // An abort needs both an engine and a protocol handle. The handle is zeroed straight
    // afterwards, so the same protocol is not aborted a second time.
    if (CurrentProtocol && EngineHandle)
        Core().ZarvoProtocolEngine_AbortProtocol(EngineHandle, CurrentProtocol);
    CurrentProtocol = 0;
    if (EngineHandle)
        Core().ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    // ProtocolFinished is called directly, and last, so that it finds the run marked as aborted,
    // no current protocol, and no sample running or pending.
    Aborted = true;
    SampleRunning = SamplePending = false;
    ProtocolFinished(this);
}

void TASallowmar::SetReadyForNextSample(bool ready)
{
    // The base goes first because the texts set below replace its own on the small-tube
    // instrument.
    TAEightPlotForm::SetReadyForNextSample(ready);
    if (!Vimo2Instrument)
        return;
    if (ready)
    {
        ActionStart->setText(QStringLiteral("Acquire Next Sample"));
        LAutoTitle->setText(QStringLiteral("Ready for Next Sample"));
    }
    else
        ActionStart->setText(QStringLiteral("Save and Close\rCurrent Sample"));
}

int32_t TASallowmar::ChannelBaseline(int channel, bool stored) const
{
    return EngineHandle && SallowmarCore().ZarvoSallowmarAssayEngine_GetChannelBaseline
               ? SallowmarCore().ZarvoSallowmarAssayEngine_GetChannelBaseline(EngineHandle, channel, stored)
               : 0;
}

void TASallowmar::PrintResults()
{
    // The preview is modal through the dialog seam; a print ends done or failed: nothing is waited for.
    FormSallowmarPrint->PrintReport(PrintPreview);
}

bool TASallowmar::CanPrint() { return FormSallowmarPrint->ConfirmPrinter(); }

void TASallowmar::AutoLoaderBtMaybeCleanClick()
{
    // The tray is sent out before the message appears. An answer other than 1 then returns with no
    // protocol started and no button disabled.
    Core().ZarvoLoadDriver_LoadEjectTray(InstrumentDriver(), false);
    TAAutoLoaderMsg message(this);
    if (message.ShowTrayMessage(kCleanRinsePrompt) != 1)
        return;
    BringButtonGroupToFront();
    if (AutoLoader)
    {
        AutoLoader->DisableAllButtons();
        if (QPushButton* clean = AutoLoader->Button(ELoaderButton::MaybeClean))
            clean->setEnabled(false);
    }
    StartProtocol(this, QStringLiteral("MaybeClean Protocol"));
    // SequenceStarted tests this flag before it hides the results boxes; while it is set they
    // stay.
    QuickCleanRunning = true;
    LAutoTitle->setText(QStringLiteral("Ready to Start"));
    LockSampleControls();
}

void TASallowmar::ShowCurrentSample()
{
    ShowSampleInFull([this] {
        // A data set of another configuration shows its own channels.
        if (EngineHandle)
            GainPanel->setVisible(ReadInstrumentConfig().gainPanel);
        UpdateAnalysisControls();
        for (int n = 1; n <= EightPlot::kPlotCount; ++n)
            Plots[n].BasePlot->setVisible(true);
    });
}

void TASallowmar::BtnAcqAnalysisClick()
{
    TAEightPlotForm::BtnAcqAnalysisClick();
    if (!IsAnalysisMode() && !SessionOpen && !AnalysisFileOpen && EngineHandle)
    {
        // The reset can change the instrument type, so the type is read on both sides of it. A
        // changed type needs the plots set up again; with the same type only the scale may need
        // raising.
        const int before = Core().ZarvoAssayEngine_GetInstrumentType(EngineHandle);
        Core().ZarvoAssayEngine_ResetAssayParams(EngineHandle);
        const int after = Core().ZarvoAssayEngine_GetInstrumentType(EngineHandle);
        if (after != before)
        {
            LinearScale = 10000;
            ApplyPlotParams();
            SetupPlots();
        }
        else if (LinearScale < 10000)
        {
            // A scale of 4000, for example, is raised to 10000 and the plots are given it; a scale
            // already at 10000 or above skips this work.
            LinearScale = 10000;
            ApplyPlotParams();
        }
        ApplyMasterChannel(GetSelectedChannel(false));
        if (LThFSC)
            LThFSC->setText(CbMasterCh->currentText());
    }
}

void TASallowmar::FormShow()
{
    // The build's rows are the process's: found once, at the first show.
    if (!SallowmarCore().CreateZarvoSallowmarAssayEngine || !EightPlot2011().GetParamsForChannel)
        ResolveSallowmarCore();
    using Factory = TADAQFormBase::EngineFactory;
    // When the start fails nothing below runs: the base form's show step is skipped and no
    // call-back is registered.
    if (!StartEngine(reinterpret_cast<Factory>(SallowmarCore().CreateZarvoSallowmarAssayEngine)))
        return;
    InstrumentType = Core().ZarvoAssayEngine_GetInstrumentType(EngineHandle);
    if (!AcceptsInstrument(InstrumentType))
    {
        EngineStartFailed = true;
        Question(kRefusal, false);
        // The close is queued because the window is still in the middle of being shown; it runs
        // once control is back in the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Unlike a wrong instrument type, this only warns: the window still opens.
    const bool canAcquire = SallowmarCore().ZarvoSallowmarAssayEngine_CanAcquire(EngineHandle);
    if (!canAcquire)
        Question(kFirmware, false);
    Vimo2Instrument = Core().ZarvoInstrumentDriver_IsConnectedToVimo2Instrument(RealDriver);
    TakeInstrumentConfig();
    CbEnablePlotUpdate->hide();
    const int rate = StoredRefreshRate();
    // The stored rate is used only if the list has such an entry: with three entries, 0 to 2 are
    // taken, and -1 or 3 leaves the list as it is.
    if (rate >= 0 && rate < CBAcqMode->count())
        Vcl::SetItemIndexQuietly(*CBAcqMode, rate);
    ShowSamplingDefaults();

    TAEightPlotForm::FormShow();

    Plots[4].GroupBox->setVisible(WideScreen());
    Plots[8].GroupBox->setVisible(WideScreen());
    ApplyPlotParams();
    for (int n = 1; n <= EightPlot::kPlotCount; ++n)
    {
        Plots[n].BasePlot->setVisible(true);
        // A plot without a parameter may hold a negative number; it is saved as 0, so the saved
        // values can serve as indexes.
        Plots[n].SavedXParam = std::max(Plots[n].XParam, 0);
        Plots[n].SavedYParam = std::max(Plots[n].YParam, 0);
    }
    OnPAppClientResize();
    Core().ZarvoAssayEngine_SetTimeScale(EngineHandle, 60);
    // Registered only after the base has shown the window and the plots are set up, because the
    // engine may call in from here on.
    SallowmarCore().ZarvoSallowmarAssayEngine_RegisterUpdateGainAndVoltageCallback(&TASallowmar::OnUpdateGainAndVoltage);
    AdjustOnFirstWell();
    if (AutoLoader)
    {
        AutoLoader->SetTrayType(4);
        if (QPushButton* clean = AutoLoader->Button(ELoaderButton::MaybeClean))
        {
            // The window's own clean and rinse, not the frame's quick clean.
            disconnect(clean, &QPushButton::clicked, nullptr, nullptr);
            // All earlier connections are dropped first, so showing the window again does not
            // connect the handler twice and start two runs on one click.
            connect(clean, &QPushButton::clicked, this, [this] { AutoLoaderBtMaybeCleanClick(); });
            clean->setVisible(true);
            // In the place of the frame's Quick Clean.
            if (QPushButton* quick = AutoLoader->Button(ELoaderButton::QuickClean))
                quick->hide();
        }
    }
    UpdateLoaderButtons();
    // Set only at the very end, so a failed start or a refused instrument leaves it false.
    ShownOnce = true;
}

void TASallowmar::FormHide()
{
    // The call-back is process-wide: once the window is gone it must not reach the driver it read.
    if (SallowmarCore().ZarvoSallowmarAssayEngine_RegisterUpdateGainAndVoltageCallback)
        SallowmarCore().ZarvoSallowmarAssayEngine_RegisterUpdateGainAndVoltageCallback(nullptr);
    TAEightPlotForm::FormHide();
}
