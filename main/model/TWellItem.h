// What every group offers: its item at a plate row and column.
#pragma once

class TGroupItem;

class TWellItem
{
public:
    virtual ~TWellItem() = default;
    // The group item there, or null.
    virtual TGroupItem* itemAt(int row, int column) const = 0;
};
