#include "plots/TAssayManager.h"

#include "plots/TPlotSetup.h"
#include "regions/TAnalysisTreeModel.h"

namespace
{
TAssayManager* gInstance = nullptr;
}

TAssayManager::TAssayManager(QObject* parent)
    : QObject(parent)
{
    gInstance = this;
    mAnalysisTreeModel = new TAnalysisTreeModel(this);
    mAnalysisTreeModel->setHeaderLabels({tr("Analysis Methods")});
}

TAssayManager::~TAssayManager()
{
    if (gInstance == this)
        gInstance = nullptr;
}

TAssayManager* TAssayManager::instance()
{
    return gInstance;
}

TPlotSetup* TAssayManager::createPlotSetup(TAnalysisMethod* method)
{
    return method ? new TPlotSetup : nullptr;
}

QString TAssayManager::defaultLayoutSettings() const
{
    return QString();
}
