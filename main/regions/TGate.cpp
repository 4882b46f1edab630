#include "regions/TGate.h"

#include "regions/TGateManager.h"

TGate::TGate(QObject* parent)
    : QObject(parent)
{
}

TGate* TGate::clone() const
{
    auto* copy = new TGate;
    copy->mName = mName;
    copy->mDefinition = mDefinition;
    copy->mColor = mColor;
    copy->mColorGate = mColorGate;
    copy->mBitMask = mBitMask;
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
    emit signalGateChanged();
}

void TGate::setDefinition(const QString& definition)
{
    mDefinition = definition;
    emit signalDefinitionChanged();
}

void TGate::setBitMask(quint32 mask)
{
    mBitMask = mask;
    emit signalGateChanged();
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
