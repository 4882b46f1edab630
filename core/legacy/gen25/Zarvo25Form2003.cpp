// libZarvo25_2003.so, the older 2003 build, names its form as it loads.
#include "legacy/gen25/ZarvoLegacy25Forms.h"

namespace
{
const bool g_form = (ZarvoLegacy::InstallZarvoLegacyForm(ZarvoLegacy::EZarvoLegacyForm::Zarvo25_2003), true);
}
