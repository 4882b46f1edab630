// The positions of one tray: a grid of wells for the plate format and a row of tubes, owned by the tray.
#pragma once

#include "platform/ZarvoExport.h"
#include "worklist/CZarvoTube.h"
#include "worklist/CZarvoWell.h"

#include <vector>

class ZARVO_EXPORT CZarvoTray
{
public:
    enum ZarvoPlateFormat : int
    {
        ZarvoPlate96 = 0,
        ZarvoPlate384 = 1
    };

    CZarvoTray() = default;
    ~CZarvoTray();
    CZarvoTray(const CZarvoTray&) = default;
    CZarvoTray& operator=(const CZarvoTray&) = default;

    int Create(ZarvoPlateFormat format, int tubeCount);
    int GetWell(int row, int column, CZarvoWell*& well);
    int GetTube(int number, CZarvoTube*& tube);
    // Row 0 addresses the tube numbered column.
    int GetContainer(int row, int column, CZarvoSampleContainer*& container);
    int ResetMixStartTimes();
    int GetNumRows() const { return m_nRows; }
    int GetNumColumns() const { return m_nColumns; }
    ZarvoPlateFormat GetPlateFormat() const { return m_ePlateFormat; }

private:
    int m_nRows = 0;
    int m_nColumns = 0;
    int m_nTubes = 0;
    ZarvoPlateFormat m_ePlateFormat = ZarvoPlate96;
    std::vector<CZarvoWell> m_wells; // row-major
    std::vector<CZarvoTube> m_tubes;
};
