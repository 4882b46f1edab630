#include "gating/CZarvoCluster.h"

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
