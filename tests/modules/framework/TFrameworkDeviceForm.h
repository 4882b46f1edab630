// The framework test program's stand-in for an assay window of a plate-loader instrument: the device form on
// the protein-expression build's engine (made in its show, shut down when hidden), with its loader frame and
// worklist page, and the event count shown at each display update.
#pragma once

#include "device/TADAQFormDevice.h"

class QLabel;
class TACommonZarvo;

class TFrameworkDeviceForm : public TADAQFormDevice
{
    Q_OBJECT
public:
    explicit TFrameworkDeviceForm(TACommonZarvo& common, QWidget* parent = nullptr);

    void UpdateDisplays() override;
    void RefreshDuringRun() override;

    QLabel* LEvents = nullptr;

protected:
    void FormShow() override;
    // As an assay window does: each sample of the worklist acquires its events and carries its dilution.
    void ApplyAcquisitionSettings() override;
    void SetDilutionInfo(float dilution, float volume) override;
};
