/*
 * Moves a worklist between the program's object and the single worklist held behind WorklistPort.
 * Opening a file has the library read it, then copies the settings and containers out and checks
 * them; saving checks first, copies everything in and has the library write the file. The version
 * table decides which settings take part, so ReadProperties and WriteProperties convert the
 * document version before they walk its fields.
 */
#include "worklist/TWorklist.h"

#include "worklist/TWorklistFields.h"
#include "worklist/TWorklistPort.h"

#include <QFile>

#include <cstring>

int WorklistAssayCode = 0;
QString WorklistAssayName;
int NewWorklistDocVersion = 4;

const std::array<const char*, 20> WorklistAssayNames = {
    "Ferrowin",      "ZarvoSolvane", "ZarvoTramo",   "ZarvoMultiDrevane", "ZarvoMarlo",
    "ZarvoOrbanel",  "ZarvoSolvaneZOD", "ZarvoSolvaneSSc", "Zarvo4Param", "ZarvoCheck",
    "ZarvoCheckZOD", "ZarvoQuenmor", "ZarvoFynlore", "ZarvoBrastel",      "ZarvoHalbrin4",
    "ZarvoSolvanePlus", "ZarvoLunfer", "ZarvoSybrath", "ZarvoSolvanePro",  "ZarvoKelvara",
};

QString WorklistAssayNameOf(int code)
{
    if (code < 0 || code >= static_cast<int>(WorklistAssayNames.size()))
        return QString();
    return QString::fromLatin1(WorklistAssayNames[size_t(code)]);
}

TWorklist::TWorklist(uint8_t plateFormat) : PlateFormat(plateFormat)
{
    WorklistPort().Create();
    NewWorklistDocVersion = 4;
    // The global code is taken once, here, so it must be set before the worklist is made; a later
    // change does not reach this object.
    AssayCode = static_cast<uint8_t>(WorklistAssayCode);
    MixerWash = AssayCode == 15 || AssayCode == 18;
    MixerOn = MixerWash;
    HighConcLimit = AssayCode == 19 ? 2500 : 500;
    Plate = std::make_unique<TWellArray>(plateFormat);
}

// Leaves the library's worklist untouched, unlike the public constructor, whose Create call would
// come between reading the file and copying it. Plate stays null until ReadProperties runs.
TWorklist::TWorklist(FromLibrary)
{
}

std::unique_ptr<TWorklist> TWorklist::CreateFromFile(const QString& fileName, QString* problem)
{
    // A file the library cannot read leaves its worklist as it was: copying that would pass another
    // worklist off as the file's.
    if (WorklistPort().Read(QFile::encodeName(fileName).constData()) != 0)
    {
        if (problem)
            *problem = QStringLiteral("The worklist file could not be read.");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it.
    std::unique_ptr<TWorklist> worklist(new TWorklist(FromLibrary{}));
    worklist->ReadProperties();
    if (const QString bad = worklist->OutOfRange(true); !bad.isEmpty())
    {
        if (problem)
            *problem = QStringLiteral("Value out of range: %1").arg(bad);
        return nullptr;
    }
    return worklist;
}

QString TWorklist::OutOfRange(bool acquiredOnly) const
{
    if (PlateFormat > 1)
        return QStringLiteral("plate format %1").arg(int(PlateFormat));
    if (AcquisitionOrder > 1)
        return QStringLiteral("acquisition order %1").arg(int(AcquisitionOrder));
    if (CapillaryWashTime > 9)
        return QStringLiteral("capillary wash time %1").arg(int(CapillaryWashTime));
    if (MixTime > 9)
        return QStringLiteral("mixing time %1").arg(int(MixTime));
    if (MixSpeed > 5)
        return QStringLiteral("mixing speed %1").arg(int(MixSpeed));
    return Plate ? Plate->OutOfRange(acquiredOnly) : QString();
}

bool TWorklist::SaveToFile(const QString& fileName)
{
    // Checked before the library is touched, so a refused save leaves the library's worklist as it
    // was.
    if (CountToAcquire() == 0 || !OutOfRange(true).isEmpty())
        return false;
    LoadIntoLibrary();
    return WorklistPort().Save(QFile::encodeName(fileName).constData()) == 0;
}

void TWorklist::LoadIntoLibrary()
{
    if (CountToAcquire() == 0)
        return;
    WriteProperties();
    WorklistPort().SetLoaded(true);
}

void TWorklist::ReadProperties()
{
    ZarvoWorklistProperties record;
    std::memset(&record, 0, sizeof record);
    WorklistPort().GetWorklist(&record);
    const TWorklistVersionTable& table = WorklistVersionTable();
    // The fields are chosen by the converted version: a record of version 8 counts as 10, so the
    // fields read from 10 are taken and CleanShutdownTube, read from 11, gets its absent values.
    DocVersion = TWorklistVersionTable::Convert(table.ReadConversion, record.docVersion);
    for (const TWorklistField& field : table.Fields)
    {
        if (DocVersion >= field.ReadFrom && DocVersion <= field.ReadTo)
        {
            if (field.Read)
                field.Read(*this, record);
        }
        else if (field.Absent)
            field.Absent(*this);
    }
    // The library's worklist always has the 96-well plate.
    PlateFormat = 0;
    // Replaces the whole tray, so pointers obtained earlier from GetWell or GetTube no longer
    // hold.
    Plate = std::make_unique<TWellArray>(0);
    Plate->ReadContainers();
}

void TWorklist::WriteProperties()
{
    ZarvoWorklistProperties record;
    std::memset(&record, 0, sizeof record);
    const TWorklistVersionTable& table = WorklistVersionTable();
    // The converted version stays in the model: a worklist of version 4 becomes 9, which writes
    // the fields starting at 8 but not the one starting at 11.
    DocVersion = TWorklistVersionTable::Convert(table.WriteConversion, DocVersion);
    for (const TWorklistField& field : table.Fields)
        if (DocVersion >= field.WriteFrom && field.Write)
            field.Write(*this, record);
    WorklistPort().SetWorklist(&record);
    if (Plate)
        Plate->WriteContainers();
}
