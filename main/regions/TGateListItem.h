// The "Gate List" item of an analysis method's tree: one child per named gate.
#pragma once

#include "regions/TAnalysisItem.h"

class TGate;

class TGateListItem : public TAnalysisItem
{
    Q_OBJECT

public:
    explicit TGateListItem(QObject* parent = nullptr);

    // Appends an item for the gate; a null gate adds nothing.
    void addGate(TGate* gate);
};
