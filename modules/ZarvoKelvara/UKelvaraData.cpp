// The quantitation window's hooks on the framework's data handling: the engine's well records (data set and
// MFI per well) and the standard curve follow every change of the open data; a well's data set opened from
// the plate map; the rectangular region of plot 1; the left panel's widths.
#include "UKelvara.h"

#include "TKelvaraCore.h"

#include "app/TZarvoCore.h"
#include "plot/KrelCursors32.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace Kelvara;

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }
} // namespace

bool TAKelvara::SaveCurrentSample()
{
    // A parameter change during the sample waited for it to be stored: the MFIs are recomputed once now.
    const bool deferred = SamplePending && MFIPending;
    const bool result = TAEightPlotForm::SaveCurrentSample();
    if (deferred && result && SessionOpen && EngineHandle)
    {
        KelvaraCore().ZarvoKelvaraAssayEngine_UpdateMFI(EngineHandle);
        BtnRecalculateClick();
    }
    MFIPending = false;
    lbMFIError->hide();
    return result;
}

bool TAKelvara::StartNewSession(intptr_t& session, intptr_t& csvFile)
{
    const bool result = TAEightPlotForm::StartNewSession(session, csvFile);
    if (SessionOpen && SessionHandle > 0 && EngineHandle)
    {
        KelvaraCore().ZarvoKelvaraAssayEngine_UpdateLastDatasetInfo(EngineHandle, AnalysisMode ? 1 : 0);
        if (SampleListBox->count() > 0)
            Core().ZarvoAssayEngine_SetSampleCounter(EngineHandle, EditSampleNo->value() - 1);
        WellSettingsChanged = false;
        lbRecalculateWarning->hide();
        FillWellDetails(true);
    }
    return result;
}

void TAKelvara::BtnApplyChangesClick()
{
    TAEightPlotForm::BtnApplyChangesClick();
    if (AnalysisFileOpen && EngineHandle && SampleListBox->selectedItems().size() > 1)
    {
        KelvaraCore().ZarvoKelvaraAssayEngine_UpdateMFI(EngineHandle);
        SetBusy(true);
        BtnRecalculateClick();
        SetBusy(false);
    }
    else
        UpdateControlStates();
}

bool TAKelvara::BtnRetrieveSettingsClick()
{
    const bool result = TAEightPlotForm::BtnRetrieveSettingsClick();
    if (EngineHandle)
    {
        KelvaraCore().ZarvoKelvaraAssayEngine_UpdateLastDatasetInfo(EngineHandle, AnalysisMode ? 1 : 0);
        WellSettingsChanged = false;
        lbRecalculateWarning->hide();
        FillWellDetails(true);
    }
    return result;
}

void TAKelvara::SampleIDLeft()
{
    if (AnalysisFileOpen || SessionOpen)
        FillWellDetails(false);
}

void TAKelvara::OnShowLeftPanelClicked()
{
    TAEightPlotForm::OnShowLeftPanelClicked();
    // The panel's width is fixed by the framework: a plain resize would not take.
    PAppLeftPanel->setFixedWidth(188);
    PlaceClient(188, PApplications->width() - 189);
}

void TAKelvara::OpenWellDataset(int index)
{
    if (!EngineHandle || !KelvaraCore().ZarvoKelvaraAssayEngine_GetDatasetForWell)
        return;
    const int dataset = KelvaraCore().ZarvoKelvaraAssayEngine_GetDatasetForWell(EngineHandle, index);
    if (dataset >= 0)
    {
        if (LoadDataset(dataset) != 0)
        {
            CloseDataFiles(QString(), false);
            SampleListBox->clear();
            ResetPlots();
            ClearResults();
            return;
        }
        CurrentDataset = dataset;
        return;
    }
    // A well without data: the shown data set is stored when changed and put away; nothing is shown.
    if (CurrentDataset >= 0)
    {
        if (SessionHandle > 0 && Core().ZarvoAssayEngine_IsDataModified(EngineHandle, SessionHandle) &&
            Core().ZarvoAssayEngine_UpdateFCSDataset(EngineHandle, SessionHandle) != 0)
        {
            CloseDataFiles(QString(), false);
            SampleListBox->clear();
        }
        Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, false);
        Core().ZarvoAssayEngine_ResetCurrentDatasetNum(EngineHandle);
        EditSampleID->clear();
        if (QListWidgetItem* item = SampleListBox->currentItem())
            item->setSelected(false);
        if (BtnApplyChanges->isEnabled())
            BtnApplyChanges->setEnabled(false);
        CurrentDataset = -1;
    }
    SampleListBox->clearSelection();
    ResetPlots();
    ClearResults();
    Core().ZarvoAssayEngine_ClearEventRepository(EngineHandle);
    ListRowGuard = true;
    listWellDetails->clearSelection();
    ListRowGuard = false;
    UpdateControlStates();
}

void TAKelvara::RefreshPlotsByMask(uint16_t mask)
{
    TAEightPlotForm::RefreshPlotsByMask(mask & 0x3);
    if (mask & 0x2)
        BtnRecalculateClick();
}

void TAKelvara::OnCBPlot1RectRegionClicked()
{
    TPlotStructure& plot = Plots[1];
    int markers = 0;
    std::size_t slot = 0;
    for (std::size_t i = 0; i < plot.Markers.size(); ++i)
        if (!plot.Markers[i].isEmpty())
        {
            ++markers;
            slot = i;
        }
    // The switch belongs to the one rectangle the window made; with more markers it has no say.
    if (markers != 1 || slot >= plot.MarkerSlots.size() || !plot.MarkerSlots[slot].Cursor || !EngineHandle)
        return;
    const bool on = cbPlot1RectRegion->isChecked();
    plot.MarkerSlots[slot].Cursor->SetVisible(on);
    if (plot.MarkerSlots[slot].Corner2)
        plot.MarkerSlots[slot].Corner2->SetVisible(on);
    const QByteArray region = plot.Markers[slot].toLatin1();
    Core().ZarvoAssayEngine_SetRegionState(EngineHandle, region.constData(), on);
    Core().EvaluateRegionAllEvents(EngineHandle, region.constData());
    DrawEvents(1, 1);
    UpdateResultsBox(1, -1);
    Core().ReEvaluateAllActiveGates(EngineHandle);
    ApplyPlotGate(2, on ? kRectGate : QString());
}
