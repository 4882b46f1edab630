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

bool RectXLogarithmic(ZarvoHandle engine, const char* region)
{
    auto& core = TZarvoCore::Instance().Table();
    char x[64] = {}, y[64] = {};
    if (core.ZarvoAssayEngine_GetRectParams &&
        core.ZarvoAssayEngine_GetRectParams(engine, region, x, y, int32_t(sizeof x), int32_t(sizeof y)) == 0 && x[0])
    {
        const QString name = QString::fromLatin1(x).trimmed().toUpper();
        return name.contains(QLatin1String("LOG")) || name.endsWith(QLatin1String("-PL"));
    }
    bool xLinear = true, yLinear = true;
    core.ZarvoAssayEngine_CheckRectRegionParams(engine, region, &xLinear, &yLinear);
    return !xLinear;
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
