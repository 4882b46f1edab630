// The sample information panel showing a run of the demo plate.
#include "TScreenRegistry.h"

#include "model/TGroup.h"
#include "model/TRunItem.h"
#include "shell/TSampleInfoPanel.h"

namespace
{
QWidget* makeSampleInfoPanel()
{
    auto* panel = new TSampleInfoPanel;
    // The panel keeps only a guarded pointer: the group that owns the run goes with the panel.
    auto* group = new TGroup;
    QObject::connect(panel, &QObject::destroyed, [group] { delete group; });
    auto* run = new TRunItem;
    run->setSampleId(QStringLiteral("Demo B05"));
    run->setSampleNumber(QStringLiteral("3"));
    run->setDilutionFactor(2.0);
    run->setOriginalVolume(50.0);
    run->setQuantity(0.125);
    run->setWellId(QStringLiteral("B05"));
    run->parseWellPosition();
    group->appendChild(run);
    panel->slotCurrentGroupItemChanged(run, nullptr);
    return panel;
}

TScreenRegistry::Add sampleInfoPanel("model", "sample-info-panel", makeSampleInfoPanel);
} // namespace
