// One container of a worklist: a plate well, or a tube place when its row is 0; copied to and from the
// library's container record.
#pragma once

#include <QString>

#include <cstdint>

class TWellArray;

class TWell
{
public:
    TWell(TWellArray* owner, uint8_t row, uint8_t column, const QString& sampleId);
    virtual ~TWell() = default;

    // True when the container differs from a fresh one named name (the name is not compared when empty).
    bool IsChanged(const QString& name) const;
    // Takes over the library's container of this row and column; keeps its values when the library gives
    // another (or none).
    void ReadProperties();
    // The status of the library's SetContainerProperties.
    int32_t WriteProperties() const;
    // "I", "P" or a blank.
    virtual QString StatusLetter() const;
    // The first value outside its range, as "<field> <value>" ("events to acquire -5"); empty when every
    // value is one the instrument takes: counts and times of at least 1, a finite dilution and volume above
    // 0. A place that is not acquired may hold the time 0 its editor's reset gives it (a wash place does).
    // (The container's mixing speed and time are carried as the library writes them.)
    QString OutOfRange() const;

    TWellArray* Owner = nullptr;
    bool Selected = false;
    int32_t Marker = 0;
    bool MarkerFlag = false;
    uint8_t Row = 0;
    uint8_t Column = 0;
    bool Acquire = false;
    int32_t EventsToAcquire = 1000;
    int32_t TimeToAcquire = 600;
    QString SampleID;
    bool SaveFCS20 = false;
    uint8_t Replicates = 1;
    int32_t MixSpeed = 2;
    int32_t MixTime = 2;
    int32_t Unused1 = 0;
    int32_t Unused2 = 0;
    double DilutionFactor = 20.0;
    double OriginalVolume = 10.0;
    bool StatusI = false;
    bool StatusP = false;
    uint8_t SampleCode = 4;
    float SampleValue = -1.0f;
};

// A tube place: a container of row 0.
class TTube : public TWell
{
public:
    TTube(TWellArray* owner, uint8_t column, const QString& sampleId) : TWell(owner, 0, column, sampleId) {}
};
