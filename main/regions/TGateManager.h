// The 32 gate slots of an analysis method and the method's region manager.
#pragma once

#include "kit/TXML.h"

#include <QObject>
#include <QString>
#include <QVector>

class TGate;
class TRegionManager;

class TGateManager : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    static constexpr int kGateCount = 32;

    explicit TGateManager(QObject* parent = nullptr);
    ~TGateManager() override;

    // A copy of the named gates and the regions, without parent.
    virtual TGateManager* clone() const;
    virtual TGate* findGate(const QString& name) const;
    virtual int firstFreeIndex() const;
    // Puts the gate into the slot, deleting the one there; false for a null gate or a slot out of range.
    virtual bool setGate(TGate* gate, int index);

    TRegionManager* regionManager() const { return mRegionManager; }
    int gateCount() const { return int(mGates.size()); }
    TGate* gate(int index) const { return mGates.value(index); }

signals:
    void signalGateManagerChanged();

private:
    TRegionManager* mRegionManager;
    QVector<TGate*> mGates;
};
