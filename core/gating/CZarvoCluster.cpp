#include "gating/CZarvoCluster.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"

// The labels come with their size: an event the clustering did not cover is outside instead of
// being read past the end of the array.
bool CZarvoCluster::IsInside(int event)
{
    if (!m_pEngine || !m_pLabels || event < 0 || event >= m_nLabels)
        return false;
    return m_pLabels[event] == m_nCluster;
}

void CZarvoCluster::IsInsideRows(const ZarvoEventRows& rows, quint8* inside)
{
    for (int i = 0; i < rows.count; ++i)
        inside[i] = IsInside(rows.first + i);
}

void CZarvoCluster::SetLabels(const qint32* labels, int count)
{
    m_pLabels = count > 0 ? labels : nullptr;
    m_nLabels = m_pLabels ? count : 0;
}

void CZarvoCluster::ComposeKeywords(CZarvoKeywordWriter& out, int n) const
{
    ComposeCommon(out, n, "CLUSTER");
    out.AddInt(CZarvoKeywordWriter::Key("ZRV$R", n, "DEF"), m_nCluster);
}

int CZarvoCluster::ReadKeywords(const CZarvoKeywordReader& in, int n)
{
    const QByteArray* definition = Definition(in, n);
    int cluster = 0;
    if (ReadCommon(in, n) != 0 || !definition || !CZarvoKeywordReader::ToInt(*definition, cluster))
        return 1;
    m_nCluster = cluster;
    return 0;
}
