#include "plots/TAssayManager.h"

#include "acq/TAcqManager.h"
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

void TAssayManager::slotIsAcqManagerBusy(bool& isBusy)
{
    isBusy = mAcqManager && mAcqManager->isBusy();
}

void TAssayManager::setAcqManager(TAcqManager* manager)
{
    mAcqManager = manager;
}

TAcqManager* TAssayManager::acqManager() const
{
    return mAcqManager;
}
