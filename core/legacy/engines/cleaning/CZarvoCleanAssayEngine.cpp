/*
 * Gives the two cleaning engines the name they share and fills their protocol lists. Each
 * preparation hands new protocols to one helper, which binds them to the engine and appends them
 * in call order. The preparations answer 0 even when an allocation or a Create fails, so a caller
 * learns nothing from the result. The early plate's engine replaces only the list and inherits the
 * rest.
 */
#include "legacy/engines/cleaning/CZarvoCleanAssayEngine.h"

#include "legacy/engines/cleaning/CZarvoCleanShutdownSequencerProtocolKemwa.h"
#include "legacy/protocols/CZarvoCleaningProtocols.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"

#include <new>

namespace ZarvoLegacy
{
namespace
{
// Created, bound and listed whatever Create answers: the preparation reports nothing.
void List(std::vector<CZarvoProtocol*>& protocols, CZarvoProtocol* protocol, CZarvoAssayEngine* engine)
{
    // A failed allocation is skipped, so no null pointer gets into the list from here.
    if (!protocol)
        return;
    protocol->Create(engine);
    protocols.push_back(protocol);
}
} // namespace

CZarvoCleanAssayEngine::~CZarvoCleanAssayEngine() = default;

int CZarvoCleanAssayEngine::GetName(std::string& name) const
{
    name = "Clean and Shutdown";
    return 0;
}

int CZarvoCleanAssayEngine::GetExtName(std::string& name) const
{
    name.clear();
    return 0;
}

int CZarvoCleanAssayEngine::PrepareProtocols()
{
    List(m_Protocols, new (std::nothrow) CZarvoPumpResetProtocol, this);
    List(m_Protocols, new (std::nothrow) CZarvoCleanAndShutdownProtocol, this);
    return 0;
}

int CZarvoCleanAssayEngine::PrepareEventDetection()
{
    CZarvoLegacyEngineList::Instance().parameterRepository = m_pActiveEventRepository;
    return 0;
}

CZarvoCleanAssayEngineKemwa::~CZarvoCleanAssayEngineKemwa() = default;

int CZarvoCleanAssayEngineKemwa::PrepareProtocols()
{
    List(m_Protocols, new (std::nothrow) CZarvoCleanShutdownSequencerProtocolKemwa, this);
    List(m_Protocols, new (std::nothrow) CZarvoCleanProtocolTivan96, this);
    List(m_Protocols, new (std::nothrow) CZarvoRinseProtocolTivan96, this);
    return 0;
}
} // namespace ZarvoLegacy
