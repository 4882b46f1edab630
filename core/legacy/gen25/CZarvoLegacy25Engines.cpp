// The engines the Zarvo25 builds make where their factories' Zarvo30 classes do not serve.
#include "legacy/gen25/ZarvoLegacy25Forms.h"

#include "legacy/gen25/CZarvoFerrowinAssayEngine25.h"
#include "legacy/gen25/CZarvoHalbrin4AssayEngine25.h"
#include "legacy/gen25/CZarvoSolvanePlusAssayEngine25.h"

#include <cstring>
#include <new>

namespace ZarvoLegacy
{
// Answers null both for a factory name not handled here and for a failed allocation, so a caller
// cannot tell the two apart. The clustering names are matched for the 2003 build alone; under 2004
// they fall through to null.
CZarvoAssayEngine* CZarvoLegacy25Classes::CreateEngine(const char* factory) const
{
    if (!factory)
        return nullptr;
    const bool build2003 = m_form == EZarvoLegacyForm::Zarvo25_2003;
    const auto is = [factory](const char* name) { return std::strcmp(factory, name) == 0; };
    if (is("CreateZarvoFerrowinAssayEngineTivan"))
        return new (std::nothrow) CZarvoFerrowinAssayEngine25;
    if (is("CreateZarvoFerrowinAssayEngineKemwa"))
        return new (std::nothrow) CZarvoFerrowinAssayEngineKemwa25;
    if (build2003 && is("CreateZarvoFerrowinClusteringAssayEngineTivan"))
        return new (std::nothrow) CZarvoFerrowinClusteringAssayEngine2003;
    if (build2003 && is("CreateZarvoFerrowinClusteringAssayEngineTivan96"))
        return new (std::nothrow) CZarvoFerrowinClusteringAssayEngineTivan96_2003;
    // The cast gives both branches of the conditional one type: the two classes are siblings, and
    // pointers to them do not convert to each other. The Solvane Plus choice below needs it for
    // the same reason.
    if (is("CreateZarvoHalbrin4AssayEngineTivan"))
        return build2003 ? static_cast<CZarvoAssayEngine*>(new (std::nothrow) CZarvoHalbrin4AssayEngine2003)
                         : new (std::nothrow) CZarvoHalbrin4AssayEngine2004;
    if (is("CreateZarvoSolvanePlusAssayEngineTivan96"))
        return build2003 ? static_cast<CZarvoAssayEngine*>(new (std::nothrow) CZarvoSolvanePlusAssayEngineTivan96_2003)
                         : new (std::nothrow) CZarvoSolvanePlusAssayEngineTivan96_2004;
    return nullptr;
}
} // namespace ZarvoLegacy
