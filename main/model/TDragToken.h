// The random token of this process that every drag payload carries beside its addresses.
#pragma once

#include <QtGlobal>

// Drawn once per process; never 0.
quint64 dragProcessToken();
