// Region of the events that an outside clustering step labelled with one cluster number.
#pragma once

#include "gating/CZarvoRegion.h"

class ZARVO_EXPORT CZarvoCluster : public CZarvoRegion
{
public:
    bool IsInside(int event) override;
    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

    int GetClusterNumber() const { return m_nCluster; }
    void SetClusterNumber(int cluster) { m_nCluster = cluster; }
    // One label per event, not owned; events at count or beyond are outside. Null detaches.
    void SetLabels(const qint32* labels, int count);

private:
    int m_nCluster = 0;
    const qint32* m_pLabels = nullptr;
    int m_nLabels = 0;
};
