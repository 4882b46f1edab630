// The worklist editor's own reader of the binary worklist file, with its range check of what it read.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzWorklistSeeds.h"

#include "TEditorWorklist.h"

#include <stdexcept>

void ZarvoFuzzSeeds()
{
    WriteWorklistSeeds();
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    try
    {
        TEditorWorklist::CreateFromFile(ZarvoFuzz::InputFile(data, size, QStringLiteral(".zwl")));
    }
    catch (const EBinReaderError&)
    {
    }
    catch (const std::runtime_error&)
    {
    }
}
