// The cytotoxicity result row of this build: the shared writer over this engine's gates, statistics,
// regions and texts.
#include "CZarvoFynloreAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "generations/blue/CZarvoBlueDyeResultSource.h"
#include "generations/blue/ZarvoBlueResultText.h"
#include "generations/blue/ZarvoFynloreResultRow.h"
#include "gating/CZarvoRegionGatingEngine.h"

using namespace ZarvoBlueResultText;

int CZarvoFynloreAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    // Each check that can fail returns 1 before the first write, so a refused row leaves neither a
    // header nor a partial line in the file.
    if (!file || !gating || !repository || !GetEventDetectionEngine())
        return 1;
    const QString worklist = WorklistName(*this);
    CZarvoBlueDyeResultSource source(*this, *gating, *repository, worklist);
    if (!source.Complete(ZarvoFynloreResultRow::kGateCount))
        return 1;
    const Label& current = CurrentLabel();
    // The label below takes a raw pointer into this array, so it has to stay a named local until
    // the row is written; channel "FL1" gives "FL1-P".
    const QByteArray parameter = QByteArray(current.channel) + "-P";
    const ZarvoFynloreResultRow::Label label{current.text, parameter.constData(), GetInstrumentType() == 1 ? 0 : 2};
    // The header goes only into an empty file, so rows appended by later calls line up under the
    // first one.
    if (file->GetLength() == 0)
        file->WriteString(HeaderBlock(*this, {true, false}) + ZarvoFynloreResultRow::Caption(label) +
                          ZarvoFynloreResultRow::ColumnNames(label, worklist));
    file->WriteString(ZarvoFynloreResultRow::Row(source, label));
    return 0;
}
