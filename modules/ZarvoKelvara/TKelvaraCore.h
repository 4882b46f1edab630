// The quantitation build's own rows, resolved from the process as the framework's table is.
#pragma once

#include "TKelvaraPlate.h"
#include "ZarvoKelvaraLoader.h"

#include "app/TBuildTable.h"

#include <QStringList>

// The build's table through the framework's one form (TBuildTable), as every module program reaches its own.
using TKelvaraCore = TBuildTable<ZarvoKelvaraTable::Functions>;
inline ZarvoKelvaraTable::Functions& KelvaraCore()
{
    return TKelvaraCore::Instance().Table();
}
// Every row of the build's own table and of the eight-plot window's 2011 rows; false with the missing names.
bool ResolveKelvaraCore(QStringList* missing = nullptr);
// The plate map's and well list's port over the build's rows for an engine.
Kelvara::TEnginePort KelvaraEnginePort(ZarvoHandle engine);
