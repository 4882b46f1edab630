#include "regions/TGateManager.h"

#include "regions/TGate.h"
#include "regions/TRegionManager.h"

// Every slot holds a gate; one with an empty name is free.
TGateManager::TGateManager(QObject* parent)
    : QObject(parent)
    , mRegionManager(new TRegionManager(this))
    , mGates(kGateCount, nullptr)
{
    mRegionManager->setObjectName(QStringLiteral("regionManager"));
    for (int i = 0; i < kGateCount; ++i)
        setGate(new TGate, i);
}

TGateManager::~TGateManager() = default;

TGate* TGateManager::findGate(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TGate* gate : mGates)
    {
        if (gate && gate->name() == name)
            return gate;
    }
    return nullptr;
}

int TGateManager::firstFreeIndex() const
{
    for (int i = 0; i < mGates.size(); ++i)
    {
        if (mGates[i] && mGates[i]->name().isEmpty())
            return i;
    }
    return -1;
}

bool TGateManager::setGate(TGate* gate, int index)
{
    if (!gate || index < 0 || index >= mGates.size())
        return false;
    if (mGates[index] != gate)
        delete mGates[index];
    gate->setParent(this);
    gate->mGateIndex = index;
    gate->mBit = 1u << index;
    mGates[index] = gate;
    emit signalGateManagerChanged();
    return true;
}

TGateManager* TGateManager::clone() const
{
    auto* copy = new TGateManager;
    for (int i = 0; i < mGates.size(); ++i)
    {
        if (mGates[i] && !mGates[i]->name().isEmpty())
            copy->setGate(mGates[i]->clone(), i);
    }
    return copy;
}
