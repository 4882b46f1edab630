/*
 * Defines the two-dye screening assay by filling in the hooks of its CFSE base: the dyes'
 * detectors, the parameter, region and gate tables, the data-set keywords and the result row.
 * DyesOf is the centre: its choice goes through Fill into the names of the layout and through
 * RowDye into the columns of the row, so both stay on the same detectors. BeginWriteFCS stores the
 * instrument type and the compensation matrix with the data, and EndOwnRead reads the matrix back.
 * WriteCSV collects its values through a CZarvoCFSEResultSource. The plate class replaces the
 * protocol list.
 */
#include "legacy/engines/cfse/CZarvoCFSEScreenAssayEngine.h"

#include "generations/blue/ZarvoQuenmorAssay.h"
#include "generations/blue/ZarvoQuenmorResultRow.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/cfse/CZarvoCFSEProtocols.h"
#include "legacy/engines/cfse/CZarvoCFSEResultSource.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyText.h"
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

namespace
{
// Replaces every occurrence and searches from the start again after each one. The new text must
// therefore not contain the searched one, or the loop would not end.
void Replace(std::string& s, const char* from, const std::string& to)
{
    const size_t length = std::char_traits<char>::length(from);
    for (size_t at; (at = s.find(from)) != std::string::npos;)
        s.replace(at, length, to);
}

// The dyes' words in the result row by their detector.
ZarvoQuenmorResultRow::Dye RowDye(int pm)
{
    // Detectors other than 2 and 3 fall to the orange entry. Data of type 2 has dyes 3 and 1 and
    // so gets the green and orange words; other data has 1 and 2 and gets orange and red.
    switch (pm)
    {
    case 2: return {"FL2", "PM2", "Red", "Red (PM2)"};
    case 3: return {"FL3", "PM3", "Green", "Green (PM3)"};
    default: return {"FL1", "PM1", "Orange", "Orange (PM1)"};
    }
}
} // namespace

CZarvoCFSEScreenAssayEngine::~CZarvoCFSEScreenAssayEngine() = default;
CZarvoCFSEScreenAssayEngineTivan96::~CZarvoCFSEScreenAssayEngineTivan96() = default;

int CZarvoCFSEScreenAssayEngine::GetName(std::string& name) const
{
    name = "Quenmor";
    return 0;
}

int CZarvoCFSEScreenAssayEngine::GetExtName(std::string& name) const
{
    name = "QNM";
    return 0;
}

// The type is passed in, so that the layout and the row can be made for the instrument that
// recorded the data.
CZarvoCFSEAssayEngine::Dyes CZarvoCFSEScreenAssayEngine::DyesOf(int16_t type) const
{
    // The type-2 instrument reads the first dye on PM3 and the second on PM1, with the third channel on.
    return type == 2 ? Dyes{3, 1, 5, true} : Dyes{1, 2, 3, false};
}

const std::vector<ZarvoBlueLayout::ParameterRow>& CZarvoCFSEScreenAssayEngine::ParameterRows() const
{
    return ZarvoQuenmorAssay::kParameters;
}

const std::vector<ZarvoBlueLayout::RegionRow>& CZarvoCFSEScreenAssayEngine::RegionRows() const
{
    return ZarvoQuenmorAssay::kRegions;
}

// A null text becomes an empty string, since a std::string must not be built from null. For type
// 2, "dye1" becomes the text of Channel(3) and "dye2" that of Channel(1).
std::string CZarvoCFSEScreenAssayEngine::Fill(const char* text, const Dyes& dyes) const
{
    std::string s = text ? text : "";
    Replace(s, "dye1", Channel(dyes.first));
    Replace(s, "dye2", Channel(dyes.second));
    return s;
}

// Returns 0 whatever the matrix read finds, so it cannot make the call fail.
int CZarvoCFSEScreenAssayEngine::EndOwnRead(CZarvoFCSFile* file)
{
    ReadCompensationMatrixFCS(file);
    return 0;
}

int CZarvoCFSEScreenAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // Taken before the base writes, so that it marks the start of this data set and not the end of
    // the base's keywords.
    const qint64 start = file->pos();
    if (const int base = CZarvoAssayEngine::BeginWriteFCS(file); base != 0)
        return base;
    if (const int own = ZarvoLegacyAssayLayout::AddAssayType(
            file, start, "QUENMOR",
            {{"ZRV$INSTRUMENTTYPE", Format("%d", GetDataInstrumentType())},
             {"ZRV$SOLVANEDOTPLOTAXIS", Format("%d", GetDotPlotAxis())}}))
        return own;
    // Reached only when the base's keywords and the assay type went in; the matrix's own result
    // becomes the result of the call.
    return WriteCompensationMatrixFCS(file);
}

// Everything is checked and both texts are complete before Write is called, so a return of 1 from
// the checks leaves the file untouched.
int CZarvoCFSEScreenAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    if (!file || !m_pActiveEventRepository || !m_pRegionGatingEngine)
        return 1;
    CZarvoCFSEResultSource source(*this, *m_pRegionGatingEngine, *m_pActiveEventRepository,
                                  ZarvoLegacyAssayLayout::WorklistName(*this), m_strAnalysisDate, m_strAnalysisTime);
    if (!source.Complete(ZarvoQuenmorResultRow::kGateCount))
        return 1;
    const int16_t type = GetDataInstrumentType();
    const Dyes own = DyesOf(type);
    // Only data of the type-2 instrument has the compensation columns.
    const ZarvoQuenmorResultRow::Dyes dyes{RowDye(own.first), RowDye(own.second), type != 2};
    // The column names are made with the uncleaned worklist name; the row's own cell goes through
    // the source's cleaning.
    const QString worklist = QString::fromLatin1(source.WorklistName());
    const QString header = QString::fromLatin1(source.HeaderBlock()) + ZarvoQuenmorResultRow::Caption(dyes) +
                           ZarvoQuenmorResultRow::ColumnNames(dyes, worklist);
    return CZarvoCFSEResultSource::Write(*file, header, ZarvoQuenmorResultRow::Row(source, dyes));
}

int CZarvoCFSEScreenAssayEngine::PrepareGates()
{
    return ZarvoLegacyAssayLayout::AddGates(m_pRegionGatingEngine, ZarvoQuenmorAssay::kGates);
}

// A failed allocation reaches AddProtocols as a null entry and not as an exception, because of the
// non-throwing new.
int CZarvoCFSEScreenAssayEngine::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {new (std::nothrow) CZarvoCFSEScreenAdjustSettingsProtocolTivan,
         new (std::nothrow) CZarvoCFSEScreenSamplingProtocol, new (std::nothrow) CZarvoQuickCleanProtocol,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocol});
}

// The sequencer stands first and comes from the current class factory, not from new as the others
// do. Back flush, quick clean, sampling and adjustment are the plate forms; the pump reset is the
// single-tube one.
int CZarvoCFSEScreenAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoLegacyAssayLayout::AddProtocols(
        this, m_Protocols,
        {CZarvoLegacyClasses::Current().CreateSequencerProtocol(), new (std::nothrow) CZarvoCFSEScreenAdjustSettingsProtocolTivan96,
         new (std::nothrow) CZarvoCFSEScreenSamplingProtocolTivan96, new (std::nothrow) CZarvoQuickCleanProtocolTivan96,
         new (std::nothrow) CZarvoPumpResetProtocol, new (std::nothrow) CZarvoBackFlushProtocolKemwa},
        {3, 5});
}
} // namespace ZarvoLegacy
