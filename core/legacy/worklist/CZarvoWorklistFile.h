// A layout of the binary worklist file other than Zarvo30's, which a form of the legacy code reads with; the
// sample-container record all layouts share.
#pragma once

#include <QString>

#include <string>

class CZarvoBinaryReader;

namespace ZarvoLegacy
{
class CZarvoSampleContainer;
class CZarvoWorklist;

class CZarvoWorklistFile
{
public:
    virtual ~CZarvoWorklistFile() = default;
    // Reads the whole file after its path into worklist, a fresh one the caller takes over only on true.
    virtual bool Read(CZarvoBinaryReader& in, CZarvoWorklist& worklist) const = 0;
    // Row and column of the adjust-settings well name; 1 leaves them for a name the layout cannot read.
    virtual int WellName(const std::string& name, int& row, int& column) const = 0;

    // The layout the installed form reads, null for Zarvo30's; a form installs its own (an object that
    // outlives every use) as it loads.
    static const CZarvoWorklistFile* Current();
    static void Install(const CZarvoWorklistFile* layout);
};

// One well, tube or spare record of the file.
struct ZarvoWorklistRecord
{
    qint32 row = 0;
    qint32 number = 0;
    bool acquire = false;
    qint32 events = 0;
    qint32 time = 0;
    QString sampleID;
    bool autoSave = false;
    qint32 replicates = 0;
    qint32 mixSpeed = 0;
    qint32 mixTime = 0;
    qint32 spare[2] = {0, 0};
    double dilution = 0.0;
    double volume = 0.0;
    bool isotype = false;
    bool positive = false;
};

bool ReadWorklistRecord(CZarvoBinaryReader& in, ZarvoWorklistRecord& record);
void StoreWorklistRecord(const ZarvoWorklistRecord& record, CZarvoSampleContainer& container);
} // namespace ZarvoLegacy
