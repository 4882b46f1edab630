// The plate and the tube rack of one worklist: 8 x 12 or 16 x 24 wells, row-major, and the tube positions
// (tubes 1 to 10 are the sample tubes, 11 to 16 the special positions w1 to w6).
#pragma once

#include "model/TSampleContainer.h"

#include <vector>

class TTrovlaneTray
{
public:
    // Type 0 is a 96-well plate, 1 a 384-well plate; another type keeps the size. The positions are made
    // only when there are columns and tubes: a tube count of 0 makes neither wells nor tubes.
    void create(int trayType, int tubeCount);
    // row < 0 addresses tube column (0-based); otherwise the well at 0-based (row, column). -1 and a null
    // container outside the tray.
    int sampleAt(int row, int column, TSampleContainer*& container);
    const TSampleContainer* sampleAt(int row, int column) const;

    int rows = 0;
    int columns = 0;
    int tubeCount = 0;
    int trayType = 0;
    std::vector<TSampleContainer> wells;
    std::vector<TSampleContainer> tubes;
};
