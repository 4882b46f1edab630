/*
 * Resolves the build's function table through the single TBuildTable instance.
 */
#include "TSolvanePlusCore.h"

bool ResolveSolvanePlusCore(QStringList* missing)
{
    return TSolvanePlusCore::Instance().Resolve(missing);
}
