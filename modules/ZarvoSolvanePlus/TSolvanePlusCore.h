// The five-parameter build's own rows, resolved from the process as the framework's table is.
#pragma once

#include "ZarvoSolvanePlusLoader.h"

#include "app/TBuildTable.h"

#include <QStringList>

// The build's table through the framework's one form (TBuildTable), as every module program reaches its own.
using TSolvanePlusCore = TBuildTable<ZarvoSolvanePlusTable::Functions>;
inline ZarvoSolvanePlusTable::Functions& SolvanePlusCore()
{
    return TSolvanePlusCore::Instance().Table();
}
// Every row of the build's own table; false with the missing names.
bool ResolveSolvanePlusCore(QStringList* missing = nullptr);
