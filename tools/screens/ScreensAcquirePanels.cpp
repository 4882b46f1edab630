// The gain and threshold panel and the flow, refresh and scaling panel of the Acquire mode as a technician
// meets them while adjusting settings: unlocked with typical gains, and locked outside adjust settings.
#include "TScreenRegistry.h"

#include "acq/TAcqGainControls.h"
#include "acq/TAcqMiscControls.h"

#include "../../tests/support/TScopedUserRole.h"

#include <QComboBox>

#include <iterator>

namespace
{
// Gains of a three-laser set-up after adjusting: scatter low, fluorescence around 10 to 100.
constexpr int kGains[TAcqGainControls::kColumns] = {24, 40, 70, 82, 76, 90, 96, 60, 66, 72, 80, 88, 100, 106};

QWidget* makeGainPanel(bool locked)
{
    auto* panel = new TAcqGainControls(nullptr, nullptr);
    for (int column = 0; column < TAcqGainControls::kColumns; ++column)
        panel->setGainSliderValue(column, kGains[column]);
    QComboBox* channels = panel->thresholdChannelBox();
    channels->clear();
    const char* names[] = {"FSC", "SSC", "GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R"};
    for (int i = 0; i < int(std::size(names)); ++i)
        channels->addItem(QString::fromLatin1(names[i]), i);
    channels->setCurrentIndex(0);
    panel->slotThresholdChanged(1200);
    panel->setFiveDecadeState(false);
    panel->setFiveDecadeAllowed(!locked);
    panel->setLaserSwitchAllowed(!locked);
    {
        // An administrator, whom no right restricts.
        TScopedUserRole administrator(2);
        panel->setControlsLocked(locked);
    }
    panel->resize(760, 420);
    return panel;
}

QWidget* makeMiscPanel(bool locked)
{
    auto* panel = new TAcqMiscControls(nullptr, nullptr);
    QComboBox* channels = panel->areaWidthCombo();
    const char* names[] = {"FSC", "SSC", "GRN-B", "YEL-B", "RED-B"};
    for (int i = 0; i < int(std::size(names)); ++i)
        channels->addItem(QString::fromLatin1(names[i]), i);
    channels->setCurrentIndex(2);
    panel->selectRefreshRate(4);
    {
        TScopedUserRole administrator(2);
        panel->setControlsLocked(locked);
    }
    panel->resize(400, 460);
    return panel;
}

const TScreenRegistry::Add kGainAdjusting("acquire", "gain-controls-adjusting", [] { return makeGainPanel(false); });
const TScreenRegistry::Add kGainLocked("acquire", "gain-controls-locked", [] { return makeGainPanel(true); });
const TScreenRegistry::Add kMiscAdjusting("acquire", "misc-controls-adjusting", [] { return makeMiscPanel(false); });
const TScreenRegistry::Add kMiscLocked("acquire", "misc-controls-locked", [] { return makeMiscPanel(true); });
} // namespace
