// The order in which a sequencer runs a worklist's positions, for both library generations' trays: sample
// tubes 1-10 first (up to the first number without a tube), then the wells by row (order 0) or by column
// (order 1), each inner loop ending at the first place without a well.
#pragma once

namespace ZarvoRunOrder
{
constexpr int kSampleTubes = 10;

// visit(Tube*) for each tube and visit(Well*) for each well, in run order.
template <class Tube, class Well, class Tray, class Visit>
void ForEachPosition(Tray& tray, bool byColumn, Visit&& visit)
{
    for (int n = 1; n <= kSampleTubes; ++n)
    {
        Tube* tube = nullptr;
        if (tray.GetTube(n, tube) != 0 || !tube)
            break;
        visit(tube);
    }
    const int outerCount = byColumn ? tray.GetNumColumns() : tray.GetNumRows();
    const int innerCount = byColumn ? tray.GetNumRows() : tray.GetNumColumns();
    for (int outer = 1; outer <= outerCount; ++outer)
    {
        for (int inner = 1; inner <= innerCount; ++inner)
        {
            Well* well = nullptr;
            const int row = byColumn ? inner : outer;
            const int column = byColumn ? outer : inner;
            if (tray.GetWell(row, column, well) != 0 || !well)
                break;
            visit(well);
        }
    }
}
} // namespace ZarvoRunOrder
