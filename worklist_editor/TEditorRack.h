// The editor's tube rack and plate grid on the framework's: where each of the 16 tube items stands in the
// 395 x 150 tube view, the 30-pixel wells, and what the window selects otherwise than the device form's
// page. The items, the grid and the selection are the framework's.
#pragma once

#include "editor/TPlateEditor.h"
#include "worklist/TTubeItem.h"

struct TEditorRack
{
    static constexpr int ViewWidth = 395;
    static constexpr int ViewHeight = 150;
    static constexpr int CellWidth = 57;
    static constexpr int CellHeight = 49;
    static constexpr int CircleSize = 30;
    static constexpr int CircleLeft = 14;
    static constexpr int CircleTop = 10;
    static constexpr int WellSize = 30;
    static constexpr int FirstWashPosition = 11;

    // The cell of tube place 1..16 (left, top, right, bottom); empty outside.
    static TItemRect CellOf(int index);
    // The item of a tube place in the editor's layout: available, unselected.
    static void Setup(TTubeItem& item, int index, TTube* tube);
    // The grid and rack of the editor: its wells and rack, wash positions 11-16 reserved, Shift ignored on
    // the grid, no check-assay rule, clicks hit by the band's edges, the release unshifted, every selected
    // place collected, labels 3 pixels in.
    static TPlateEditorOptions PlateOptions();
};
