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

int CZarvoRegion::ListIndex() const
{
    return m_pEngine->GetRegionIndex(this);
}

void CZarvoRegion::ComposeCommon(CZarvoKeywordWriter& out, int n, const char* type) const
{
    ComposeNameAndColor(out, "ZRV$R", n);
    out.Add(CZarvoKeywordWriter::Key("ZRV$R", n, "TYP"), QByteArrayView(type));
}

// A name the rule refuses leaves the region's name as it was; that alone does not fail the read.
int CZarvoRegion::ReadCommon(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* name = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "S"));
    const QByteArray* colorText = in.Find(CZarvoKeywordWriter::Key("ZRV$R", n, "COL"));
    int color = 0;
    if (!name || !colorText || !ReadColor(*colorText, color))
        return 1;
    SetName(CZarvoKeywordReader::ToName(*name));
    SetColor(color);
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

int CZarvoRegion::SetColor(int color)
{
    if (color >= 0)
        m_nColor = color;
    return 0;
}

CZarvoEventRepository* CZarvoRegion::Repository() const
{
    return m_pEngine ? m_pEngine->GetEventRepository() : nullptr;
}
