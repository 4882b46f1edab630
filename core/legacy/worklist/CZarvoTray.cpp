/*
 * Builds the wells and tubes of a tray with their default names and looks them up by 1-based
 * position. Create must run first; until then the lookups return 1 with a null pointer. The
 * pointers handed out point into the tray's own vectors, so another Create invalidates them.
 */
#include "legacy/worklist/CZarvoTray.h"

#include <cstdio>

namespace ZarvoLegacy
{
int CZarvoTray::Create(int format, int tubeCount)
{
    m_plateFormat = format;
    m_tubeCount = tubeCount;
    if (format == ZarvoPlate96)
    {
        m_rows = 8;
        m_columns = 12;
    }
    else if (format == ZarvoPlate384)
    {
        m_rows = 16;
        m_columns = 24;
    }
    m_wells.clear();
    m_tubes.clear();
    // A negative count would make no sense of the arrays: treated as nothing to make.
    if (m_rows <= 0 || m_columns <= 0 || tubeCount <= 0)
        return 0;
    m_wells.reserve(size_t(m_rows) * size_t(m_columns));
    char name[16];
    for (int r = 1; r <= m_rows; ++r)
    {
        for (int c = 1; c <= m_columns; ++c)
        {
            CZarvoWell& well = m_wells.emplace_back(r, c);
            // Row 2, column 5 becomes "B05"; the last well of a 16 x 24 plate is "P24".
            std::snprintf(name, sizeof(name), "%c%02d", char('A' + r - 1), c);
            well.SetSampleID(name);
        }
    }
    m_tubes.resize(size_t(tubeCount));
    for (int i = 1; i <= tubeCount; ++i)
    {
        CZarvoTube& tube = m_tubes[size_t(i - 1)];
        tube.SetTubeNumber(i);
        std::snprintf(name, sizeof(name), "T%02d", i);
        tube.SetSampleID(name);
    }
    return 0;
}

int CZarvoTray::GetWell(int row, int column, CZarvoWell*& out)
{
    out = nullptr;
    // The grid size can be set while no wells exist, as after a tube count of 0, so the emptiness
    // test is needed besides the ranges.
    if (m_wells.empty() || row < 1 || row > m_rows || column < 1 || column > m_columns)
        return 1;
    // With 12 columns, row 2 and column 3 give index 1 * 12 + 2 = 14.
    out = &m_wells[size_t(row - 1) * size_t(m_columns) + size_t(column - 1)];
    return 0;
}

int CZarvoTray::GetTube(int number, CZarvoTube*& out)
{
    out = nullptr;
    if (number < 1 || number > int(m_tubes.size()))
        return 1;
    out = &m_tubes[size_t(number - 1)];
    return 0;
}

int CZarvoTray::ResetLastMixTime()
{
    for (CZarvoWell& well : m_wells)
        well.SetMixStartTime(0);
    for (CZarvoTube& tube : m_tubes)
        tube.SetMixStartTime(0);
    return 0;
}
} // namespace ZarvoLegacy
