// The legacy library's worklist reader in each layout it knows: Zarvo30's, the Zarvo25 2004 and 2003 files.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzWorklistSeeds.h"

#include "legacy/gen25/CZarvoWorklistFile25.h"
#include "legacy/worklist/CZarvoWorklist.h"

using namespace ZarvoLegacy;

// Reads each input three times, once per layout, through a layout pointer that is installed for
// the whole library and not passed to the worklist.
void ZarvoFuzzSeeds()
{
    WriteWorklistSeeds();
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    // Static because Install is given their addresses; they outlive every call.
    static const CZarvoWorklistFile25 kZarvo25(EZarvoLegacyForm::Zarvo25);
    static const CZarvoWorklistFile25 kZarvo25of2003(EZarvoLegacyForm::Zarvo25_2003);
    const std::string path = ZarvoFuzz::InputFile(data, size, QStringLiteral(".zwl")).toStdString();
    for (const CZarvoWorklistFile* layout : {static_cast<const CZarvoWorklistFile*>(nullptr),
                                             static_cast<const CZarvoWorklistFile*>(&kZarvo25),
                                             static_cast<const CZarvoWorklistFile*>(&kZarvo25of2003)})
    {
        CZarvoWorklistFile::Install(layout);
        CZarvoWorklist worklist;
        worklist.CreateFromFile(path);
    }
    // Puts back the null layout, so the next input starts from the same state.
    CZarvoWorklistFile::Install(nullptr);
}
