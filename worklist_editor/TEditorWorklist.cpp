/*
 * Moves a worklist between memory and its binary file. CreateFromFile loads the bytes into a
 * buffer, lets TBinReader check the header, then has the worklist read its own fields, the array
 * its records and the well its values; SaveToFile runs the same chain the other way through
 * TBinWriter. The stream carries no field tags, so every Write and its Read must keep the same
 * order and widths. DocVersion and AssayCode, both read early, decide which later blocks exist.
 */
#include "TEditorWorklist.h"
#include "platform/ZarvoSystem.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

// EditorAssayName uses the code as the index, so an entry must stand at the position of its own
// code.
const std::array<TEditorAssay, 18> EditorAssays = {{
    {0, "Zarvo Ferrowin", nullptr},
    {1, "Zarvo Solvane", nullptr},
    {2, "Zarvo Tramo", nullptr},
    {3, "Zarvo Drevane", nullptr},
    {4, "Zarvo Marlo", nullptr},
    {5, "Zarvo Orbanel", nullptr},
    {6, "Zarvo Solvane ZOD", nullptr},
    {7, "Zarvo Solvane SSc", nullptr},
    {8, "Zarvo 6-Parameter Tivan-96", nullptr},
    {9, "Zarvo Check", "Merivolta"},
    {10, "ZarvoCheck ZOD", nullptr},
    {11, "Zarvo Quenmor", nullptr},
    {12, "Zarvo Fynlore", nullptr},
    {13, "Zarvo Brastel", nullptr},
    {14, "Zarvo Halbrin4", nullptr},
    {15, "Zarvo SolvanePlus", nullptr},
    {16, "Zarvo Lunfer", nullptr},
    {17, "Zarvo Sybrath", nullptr},
}};

QString EditorAssayName(int code)
{
    if (code < 0 || code >= static_cast<int>(EditorAssays.size()))
        return QString();
    return QString::fromLatin1(EditorAssays[size_t(code)].Name);
}

namespace
{
// The assay whose eight-byte block holds the warning limits instead of the clustering flag.
constexpr uint8_t LimitsAssay = 15;
// Rack places 1-10 hold samples; the ones above are wash positions, which Read treats differently.
constexpr int SampleTubes = 10;
// Above what 400 records of the longest sample IDs take: a bigger file is no worklist and is not read into
// memory.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
}

// ---- wells ----------------------------------------------------------------------------------------------

void TEditorWell::Reset(TWell& well, const QString& sampleId)
{
    // These values and the ones IsModified compares against belong together: a default changed
    // here alone would make a freshly reset well count as modified.
    well.Selected = false;
    well.Marker = 0;
    well.MarkerFlag = false;
    well.Acquire = false;
    well.EventsToAcquire = 1000;
    well.TimeToAcquire = 0;
    well.SampleID = sampleId;
    well.SaveFCS20 = false;
    well.Replicates = 1;
    well.MixSpeed = 2;
    well.MixTime = 2;
    well.Unused1 = 0;
    well.Unused2 = 0;
    well.DilutionFactor = 20.0;
    well.OriginalVolume = 10.0;
    well.StatusI = false;
    well.StatusP = false;
}

bool TEditorWell::IsModified(const TWell& well, const QString& sampleId)
{
    // A new well holds the time limit 600 and a reset one 0: neither is an operator's change.
    const bool timeChanged = well.TimeToAcquire != 0 && well.TimeToAcquire != 600;
    // Mixing values and markers are not compared. The exact comparison of doubles works because
    // 20.0 and 10.0 are stored without rounding.
    return well.Acquire || well.EventsToAcquire != 1000 || timeChanged || well.SaveFCS20 ||
           well.Replicates != 1 || well.DilutionFactor != 20.0 || well.OriginalVolume != 10.0 || well.StatusI ||
           well.StatusP || (!sampleId.isEmpty() && well.SampleID != sampleId);
}

// Nine Integers (36 bytes), four Booleans (8), two Doubles (16) and the string's count (4) make
// the fixed 64 bytes.
void TEditorWell::Write(const TWell& well, TBinWriter& writer)
{
    writer.WriteInteger(well.Row);
    writer.WriteInteger(well.Column);
    writer.WriteBoolean(well.Acquire);
    writer.WriteInteger(well.EventsToAcquire);
    writer.WriteInteger(well.TimeToAcquire);
    writer.WriteString(well.SampleID);
    writer.WriteBoolean(well.SaveFCS20);
    writer.WriteInteger(well.Replicates);
    writer.WriteInteger(well.MixSpeed);
    writer.WriteInteger(well.MixTime);
    writer.WriteInteger(well.Unused1);
    writer.WriteInteger(well.Unused2);
    writer.WriteDouble(well.DilutionFactor);
    writer.WriteDouble(well.OriginalVolume);
    writer.WriteBoolean(well.StatusI);
    writer.WriteBoolean(well.StatusP);
}

