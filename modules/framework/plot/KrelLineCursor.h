// The older build's range marker: a histogram range without an identifier label.
#pragma once

#include "plot/KrelCursors32.h"

class TKrelLineCursor : public TKrelLineCursorEx
{
protected:
    bool Labelled() const override { return false; }
};
