/*
 * Writes a gate as three numbered keywords and reads them back, with the colour converted by
 * ZarvoOlderColor in both directions. Reading from a file first checks the FCS version at the
 * current position, then leaves the work to the base class.
 */
#include "generations/older/CZarvoGateOlder.h"

#include "gating/CZarvoKeywordReader.h"
#include "generations/older/ZarvoOlderFcs.h"
#include "gating/CZarvoKeywordWriter.h"
#include "generations/older/ZarvoOlderColor.h"

void CZarvoGateOlder::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    QString definition;
    GetDefinition(definition);
    out.Add(CZarvoKeywordWriter::Key("ZRV$G", n, "S"), m_strName);
    out.Add(CZarvoKeywordWriter::Key("ZRV$G", n, "COL"), QByteArrayView(ZarvoOlderColor::Groups(m_nColor)));
    out.Add(CZarvoKeywordWriter::Key("ZRV$G", n, "DEF"), definition);
}

int CZarvoGateOlder::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* name = in.Find(CZarvoKeywordWriter::Key("ZRV$G", n, "S"));
    const QByteArray* colorText = in.Find(CZarvoKeywordWriter::Key("ZRV$G", n, "COL"));
    const QByteArray* definition = in.Find(CZarvoKeywordWriter::Key("ZRV$G", n, "DEF"));
    int color = 0;
    // The colour is parsed last, once all three pointers are known to be set. Nothing has been
    // stored yet, so a failed read leaves the gate as it was.
    if (!name || !colorText || !definition || !ZarvoOlderColor::FromGroups(*colorText, color))
        return 1;
    m_strName = CZarvoKeywordReader::ToName(*name);
    m_nColor = color;
    // A definition that is refused does not fail the read: the gate is cleared and the result is
    // still 0.
    if (SetDefinition(CZarvoKeywordReader::ToName(*definition)) != 0)
        Clear();
    return 0;
}

int CZarvoGateOlder::ReadFCS(CZarvoFCSFile* file)
{
    return ZarvoOlderFcs::IsFcs30AtPosition(file) ? CZarvoGate::ReadFCS(file) : 1;
}
