/*
 * Holds the state common to gating items and carries it to and from data set keywords. WriteFCS
 * and ReadFCS pass the item's list position to the keyword helpers, which get a callback into the
 * derived class's ComposeKeywords or ReadKeywords. Those in turn can use the shared name and
 * colour routines here.
 */
#include "gating/CZarvoGatingItem.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "gating/ZarvoColourGroups.h"
#include "base/ZarvoGeneration.h"

int CZarvoGatingItem::WriteFCS(CZarvoFCSFile* file)
{
    // Without an engine the position is -1 and ListIndex is not called, since an override may use
    // the engine unchecked.
    return CZarvoKeywordWriter::WriteAtPosition(file, m_pEngine ? ListIndex() : -1,
                                                [this](CZarvoKeywordWriter& out, int n)
                                                { ComposeKeywords(out, n); });
}

int CZarvoGatingItem::ReadFCS(CZarvoFCSFile* file)
{
    return CZarvoKeywordReader::ReadAtPosition(file, m_pEngine ? ListIndex() : -1,
                                               [this](const CZarvoKeywordReader& in, int n)
                                               { return ReadKeywords(in, n); });
}

int CZarvoGatingItem::Reserved(int)
{
    return 0;
}

// The name's delimiters are doubled by the writer, as for every value.
void CZarvoGatingItem::ComposeNameAndColor(CZarvoKeywordWriter& out, const char* prefix, int n) const
{
    out.Add(CZarvoKeywordWriter::Key(prefix, n, "S"), m_strName);
    // ReadColor makes the same choice; the two must agree, or written colours cannot be read back.
    if (ZarvoGeneration().WritesColourGroups())
        out.Add(CZarvoKeywordWriter::Key(prefix, n, "COL"), QByteArrayView(ZarvoColourGroups::Groups(m_nColor)));
    else
        out.AddHex(CZarvoKeywordWriter::Key(prefix, n, "COL"), quint32(m_nColor));
}

bool CZarvoGatingItem::ReadColor(QByteArrayView text, int& color)
{
    if (ZarvoGeneration().WritesColourGroups())
        return ZarvoColourGroups::FromGroups(text, color);
    quint32 value = 0;
    if (!CZarvoKeywordReader::ToHex(text, value))
        return false;
    // Colours pass through quint32 both ways, so one with the top bit set, negative as an int,
    // survives the round trip.
    color = int(value);
    return true;
}

int CZarvoGatingItem::GetName(QString& name) const
{
    name = m_strName;
    return 0;
}

int CZarvoGatingItem::SetName(const QString& name)
{
    // A refused name leaves the old one in place.
    if (!AcceptsName(name))
        return 1;
    m_strName = name;
    return 0;
}

int CZarvoGatingItem::GetColor(int& color) const
{
    color = m_nColor;
    return 0;
}

int CZarvoGatingItem::GetState(bool& active) const
{
    active = m_bActive;
    return 0;
}

int CZarvoGatingItem::SetState(bool active)
{
    m_bActive = active;
    return 0;
}

int CZarvoGatingItem::SetEngine(CZarvoRegionGatingEngine* engine)
{
    // Null is refused, so an engine once set can be replaced here but not removed.
    if (!engine)
        return 1;
    m_pEngine = engine;
    return 0;
}

// Names travel inside gate definitions and '/'-delimited keywords, so anything the gate parser would
// read as an operator, a delimiter or a region number is refused.
bool CZarvoGatingItem::IsValidName(const QString& name)
{
    static const QString forbidden = QStringLiteral("/,;&|!)(");
    for (const QChar c : name)
    {
        if (forbidden.contains(c))
            return false;
    }
    // Matches anywhere in the name, but only in capitals: "DONOR" is refused, "Donor" is accepted.
    if (name.contains(QLatin1String("AND")) || name.contains(QLatin1String("OR")) ||
        name.contains(QLatin1String("NOT")))
        return false;
    // An empty name is allowed, and must be handled before at(0) is read.
    if (name.isEmpty())
        return true;
    if (name.at(0) != QLatin1Char('R'))
        return true;
    if (name.size() == 1)
        return false;
    for (int i = 1; i < name.size(); ++i)
    {
        const QChar c = name.at(i);
        // One non-digit after the R is enough: "R5a" is accepted, while "R12" is refused because
        // CZarvoGate::ResolveToken would read it as a number and not look up the name.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;
    }
    return false;
}
