// The five-parameter build's own rows, resolved from the process as the framework's table is.
#pragma once

#include "ZarvoSolvanePlusLoader.h"

#include <QStringList>

ZarvoSolvanePlusTable::Functions& SolvanePlusCore();
// Every row of the build's own table; false with the missing names.
bool ResolveSolvanePlusCore(QStringList* missing = nullptr);
