// libZarvo25.so, the 2004 build, names its form as it loads.
#include "legacy/gen25/ZarvoLegacy25Forms.h"

namespace
{
const bool g_form = (ZarvoLegacy::InstallZarvoLegacyForm(ZarvoLegacy::EZarvoLegacyForm::Zarvo25), true);
}
