#include "TFrameworkDeviceForm.h"

#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"

#include <QLabel>
#include <QSpinBox>

extern "C" ZarvoHandle CreateZarvoSallowmarAssayEngine(ZarvoHandle driver, int* result);

TFrameworkDeviceForm::TFrameworkDeviceForm(TACommonZarvo& common, QWidget* parent) : TADAQFormDevice(parent)
{
    (void)common;
    setObjectName(QStringLiteral("FrameworkDeviceForm"));
    LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
    LEvents = new QLabel(QStringLiteral("0 events"), PAppClient);
    LEvents->setObjectName(QStringLiteral("LEvents"));
    LEvents->setStyleSheet(QStringLiteral("font: bold 16pt;"));
    LEvents->move(16, 16);
    LEvents->resize(240, 32);
}

void TFrameworkDeviceForm::FormShow()
{
    if (!StartEngine(&CreateZarvoSallowmarAssayEngine))
        return;
    TADAQFormDevice::FormShow();
}

void TFrameworkDeviceForm::UpdateDisplays()
{
    const int32_t events =
        EngineHandle ? TZarvoCore::Instance().Table().Zarvo13_GetNumEvents(EngineHandle) : 0;
    LEvents->setText(QStringLiteral("%1 events").arg(events));
}

void TFrameworkDeviceForm::RefreshDuringRun()
{
    TADAQFormDevice::RefreshDuringRun();
    UpdateDisplays();
}

void TFrameworkDeviceForm::ApplyAcquisitionSettings()
{
    if (EngineHandle)
        TZarvoCore::Instance().Table().ZarvoAssayEngine_SetTerminationCount(EngineHandle, LPeakNb->value(), "");
}

void TFrameworkDeviceForm::SetDilutionInfo(float dilution, float volume)
{
    TADAQFormDevice::SetDilutionInfo(dilution, volume);
    if (!EngineHandle)
        return;
    TZarvoCore::Instance().Table().ZarvoAssayEngine_SetDilutionFactor(EngineHandle, dilution);
    TZarvoCore::Instance().Table().ZarvoAssayEngine_SetOriginalVolume(EngineHandle, volume);
}
