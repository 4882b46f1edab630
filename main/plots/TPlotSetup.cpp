#include "plots/TPlotSetup.h"

TPlotSetup::TPlotSetup(QObject* parent)
    : QObject(parent)
{
}

TPlotSetup* TPlotSetup::clone(TGateManager* gateManager) const
{
    auto* copy = new TPlotSetup;
    copy->mStored = mStored.cloneNode(true).toDocument();
    copy->mGateManager = gateManager;
    return copy;
}

void TPlotSetup::writeXML(QDomDocument& document, QDomNode parent, QVariant /*context*/)
{
    const QDomElement stored = mStored.documentElement();
    if (stored.isNull())
        parent.appendChild(document.createElement(QStringLiteral("plotSetup")));
    else
        parent.appendChild(document.importNode(stored, true));
}

// A deep copy: the source document may go away before the set-up is written.
void TPlotSetup::readXML(QDomDocument& /*document*/, QDomElement element, QVariant /*context*/)
{
    mStored = QDomDocument();
    mStored.appendChild(mStored.importNode(element, true));
}

void TPlotSetup::resolveXML(QDomDocument& /*document*/, QDomElement /*element*/, QVariant /*context*/)
{
}
