// A plain group item that answers with a method, its managers and a run, as an analysed item does.
#pragma once

#include "model/TGroupItem.h"
#include "regions/TAnalysisMethod.h"

class TStatGroupItem : public TGroupItem
{
public:
    TStatGroupItem(TRunItem* run, TAnalysisMethod* method)
        : TGroupItem(run)
        , mMethod(method)
    {
    }
    TAnalysisMethod* analysisMethod() const override { return mMethod; }
    TRegionManager* regionManager() const override { return mMethod ? mMethod->regionManager() : nullptr; }
    TGateManager* gateManager() const override { return mMethod ? mMethod->gateManager() : nullptr; }

private:
    TAnalysisMethod* mMethod;
};
