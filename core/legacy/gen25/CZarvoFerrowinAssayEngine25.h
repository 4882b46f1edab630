// The viability-count engines of the Zarvo25 builds where they are not Zarvo30's: the plain engines accept
// only their own data sets ("FERROWIN"; a clustering engine's "FERROWINRCS" is not theirs), and the 2003
// clustering engines cluster after every sample whatever the "Live via Clustering" gate says.
#pragma once

#include "legacy/engines/ferrowin/CZarvoFerrowinClusteringAssayEngine.h"

namespace ZarvoLegacy
{
template <class Base> class TZarvoFerrowinAssayEngine25 : public Base
{
public:
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override
    {
        return this->IsAssayCompatible(file, "ZRV$ASSAYTYPE", "FERROWIN", checkVersion);
    }
};

using CZarvoFerrowinAssayEngine25 = TZarvoFerrowinAssayEngine25<CZarvoFerrowinAssayEngine>;
using CZarvoFerrowinAssayEngineKemwa25 = TZarvoFerrowinAssayEngine25<CZarvoFerrowinAssayEngineKemwa>;

template <class Base> class TZarvoFerrowinClusteringAssayEngine2003 : public Base
{
public:
    // The analysis after every sample; its answer (1 on an engine without parts).
    int EvaluateSpecialGates() override { return this->PerformClustering(); }
};

using CZarvoFerrowinClusteringAssayEngine2003 = TZarvoFerrowinClusteringAssayEngine2003<CZarvoFerrowinClusteringAssayEngine>;
using CZarvoFerrowinClusteringAssayEngineTivan96_2003 =
    TZarvoFerrowinClusteringAssayEngine2003<CZarvoFerrowinClusteringAssayEngineTivan96>;
} // namespace ZarvoLegacy
