// The dye-tracking result row of this build: the shared writer over this engine's gates, statistics,
// regions and texts.
#include "CZarvoQuenmorAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/blue/CZarvoBlueDyeResultSource.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "generations/blue/ZarvoQuenmorResultRow.h"
#include "gating/CZarvoRegionGatingEngine.h"

using namespace ZarvoBlueResultText;

int CZarvoQuenmorAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!file || !gating || !repository || !GetEventDetectionEngine())
        return 1;
    const QString worklist = WorklistName(*this);
    CZarvoBlueDyeResultSource source(*this, *gating, *repository, worklist);
    if (!source.Complete(ZarvoQuenmorResultRow::kGateCount))
        return 1;
    const Dyes& current = CurrentDyes();
    auto dye = [](const Dye& d) { return ZarvoQuenmorResultRow::Dye{d.channel, d.pm, d.colour, d.colourLabel}; };
    // Only the three-channel instrument (type 1) has no compensation columns.
    const ZarvoQuenmorResultRow::Dyes dyes{dye(current.first), dye(current.second), GetInstrumentType() == 1};
    if (file->GetLength() == 0)
        file->WriteString(HeaderBlock(*this, {true, false}) + ZarvoQuenmorResultRow::Caption(dyes) +
                          ZarvoQuenmorResultRow::ColumnNames(dyes, worklist));
    file->WriteString(ZarvoQuenmorResultRow::Row(source, dyes));
    return 0;
}
