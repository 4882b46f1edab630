// The apoptosis-enzyme build's own rows, resolved from the process as the framework's table is.
#pragma once

#include "ZarvoDrevaneLoader.h"

#include <QStringList>

ZarvoDrevaneTable::Functions& DrevaneCore();
// Every row of the build's own table and of the eight-plot window's 2011 rows; false with the missing names.
bool ResolveDrevaneCore(QStringList* missing = nullptr);
