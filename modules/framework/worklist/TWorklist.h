// A worklist as the program's own object: the tray and the worklist-wide settings, copied to and from the
// library's worklist through the property records, which the library alone reads from and saves to files.
#pragma once

#include "worklist/TWellArray.h"

#include <QString>

#include <array>
#include <memory>

// The program's assay code and name as the library reports them (GetAssayName), and the document version a
// worklist made here gets.
extern int WorklistAssayCode;
extern QString WorklistAssayName;
extern int NewWorklistDocVersion;

// The assay name of each assay code 0 to 19.
extern const std::array<const char*, 20> WorklistAssayNames;
// The assay name of a code; empty outside the table.
QString WorklistAssayNameOf(int code);

struct TWorklistVersionTable;

class TWorklist
{
public:
    // A new worklist of the plate format; the library's worklist is started afresh with it.
    explicit TWorklist(uint8_t plateFormat);
    // The worklist of a file as the library reads it; null, with the reason in problem, when the library
    // cannot read the file or a container to acquire holds a value out of its range ("Value out of range:
    // B02: events to acquire -5"): the instrument would run it otherwise.
    static std::unique_ptr<TWorklist> CreateFromFile(const QString& fileName, QString* problem = nullptr);
    TWorklist(const TWorklist&) = delete;
    TWorklist& operator=(const TWorklist&) = delete;

    // With something to acquire and every value in range: loads the library and has it save the file; true
    // when it was saved. With nothing to acquire, or a value out of range, nothing is written.
    bool SaveToFile(const QString& fileName);
    // The first value outside its range, with the field's (and container's) name; empty when all are in
    // range. With acquiredOnly, of the containers marked for acquisition alone.
    QString OutOfRange(bool acquiredOnly = false) const;
    // With something to acquire: the properties and containers to the library, marked loaded.
    void LoadIntoLibrary();
    void ReadProperties();
    void WriteProperties();

    void SetWashMode(bool on) { CapillaryWash = on; }
    void SetMixerWash(bool on) { MixerWash = on; }

    uint16_t CountToAcquire() const { return Plate ? Plate->CountToAcquire() : 0; }

    uint8_t PlateFormat = 0;
    std::unique_ptr<TWellArray> Plate;
    uint8_t AssayCode = 0;
    uint8_t AcquisitionOrder = 0;
    QString Name = QStringLiteral("Temp file");
    bool CapillaryWash = false;
    uint8_t CapillaryWashTime = 0;
    bool MixerWash = false;
    bool MixerOn = false;
    uint8_t MixTime = 2;
    uint8_t MixSpeed = 2;
    int32_t MaxTimeAfterMix = 600;
    int32_t DocVersion = 0;
    int32_t QuickCleanFrequency = 0;
    bool RCSEnabled = false;
    uint16_t VeryLowLimit = 1200;
    uint16_t LowLimit = 800;
    uint16_t HighConcLimit = 500;
    bool TubeTimeout = false;
    bool WellTimeout = false;
    QString SettingsFileName;
    int32_t ClogOperation = 0;
    QString AdjustSettingsWell = QStringLiteral("A01");
    QString BackflushWell = QStringLiteral("w1");
    QString QuickCleanWell = QStringLiteral("w4");
    double ClogThreshold = 1.0;
    bool AppendAllowed = false;
    int32_t CapillaryWashTube = 0;
    int32_t CleanType = 1;
    int32_t CleanShutdownTube = -1;
    bool CleanShutdownEnabled = false;

private:
    struct FromLibrary
    {
    };
    explicit TWorklist(FromLibrary);
};
