/*
 * Resolves both function tables before combining the results, so missing names from both are
 * gathered.
 */
#include "TDrevaneCore.h"

#include "TAEightPlotForm.h"

bool ResolveDrevaneCore(QStringList* missing)
{
    const bool own = TDrevaneCore::Instance().Resolve(missing);
    const bool rows2011 = ResolveEightPlot2011(missing);
    return own && rows2011;
}
