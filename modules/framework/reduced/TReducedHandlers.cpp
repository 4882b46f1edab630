#include "reduced/TReducedHandlers.h"

#include "app/THard.h"
#include "vcl/TTrackBar.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

#include <cmath>

namespace ReducedHandlers
{
bool GainChange(QObject* sender, const QButtonGroup& group, QLabel& label, const QString& labelText)
{
    if (sender != &group)
        return false;
    if (THard* hard = THard::Instance())
        hard->SetFSCGain(group.checkedId() + 1);
    label.setText(labelText);
    return true;
}

void FlowRateChange(int speed, ZarvoHandle engine, ZarvoHandle driver)
{
    if (!engine)
        return;
    auto& core = TZarvoCore::Instance().Table();
    core.ZarvoAssayEngine_SetCapillaryRunSpeed(engine, speed);
    if (core.ZarvoRunDriver_GetStatus(driver) & 0x04)
    {
        core.ZarvoRunDriverDriverTivan_SetFlowRate(driver, speed);
        core.ZarvoRunDriverDriverTivan_StartCapillaryRun(driver);
    }
}

void ThresholdLineMoved(double position, QSpinBox& threshold)
{
    threshold.setValue(int(std::trunc(position)));
}

void TrackChange(const TTrackBar& track, QLabel& shown, QSpinBox& voltage)
{
    shown.setText(QStringLiteral("%1 V").arg(track.Position()));
    voltage.setValue(track.Position());
}

void TrackScroll(int code, int position, QSpinBox& voltage)
{
    if (code >= TTrackBar::scTop && code <= TTrackBar::scEndScroll)
        voltage.setValue(position);
}

void LoadFlowRate(QWidget& group, const QButtonGroup& buttons, int index)
{
    const bool enabled = group.isEnabled();
    group.setEnabled(false);
    if (QAbstractButton* button = buttons.button(index))
        button->setChecked(true);
    group.setEnabled(enabled);
}
} // namespace ReducedHandlers
