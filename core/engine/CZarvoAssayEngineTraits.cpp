#include "engine/CZarvoAssayEngine.h"

#include <QLatin1String>

namespace
{
// What the engines known by name are; an engine missing here runs worklists of its own name and is no
// instrument check. A new engine overrides the trait instead of adding a row.
struct NamedTraits
{
    const char* engineName;
    const char* worklistAssayName; // null: the engine's own name
    bool instrumentCheck;
    const char* hostAssayName = nullptr; // null: the engine's own name
};

const NamedTraits kNamedTraits[] = {
    {"SolvaneSSc", "Solvane", false},
    {"FerrowinRCS", "Ferrowin", false},
    {"SolvanePlus2.0", "SolvanePlus", false},
    {"Wallomir", "SolvanePlus", false},
    {"Sallowmar", "SolvanePro", false, "SolvanePro"},
    {"Check", nullptr, true},
};

const NamedTraits* TraitsOf(const QString& name)
{
    for (const NamedTraits& row : kNamedTraits)
        if (name == QLatin1String(row.engineName))
            return &row;
    return nullptr;
}
} // namespace

QString CZarvoAssayEngine::GetWorklistAssayName()
{
    QString name;
    GetName(name);
    const NamedTraits* traits = TraitsOf(name);
    return traits && traits->worklistAssayName ? QString::fromLatin1(traits->worklistAssayName) : name;
}

bool CZarvoAssayEngine::IsInstrumentCheck()
{
    QString name;
    GetName(name);
    const NamedTraits* traits = TraitsOf(name);
    return traits && traits->instrumentCheck;
}

QString CZarvoAssayEngine::GetHostAssayName()
{
    QString name;
    GetName(name);
    const NamedTraits* traits = TraitsOf(name);
    return traits && traits->hostAssayName ? QString::fromLatin1(traits->hostAssayName) : name;
}
