// The plot set-up of an analysis method: the settings of the workspace's plots. Kept as the
// "plotSetup" element it read, written back unchanged.
#pragma once

#include "kit/TXML.h"

#include <QDomDocument>
#include <QObject>

class TGateManager;

class TPlotSetup : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TPlotSetup(QObject* parent = nullptr);

    // A copy bound to the gate manager, without parent.
    virtual TPlotSetup* clone(TGateManager* gateManager) const;

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

    TGateManager* gateManager() const { return mGateManager; }

private:
    QDomDocument mStored; // holds the "plotSetup" element read; empty for a new set-up
    TGateManager* mGateManager = nullptr;
};
