// A gate of an analysis method in its tree; reads "???" once the gate is gone.
#pragma once

#include "regions/TAnalysisItem.h"

#include <QPointer>

class TGate;

class TGateItem : public TAnalysisItem
{
    Q_OBJECT

public:
    explicit TGateItem(QObject* parent = nullptr);

    QString name(int column) const override;
    TGate* gate() const { return mGate; }
    void setGate(TGate* gate) { mGate = gate; }

public slots:
    virtual void slotGateNameChanged();

private:
    QPointer<TGate> mGate;
};
