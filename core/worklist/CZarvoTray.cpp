#include "worklist/CZarvoTray.h"

CZarvoTray::~CZarvoTray() = default;

namespace
{
QString TwoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}
} // namespace

int CZarvoTray::Create(ZarvoPlateFormat format, int tubeCount)
{
    m_nTubes = tubeCount;
    m_ePlateFormat = format;
    if (format == ZarvoPlate96)
    {
        m_nRows = 8;
        m_nColumns = 12;
    }
    else if (format == ZarvoPlate384)
    {
        m_nRows = 16;
        m_nColumns = 24;
    }
    // Rebuilding replaces the previous positions; pointers handed out before are invalid afterwards.
    m_wells.clear();
    m_tubes.clear();
    // A negative tube count is treated as none rather than sizing arrays from it.
    if (m_nRows <= 0 || m_nColumns <= 0 || tubeCount <= 0)
        return 0;

    m_wells.resize(size_t(m_nRows) * size_t(m_nColumns));
    for (int r = 1; r <= m_nRows; ++r)
    {
        for (int c = 1; c <= m_nColumns; ++c)
        {
            CZarvoWell& well = m_wells[size_t(r - 1) * size_t(m_nColumns) + size_t(c - 1)];
            well.SetPosition(r, c);
            well.SetSampleID(QChar(64 + r) + TwoDigits(c));
        }
    }
    m_tubes.resize(size_t(tubeCount));
    for (int n = 1; n <= tubeCount; ++n)
    {
        m_tubes[size_t(n - 1)].SetTubeNumber(n);
        m_tubes[size_t(n - 1)].SetSampleID(QStringLiteral("T") + TwoDigits(n));
    }
    return 0;
}

int CZarvoTray::GetWell(int row, int column, CZarvoWell*& well)
{
    well = nullptr;
    if (m_wells.empty() || row < 1 || column < 1 || row > m_nRows || column > m_nColumns)
        return 1;
    well = &m_wells[size_t(row - 1) * size_t(m_nColumns) + size_t(column - 1)];
    return 0;
}

int CZarvoTray::GetTube(int number, CZarvoTube*& tube)
{
    tube = nullptr;
    // Checked against the tubes that exist, not only the stored count.
    if (number < 1 || number > m_nTubes || size_t(number) > m_tubes.size())
        return 1;
    tube = &m_tubes[size_t(number - 1)];
    return 0;
}

int CZarvoTray::GetContainer(int row, int column, CZarvoSampleContainer*& container)
{
    if (row == 0)
    {
        CZarvoTube* tube = nullptr;
        GetTube(column, tube);
        container = tube;
    }
    else
    {
        CZarvoWell* well = nullptr;
        GetWell(row, column, well);
        container = well;
    }
    return 0;
}

int CZarvoTray::ResetMixStartTimes()
{
    for (CZarvoWell& well : m_wells)
        well.SetMixStartTime(0);
    for (CZarvoTube& tube : m_tubes)
        tube.SetMixStartTime(0);
    return 0;
}
