// The protein-expression build's own rows, resolved from the process as the framework's table is.
#pragma once

#include "ZarvoSallowmarLoader.h"

#include <QStringList>

ZarvoSallowmarTable::Functions& SallowmarCore();
// Every row of the build's own table and of the eight-plot window's 2011 rows; false with the missing names.
bool ResolveSallowmarCore(QStringList* missing = nullptr);
