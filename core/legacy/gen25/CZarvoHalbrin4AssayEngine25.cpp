/*
 * Adapts the Halbrin4 engine's data set keywords and protocol list to the two older builds. Both
 * writers go through one helper that writes the general engine's keywords first and then adds the
 * assay type, while the readers call that general engine directly and skip the Halbrin4 class
 * between.
 */
#include "legacy/gen25/CZarvoHalbrin4AssayEngine25.h"

#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4Protocols.h"
#include "legacy/files/CZarvoFCSFile.h"

#include <algorithm>

namespace ZarvoLegacy
{
namespace
{
int WriteKeywords(CZarvoAssayEngine& engine, CZarvoFCSFile* file,
                  const std::vector<std::pair<std::string, std::string>>& more)
{
    if (!file)
        return 1;
    const qint64 start = file->pos();
    // The qualified name switches off virtual dispatch; a plain call would land in the override
    // that called this helper and recurse. The start position is taken beforehand because this
    // call writes to the file.
    if (const int base = engine.CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "Halbrin4", more);
}

int DataCode(std::string& name)
{
    name = "HBX";
    return 0;
}
} // namespace

int CZarvoHalbrin4AssayEngine2004::GetExtName(std::string& name) const
{
    return DataCode(name);
}

int CZarvoHalbrin4AssayEngine2003::GetExtName(std::string& name) const
{
    return DataCode(name);
}

int CZarvoHalbrin4AssayEngine2004::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    QString value;
    if (file && file->GetKeywordValue(QStringLiteral("ZRV$REAGENTTYPE"), value) == 0)
        m_strReagentType = value.toLatin1().toStdString();
    return 0;
}

int CZarvoHalbrin4AssayEngine2004::BeginWriteFCS(CZarvoFCSFile* file)
{
    return WriteKeywords(*this, file, {{"ZRV$REAGENTTYPE", m_strReagentType}});
}

int CZarvoHalbrin4AssayEngine2003::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    return 0;
}

int CZarvoHalbrin4AssayEngine2003::BeginWriteFCS(CZarvoFCSFile* file)
{
    return WriteKeywords(*this, file, {});
}

int CZarvoHalbrin4AssayEngine2003::PrepareProtocols()
{
    const int result = CZarvoHalbrin4AssayEngine::PrepareProtocols();
    const auto sampling = std::find_if(m_Protocols.begin(), m_Protocols.end(), [](CZarvoProtocol* p)
                                       { return dynamic_cast<CZarvoHalbrin4SamplingProtocol*>(p) != nullptr; });
    if (sampling != m_Protocols.end())
    {
        // The list holds raw pointers, so the protocol is deleted before its entry goes; the
        // parent's result is returned either way.
        delete *sampling;
        m_Protocols.erase(sampling);
    }
    return result;
}
} // namespace ZarvoLegacy
