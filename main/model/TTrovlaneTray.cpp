#include "model/TTrovlaneTray.h"

#include "kit/TWellLocation.h"

void TTrovlaneTray::create(int type, int tubes_)
{
    trayType = type;
    tubeCount = tubes_;
    if (type == 0)
    {
        rows = 8;
        columns = 12;
    }
    else if (type == 1)
    {
        rows = 16;
        columns = 24;
    }
    if (columns == 0 || tubeCount <= 0)
        return;
    wells.assign(std::size_t(rows * columns), TSampleContainer());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            TSampleContainer& well = wells[std::size_t(row * columns + column)];
            well.row = row + 1;
            well.column = column + 1;
            well.sampleID = TWellLocation::name(row, column);
        }
    tubes.assign(std::size_t(tubeCount), TSampleContainer());
    for (int tube = 1; tube <= tubeCount; ++tube)
    {
        TSampleContainer& container = tubes[std::size_t(tube - 1)];
        container.row = 0;
        container.column = tube;
        container.sampleID = QString::asprintf("T%02d", tube);
    }
}

const TSampleContainer* TTrovlaneTray::sampleAt(int row, int column) const
{
    if (column < 0)
        return nullptr;
    if (row < 0)
        return column < int(tubes.size()) ? &tubes[std::size_t(column)] : nullptr;
    if (row >= rows || column >= columns || wells.empty())
        return nullptr;
    return &wells[std::size_t(row * columns + column)];
}

int TTrovlaneTray::sampleAt(int row, int column, TSampleContainer*& container)
{
    container = const_cast<TSampleContainer*>(std::as_const(*this).sampleAt(row, column));
    return container ? 0 : -1;
}
