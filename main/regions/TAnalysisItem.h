// An item of an analysis method's tree: knows the method it belongs to.
#pragma once

#include "kit/TObjectItem.h"

class TAnalysisMethod;

class TAnalysisItem : public TObjectItem
{
    Q_OBJECT

public:
    explicit TAnalysisItem(QObject* parent = nullptr);

    TAnalysisMethod* method() const { return mMethod; }
    void setMethod(TAnalysisMethod* method) { mMethod = method; }

private:
    TAnalysisMethod* mMethod = nullptr;
};
