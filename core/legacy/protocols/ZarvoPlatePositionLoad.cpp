#include "legacy/protocols/ZarvoPlatePositionLoad.h"

#include "base/ZarvoLibrary.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "protocols/ZarvoWorklistLog.h"

namespace ZarvoLegacy
{
int LoadPlatePosition(CZarvoLoadDriver& loader, CZarvoAssayEngine* engine, int row, int column,
                      const char* purpose)
{
    int result = 0;
    if (row < 1)
    {
        result = loader.SelectLoadTube(column);
        LogWorklistMessage(4, "*** STATUS: Perform %s using tube T%d.", purpose, column);
        if (result == 0)
            result = loader.LoadTube(column);
    }
    else
    {
        const int index = column + row * 12 - 13;
        result = loader.SelectLoadWell(0, index);
        LogWorklistMessage(4, "*** STATUS: Perform %s using well %c%d.", purpose, char('A' + row - 1), column);
        if (result == 0)
            result = loader.LoadWell(0, index);
    }
    if (result != 0)
        return result;
    if (engine)
        if (ZarvoEngineCallback callback = engine->CallShowSlectedWell())
            reinterpret_cast<void (*)(intptr_t, int, int)>(callback)(
                CZarvoLibraryContext::Instance().GetHostContext(), row, column);
    return 0;
}
} // namespace ZarvoLegacy
