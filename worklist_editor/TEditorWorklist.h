// The worklist editor's model: the framework's worklist, well array and wells with the editor's defaults,
// its extra fields, and their Read/Write on the typed stream of the binary worklist file.
#pragma once

#include "TBinReaderWriter.h"

#include "worklist/TWorklist.h"

#include <array>
#include <memory>

// The editor's rules for one well or tube place (the framework's TWell carries the fields).
struct TEditorWell
{
    // Defaults again, except the time limit 0; row and column kept; sampleId becomes the sample ID.
    static void Reset(TWell& well, const QString& sampleId);
    // Differs from what Reset leaves (sampleId compared only when not empty); the time limit 600 of a new
    // well counts as unchanged as well as Reset's 0.
    static bool IsModified(const TWell& well, const QString& sampleId);
    // One record: 64 bytes plus the sample ID.
    static void Write(const TWell& well, TBinWriter& writer);
    // A record into well, its row and column included, unchecked; the array decides where it goes.
    static void Read(TWell& well, TBinReader& reader);
};

class TEditorWellArray : public TWellArray
{
public:
    explicit TEditorWellArray(uint8_t plateFormat) : TWellArray(plateFormat) {}

    void Write(TBinWriter& writer);
    // Each record into the well it names; a plate record naming no well of the plate, or a sample-tube
    // record naming no tube 1-10, rejects the file. Wash-position records apply only when they name row 0
    // and a place 11-16.
    void Read(TBinReader& reader);

    int32_t ArrayMixTime = 2;
    int32_t ArrayMixSpeed = 2;
    bool PerWellMixing = false;
};

class TEditorWorklist : public TWorklist
{
public:
    // What the editor's window starts with and writes.
    static constexpr int32_t EditorDocVersion = 4;

    explicit TEditorWorklist(uint8_t plateFormat = 0);

    // The file as it is; EBinReaderError for a foreign or damaged one, std::runtime_error when it cannot be
    // opened. These hide the framework's, which go through the core library.
    static std::unique_ptr<TEditorWorklist> CreateFromFile(const QString& fileName);
    // Throws when the file cannot be written whole, or when a value is out of its range (nothing is then
    // written: the stored file stays as it was).
    void SaveToFile(const QString& fileName);
    // A file read with a value out of its range (TWorklist::OutOfRange, every container) is refused, and so
    // is a save.

    void Write(TBinWriter& writer);
    void Read(TBinReader& reader);

    void SetWashCapillary(bool on) { CapillaryWash = on; }
    void SetWashCapillaryAndMixer(bool on) { MixerWash = on; }

    TEditorWellArray& Wells() { return static_cast<TEditorWellArray&>(*Plate); }
    const TEditorWellArray& Wells() const { return static_cast<const TEditorWellArray&>(*Plate); }

    // Fields the framework's worklist has no place for, carried through the file.
    std::array<int32_t, 4> Spare{};
    int32_t Spare5 = 0;
    QString ExpirationDate;
    QString BeadLotNumber;
    int32_t ExpectedParticles = 0;
};

// The editor's assay codes 0-17 and their names (code 9 has two).
struct TEditorAssay
{
    int Code;
    const char* Name;
    const char* OtherName;
};
extern const std::array<TEditorAssay, 18> EditorAssays;
// The first name of a code; empty outside the table.
QString EditorAssayName(int code);
