#include "gating/CZarvoRegion.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoRegionGatingEngine.h"

// The single-event test goes through the same code as the engine's batches, so that a marker's
// statistics and the region bits can never disagree about one event.
bool CZarvoRegion::IsInside(int event)
{
    CZarvoEventRepository* repository = Repository();
    ZarvoEventRows rows;
    if (!repository || !ZarvoFetchEventRows(*repository, event, 1, rows))
        return false;
    quint8 inside = 0;
    IsInsideRows(rows, &inside);
    return inside != 0;
}

int CZarvoRegion::Reserved(int)
{
    return 0;
}

int CZarvoRegion::WriteFCS(CZarvoFCSFile* file)
{
    return CZarvoKeywordWriter::WriteAtPosition(file, m_pEngine ? m_pEngine->GetRegionIndex(this) : -1,
                                                [this](CZarvoKeywordWriter& out, int n) { ComposeKeywords(out, n); });
}

int CZarvoRegion::ReadFCS(CZarvoFCSFile* file)
{
    return CZarvoKeywordReader::ReadAtPosition(file, m_pEngine ? m_pEngine->GetRegionIndex(this) : -1,
                                               [this](const CZarvoKeywordReader& in, int n)
                                               { return ReadKeywords(in, n); });
}

void CZarvoRegion::ComposeCommon(CZarvoKeywordWriter& out, int n, const char* type) const
{
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "S"), m_strName);
    out.AddHex(CZarvoKeywordWriter::Key("ZRV$R", n, "COL"), quint32(m_nColor));
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "TYP"), QByteArrayView(type));
}

// A name the rule refuses leaves the region's name as it was; that alone does not fail the read.
int CZarvoRegion::ReadCommon(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* name = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "S"));
    const QByteArray* colorText = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "COL"));
    quint32 color = 0;
    if (!name || !colorText || !CZarvoKeywordReader::ToHex(*colorText, color))
        return 1;
    SetName(CZarvoKeywordReader::ToName(*name));
    SetColor(int(color));
    return 0;
}

const QByteArray* CZarvoRegion::Definition(const CZarvoKeywordReader& in, int n)
{
    return in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"));
}

bool CZarvoRegion::ReadParameterNumber(QByteArrayView text, int& parameter) const
{
    CZarvoEventRepository* repository = Repository();
    int number = 0;
    if (!repository || !text.startsWith('P') || !CZarvoKeywordReader::ToInt(text.sliced(1), number))
        return false;
    if (number < 0 || number > repository->GetNumParameters())
        return false;
    parameter = number - 1;
    return true;
}

int CZarvoRegion::GetName(QString& name) const
{
    name = m_strName;
    return 0;
}

int CZarvoRegion::SetName(const QString& name)
{
    if (!IsValidName(name))
        return 1;
    m_strName = name;
    return 0;
}

int CZarvoRegion::GetColor(int& color) const
{
    color = m_nColor;
    return 0;
}

int CZarvoRegion::SetColor(int color)
{
    if (color >= 0)
        m_nColor = color;
    return 0;
}

int CZarvoRegion::GetState(bool& active) const
{
    active = m_bActive;
    return 0;
}

int CZarvoRegion::SetState(bool active)
{
    m_bActive = active;
    return 0;
}

int CZarvoRegion::SetEngine(CZarvoRegionGatingEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    return 0;
}

CZarvoEventRepository* CZarvoRegion::Repository() const
{
    return m_pEngine ? m_pEngine->GetEventRepository() : nullptr;
}

// Names travel inside gate definitions and '/'-delimited keywords, so anything the gate parser would
// read as an operator, a delimiter or a region number is refused.
bool CZarvoRegion::IsValidName(const QString& name)
{
    static const QString forbidden = QStringLiteral("/,;&|!)(");
    for (const QChar c : name)
    {
        if (forbidden.contains(c))
            return false;
    }
    if (name.contains(QLatin1String("AND")) || name.contains(QLatin1String("OR")) ||
        name.contains(QLatin1String("NOT")))
        return false;
    if (name.isEmpty())
        return true;
    if (name.at(0) != QLatin1Char('R'))
        return true;
    if (name.size() == 1)
        return false;
    for (int i = 1; i < name.size(); ++i)
    {
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;
    }
    return false;
}
