// The current core's FCS file: the $NEXTDATA chain indexed, every data set parsed and exported as FCS 2.0,
// and the same bytes opened as a settings file.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzFcsSeeds.h"

#include "files/CZarvoFCSFile.h"

#include <QDir>

void ZarvoFuzzSeeds()
{
    WriteFcsSeeds();
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    const QString path = ZarvoFuzz::InputFile(data, size, QStringLiteral(".fcs"));
    const QString output = ZarvoFuzz::OutputFolder();
    for (bool settings : {false, true})
    {
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead, settings) != 0)
            continue;
        // A chain of a thousand data sets is a lab's; past a few, each one only repeats the work.
        const int count = std::min(file.GetNumDatasets(), 8);
        for (int index = 0; index < count; ++index)
        {
            file.ParseDataset(index);
            if (!settings)
                file.ExportFCS20(index, QDir(output).filePath(QStringLiteral("export")), -1);
        }
    }
}
