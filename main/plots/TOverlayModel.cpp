#include "plots/TOverlayModel.h"

#include <QTextStream>

TOverlayModel::TOverlayModel(QObject* parent) : QObject(parent) {}

TOverlayModel::~TOverlayModel() = default;

void TOverlayModel::copyFrom(const TOverlayModel& other)
{
    if (&other == this || other.mElementText == mElementText)
        return;
    mElementText = other.mElementText;
    emit signalOverlaysChanged();
}

// An empty model writes an empty element, so that a reader always finds one.
void TOverlayModel::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    if (mElementText.isEmpty())
    {
        parent.appendChild(document.createElement(QStringLiteral("overlayModel")));
        return;
    }
    QDomDocument kept;
    if (!kept.setContent(mElementText))
    {
        parent.appendChild(document.createElement(QStringLiteral("overlayModel")));
        return;
    }
    parent.appendChild(document.importNode(kept.documentElement(), true));
}

void TOverlayModel::readXML(QDomDocument&, QDomElement element, QVariant)
{
    QString text;
    if (!element.isNull() && element.tagName() == QLatin1String("overlayModel") &&
        (element.hasAttributes() || element.hasChildNodes()))
    {
        QTextStream stream(&text);
        element.save(stream, -1);
    }
    if (text == mElementText)
        return;
    mElementText = text;
    emit signalOverlaysChanged();
}
