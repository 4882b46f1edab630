// A region of a given kind on two parameters, for the rules by which plotters take regions.
#pragma once

#include "regions/TRegion.h"

#include <QString>

class TKindRegion : public TRegion
{
public:
    TKindRegion(int kind, const char* x, const char* y)
        : mKind(kind)
    {
        setParameters(QString::fromLatin1(x), QString::fromLatin1(y));
    }
    int regionKind() const override { return mKind; }

private:
    int mKind;
};
