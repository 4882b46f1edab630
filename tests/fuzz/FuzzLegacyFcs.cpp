// The legacy library's FCS file: the chain indexed on open, each data set's keywords parsed and its FCS 2.0
// export written.
#include "ZarvoFuzz.h"
#include "ZarvoFuzzFcsSeeds.h"

#include "legacy/files/CZarvoFCSFile.h"

#include <QDir>

void ZarvoFuzzSeeds()
{
    WriteFcsSeeds();
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    const QString path = ZarvoFuzz::InputFile(data, size, QStringLiteral(".fcs"));
    const QString output = ZarvoFuzz::OutputFolder();
    ZarvoLegacy::CZarvoFCSFile file;
    if (file.Open(path, 0) != 0)
        return;
    const int count = std::min(file.GetNumDatasets(), 8);
    for (int index = 0; index < count; ++index)
    {
        file.ParseDataset(index);
        file.ExportFCS20(index, QDir(output).filePath(QStringLiteral("export.fcs")));
    }
}
