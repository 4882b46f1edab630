// A named gate of an analysis method: an event passes it when its region bits hit the gate's bit mask.
#pragma once

#include "kit/TXML.h"

#include <QColor>
#include <QObject>
#include <QString>

class TGateManager;

class TGate : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TGate(QObject* parent = nullptr);

    virtual TGate* clone() const;
    virtual void setName(const QString& name);
    virtual void setColor(const QColor& color);
    virtual void setColorGate(bool colorGate);
    virtual void setDefinition(const QString& definition);

    QString name() const { return mName; }
    QString definition() const { return mDefinition; }
    QColor color() const { return mColor; }
    bool isColorGate() const { return mColorGate; }
    int gateIndex() const { return mGateIndex; }
    quint32 bit() const { return mBit; }
    // The region bits of which an event must have one to pass.
    quint32 bitMask() const { return mBitMask; }
    void setBitMask(quint32 mask);
    bool passes(quint32 regionBits) const { return (regionBits & mBitMask) != 0; }
    TGateManager* gateManager() const;

signals:
    void signalGateChanged();
    void signalGateChanging();
    void signalNameChanged();
    void signalDefinitionChanged();
    void signalColorChanged();

public slots:
    void slotRegionChanged();
    void slotRegionChanging();

private:
    friend class TGateManager;

    QString mName;
    QString mDefinition;
    QColor mColor = Qt::black;
    bool mColorGate = false;
    int mGateIndex = -1;
    quint32 mBit = 0;
    quint32 mBitMask = 0;
};
