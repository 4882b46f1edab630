#include "TEditorRack.h"

#include "worklist/TWellArray.h"

TItemRect TEditorRack::CellOf(int index)
{
    int left = 0, top = 0;
    if (index >= 1 && index <= 10)
    {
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
        left = -4;
        top = CellHeight * (16 - index);
    }
    else
        return {};
    return {left, top, left + CellWidth, top + CellHeight};
}

QString TEditorRack::LabelOf(int index)
{
    if (index >= 11 && index <= 16)
        return QStringLiteral("w%1").arg(index - 10);
    return QString::number(index);
}

void TEditorRack::Setup(TTubeItem& item, int index, TTube* tube)
{
    item.Setup(index, tube);
    const TItemRect cell = CellOf(index);
    item.FrameRect = cell;
    item.SetRect({cell.Left + CircleLeft, cell.Top + CircleTop, cell.Left + CircleLeft + CircleSize,
                  cell.Top + CircleTop + CircleSize});
}

void TEditorRack::Bind(std::array<TTubeItem, 16>& items, const TWellArray& wells)
{
    for (int index = 1; index <= 16; ++index)
    {
        TTubeItem& item = items[size_t(index - 1)];
        Setup(item, index, wells.GetTube(index));
        item.SetSamplePlace(index <= 10);
    }
}
