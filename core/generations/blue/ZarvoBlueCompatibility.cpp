/*
 * Tests a file in stages that stop at the first answer: the assay type, then, if asked for, the
 * connected instrument.
 */
#include "generations/blue/ZarvoBlueCompatibility.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "engine/CZarvoAssayEngine.h"

namespace ZarvoBlueCompatibility
{
int Determine(const Rule& rule, CZarvoAssayEngine& engine, CZarvoFCSFile* file, bool first, bool second)
{
    const bool version = rule.versionFlag == 2 ? second : first;
    const bool check = rule.checkFlag == 2 ? second : first;
    if (!CZarvoAssayEngine::IsAssayCompatible(file, QStringLiteral("ZRV$ASSAYTYPE"),
                                              QString::fromLatin1(rule.assayTypes), version))
        return 0;
    if (!check || rule.check == Check::AssayTypeOnly)
        return 1;
    if (rule.check == Check::InstrumentType)
        return CZarvoAssayEngine::IsAssayCompatible(file, QStringLiteral("ZRV$INSTRUMENTTYPE"),
                                                    QString::number(engine.GetConnectedInstrumentType()), false)
                   ? 1
                   : 0;
    CZarvoInstrumentDriver* driver = engine.GetInstrumentDriver();
    // This exception has to come before the next test, which refuses a missing driver.
    if (!driver && rule.acceptWithoutDriver)
        return 1;
    QString serial;
    if (!driver || driver->GetSerialNumber(serial) != 0)
        return 0;
    // The serial number is read before this test, so a detached driver passes just when its read
    // returned 0. An empty number has nothing to compare and passes.
    if (serial.isEmpty() || dynamic_cast<CZarvoInstrumentDriverDetached*>(driver))
        return 1;
    return CZarvoAssayEngine::IsAssayCompatible(file, QStringLiteral("$CYTSN"), serial, false) ? 1 : 0;
}
} // namespace ZarvoBlueCompatibility
