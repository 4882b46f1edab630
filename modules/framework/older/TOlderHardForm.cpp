/*
 * Shows the laser's state on a hard form: the run driver's reading goes through one routine that
 * sets both lamps and their texts together.
 */
#include "older/TOlderHardForm.h"

#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "forms/TAHardForm.h"
#include "vcl/TVclControls.h"

namespace OlderFramework
{
QString LaserText(bool on)
{
    return on ? QStringLiteral("Laser Powered On") : QStringLiteral("Laser Off");
}

void ShowLaserLamps(TAHardForm& form, bool on)
{
    const QString text = LaserText(on);
    form.LedLaser->SetLit(on);
    form.LedLaser2->SetLit(on);
    form.LedLaser2->SetHint(text);
    if (form.StatusBar && form.StatusBar->PanelCount() > 2)
        form.StatusBar->SetPanelText(2, text);
}

void ShowLaserLineState(TAHardForm& form)
{
    auto& core = TZarvoCore::Instance().Table();
    bool on = false;
    // Zero means success here; otherwise the function leaves early, so the initial false never
    // passes for a reading.
    if (!core.ZarvoRunDriverDriverTivan_GetLaserLineState ||
        core.ZarvoRunDriverDriverTivan_GetLaserLineState(InstrumentDriver(), 0, &on) != 0)
        return;
    ShowLaserLamps(form, on);
}
} // namespace OlderFramework
