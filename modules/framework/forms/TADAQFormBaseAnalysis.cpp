// The acquisition form's analysis side: the switch between acquisition and analysis.
#include "forms/TADAQFormBase.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace
{
TZarvoCore::Functions& Core()
{
    return TZarvoCore::Instance().Table();
}
} // namespace

void TADAQFormBase::BuildAnalysisControls()
{
    connect(BtnAcqAnalysis, &QPushButton::clicked, this, [this] { BtnAcqAnalysisClick(); });
}

void TADAQFormBase::SetAnalysisMode(bool analysis)
{
    // Without the instrument there is only analysis.
    AnalysisMode = analysis || !InstrumentAvailable;
    auto* events = findChild<QLabel*>(QStringLiteral("Label16"));
    if (AnalysisMode)
    {
        LabelAcqAnalysisMode->setText(QStringLiteral("Analysis"));
        BtnAcqAnalysis->setText(QStringLiteral("Go to\r\nAcquisition"));
        if (events)
            events->setText(QStringLiteral("Events Acquired"));
        LbSampleNo->setText(QStringLiteral("Sample #"));
        AnalysisButtonGroup->show();
        AnalysisButtonGroup->raise();
    }
    else
    {
        LabelAcqAnalysisMode->setText(QStringLiteral("Acquisition"));
        BtnAcqAnalysis->setText(QStringLiteral("Go to\r\nAnalysis"));
        if (events)
            events->setText(QStringLiteral("Events to Acquire"));
        LbSampleNo->setText(QStringLiteral("Next Sample #"));
        AnalysisButtonGroup->hide();
    }
}

void TADAQFormBase::BtnAcqAnalysisClick()
{
    if (!AnalysisMode)
    {
        if (!ReadyForNextSample)
            SetReadyForNextSample(true);
        if (EngineHandle && Core().ZarvoAssayEngine_ResetCurrentDatasetNum)
            Core().ZarvoAssayEngine_ResetCurrentDatasetNum(EngineHandle);
        AddLogEntry(1, QStringLiteral("Switch to Analysis Mode"));
        SetAnalysisMode(true);
    }
    else
    {
        if (!InstrumentAvailable || (AnalysisFileOpen && !SessionOpen))
            return;
        AddLogEntry(1, QStringLiteral("Switch to Acquisition Mode"));
        SetAnalysisMode(false);
        AnalysisFileOpen = false;
        UpdateChannelBaseline();
    }
    UpdateControlStates();
    PollInstrumentStatus();
}
