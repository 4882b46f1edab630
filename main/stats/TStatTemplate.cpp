/*
 * Ties a statistics template to the analysis method that is its parent; any other parent leaves
 * the method null.
 */
#include "stats/TStatTemplate.h"

#include "regions/TAnalysisMethod.h"

TStatTemplate::TStatTemplate(QObject* parent)
    : QStandardItemModel(parent)
    , mMethod(qobject_cast<TAnalysisMethod*>(parent))
{
}

TStatTemplate* TStatTemplate::cloneFor(QObject* parent) const
{
    return new TStatTemplate(parent ? parent : mMethod);
}
