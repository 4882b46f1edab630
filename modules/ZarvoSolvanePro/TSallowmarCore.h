// The protein-expression build's own rows, resolved from the process as the framework's table is.
#pragma once

#include "ZarvoSallowmarLoader.h"

#include "app/TBuildTable.h"

#include <QStringList>

// The build's table through the framework's one form (TBuildTable), as every module program reaches its own.
using TSallowmarCore = TBuildTable<ZarvoSallowmarTable::Functions>;
inline ZarvoSallowmarTable::Functions& SallowmarCore()
{
    return TSallowmarCore::Instance().Table();
}
// Every row of the build's own table and of the eight-plot window's 2011 rows; false with the missing names.
bool ResolveSallowmarCore(QStringList* missing = nullptr);
