/*
 * Defines the cytotoxicity assay by filling in the hooks of its CFSE base: one dye whose detector
 * depends on the instrument type, a second fixed on detector 2, and the tables for parameters,
 * regions and gates. The display-events option is the engine's own setting; BeginWriteFCS stores
 * it with the data and ReadOwnKeywords brings it back. WriteCSV checks the gates and regions
 * through a CZarvoCFSEResultSource, then builds header and row from the same label. The plate
 * class replaces the protocol list.
 */
#include "legacy/engines/cfse/CZarvoCFSEVelloxAssayEngine.h"

#include "generations/blue/ZarvoFynloreAssay.h"
#include "generations/blue/ZarvoFynloreResultRow.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/cfse/CZarvoCFSEProtocols.h"
#include "legacy/engines/cfse/CZarvoCFSEResultSource.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <new>

namespace ZarvoLegacy
{
using ZarvoLegacyText::Format;

CZarvoCFSEVelloxAssayEngine::~CZarvoCFSEVelloxAssayEngine() = default;
CZarvoCFSEVelloxAssayEngineTivan96::~CZarvoCFSEVelloxAssayEngineTivan96() = default;

int CZarvoCFSEVelloxAssayEngine::GetName(std::string& name) const
{
    name = "Fynlore";
    return 0;
}

int CZarvoCFSEVelloxAssayEngine::GetExtName(std::string& name) const
{
    name = "FYN";
    return 0;
}

// The first number is the detector that Fill puts into the layout's names, and WriteCSV makes the
// same choice for its columns. A change here has to be made there too, or the row's labels would
// no longer match the layout.
CZarvoCFSEAssayEngine::Dyes CZarvoCFSEVelloxAssayEngine::DyesOf(int16_t type) const
{
    // The type-2 instrument reads the orange dye on PM3; the red one is on PM2 on both.
    return type == 2 ? Dyes{3, 2, 6, false} : Dyes{1, 2, 3, false};
}

const std::vector<ZarvoBlueLayout::ParameterRow>& CZarvoCFSEVelloxAssayEngine::ParameterRows() const
{
    return ZarvoFynloreAssay::kParameters;
}

const std::vector<ZarvoBlueLayout::RegionRow>& CZarvoCFSEVelloxAssayEngine::RegionRows() const
{
    return ZarvoFynloreAssay::kRegions;
}

// Only the first dye is filled in, because the second is on detector 2 for each type. With type 2,
// each "label" becomes the text of Channel(3). Channel's text must not contain "label" itself, or
// the loop would not end; a null text gives an empty string.
std::string CZarvoCFSEVelloxAssayEngine::Fill(const char* text, const Dyes& dyes) const
{
    std::string s = text ? text : "";
    for (size_t at; (at = s.find("label")) != std::string::npos;)
        s.replace(at, 5, Channel(dyes.first));
    return s;
}

// The option goes back to 0 first, so a data set without the keyword, or with an empty one, does
// not keep the value of the set read before it. The number is read by the same parser as the
// dot-plot axis.
void CZarvoCFSEVelloxAssayEngine::ReadOwnKeywords(CZarvoFCSFile* file)
{
    SetDisplayEventsOption(0);
    std::string value;
    if (Keyword(file, "ZRV$DISPLAYEVENTSOPTION", value) && !value.empty())
        SetDisplayEventsOption(CZarvoSolvaneAssayEngine::ParseDotPlotAxis(value));
}

int CZarvoCFSEVelloxAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base writes, so that it marks the start of this data set and not the end of
    // the base's keywords.
    const qint64 start = file->pos();
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    // The type written is that of the data, the same value WriteCSV uses to choose the dye's
    // columns, so a set that is read and written again keeps its meaning.
    return ZarvoLegacyAssayLayout::AddAssayType(file, start, "FYNLORE",
                                                {{"ZRV$INSTRUMENTTYPE", Format("%d", GetDataInstrumentType())},
                                                 {"ZRV$SOLVANEDOTPLOTAXIS", Format("%d", GetDotPlotAxis())},
                                                 {"ZRV$DISPLAYEVENTSOPTION", Format("%d", GetDisplayEventsOption())}});
}

int CZarvoCFSEVelloxAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file || !m_pActiveEventRepository || !m_pRegionGatingEngine)
        return 1;
    CZarvoCFSEResultSource source(*this, *m_pRegionGatingEngine, *m_pActiveEventRepository,
                                  ZarvoLegacyAssayLayout::WorklistName(*this), m_strAnalysisDate, m_strAnalysisTime);
    // The source reports a missing gate as a count of 0, so the row may be built only after this
    // check.
    if (!source.Complete(ZarvoFynloreResultRow::kGateCount))
        return 1;
    // The orange dye is on PM3 only in data of the type-2 instrument.
    const bool pm3 = GetDataInstrumentType() == 2;
    const ZarvoFynloreResultRow::Label label = pm3 ? ZarvoFynloreResultRow::Label{"PM3", "FL3-P", 2}
                                                   : ZarvoFynloreResultRow::Label{"PM1", "FL1-P", 0};
    const QString worklist = QString::fromLatin1(source.WorklistName());
    // The label goes into the caption, the column names and the row, so that the headings and the
    // values under them name the same detector.
    const QString header = QString::fromLatin1(source.HeaderBlock()) + ZarvoFynloreResultRow::Caption(label) +
                           ZarvoFynloreResultRow::ColumnNames(label, worklist);
    return CZarvoCFSEResultSource::Write(*file, header, ZarvoFynloreResultRow::Row(source, label));
}

// Without the flag the base decides. With it, the order of the two candidates is their priority:
// if both gates are on, the orange one is taken.
int CZarvoCFSEVelloxAssayEngine::GetTerminationCountGateName(std::string& name, bool skip) const
{
    if (!skip)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, skip);
    // Cleared first, so that a name left in the caller's string is not taken for a gate when
    // neither candidate is on; the result is 0 in that case too.
    name.clear();
    for (const char* candidate : {"FSCvsPM1 Orange", "FSCvsPM2 Red"})
    {
        CZarvoGate* gate = nullptr;
        // The gate pointer is looked at only after FindGate has succeeded; a gate that is not
        // there is passed over like one that is off.
        if (FindGate(candidate, gate) == 0 && ZarvoLegacyAssayLayout::On(gate))
        {
            name = candidate;
            break;
        }
    }
    return 0;
}

int CZarvoCFSEVelloxAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoFynloreAssay::kGates);
}

// A failed allocation reaches AddProtocols as a null entry and not as an exception, because of the
// non-throwing new.
int CZarvoCFSEVelloxAssayEngine::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoCFSEVelloxAdjustSettingsProtocolTivan,
         new (std::nothrow) CZarvoCFSEVelloxSamplingProtocol, new (std::nothrow) CZarvoQuickCleanProtocol,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocol});
}

// The sequencer comes from the current class factory and stands first, ahead of the plate forms of
// adjustment, sampling, quick clean and back flush. The pump reset is the same class as in the
// single-tube list.
int CZarvoCFSEVelloxAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoCFSEVelloxAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoCFSEVelloxSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}
} // namespace ZarvoLegacy
