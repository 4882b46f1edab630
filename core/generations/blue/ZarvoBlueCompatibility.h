// Whether a blue build takes a file's data sets: by assay type ("ZRV$ASSAYTYPE" against a list), and,
// where the build asks and the caller's check flag is set, by the connected instrument's type
// ("ZRV$INSTRUMENTTYPE") or by its serial number ("$CYTSN"; the simulated driver and an empty serial
// number pass).
#pragma once

#include "platform/ZarvoExport.h"

class CZarvoAssayEngine;
class CZarvoFCSFile;

namespace ZarvoBlueCompatibility
{
enum class Check
{
    AssayTypeOnly,
    InstrumentType,
    SerialNumber,
};

struct Rule
{
    // ", "-separated.
    const char* assayTypes;
    Check check;
    // Which of the caller's two flags (1 or 2) is passed on as the version check, and which switches the
    // instrument check on.
    int versionFlag = 1;
    int checkFlag = 1;
    // The serial check passes when the engine has no instrument driver (else it refuses).
    bool acceptWithoutDriver = false;
};

// 1 compatible, 0 not.
ZARVO_EXPORT int Determine(const Rule& rule, CZarvoAssayEngine& engine, CZarvoFCSFile* file, bool first,
                           bool second);
} // namespace ZarvoBlueCompatibility
