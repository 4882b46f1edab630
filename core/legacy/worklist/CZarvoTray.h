// The legacy worklist's tray: a plate of wells, row-major, and a row of tubes, all 1-based.
#pragma once

#include "legacy/worklist/CZarvoSampleContainer.h"

#include <vector>

namespace ZarvoLegacy
{
class CZarvoTray
{
public:
    enum ZarvoPlateFormat
    {
        ZarvoPlate96 = 0,
        ZarvoPlate384 = 1
    };

    // Format 0 is 8 x 12, 1 is 16 x 24; another format keeps the grid. Nothing is made when rows, columns
    // or the tube count is 0.
    int Create(int format, int tubeCount);
    int GetWell(int row, int column, CZarvoWell*& out);
    int GetTube(int number, CZarvoTube*& out);
    int GetPlateFormat() const { return m_plateFormat; }
    int GetNumRows() const { return m_rows; }
    int GetNumColumns() const { return m_columns; }
    int GetNumTubes() const { return m_tubeCount; }
    int ResetLastMixTime();

private:
    int m_rows = 0;
    int m_columns = 0;
    int m_tubeCount = 0;
    int m_plateFormat = ZarvoPlate96;
    std::vector<CZarvoWell> m_wells;
    std::vector<CZarvoTube> m_tubes;
};
} // namespace ZarvoLegacy
