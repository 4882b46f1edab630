#include "generations/early/CZarvoRunDriverTivanEarly.h"

#include "base/ZarvoLibrary.h"
#include "drivers/tube/CZarvoInstrumentDriverTivan.h"
#include "drivers/tube/ZarvoTivanHardware.h"

void CZarvoRunDriverTivanEarly::WatchdogStarted()
{
    CZarvoLibraryContext::Instance().SetTubeStatusSkip(true);
}

void CZarvoRunDriverTivanEarly::WatchdogTick()
{
    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    if (library.GetTubeStatusSkip())
    {
        library.SetTubeStatusSkip(false);
        return;
    }
    // A transfer the card's thread stopped is still reported, as the core's step does.
    CheckAcquisitionFault();
    TivanCheckAcquisition();
    auto* tube = dynamic_cast<CZarvoInstrumentDriverTivan*>(library.GetRememberedDriver());
    if (auto* run = tube ? dynamic_cast<CZarvoRunDriverTivan*>(tube->GetRunDriver()) : nullptr)
        run->RestartAcquisition();
    library.SetTubeStatusSkip(false);
}
