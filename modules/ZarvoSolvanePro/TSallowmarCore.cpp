/*
 * Runs both resolvers before joining their results, so a failed first never skips the second.
 */
#include "TSallowmarCore.h"

#include "TAEightPlotForm.h"

bool ResolveSallowmarCore(QStringList* missing)
{
    const bool own = TSallowmarCore::Instance().Resolve(missing);
    const bool rows2011 = ResolveEightPlot2011(missing);
    return own && rows2011;
}
