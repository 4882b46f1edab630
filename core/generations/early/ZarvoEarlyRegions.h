// Regions and markers of the early plate builds: the dot-plot marker's test of the five-parameter build,
// and the keywords of the dot-plot marker, the histogram marker and the rectangle region with colours as
// three four-digit hexadecimal groups. A reader applies name, colour, definition and parameters in this
// order and stops at the first one missing (1), keeping what it applied; only FCS 3.0 data sets are read.
// Their names may hold "/": it is doubled in the keywords, and the early gates name regions by number.
#pragma once

#include "gating/CZarvoRectRegion.h"
#include "generations/older/CZarvoDotPlotMarkerOlder.h"
#include "generations/older/CZarvoHistogramMarkerOlder.h"

namespace ZarvoEarlyRegions
{
// A valid region name, "/" allowed.
ZARVO_EXPORT bool AcceptsName(const QString& name);
}

class ZARVO_EXPORT CZarvoDotPlotMarkerEarly : public CZarvoDotPlotMarkerOlder
{
public:
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;
    int ReadFCS(CZarvoFCSFile* file) override;

protected:
    bool AcceptsName(const QString& name) const override { return ZarvoEarlyRegions::AcceptsName(name); }
};

// The five-parameter build's histogram marker keywords; a marker its engine does not list writes nothing
// and reports success.
class ZARVO_EXPORT CZarvoHistogramMarkerEarly : public CZarvoHistogramMarkerOlder
{
public:
    int WriteFCS(CZarvoFCSFile* file) override;

protected:
    bool AcceptsName(const QString& name) const override { return ZarvoEarlyRegions::AcceptsName(name); }
};

class ZARVO_EXPORT CZarvoRectRegionEarly : public CZarvoRectRegion
{
public:
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;
    int ReadFCS(CZarvoFCSFile* file) override;

protected:
    bool AcceptsName(const QString& name) const override { return ZarvoEarlyRegions::AcceptsName(name); }
};
