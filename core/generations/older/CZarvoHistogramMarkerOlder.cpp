/*
 * Writes a histogram marker as five numbered keywords and reads them back into the same fields.
 * Reading parses everything into locals first and stores at the end, so a marker is either
 * replaced as a whole or left alone.
 */
#include "generations/older/CZarvoHistogramMarkerOlder.h"

#include "gating/CZarvoKeywordReader.h"
#include "generations/older/ZarvoOlderFcs.h"
#include "gating/CZarvoKeywordWriter.h"
#include "generations/older/ZarvoOlderColor.h"

void CZarvoHistogramMarkerOlder::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "S"), m_strName);
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "COL"), QByteArrayView(ZarvoOlderColor::Groups(m_nColor)));
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "TYP"), QByteArrayView("HISTMARKER"));
    // Parameters count from 0 in memory and from 1 in the file: index 0 is written as "P1". The
    // view points into a temporary that lasts only to the end of this statement.
    out.Add(CZarvoKeywordWriter::Key("$R", n, "I"), QByteArrayView("P" + QByteArray::number(GetParameter() + 1)));
    const float bounds[2] = {GetLowerBound(), GetUpperBound()};
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"), QByteArrayView(CZarvoKeywordWriter::FixedList(bounds, 2)));
}

int CZarvoHistogramMarkerOlder::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* name = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "S"));
    const QByteArray* colorText = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "COL"));
    const QByteArray* definition = Definition(in, n);
    const QByteArray* parameterText = in.Find(CZarvoKeywordWriter::Key("$R", n, "I"));
    int color = 0;
    if (!name || !colorText || !definition || !parameterText || !ZarvoOlderColor::FromGroups(*colorText, color))
        return 1;
    // A view into the reader's value, not a copy; shortening it below leaves the stored definition
    // unchanged.
    QByteArrayView bounds(*definition);
    // Two commas mean three values, and cutting at the last comma drops the third:
    // "10.0,200.0,50.0" becomes "10.0,200.0". Any other count goes to ToFloats as it is.
    if (bounds.count(',') == 2)
        bounds = bounds.first(bounds.lastIndexOf(','));
    float v[2] = {};
    int parameter = -1;
    // Last check that can fail; the members are set only after it.
    if (!CZarvoKeywordReader::ToFloats(bounds, 2, v) || !ReadParameterNumber(*parameterText, parameter))
        return 1;
    m_strName = CZarvoKeywordReader::ToName(*name);
    m_nColor = color;
    SetLowerBound(v[0]);
    SetUpperBound(v[1]);
    SetParameterIndex(parameter);
    return 0;
}

int CZarvoHistogramMarkerOlder::ReadFCS(CZarvoFCSFile* file)
{
    return ZarvoOlderFcs::IsFcs30AtPosition(file) ? CZarvoHistogramMarker::ReadFCS(file) : 1;
}
