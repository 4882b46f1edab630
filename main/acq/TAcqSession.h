// The session of the sample being acquired: locked in the tree, holding the live run.
#pragma once

#include "model/TSession.h"

class TAcqManager;
class TAcqRunItem;

class TAcqSession : public TSession
{
    Q_OBJECT

public:
    explicit TAcqSession(TAcqManager* manager);

    TAcqManager* manager() const { return mManager; }
    TAcqRunItem* acqRunItem() const { return mRun; }

private:
    TAcqManager* mManager = nullptr;
    TAcqRunItem* mRun = nullptr;
};
