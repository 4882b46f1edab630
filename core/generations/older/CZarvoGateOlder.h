// A gate's keywords as the five-parameter build writes them: name, colour as three hexadecimal groups,
// definition. Written through the core's keyword writer (each value formatted to its length, "/" doubled)
// and read from the TEXT's keyword pairs, so names and definitions holding "/" come back whole.
#pragma once

#include "gating/CZarvoGate.h"

class ZARVO_EXPORT CZarvoGateOlder : public CZarvoGate
{
public:
    using CZarvoGate::CZarvoGate;

    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;
    // 1 for a data set that is not FCS 3.0: this form reads no FCS 2.0 data sets.
    int ReadFCS(CZarvoFCSFile* file) override;
};
