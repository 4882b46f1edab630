#include "ZarvoFuzzWorklistSeeds.h"

#include "TEditorWorklist.h"
#include "ZarvoFuzz.h"

#include <QFile>

// A plate and a tube rack, each with a few samples to acquire, in each document version the readers know.
void WriteWorklistSeeds()
{
    for (uint8_t format : {uint8_t(0), uint8_t(1)})
        for (int version : {4, 7, 11})
        {
            TEditorWorklist worklist(format);
            worklist.DocVersion = version;
            worklist.Name = QStringLiteral("seed");
            worklist.SettingsFileName = QStringLiteral("s.zst");
            for (int column = 1; column <= 3; ++column)
            {
                TWell* well = worklist.Plate->GetWell(1, column);
                well->Acquire = true;
                well->SampleID = QStringLiteral("A%1").arg(column);
            }
            const QString path = ZarvoFuzz::OutputFolder() + QStringLiteral("/seed.zwl");
            worklist.SaveToFile(path);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            ZarvoFuzz::WriteSeed(QStringLiteral("format%1_v%2.zwl").arg(format).arg(version), file.readAll());
        }
}
