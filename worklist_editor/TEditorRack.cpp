/*
 * Works out where a 16-place tube rack is drawn and which settings the framework's plate editor
 * runs with. CellOf turns a place number into a cell, Setup puts an item on that cell, and
 * PlateOptions hands Setup over as the callback.
 */
#include "TEditorRack.h"

TItemRect TEditorRack::CellOf(int index)
{
    int left = 0, top = 0;
    if (index >= 1 && index <= 10)
    {
        // Pairs run from right to left, odd below even: place 1 gets left 338, top 49; place 10
        // gets left 110, top 0.
        left = 338 - CellWidth * ((index - 1) / 2);
        top = CellHeight * (index % 2);
    }
    else if (index >= 11 && index <= 13)
    {
        // The lower number at the bottom.
        left = 53;
        top = CellHeight * (13 - index);
    }
    else if (index >= 14 && index <= 16)
    {
        // The cell starts 4 pixels outside the view, but its circle, 14 pixels in, starts at 10.
        left = -4;
        top = CellHeight * (16 - index);
    }
    else
        return {};
    return {left, top, left + CellWidth, top + CellHeight};
}

void TEditorRack::Setup(TTubeItem& item, int index, TTube* tube)
{
    item.Setup(index, tube);
    const TItemRect cell = CellOf(index);
    item.FrameRect = cell;
    item.SetRect({cell.Left + CircleLeft, cell.Top + CircleTop, cell.Left + CircleLeft + CircleSize,
                  cell.Top + CircleTop + CircleSize});
}

TPlateEditorOptions TEditorRack::PlateOptions()
{
    TPlateEditorOptions options;
    options.CellSize = WellSize;
    options.TubeViewSize = QSize(ViewWidth, ViewHeight);
    options.FirstWashPlace = FirstWashPosition;
    options.ShiftExtendsOnGrid = false;
    options.CheckAssaysPickOneWell = false;
    options.ClickHitsByBandEdges = true;
    options.ReleaseUnshifted = true;
    options.CollectsAllPlaces = true;
    options.TubeLabelInset = 3;
    options.SetupTubeItem = &TEditorRack::Setup;
    return options;
}