void TEditorWell::Read(TWell& well, TBinReader& reader)
{
    // ReadByteInteger throws on a value outside 0..255, so a row of 257 cannot wrap round to 1 and
    // name a wrong well.
    well.Row = reader.ReadByteInteger("row");
    well.Column = reader.ReadByteInteger("column");
    well.Acquire = reader.ReadBoolean();
    well.EventsToAcquire = reader.ReadInteger();
    well.TimeToAcquire = reader.ReadInteger();
    well.SampleID = reader.ReadString();
    well.SaveFCS20 = reader.ReadBoolean();
    well.Replicates = reader.ReadByteInteger("replicates");
    well.MixSpeed = reader.ReadInteger();
    well.MixTime = reader.ReadInteger();
    well.Unused1 = reader.ReadInteger();
    well.Unused2 = reader.ReadInteger();
    well.DilutionFactor = reader.ReadDouble();
    well.OriginalVolume = reader.ReadDouble();
    well.StatusI = reader.ReadBoolean();
    well.StatusP = reader.ReadBoolean();
}

// ---- the array ------------------------------------------------------------------------------------------

void TEditorWellArray::Write(TBinWriter& writer)
{
    // The reader skips these four numbers, but they must stay in place because it always consumes
    // four Integers before the first record.
    writer.WriteInteger(PlateFormat);
    writer.WriteInteger(Rows);
    writer.WriteInteger(Columns);
    writer.WriteInteger(TubeCount);
    // Unless the wells have mixing values of their own, an acquired well takes the array's just
    // before it is written. This changes the well in memory too; wells not acquired keep theirs.
    auto put = [&](TWell& well) {
        if (!PerWellMixing && well.Acquire)
        {
            well.MixSpeed = ArrayMixSpeed;
            well.MixTime = ArrayMixTime;
        }
        TEditorWell::Write(well, writer);
    };
    for (int row = 1; row <= Rows; ++row)
        for (int column = 1; column <= Columns; ++column)
            put(*GetWell(row, column));
    for (int index = 1; index <= TubeCount; ++index)
        put(*GetTube(index));
}

namespace
{
// The record's fields into the well it names; its Selected and Owner stay.
void Store(const TWell& record, TWell& well)
{
    // The record is a scratch well with no owner, so a plain copy would cut the target off from
    // its array and drop the user's selection.
    TWellArray* owner = well.Owner;
    const bool selected = well.Selected;
    well = record;
    well.Owner = owner;
    well.Selected = selected;
}
} // namespace

void TEditorWellArray::Read(TBinReader& reader)
{
    // The sizes come from the plate format read before.
    for (int i = 0; i < 4; ++i)
        reader.ReadInteger();
    // One scratch record serves the whole loop: TEditorWell::Read overwrites every field that is
    // stored in the file, so nothing carries over from the record before.
    TWell record(nullptr, 0, 0, QString());
    for (int i = 0; i < int(Rows) * int(Columns); ++i)
    {
        TEditorWell::Read(record, reader);
        // Row 0 marks a rack place and is refused here before GetWell is asked. If two records
        // name the same well, the later one wins.
        TWell* well = record.Row == 0 ? nullptr : GetWell(record.Row, record.Column);
        if (!well)
            throw EBinReaderError(QStringLiteral("Invalid well %1, %2").arg(record.Row).arg(record.Column));
        Store(record, *well);
    }
    for (int i = 0; i < SampleTubes; ++i)
    {
        TEditorWell::Read(record, reader);
        // A tube record has row 0 and carries the tube number in its column.
        if (record.Row != 0 || record.Column < 1 || record.Column > SampleTubes)
            throw EBinReaderError(QStringLiteral("Invalid tube %1, %2").arg(record.Row).arg(record.Column));
        Store(record, *GetTube(record.Column));
    }
    // The core writes fillers here (row 0, places 1-6): those leave the wash positions as they are.
    for (int i = SampleTubes; i < TubeCount; ++i)
    {
        // The record is read even when it is then ignored, since the stream has to reach the
        // fields that follow the array.
        TEditorWell::Read(record, reader);
        if (record.Row == 0 && record.Column > SampleTubes && record.Column <= TubeCount)
            Store(record, *GetTube(record.Column));
    }
}

// ---- the worklist ---------------------------------------------------------------------------------------

