/*
 * Works out where a rack place's circle and frame are drawn from its index, and ties the place to
 * its tube. Setup comes first: it fills the rectangles and the tube pointer through which
 * SetSelected passes the selection on.
 */
#include "worklist/TTubeItem.h"

const std::array<const char*, 6> WashPlaceNames = {"T15", "T12", "T16", "T13", "T14", "T11"};

namespace
{
constexpr int CircleSize = 25;
constexpr int FrameWidth = 50;
constexpr int FrameHeight = 44;
} // namespace

void TTubeItem::Setup(int index, TTube* tube)
{
    Index = index;
    Tube = tube;
    int circleLeft = 0, circleTop = 0, frameLeft = 0, frameTop = 0;
    if (index >= 1 && index <= 10)
    {
        // Five columns of two, from the right.
        const int column = (index - 1) / 2;
        // Index 3 is in column 1, lower row: its circle starts at 251, 54.
        const bool odd = index % 2 == 1;
        circleLeft = 300 - 49 * column;
        circleTop = odd ? 54 : 10;
        frameLeft = 289 - 49 * column;
        frameTop = odd ? 44 : 0;
    }
    else if (index >= 11 && index <= 13)
    {
        circleLeft = 52;
        // Tops are 98, 54 and 10 for places 11, 12 and 13.
        circleTop = 582 - 44 * index;
        frameLeft = 44;
        frameTop = 572 - 44 * index;
    }
    else if (index >= 14 && index <= 16)
    {
        circleLeft = 4;
        circleTop = 714 - 44 * index;
        frameLeft = -5;
        frameTop = 704 - 44 * index;
    }
    // An index outside 1 to 16 leaves both origins at 0, 0.
    CircleRect = {circleLeft, circleTop, circleLeft + CircleSize, circleTop + CircleSize};
    FrameRect = {frameLeft, frameTop, frameLeft + FrameWidth, frameTop + FrameHeight};
    SamplePlace = true;
    Selected = false;
    Marked = false;
}

void TTubeItem::SetSelected(bool on)
{
    Selected = on;
    if (Tube)
        Tube->Selected = on;
}
