// The core library's binary worklist file (".zwl"), as the library reads it for a host.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzWorklistSeeds.h"

#include "worklist/CZarvoWorklist.h"
#include "worklist/CZarvoWorklistFile.h"

void ZarvoFuzzSeeds()
{
    WriteWorklistSeeds();
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    CZarvoWorklist worklist;
    CZarvoWorklistFile::Read(ZarvoFuzz::InputFile(data, size, QStringLiteral(".zwl")), worklist);
}