TEditorWorklist::TEditorWorklist(uint8_t plateFormat) : TWorklist(plateFormat)
{
    // Wells() casts Plate without a check, so Plate must hold a TEditorWellArray from here on.
    Plate = std::make_unique<TEditorWellArray>(plateFormat);
    AssayCode = 0;
    Name.clear();
    CapillaryWash = false;
    MixerWash = false;
    MixerOn = false;
    MixTime = 2;
    MixSpeed = 2;
    MaxTimeAfterMix = 600;
    DocVersion = 0;
    RCSEnabled = false;
    VeryLowLimit = 1200;
    LowLimit = 800;
    HighConcLimit = 500;
    ClogThreshold = 0.0;
    CleanShutdownTube = -1;
    CleanShutdownEnabled = false;
}

void TEditorWorklist::Write(TBinWriter& w)
{
    w.WriteInteger(AssayCode);
    w.WriteInteger(AcquisitionOrder);
    w.WriteString(Name);
    // The file marks a wash of both capillary and mixer by setting both flags; Read turns that
    // pair back into the mixer flag alone.
    if (MixerWash)
        CapillaryWash = true;
    w.WriteBoolean(CapillaryWash);
    w.WriteInteger(CapillaryWashTime);
    w.WriteBoolean(MixerWash);
    w.WriteBoolean(MixerOn);
    w.WriteInteger(MixTime);
    w.WriteInteger(MixSpeed);
    w.WriteInteger(MaxTimeAfterMix);
    for (int32_t spare : Spare)
        w.WriteInteger(spare);
    w.WriteInteger(DocVersion);
    w.WriteInteger(QuickCleanFrequency);
    if (AssayCode == LimitsAssay)
    {
        // Four 16-bit values fill the same eight bytes as the two Integers of the other branch. A
        // limit of 40000 goes out as -25536, and the cast to uint16_t in Read makes it 40000
        // again.
        w.WriteSmallInt(static_cast<int16_t>(VeryLowLimit));
        w.WriteSmallInt(static_cast<int16_t>(LowLimit));
        w.WriteSmallInt(static_cast<int16_t>(HighConcLimit));
        w.WriteSmallInt(static_cast<int16_t>(VeryLowLimit));
    }
    else
    {
        w.WriteInteger(RCSEnabled ? 1 : 0);
        w.WriteInteger(Spare5);
    }
    // Written as it is read, so that a version-3 worklist saved again reads back.
    if (DocVersion == 3)
    {
        w.WriteString(SettingsFileName);
        w.WriteInteger(ClogOperation);
        w.WriteString(AdjustSettingsWell);
    }
    // The format precedes the wells because Read needs it to create an array of the right size.
    w.WriteInteger(PlateFormat);
    TEditorWellArray& wells = Wells();
    // Must come before wells.Write, which copies these two values into the acquired wells.
    wells.ArrayMixTime = MixTime;
    wells.ArrayMixSpeed = MixSpeed;
    wells.Write(w);
    // Above 4 in the core's layout, so that a newer file saved again keeps its tail.
    if (DocVersion > 4)
    {
        // Version 4 has neither this tail nor the version-3 block above. The later blocks add up:
        // version 9 writes this tail, the append flag with the wash tube, and CleanType, but no
        // shutdown tube.
        w.WriteString(SettingsFileName);
        w.WriteInteger(ClogOperation);
        w.WriteString(AdjustSettingsWell);
        w.WriteString(BackflushWell);
        w.WriteString(QuickCleanWell);
        w.WriteDouble(ClogThreshold);
        w.WriteString(BeadLotNumber);
        w.WriteString(ExpirationDate);
        w.WriteInteger(ExpectedParticles);
    }
    if (DocVersion >= 8)
    {
        w.WriteBoolean(AppendAllowed);
        w.WriteInteger(CapillaryWashTube);
    }
    if (DocVersion >= 9)
        w.WriteSmallInt(static_cast<int16_t>(CleanType));
    if (DocVersion >= 11)
    {
        // The file has no separate flag for the shutdown clean: -1 stands for off, and Read
        // derives the flag from the tube number.
        if (!CleanShutdownEnabled)
            CleanShutdownTube = -1;
        w.WriteSmallInt(static_cast<int16_t>(CleanShutdownTube));
    }
}

