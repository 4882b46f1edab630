// A histogram marker's keywords as the five-parameter build writes them: name, colour as three
// hexadecimal groups, "HISTMARKER", "$R%dI" and a definition of the two bounds only ("%.5f,%.5f"). A newer
// build's definition with a third value (the label height) is read for its two bounds.
#pragma once

#include "gating/CZarvoHistogramMarker.h"

class ZARVO_EXPORT CZarvoHistogramMarkerOlder : public CZarvoHistogramMarker
{
public:
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;
    // 1 for a data set that is not FCS 3.0: this form reads no FCS 2.0 data sets.
    int ReadFCS(CZarvoFCSFile* file) override;
};
