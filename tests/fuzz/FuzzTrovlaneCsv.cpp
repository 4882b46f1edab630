// The worklist editor's CSV import.
#include "ZarvoFuzz.h"

#include "TTrovlaneCsv.h"

void ZarvoFuzzSeeds()
{
    // One seed for each plate format, format0.csv and format1.csv.
    for (uint8_t format : {uint8_t(0), uint8_t(1)})
    {
        TEditorWorklist worklist(format);
        TWell* well = worklist.Plate->GetWell(2, 5);
        well->Acquire = true;
        // A leading '=' is what a spreadsheet takes for a formula, so the seed carries a sample ID
        // that CSV writers and readers may treat specially.
        well->SampleID = QStringLiteral("=B5");
        ZarvoFuzz::WriteSeed(QStringLiteral("format%1.csv").arg(format),
                             TTrovlaneCsv::Export(worklist, TCsvWindowValues::Of(worklist)));
    }
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    TTrovlaneCsv::Import(QByteArray(reinterpret_cast<const char*>(data), int(size)), TCsvWindowValues());
}