// An exception can leave the object half filled. CreateFromFile therefore reads into a new
// worklist that its caller receives only after success.
void TEditorWorklist::Read(TBinReader& r)
{
    AssayCode = r.ReadByteInteger("assay");
    AcquisitionOrder = r.ReadByteInteger("acquisition order");
    Name = r.ReadString();
    SetWashCapillary(r.ReadBoolean());
    CapillaryWashTime = r.ReadByteInteger("capillary wash time");
    SetWashCapillaryAndMixer(r.ReadBoolean());
    // With both flags set the mixer wash wins, so at most one of the two is on after loading.
    if (CapillaryWash && MixerWash)
        CapillaryWash = false;
    MixerOn = r.ReadBoolean();
    MixTime = r.ReadByteInteger("mixing time");
    MixSpeed = r.ReadByteInteger("mixing speed");
    MaxTimeAfterMix = r.ReadInteger();
    for (int32_t& spare : Spare)
        spare = r.ReadInteger();
    DocVersion = r.ReadInteger();
    QuickCleanFrequency = r.ReadInteger();
    if (AssayCode == LimitsAssay)
    {
        VeryLowLimit = static_cast<uint16_t>(r.ReadSmallInt());
        LowLimit = static_cast<uint16_t>(r.ReadSmallInt());
        HighConcLimit = static_cast<uint16_t>(r.ReadSmallInt());
        VeryLowLimit = static_cast<uint16_t>(r.ReadSmallInt());
    }
    else
    {
        RCSEnabled = r.ReadInteger() == 1;
        Spare5 = r.ReadInteger();
    }
    if (DocVersion == 3)
    {
        SettingsFileName = r.ReadString();
        ClogOperation = r.ReadInteger();
        AdjustSettingsWell = r.ReadString();
    }
    PlateFormat = r.ReadByteInteger("plate format");
    // A format of no plate would read the tube places from the wells' records.
    if (PlateFormat > 1)
        throw EBinReaderError(QStringLiteral("Value out of range: plate format %1").arg(int(PlateFormat)));
    // Replaces the array and destroys the old one, so pointers to wells taken before this call no
    // longer hold.
    Plate = std::make_unique<TEditorWellArray>(PlateFormat);
    Wells().Read(r);
    if (DocVersion > 4)
    {
        SettingsFileName = r.ReadString();
        ClogOperation = r.ReadInteger();
        AdjustSettingsWell = r.ReadString();
        BackflushWell = r.ReadString();
        QuickCleanWell = r.ReadString();
        ClogThreshold = r.ReadDouble();
        BeadLotNumber = r.ReadString();
        ExpirationDate = r.ReadString();
        ExpectedParticles = r.ReadInteger();
    }
    // An older file does not carry these fields, so they are set explicitly instead of keeping
    // what the object held before.
    AppendAllowed = false;
    CapillaryWashTube = 0;
    if (DocVersion >= 8)
    {
        AppendAllowed = r.ReadBoolean();
        CapillaryWashTube = r.ReadInteger();
    }
    CleanType = DocVersion >= 9 ? r.ReadSmallInt() : 1;
    CleanShutdownTube = DocVersion >= 11 ? r.ReadSmallInt() : -1;
    // Only tubes 5 to 9 switch the shutdown clean on: 7 does, while -1 or 10 leaves it off.
    CleanShutdownEnabled = CleanShutdownTube >= 5 && CleanShutdownTube <= 9;
    // What follows (the core's program version) is not the editor's.
}

std::unique_ptr<TEditorWorklist> TEditorWorklist::CreateFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    // Read whole: the stream then knows the bytes left, and a device without end is not read at all.
    if (file.isSequential())
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\".").arg(fileName).toStdString());
    if (file.size() > MaxFileSize)
        throw EBinReaderError(QStringLiteral("File too large"));
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(file.readAll());
    file.close();
    buffer->open(QIODevice::ReadOnly);
    // The reader takes over the buffer and checks the header in its constructor, so a foreign file
    // fails here before a worklist is created.
    TBinReader reader(std::move(buffer));
    auto worklist = std::make_unique<TEditorWorklist>(0);
    worklist->Read(reader);
    // OutOfRange gives the name of an offending value, or an empty string when there is none.
    if (const QString bad = worklist->OutOfRange(); !bad.isEmpty())
        throw EBinReaderError(QStringLiteral("Value out of range: %1").arg(bad));
    return worklist;
}

void TEditorWorklist::SaveToFile(const QString& fileName)
{
    if (const QString bad = OutOfRange(); !bad.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The worklist was not saved: value out of range: %1").arg(bad).toStdString());
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    // The writer owns the buffer after the move. This pointer is valid only while the writer
    // lives, so the writer has to stay in scope until the bytes are in the file.
    QBuffer* bytes = buffer.get();
    TBinWriter writer(std::move(buffer));
    // The whole worklist is built in memory first, so an exception here comes before the target
    // file is touched.
    Write(writer);
    // Through a temporary file that replaces the old one only when written whole: a failed save (disk full)
    // leaves the previous worklist file as it was. Unbuffered, so that a short write shows in the count.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    const QByteArray& data = bytes->data();
    // The commit runs only after a full write. Without it, QSaveFile discards the temporary file
    // when it is destroyed.
    if (file.write(data) != data.size() || !ZarvoSystem::CommitWhole(file))
        throw std::runtime_error(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
}
