// What the 2011 assay engines share, as tables: the parameter layout of each instrument configuration,
// the instrument driver's parameter maps, the maps implied by data sets without a stored one, the
// acquisition-time limits, the plate firmware rule, and the filling of each new event by parameter name.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoInstrumentDriver;

namespace Zarvo2011EngineTables
{
// How the yellow detector is spelled in parameter names.
enum class Spelling
{
    YEL,
    // The quantitation engine's (and the five-parameter layouts'): configurations 1 to 6.
    YLW,
    // The apoptosis-enzyme engine's: "YLW", the reagents in the long names, configurations 1 to 6 only.
    Reagents,
};

struct Parameter
{
    QString shortName;
    QString longName;
    bool linear = true;
    bool width = false;
    bool area = false;
};

using ChannelPairs = std::map<int, std::pair<int, int>>; // channel: (linear, logarithmic) parameter

struct Layout
{
    int count = 0;                     // parameters the repository is made for
    std::vector<Parameter> parameters; // in number order; unnamed ones (an area/width channel without colour) missing
    ChannelPairs channels;
};

// The detector colour ("FSC", "SSC", "GRN", "YEL", "RED", "NIR", "RED2", "NIR2") of a channel in
// configurations 1 to 7; empty where it carries none.
QString ChannelColour(int configuration, int channel);
// The layout of a configuration with or without the area/width parameters (areaWidthChannel -1: none).
// False for a configuration the spelling's engine does not lay out (outside 1 to 7, 1 to 6 for Reagents).
bool BuildLayout(int configuration, int areaWidthChannel, Spelling spelling, Layout& layout);
// The last configuration the spelling's engine lays out: 7, or 6 for the apoptosis-enzyme engine.
ZARVO_EXPORT int LastConfiguration(Spelling spelling);
// Makes the repository for the layout (Create(count, shared)), names its parameters in number order and
// maps its channels. 0, 1 for a repository of another generation, or Create's error.
int ApplyLayout(CZarvoEventRepository& repository, const Layout& layout, bool shared = true);
// Whether (configuration, parameter count) is a layout the engine builds itself.
bool IsEngineLayout(int configuration, int parameters);

struct DetectorPair
{
    int detector;
    int linear;
    int logarithmic;
};
struct DriverMap
{
    short pmtMask = 0;
    std::vector<DetectorPair> pmts;
    short pdMask = 0;
    std::vector<DetectorPair> photodiodes;
};
// The instrument driver's maps of a configuration; engineLayout false gives configuration 5 the numbering
// of the older six-channel data sets. False for another configuration.
bool DriverMapOf(int configuration, bool engineLayout, DriverMap& map);
// Applies DriverMapOf to the driver's run driver masks and its 2011 parameter maps; nothing for another
// configuration or without a run driver.
void UpdateInstrumentDriver(CZarvoInstrumentDriver* driver, int configuration, bool engineLayout);
// The channel map that a data set without "ZRV$CHAN0TOPARAM" implies.
ChannelPairs ImpliedChannelMap(int configuration);
// A data set without "ZRV$CHAN0TOPARAM": the repository made anew for its "$PAR" when that differs
// (Create(count, false)) and mapped as `implied`. 0, the "$PAR" lookup's error or Create's.
int RepairMissingChannelMap(CZarvoEventRepository& repository, CZarvoFCSFile& file, const ChannelPairs& implied);
// The instrument settings of a data set of the older assays: the photodiodes' gains, the PMTs' high voltages
// (within the instrument's range), the raw-data rate and the serial number.
void ReadSolvanePlus10InstrumentSettings(CZarvoInstrumentDriver* driver, CZarvoFCSFile* file);

// The detector channels of a configuration as the builds' channel-count export answers: 3, 4, 5, 6 or 8
// (the older form answered 4 for the six- and eight-channel configurations).
int SupportedChannels(int configuration);

// Milliseconds an acquisition may take at a capillary run speed.
long MaxTimeToAcquire(int capillarySpeed, bool extended, bool well);
// The plate run driver's DSP firmware number, 0 for another run driver or while unreadable.
int PlateFirmware(CZarvoInstrumentDriver* driver);
// False only on a plate instrument whose firmware number is below 688.
bool CanAcquire(CZarvoInstrumentDriver* driver);
// 20000 Hz on a plate instrument whose known firmware number is below 688, else 40000.
int PlateRawDataRate(CZarvoInstrumentDriver* driver);

// Fills a new event's values by its parameters' short names. The names are resolved to value sources
// once per layout (Resolve), the first matching name kind deciding as in the table of the engine.
class ZARVO_EXPORT CEventFill
{
public:
    // The connected instrument's configuration chooses the channel of each colour.
    void Resolve(CZarvoEventRepository& repository, int connectedConfiguration);
    // Resolves again when the repository, its parameter count or the configuration changed.
    void Invalidate() { m_pResolved = nullptr; }
    bool IsResolvedFor(const CZarvoEventRepository* repository, int parameters, int configuration) const
    {
        return m_pResolved == repository && m_nParameters == parameters && m_nConfiguration == configuration;
    }
    // channels: entries of the height arrays; sixteenBits: the run driver's samples are 16 bits wide;
    // scaleWidths false keeps widths as measured (the five-parameter build scales heights only).
    void Fill(const float* linear, const float* logarithmic, int channels, float width, float area, float time,
              bool sixteenBits, float* values, bool scaleWidths = true) const;

private:
    enum class Source : unsigned char
    {
        None,
        LinearHeight,
        LogHeight,
        Time,
        Width,
        Area,
        LogArea,
    };
    struct Entry
    {
        Source source;
        int channel;
    };
    std::vector<Entry> m_entries;
    const CZarvoEventRepository* m_pResolved = nullptr;
    int m_nParameters = -1;
    int m_nConfiguration = -1;
};
} // namespace Zarvo2011EngineTables
