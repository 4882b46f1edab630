// What the legacy engines' tests share: a result row's cells and a protocol's first step as the host sees it.
#pragma once

#include "legacy/runner/CZarvoProtocol.h"

#include <string>
#include <vector>

namespace ZarvoLegacyTest
{
// The cells of a row split at every comma, blanks around each cell dropped; a row ending in a comma has an
// empty last cell.
inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;)
    {
        const size_t comma = line.find(',', at);
        std::string field = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        while (!field.empty() && field.front() == ' ')
            field.erase(0, 1);
        while (!field.empty() && field.back() == ' ')
            field.pop_back();
        fields.push_back(field);
        if (comma == std::string::npos)
            return fields;
        at = comma + 1;
    }
}

// An engine with the user names a test chooses, and its protocol list in order.
template <class Engine> class CListedEngine : public Engine
{
public:
    void SetUsers(const std::string& login, const std::string& full)
    {
        this->m_strUserLoginName = login;
        this->m_strUserFullName = full;
    }
    std::string Login() const { return this->m_strUserLoginName; }
    const std::vector<ZarvoLegacy::CZarvoProtocol*>& Protocols() const { return this->m_Protocols; }
};

// The description of a protocol's first step, as the host sees it on the first tick of a run; the protocol
// is back in its state before the run afterwards.
inline std::string FirstStep(ZarvoLegacy::CZarvoProtocol* p)
{
    std::string description;
    if (!p || p->OnStart() != 0)
        return "(no start)";
    p->OnService();
    p->GetStepDescription(description);
    p->OnAbort();
    p->ReinitializeProtocolState();
    return description;
}
} // namespace ZarvoLegacyTest
