// The plot set-up of an analysis method: the layout and the settings of the workspace's plots, written and
// read as "plotSetup". The set-ups in use are TPlotSetupV1; this base keeps the element it read unchanged.
#pragma once

#include "kit/TXML.h"

#include <QDomDocument>
#include <QObject>

class TGateManager;
class TPlotSetupV1;

class TPlotSetup : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TPlotSetup(QObject* parent = nullptr);

    // A copy without parent whose gates are those of the gate manager (which may be null).
    virtual TPlotSetup* clone(TGateManager* gateManager) const;
    // This set-up as a TPlotSetupV1; null when it is none.
    virtual TPlotSetupV1* toV1();
    // A diagnostic dump to the trace.
    virtual void test();

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

private:
    QDomDocument mStored; // holds the "plotSetup" element read; empty for a new set-up
};
