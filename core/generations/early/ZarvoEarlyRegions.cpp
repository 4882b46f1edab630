/*
 * Writes the early regions and markers as numbered keywords and reads them back. Each writer puts
 * out the common keywords, the parameters and a "DEF" list of numbers; the matching reader must
 * take that list in the same order and count. Readers run their steps through InOrder, which fixes
 * what has already changed in the object when a keyword is missing.
 */
#include "generations/early/ZarvoEarlyRegions.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/ZarvoColourGroups.h"
#include "generations/older/ZarvoOlderFcs.h"

namespace
{
QByteArray Key(const char* prefix, int n, const char* suffix)
{
    return CZarvoKeywordWriter::Key(prefix, n, suffix);
}

// Name, colour groups and type word, the keywords every early region starts with.
void ComposeEarlyCommon(CZarvoKeywordWriter& out, int n, const QString& name, int color, const char* type)
{
    out.Add(Key("ZRV$R", n, "S"), name);
    out.Add(Key("ZRV$R", n, "COL"), QByteArrayView(ZarvoColourGroups::Groups(color)));
    out.Add(Key("ZRV$R", n, "TYP"), QByteArrayView(type));
}

bool ReadName(const CZarvoKeywordReader& in, int n, QString& name)
{
    const QByteArray* text = in.Find(Key("ZRV$R", n, "S"));
    if (text)
        name = CZarvoKeywordReader::ToName(*text);
    return text != nullptr;
}

bool ReadColourGroups(const CZarvoKeywordReader& in, int n, int& color)
{
    const QByteArray* text = in.Find(Key("ZRV$R", n, "COL"));
    int value = 0;
    // The groups are decoded into a local first, so unreadable text leaves the region's colour as
    // it was.
    if (!text || !ZarvoColourGroups::FromGroups(*text, value))
        return false;
    color = value;
    return true;
}

// Applies what each step reads, in order, until one is missing or unreadable: 1 then, else 0.
template <typename... Steps> int InOrder(Steps&&... steps)
{
    // The fold over && runs the steps from left to right and calls none after the first false. If
    // a region's colour is unreadable, its new name stays applied but definition and parameters
    // are not touched.
    return (steps() && ...) ? 0 : 1;
}
} // namespace

bool ZarvoEarlyRegions::AcceptsName(const QString& name)
{
    // The slashes are removed from a copy for the test only: "A/B" is judged as "AB", and the
    // caller's name keeps its slash.
    return CZarvoGatingItem::IsValidName(QString(name).remove(QLatin1Char('/')));
}

void CZarvoDotPlotMarkerEarly::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeEarlyCommon(out, n, m_strName, m_nColor, "DOTMARKER");
    ComposeParameters(out, n);
    const float values[2] = {GetIntercept(), GetAngle()};
    // Only this exact name gets ten decimals for intercept and angle; any other spelling or case
    // gets five.
    const int decimals = m_strName == QLatin1String("Nucleated Cells") ? 10 : 5;
    out.Add(Key("ZRV$R", n, "DEF"), QByteArrayView(CZarvoKeywordWriter::FixedList(values, 2, decimals)));
}

int CZarvoDotPlotMarkerEarly::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    return InOrder(
        [&] { return ReadName(in, n, m_strName); }, [&] { return ReadColourGroups(in, n, m_nColor); },
        [&]
        {
            // Intercept and angle are set only once both numbers have been read, so a definition
            // that cannot be read changes neither.
            const QByteArray* definition = Definition(in, n);
            float v[2] = {};
            if (!definition || !CZarvoKeywordReader::ToFloats(*definition, 2, v))
                return false;
            SetIntercept(v[0]);
            SetAngle(v[1]);
            return true;
        },
        [&] { return ReadParameters(in, n) == 0; });
}

int CZarvoDotPlotMarkerEarly::ReadFCS(CZarvoFCSFile* file)
{
    // The data set's version is tested before the inherited reader starts, so a refused file
    // leaves the marker unchanged.
    return ZarvoOlderFcs::IsFcs30AtPosition(file) ? CZarvoDotPlotMarkerOlder::ReadFCS(file) : 1;
}

int CZarvoHistogramMarkerEarly::WriteFCS(CZarvoFCSFile* file)
{
    // A negative list index means there is nothing to write, and it answers 0 so that a caller
    // does not take it for a failed write.
    return ListIndex() < 0 ? 0 : CZarvoHistogramMarkerOlder::WriteFCS(file);
}

void CZarvoRectRegionEarly::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeEarlyCommon(out, n, m_strName, m_nColor, "RECTREGION");
    ComposeParameters(out, n);
    // The four values are written in GetRect's order and go back through SetRect in that order;
    // changing one side alone would swap edges in files already written.
    float corners[4] = {};
    GetRect(corners[0], corners[1], corners[2], corners[3]);
    out.Add(Key("ZRV$R", n, "DEF"), QByteArrayView(CZarvoKeywordWriter::FixedList(corners, 4)));
}

int CZarvoRectRegionEarly::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    return InOrder(
        [&] { return ReadName(in, n, m_strName); }, [&] { return ReadColourGroups(in, n, m_nColor); },
        [&]
        {
            const QByteArray* definition = Definition(in, n);
            float c[4] = {};
            if (!definition || !CZarvoKeywordReader::ToFloats(*definition, 4, c))
                return false;
            SetRect(c[0], c[1], c[2], c[3]);
            return true;
        },
        [&] { return ReadParameters(in, n) == 0; });
}

int CZarvoRectRegionEarly::ReadFCS(CZarvoFCSFile* file)
{
    // Anything but an FCS 3.0 data set is answered with 1 before the inherited reader can change
    // the rectangle.
    return ZarvoOlderFcs::IsFcs30AtPosition(file) ? CZarvoRectRegion::ReadFCS(file) : 1;
}
