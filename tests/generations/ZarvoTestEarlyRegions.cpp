/*
 * Builds three regions of the early kind over the engine's first two parameters and lists them
 * with its region gating engine. Add configures all three before it lists the first, so a failure
 * in between lists nothing and the unique_ptrs free what was made.
 */
#include "ZarvoTestEarlyRegions.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/early/ZarvoEarlyRegions.h"

#include <memory>

namespace
{
template <typename Region> int List(CZarvoRegionGatingEngine& gating, std::unique_ptr<Region> region)
{
    // AddRegion gets a bare pointer. On refusal the unique_ptr still owns the region and frees it
    // on return.
    if (gating.AddRegion(region.get()) != 0)
        return 1;
    region.release(); // the gating engine owns what it lists
    return 0;
}
} // namespace

int ZarvoTestEarlyRegions::Add(CZarvoAssayEngine& engine)
{
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    if (!gating || !repository || repository->GetNumParameters() < 2)
        return 1;
    QString name, x, y;
    repository->GetParameterName(0, name, x);
    repository->GetParameterName(1, name, y);

    auto rect = std::make_unique<CZarvoRectRegionEarly>();
    if (rect->SetEngineAndParameters(gating, x, y) != 0 || rect->SetName(QStringLiteral("Cells/Debris")) != 0)
        return 1;
    rect->SetRect(10.5f, 20.25f, 3000.0f, 3500.125f);
    auto histogram = std::make_unique<CZarvoHistogramMarkerEarly>();
    if (histogram->SetEngineAndParameters(gating, x) != 0 || histogram->SetName(QStringLiteral("M1/M2")) != 0)
        return 1;
    histogram->SetLowerBound(100.0f);
    histogram->SetUpperBound(2000.0f);
    auto marker = std::make_unique<CZarvoDotPlotMarkerEarly>();
    if (marker->SetEngineAndParameters(gating, x, y) != 0 || marker->SetName(QStringLiteral("Nucleated Cells")) != 0)
        return 1;
    marker->SetIntercept(0.5f);
    marker->SetAngle(30.0f);
    // The bitwise | does not short-circuit as || would: all three are tried even if one is
    // refused, and the result stays 0 or 1.
    return List(*gating, std::move(rect)) | List(*gating, std::move(histogram)) | List(*gating, std::move(marker));
}
