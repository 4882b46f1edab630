/*
 * Keeps a gate's name, definition text, colour and colour flag, and moves them to and from
 * attributes of a "gate" XML element. The setters store first and then emit, so a directly
 * connected slot already reads the new value. Loading goes through the same setters and notifies
 * listeners as an edit does, while cloning writes the fields directly and emits nothing.
 */
#include "regions/TGate.h"

#include "regions/TGateManager.h"

#include <atomic>

namespace
{
// Menus carry an id rather than the gate's address: a chosen entry is matched against the gates that still
// live, so an entry that outlived its gate yields none instead of a dangling pointer.
std::atomic<quint64> gNextId {1};
} // namespace

TGate::TGate(QObject* parent)
    : QObject(parent)
    , mId(gNextId.fetch_add(1, std::memory_order_relaxed))
{
}

TGate::~TGate() = default;

TGate* TGate::clone() const
{
    // The copy has no parent, so the caller owns it and gateManager() gives null until it is
    // parented to a manager. It draws its own id; object name and gate index are not carried over.
    auto* copy = new TGate;
    copy->mName = mName;
    copy->mDefinition = mDefinition;
    copy->mColor = mColor;
    copy->mColorGate = mColorGate;
    return copy;
}

void TGate::setName(const QString& name)
{
    mName = name;
    emit signalNameChanged();
}

void TGate::setColor(const QColor& color)
{
    mColor = color;
    emit signalColorChanged();
}

void TGate::setColorGate(bool colorGate)
{
    mColorGate = colorGate;
    // Shares its signal with slotRegionChanged(), so listeners cannot tell a flag change from a
    // region change.
    emit signalGateChanged();
}

void TGate::setDefinition(const QString& definition)
{
    mDefinition = definition;
    emit signalDefinitionChanged();
}

TGateManager* TGate::gateManager() const
{
    return qobject_cast<TGateManager*>(parent());
}

void TGate::slotRegionChanged()
{
    emit signalGateChanged();
}

void TGate::slotRegionChanging()
{
    emit signalGateChanging();
}

void TGate::writeXML(QDomDocument& document, QDomNode parent, QVariant)
{
    QDomElement element = document.createElement(QStringLiteral("gate"));
    element.setAttribute(QStringLiteral("class"), QString::fromLatin1(metaObject()->className()));
    element.setAttribute(QStringLiteral("objectName"), objectName());
    element.setAttribute(QStringLiteral("gateIndex"), QString::number(mGateIndex));
    element.setAttribute(QStringLiteral("gateName"), mName);
    element.setAttribute(QStringLiteral("definition"), mDefinition);
    element.setAttribute(QStringLiteral("colorGate"), mColorGate ? QStringLiteral("true") : QStringLiteral("false"));
    // Unpadded hex with alpha in the top byte: opaque orange (255, 128, 0) becomes "ffff8000".
    element.setAttribute(QStringLiteral("color"), QString::number(quint32(mColor.rgba()), 16));
    parent.appendChild(element);
}

// Missing attributes keep the values the gate was constructed with; the stored alpha is ignored.
void TGate::readXML(QDomDocument&, QDomElement element, QVariant)
{
    const QString objectNameValue = element.attribute(QStringLiteral("objectName"));
    // An empty object name counts as missing, whereas an empty gateName or definition that is
    // present overwrites the current value.
    if (!objectNameValue.isEmpty())
        setObjectName(objectNameValue);
    if (element.hasAttribute(QStringLiteral("gateName")))
        setName(element.attribute(QStringLiteral("gateName")));
    if (element.hasAttribute(QStringLiteral("definition")))
        setDefinition(element.attribute(QStringLiteral("definition")));
    // Only the prefix counts: "TRUE" sets the flag, "1" clears it.
    if (element.hasAttribute(QStringLiteral("colorGate")))
        setColorGate(element.attribute(QStringLiteral("colorGate")).startsWith(QLatin1String("true"), Qt::CaseInsensitive));
    if (element.hasAttribute(QStringLiteral("color")))
    {
        // Text that is not valid hex converts to 0, which gives black.
        const QRgb rgb = QRgb(element.attribute(QStringLiteral("color")).toUInt(nullptr, 16));
        setColor(QColor(qRed(rgb), qGreen(rgb), qBlue(rgb)));
    }
}

void TGate::resolveXML(QDomDocument&, QDomElement, QVariant)
{
}
