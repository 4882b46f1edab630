// The editor's tube rack: where each of the 16 tube items stands in the 395 x 150 tube view. The items are
// the framework's; only their layout and the reserved wash positions are the editor's.
#pragma once

#include "worklist/TTubeItem.h"

#include <array>

class TWellArray;

struct TEditorRack
{
    static constexpr int ViewWidth = 395;
    static constexpr int ViewHeight = 150;
    static constexpr int CellWidth = 57;
    static constexpr int CellHeight = 49;
    static constexpr int CircleSize = 30;
    static constexpr int CircleLeft = 14;
    static constexpr int CircleTop = 10;

    // The cell of tube place 1..16 (left, top, right, bottom); empty outside.
    static TItemRect CellOf(int index);
    // "1".."10", "w1".."w6".
    static QString LabelOf(int index);
    // The item of a tube place in the editor's layout: available, unselected.
    static void Setup(TTubeItem& item, int index, TTube* tube);
    // The 16 items bound anew to the array's tube places, the six wash positions reserved.
    static void Bind(std::array<TTubeItem, 16>& items, const TWellArray& wells);
};
